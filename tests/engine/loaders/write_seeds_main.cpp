// Writes the test fixtures into a folder, as seeds for the loaders' fuzzer.
#include <fstream>
#include <string>

#include "tests/engine/loaders/module_fixtures.h"

using namespace sonvexa::test;

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string folder = argv[1];
  const auto write = [&](const std::string& name, const std::vector<uint8_t>& file) {
    std::ofstream out(folder + "/" + name, std::ios::binary);
    // The fuzzer takes its settings from the first byte.
    out.put(0);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  };
  write("mod", MakeMod({}));
  write("mod15", MakeMod({.Signature = ""}));
  write("mod8", MakeMod({.Signature = "8CHN", .Channels = 8}));
  write("s3m", MakeS3m({}));
  write("s3mbeta", MakeS3m({.Beta = true}));
  write("stm", MakeStm({}));
  write("669", Make669({}));
  write("ps16", MakePs16({}));
  write("okt", MakeOkt({}));
  write("mmd0", MakeMed({}));
  write("mmd1", MakeMed({.Mmd1 = true}));
  return 0;
}
