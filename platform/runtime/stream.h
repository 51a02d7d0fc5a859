// A stream of bytes with a sticky status: once an operation fails, every later one does nothing, and a
// read that cannot be served hands back zeros. Loaders can then read a whole structure and look at the
// status once.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace sonvexa {

enum class StreamStatus : int16_t {
  Ok = 0,
  Error = -1,      // access error
  InitError = -2,  // the file did not open
  ReadError = -3,  // read past the end, or the read failed
  WriteError = -4,
};

class Stream {
 public:
  Stream() = default;
  virtual ~Stream() = default;
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  StreamStatus Status() const { return status_; }
  bool Ok() const { return status_ == StreamStatus::Ok; }
  // The DOS error code behind the status; 0 when there is none (a read past the end).
  uint16_t ErrorInfo() const { return error_info_; }
  // Clears the status so that the stream can be used again.
  void Reset() {
    status_ = StreamStatus::Ok;
    error_info_ = 0;
  }

  // Fills the whole buffer, or sets ReadError and fills it with zeros.
  void Read(std::span<uint8_t> buffer);
  void Write(std::span<const uint8_t> bytes);
  void Seek(uint32_t position);
  uint32_t Position();
  uint32_t Size();

  template <typename T>
  T ReadValue() {
    T value{};
    Read(std::span(reinterpret_cast<uint8_t*>(&value), sizeof value));
    return value;
  }

 protected:
  // The medium's own operations, called only while the status is Ok. They return a DOS error code, 0 on
  // success; a short read returns 0 with `done` below the size asked.
  virtual uint16_t DoRead(std::span<uint8_t> buffer, size_t& done) = 0;
  virtual uint16_t DoWrite(std::span<const uint8_t> bytes) = 0;
  virtual uint16_t DoSeek(uint32_t position) = 0;
  virtual uint32_t DoPosition() = 0;
  virtual uint32_t DoSize() = 0;

  void Fail(StreamStatus status, uint16_t error_info) {
    if (status_ != StreamStatus::Ok) return;
    status_ = status;
    error_info_ = error_info;
  }

 private:
  StreamStatus status_ = StreamStatus::Ok;
  uint16_t error_info_ = 0;
};

// A stream over bytes in memory: what a test or the fuzzer hands to a loader.
class MemoryStream final : public Stream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  uint16_t DoRead(std::span<uint8_t> buffer, size_t& done) override;
  uint16_t DoWrite(std::span<const uint8_t> bytes) override;
  uint16_t DoSeek(uint32_t position) override;
  uint32_t DoPosition() override { return position_; }
  uint32_t DoSize() override { return static_cast<uint32_t>(bytes_.size()); }

  std::vector<uint8_t> bytes_;
  uint32_t position_ = 0;
};

}  // namespace sonvexa
