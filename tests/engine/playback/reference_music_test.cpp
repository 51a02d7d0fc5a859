// The whole engine against the expected output of real modules: what the "Raw Sample File" device writes
// for the first 20 seconds at a requested 22,000 Hz and volume 64, as a CRC-32 of every 44,100 bytes.
// The modules and their figures are not ours and stay outside the repository: the test looks for them in
// $SONVEXA_MUSIC, or in the music folder beside the checkout, and is skipped when they are not there.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/loaders/loaders.h"
#include "engine/playback/sequencer.h"
#include "platform/pc/bios_data.h"
#include "tests/support/fake_host.h"

namespace sonvexa {
namespace {

namespace fs = std::filesystem;

constexpr size_t ChunkSize = 44'100;
constexpr uint8_t Volume = 64;
constexpr uint16_t Rate = 22'000;

fs::path MusicFolder() {
  if (const char* folder = std::getenv("SONVEXA_MUSIC")) return folder;
  return fs::path(SOURCE_DIR) / ".." / "shared" / "music";
}

uint32_t Crc32(std::span<const uint8_t> bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFF;
  for (uint8_t byte : bytes) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFF;
}

struct Expected {
  std::string File;
  bool LowQuality = false;
  std::vector<uint32_t> Crcs;
};

std::vector<Expected> ReadExpected(const fs::path& list) {
  std::vector<Expected> lines;
  std::ifstream in(list);
  std::string line;
  while (std::getline(in, line)) {
    // Names may hold blanks: the setting and the figures are the words after the last "TRUE" or "FALSE".
    std::istringstream words(line);
    std::vector<std::string> parts;
    for (std::string word; words >> word;) parts.push_back(word);
    size_t setting = parts.size();
    for (size_t i = 0; i < parts.size(); ++i) {
      if (parts[i] == "TRUE" || parts[i] == "FALSE") setting = i;
    }
    if (setting == 0 || setting == parts.size()) continue;
    Expected expected;
    for (size_t i = 0; i < setting; ++i) expected.File += (i > 0 ? " " : "") + parts[i];
    expected.LowQuality = parts[setting] == "TRUE";
    for (size_t i = setting + 1; i < parts.size(); ++i) {
      expected.Crcs.push_back(static_cast<uint32_t>(std::stoul(parts[i], nullptr, 16)));
    }
    lines.push_back(expected);
  }
  return lines;
}

// A standard player with the raw sample file as its device: its key loop polls the device once a pass,
// and here every pass sees a new BIOS tick.
struct RawPlayer {
  test::FakeClock clock;
  Machine pc{clock};
  MemoryRawSampleFile file;
  SoundOutput output{pc, file};
  EngineSettings settings;
  ModuleObject module{settings, std::pmr::new_delete_resource()};
  Sequencer sequencer{pc, output, settings, std::pmr::new_delete_resource()};
  // The order position and row being mixed at each buffer, to tell where a difference begins.
  std::vector<std::pair<int, int>> rows;

  std::vector<uint8_t> Play(const fs::path& path, bool low_quality, size_t bytes) {
    settings.LowQuality = low_quality;
    std::ifstream in(path, std::ios::binary);
    MemoryStream stream(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
    // The names a DOS program sees are in capitals; the MOD loader tells .WOW files by theirs.
    const auto upper = [](std::string text) {
      for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return text;
    };
    module.BaseName = upper(path.stem().string().substr(0, 8));
    module.Extension = upper(path.extension().string().substr(0, 4));
    module.RunLoaders(stream, LoaderTable);
    if (module.ErrorCode != LoadError::Loaded && module.ErrorCode != LoadError::FileTooShort) return {};

    sequencer.SetMixRate(Rate);
    settings.ChannelGain.fill(Volume);
    sequencer.HookEnabled = true;
    sequencer.UserTickHook = [this](const ModuleObject*, bool) {
      const RowRecord& row = *sequencer.CurrentRowRecord;
      rows.emplace_back(row.Order, row.Row);
    };
    sequencer.StartPlaying(module);
    sequencer.SetMixRate(Rate);
    while (file.Bytes.size() < bytes && sequencer.IsPlaying) {
      pc.Memory.SetByte(bios_data::TickCount, static_cast<uint8_t>(pc.Memory.Byte(bios_data::TickCount) + 1));
      output.PollDevice();
    }
    sequencer.StopPlaying();
    output.StopOutput();
    return file.Bytes;
  }
};

// Figures that follow timing rules which the engine has since corrected: MED modules played at speed 6 and
// tempo 125 whatever their song says, and ticks past a row's end lost above tempo 125. These files must
// still play their 20 seconds, and must differ from the figures until those are made afresh.
struct Superseded {
  std::string_view File;
  std::string_view Why;
};
constexpr std::array<Superseded, 2> SupersededFigures{{
    {"JARRE.MED", "its song's speed 8 and timer tempo 33, its 09 speed and 0D volume slides"},
    {"DATAJACK.S3M", "tempo 128 at speed 3: the ticks past a row's end"},
}};

const Superseded* SupersededFor(const std::string& file) {
  for (const Superseded& entry : SupersededFigures) {
    if (entry.File == file) return &entry;
  }
  return nullptr;
}

TEST(ReferenceMusicTest, RawSampleFileMatchesTheExpectedFigures) {
  const fs::path folder = MusicFolder();
  const fs::path list = folder / "raw-crc32.txt";
  if (!fs::exists(list)) GTEST_SKIP() << "no " << list;

  for (const Expected& expected : ReadExpected(list)) {
    SCOPED_TRACE(expected.File + (expected.LowQuality ? " TRUE" : " FALSE"));
    RawPlayer player;
    const std::vector<uint8_t> bytes =
        player.Play(folder / expected.File, expected.LowQuality, expected.Crcs.size() * ChunkSize);
    ASSERT_GE(bytes.size(), expected.Crcs.size() * ChunkSize);
    if (const Superseded* superseded = SupersededFor(expected.File)) {
      EXPECT_NE(Crc32(std::span(bytes).first(ChunkSize)), expected.Crcs[0])
          << "the figures match again: they no longer need to be passed over for " << superseded->Why;
      continue;
    }
    for (size_t chunk = 0; chunk < expected.Crcs.size(); ++chunk) {
      const uint32_t crc = Crc32(std::span(bytes).subspan(chunk * ChunkSize, ChunkSize));
      if (crc == expected.Crcs[chunk]) continue;
      // The hook records the row after each tick, and every tick mixes one buffer.
      const size_t frames = player.sequencer.FramesToMix();
      const size_t buffer = chunk * ChunkSize / frames;
      const auto [order, row] = player.rows.at(std::min(buffer, player.rows.size() - 1));
      ADD_FAILURE() << "2-second chunk " << chunk << " differs (" << std::hex << crc << " for "
                    << expected.Crcs[chunk] << std::dec << "); it starts at order position " << order
                    << ", row " << row;
      break;
    }
  }
}

}  // namespace
}  // namespace sonvexa
