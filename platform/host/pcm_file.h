// The sound appended to a file or pipe, raw: what SONVEXA_PCM names. A pipe whose reader is slow holds
// the machine back; one whose reader has gone takes nothing more.
#pragma once

#include <string>

#include "platform/host/sound_out.h"

namespace sonvexa {

class PcmFile final : public SoundOut {
 public:
  // Takes over an open descriptor.
  explicit PcmFile(int fd) : fd_(fd) {}
  ~PcmFile() override;

  // Empty, with `error` set, when the file cannot be opened for appending.
  static std::unique_ptr<PcmFile> Open(const std::string& path, std::string& error);

  void Play(std::span<const int16_t> samples, std::chrono::nanoseconds until) override;
  std::optional<std::chrono::nanoseconds> Lead(std::chrono::nanoseconds /*machine_time*/) override {
    return std::nullopt;
  }

 private:
  int fd_;
};

}  // namespace sonvexa
