// The file that the raw sample device writes: a disk file, or a DOS character device such as SBDSP$ that
// plays what it is given at the rate it is told through device control.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sonvexa {

class RawSampleFile {
 public:
  RawSampleFile() = default;
  virtual ~RawSampleFile() = default;
  RawSampleFile(const RawSampleFile&) = delete;
  RawSampleFile& operator=(const RawSampleFile&) = delete;

  // Each answers a DOS error code, 0 on success.
  // Opens the name for writing; a disk file is created anew.
  virtual uint16_t Create(std::string_view name) = 0;
  virtual uint16_t Write(std::span<const uint8_t> bytes) = 0;
  // DOS's generic device control (function 440Ch) with a pointer to a parameter word, or none. A disk
  // file refuses it.
  virtual uint16_t DeviceIoctl(uint8_t category, uint8_t function, uint16_t* param) = 0;
  virtual void Close() = 0;
  // True while a character device, not a disk file, is open.
  virtual bool IsDevice() const = 0;
};

// A raw sample file in memory: what a test or a benchmark gives the engine.
class MemoryRawSampleFile final : public RawSampleFile {
 public:
  // Refused: the error code that Create answers, for a test of a file that cannot be created.
  uint16_t CreateError = 0;
  uint16_t WriteError = 0;
  bool ActsAsDevice = false;

  std::vector<uint8_t> Bytes;
  std::string OpenName;
  bool IsOpen = false;
  int Creates = 0;
  uint16_t DeviceRate = 0;  // the rate last set through device control, while `ActsAsDevice`

  uint16_t Create(std::string_view name) override {
    ++Creates;
    if (CreateError != 0) return CreateError;
    OpenName = name;
    IsOpen = true;
    if (!ActsAsDevice) Bytes.clear();
    return 0;
  }
  uint16_t Write(std::span<const uint8_t> bytes) override {
    if (!IsOpen) return InvalidHandle;
    if (WriteError != 0) return WriteError;
    Bytes.insert(Bytes.end(), bytes.begin(), bytes.end());
    return 0;
  }
  uint16_t DeviceIoctl(uint8_t /*category*/, uint8_t function, uint16_t* param) override {
    if (!IsOpen) return InvalidHandle;
    if (!ActsAsDevice) return InvalidFunction;
    if (function == SetRate && param != nullptr) DeviceRate = *param;
    return 0;
  }
  void Close() override { IsOpen = false; }
  bool IsDevice() const override { return IsOpen && ActsAsDevice; }

 private:
  static constexpr uint16_t InvalidFunction = 1;
  static constexpr uint16_t InvalidHandle = 6;
  static constexpr uint8_t SetRate = 1;
};

}  // namespace sonvexa
