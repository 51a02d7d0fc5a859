// The raw sample file on DOS handles: a disk file, or a character device such as SBDSP$ that takes its
// rate through device control.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/output/raw_sample_file.h"
#include "platform/dos/dos.h"

namespace sonvexa {

class DosRawSampleFile final : public RawSampleFile {
 public:
  explicit DosRawSampleFile(Dos& dos) : dos_(dos) {}
  ~DosRawSampleFile() override { Close(); }

  uint16_t Create(std::string_view name) override;
  uint16_t Write(std::span<const uint8_t> bytes) override;
  uint16_t DeviceIoctl(uint8_t category, uint8_t function, uint16_t* param) override;
  void Close() override;
  bool IsDevice() const override { return handle_ != NoHandle && dos_.IsDevice(handle_); }

 private:
  static constexpr uint16_t NoHandle = 0xFFFF;

  Dos& dos_;
  uint16_t handle_ = NoHandle;
};

}  // namespace sonvexa
