// A real directory that lasts as long as a test.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace sonvexa::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

  // Makes the directories on the way too, and returns the file's whole path.
  std::filesystem::path Write(const std::filesystem::path& name, std::string_view contents = {}) const;
  std::filesystem::path Write(const std::filesystem::path& name, std::span<const uint8_t> contents) const;

  // Empty when there is no such file.
  std::string Read(const std::filesystem::path& name) const;
  bool Has(const std::filesystem::path& name) const { return std::filesystem::exists(path_ / name); }

 private:
  std::filesystem::path path_;
};

}  // namespace sonvexa::test
