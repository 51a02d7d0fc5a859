// The raw sample file: the mixed output as unsigned 8-bit mono samples, one byte a frame and nothing else.
// No interrupt drives it. The player's key loop polls it, and each poll fetches as many buffers as the
// BIOS clock says are due (about 50 a second) and calls the sequencer's tick once for each.
//
// The output rate goes to the file through DOS's device control, which a character device driver takes
// and a disk file refuses. A character device is opened anew for a new rate; a disk file keeps what it
// holds.
#pragma once

#include <array>
#include <cstdint>

#include "engine/output/device_context.h"
#include "engine/output/output_device.h"
#include "engine/output/raw_sample_file.h"

namespace sonvexa {

class RawFileDevice final : public OutputDevice {
 public:
  static constexpr uint16_t BufferSize = 1'600;

  RawFileDevice(const DeviceContext& context, RawSampleFile& file)
      : OutputDevice("Raw Sample File", false), context_(context), file_(file) {}

  bool Detect() override { return true; }
  void Start(uint16_t rate) override;
  void Restart(uint16_t rate) override;
  uint16_t FitRate(uint16_t rate) override { return OutputTimer::FitTimerRate(rate); }
  void Poll() override { RawFilePoll(); }
  // Writes the bytes still buffered and closes the file.
  void Stop() override;

  // Writes what the BIOS ticks since the last poll call for; false once the sequencer has delivered
  // nothing for four fetches in a row.
  bool RawFilePoll();

  // The DOS error of the first create or write that failed since the start, 0 when there was none.
  uint16_t FileError() const { return file_error_; }

 private:
  // Device control of the raw sample device.
  static constexpr uint8_t RawCategory = 0x80;
  static constexpr uint8_t EndRate = 0x00;
  static constexpr uint8_t SetRate = 0x01;
  static constexpr uint8_t ClearDevice = 0x05;

  void Open(uint16_t rate);
  void Flush();
  void Note(uint16_t error) {
    if (file_error_ == 0) file_error_ = error;
  }

  DeviceContext context_;
  RawSampleFile& file_;
  std::array<uint8_t, BufferSize> buffer_{};
  uint16_t buffer_used_ = 0;
  uint8_t last_tick_ = 0;
  uint16_t pace_ = 0;
  uint16_t empty_fetches_ = 0;
  uint16_t file_error_ = 0;
};

}  // namespace sonvexa
