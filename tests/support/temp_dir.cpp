/*
 * Creates a uniquely named directory under the system's temporary path, writes and reads files in
 * it by relative name, and deletes the whole tree on destruction.
 */
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/pc/byte_view.h"

namespace sonvexa::test {

TempDir::TempDir() {
  std::string name = std::filesystem::temp_directory_path() / "sxXXXXXX";
  // mkdtemp replaces the six X's in the string itself, so name must be writable and afterwards
  // holds the real name.
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot create " + name);
  path_ = std::filesystem::canonical(name);
}

TempDir::~TempDir() {
  // An exception leaving a destructor would end the test program, so a failed removal goes into
  // this code instead.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::Write(const std::filesystem::path& name, std::string_view contents) const {
  std::filesystem::path path = path_ / name;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << contents;
  return path;
}

std::filesystem::path TempDir::Write(const std::filesystem::path& name,
                                     std::span<const uint8_t> contents) const {
  return Write(name, AsText(contents));
}

std::string TempDir::Read(const std::filesystem::path& name) const {
  std::ostringstream contents;
  contents << std::ifstream(path_ / name, std::ios::binary).rdbuf();
  return contents.str();
}

}  // namespace sonvexa::test
