// Writes the kit's module fixtures into a folder, as seeds for its loader's fuzzer.
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/tiny_amf.h"
#include "tests/support/tiny_mod.h"
#include "tests/support/tone_amf.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string folder = argv[1];
  const auto write = [&](const std::string& name, char first, const std::vector<uint8_t>& file) {
    std::ofstream out(folder + "/" + name, std::ios::binary);
    // The fuzzer takes its choices from the first byte.
    out.put(first);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  };
  write("amf", 1, sonvexa::testing::TinyAmf());
  write("tones", 3, sonvexa::testing::ToneAmf(60, 67));
  write("mod", 0, sonvexa::testing::TinyMod({.Orders = {0, 0}, .Speed = 3, .BreakRow = 3}));
  return 0;
}
