#include "engine/output/dos_raw_sample_file.h"

#include "platform/pc/far_ptr.h"

namespace sonvexa {
namespace {

// The parameter word goes to the BIOS's inter-application area, which is there for exactly such short
// hand-overs between programs and drivers.
constexpr FarPtr ParameterWord{0x40, 0xF0};

}  // namespace

uint16_t DosRawSampleFile::Create(std::string_view name) {
  Close();
  const DosResult<uint16_t> created = dos_.Create(name);
  if (!created.Ok()) return Code(created.Error);
  handle_ = created.Value;
  return 0;
}

uint16_t DosRawSampleFile::Write(std::span<const uint8_t> bytes) {
  if (handle_ == NoHandle) return Code(DosError::InvalidHandle);
  const DosResult<size_t> written = dos_.Write(handle_, bytes);
  if (!written.Ok()) return Code(written.Error);
  // DOS answers a full disk with a short write.
  return written.Value < bytes.size() ? Code(DosError::DiskFull) : 0;
}

uint16_t DosRawSampleFile::DeviceIoctl(uint8_t category, uint8_t function, uint16_t* param) {
  if (handle_ == NoHandle) return Code(DosError::InvalidHandle);
  Machine& pc = dos_.OwnMachine();
  if (param != nullptr) pc.Memory.SetWord(ParameterWord, *param);
  return Code(dos_.DeviceControl(handle_, category, function, param != nullptr ? ParameterWord : FarPtr{}));
}

void DosRawSampleFile::Close() {
  if (handle_ == NoHandle) return;
  dos_.Close(handle_);
  handle_ = NoHandle;
}

}  // namespace sonvexa
