// loader_speed [FILE...]
//
// How long the loaders take: a 4 MB MOD made here (31 samples of 128 KB, 64 patterns full of notes), and
// any module files named on the command line, each loaded from memory through the whole loader chain.
// Prints the fastest of several loads, in milliseconds, with Low Quality off and on.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/loaders/loaders.h"

namespace sonvexa {
namespace {

constexpr int Runs = 15;

// Signed 8-bit sine-ish ramps for the samples, and a note with an effect in every cell.
std::vector<uint8_t> MakeBigMod() {
  constexpr int Patterns = 64;
  constexpr uint16_t SampleWords = 65'535;
  std::vector<uint8_t> file(1084, 0);
  for (int n = 0; n < 31; ++n) {
    uint8_t* record = file.data() + 20 + 30 * n;
    record[22] = SampleWords >> 8;
    record[23] = SampleWords & 0xFF;
    record[25] = 64;
    record[26] = 0x10;  // loop start 8,192 bytes
    record[28] = 0x20;  // loop length 16,384 bytes
  }
  file[950] = Patterns;
  for (int k = 0; k < Patterns; ++k) file[952 + k] = static_cast<uint8_t>(k);
  std::copy_n("M.K.", 4, file.begin() + 1080);
  for (int cell = 0; cell < Patterns * 64 * 4; ++cell) {
    const uint16_t period = 113 + cell % 700;
    const int instrument = cell % 31 + 1;
    file.push_back(static_cast<uint8_t>((instrument & 0x10) | period >> 8));
    file.push_back(static_cast<uint8_t>(period & 0xFF));
    file.push_back(static_cast<uint8_t>((instrument & 0x0F) << 4 | (cell % 3 == 0 ? 0xA : 0x0)));
    file.push_back(static_cast<uint8_t>(cell % 256));
  }
  for (int n = 0; n < 31; ++n) {
    for (int i = 0; i < 2 * SampleWords; ++i) file.push_back(static_cast<uint8_t>((i * (n + 1)) % 256));
  }
  return file;
}

double FastestLoadMs(const std::vector<uint8_t>& bytes, const std::string& extension, bool low_quality) {
  double fastest = 1e9;
  for (int run = 0; run < Runs; ++run) {
    EngineSettings settings;
    settings.LowQuality = low_quality;
    ModuleObject module(settings, std::pmr::new_delete_resource());
    module.Extension = extension;
    MemoryStream stream(bytes);
    const auto start = std::chrono::steady_clock::now();
    module.RunLoaders(stream, LoaderTable);
    const auto end = std::chrono::steady_clock::now();
    if (module.ErrorCode != LoadError::Loaded) return -1;
    fastest = std::min(fastest, std::chrono::duration<double, std::milli>(end - start).count());
  }
  return fastest;
}

void Report(const std::string& name, const std::vector<uint8_t>& bytes, const std::string& extension) {
  const double full = FastestLoadMs(bytes, extension, false);
  const double halved = FastestLoadMs(bytes, extension, true);
  if (full < 0 || halved < 0) {
    std::printf("%-28s not loaded\n", name.c_str());
    return;
  }
  std::printf("%-28s %8zu bytes  %7.2f ms  %7.2f ms with Low Quality\n", name.c_str(), bytes.size(), full,
              halved);
}

int Main(int argc, char** argv) {
  Report("4 MB MOD", MakeBigMod(), ".MOD");
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::string path = argv[i];
    const size_t dot = path.rfind('.');
    std::string extension = dot == std::string::npos ? "" : path.substr(dot, 4);
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    Report(path, bytes, extension);
  }
  return 0;
}

}  // namespace
}  // namespace sonvexa

int main(int argc, char** argv) { return sonvexa::Main(argc, argv); }
