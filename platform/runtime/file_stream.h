// A stream over a DOS file, opened by name with a DOS open or create.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos/dos.h"
#include "platform/runtime/stream.h"

namespace sonvexa {

enum class FileMode : uint8_t {
  Create,    // a new, empty file, read and written
  OpenRead,  // what the loaders use
  OpenWrite,
  Open,  // read and written
};

// The longest name a stream takes; a longer one is cut.
constexpr size_t MostFileNameLength = 79;

class FileStream final : public Stream {
 public:
  // A file that does not open leaves the status InitError with the DOS error code as its information.
  FileStream(Dos& dos, std::string_view name, FileMode mode);
  ~FileStream() override;

  // The stream then works no more.
  void Close();
  bool IsOpen() const { return open_; }
  uint16_t Handle() const { return handle_; }
  // Cuts the file at the position.
  void Truncate();

 private:
  uint16_t DoRead(std::span<uint8_t> buffer, size_t& done) override;
  uint16_t DoWrite(std::span<const uint8_t> bytes) override;
  uint16_t DoSeek(uint32_t position) override;
  uint32_t DoPosition() override;
  uint32_t DoSize() override;

  Dos& dos_;
  uint16_t handle_ = 0;
  bool open_ = false;
};

}  // namespace sonvexa
