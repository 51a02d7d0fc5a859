// A DOS character device: a name such as NUL that opens the device in place of a file, in any directory
// and with any extension. Another unit adds its own with `Dos::AddDevice`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/dos/dos_error.h"
#include "platform/pc/far_ptr.h"

namespace sonvexa {

class CharDevice {
 public:
  CharDevice() = default;
  virtual ~CharDevice() = default;
  CharDevice(const CharDevice&) = delete;
  CharDevice& operator=(const CharDevice&) = delete;

  // A read that finds nothing is the end of the input.
  virtual DosError Read(std::span<uint8_t> /*buffer*/, size_t& done) {
    done = 0;
    return DosError::None;
  }
  virtual DosError Write(std::span<const uint8_t> bytes, size_t& done) {
    done = bytes.size();
    return DosError::None;
  }
  // Generic device control (IOCTL 0Ch) with the parameter block at `parameters`; a device that does not
  // take the request refuses it as DOS does for a file.
  virtual DosError Control(uint8_t /*category*/, uint8_t /*function*/, FarPtr /*parameters*/) {
    return DosError::InvalidFunction;
  }
};

// Takes everything and gives nothing.
class NullDevice final : public CharDevice {};

}  // namespace sonvexa
