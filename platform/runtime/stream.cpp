/*
 * Keeps the first failure of a medium and holds later calls off it until Reset. Each public call
 * checks the status, passes the work to its Do function and lets Fail record a nonzero DOS code.
 * The memory stream is such a medium, a vector that grows as it is written.
 */
#include "platform/runtime/stream.h"

#include <algorithm>

namespace sonvexa {

namespace {
// DOS's code for a seek that the medium cannot do.
constexpr uint16_t SeekError = 25;
}  // namespace

void Stream::Read(std::span<uint8_t> buffer) {
  size_t done = 0;
  if (Ok()) {
    const uint16_t error = DoRead(buffer, done);
    if (error != 0 || done < buffer.size()) Fail(StreamStatus::ReadError, error);
  }
  // Clears the whole buffer, including what a short read did deliver: 3 bytes got of 4 asked still
  // gives four zeros.
  if (!Ok()) std::ranges::fill(buffer, 0);
}

void Stream::Write(std::span<const uint8_t> bytes) {
  if (!Ok()) return;
  if (const uint16_t error = DoWrite(bytes); error != 0) Fail(StreamStatus::WriteError, error);
}

void Stream::Seek(uint32_t position) {
  if (!Ok()) return;
  if (const uint16_t error = DoSeek(position); error != 0) Fail(StreamStatus::Error, error);
}

uint32_t Stream::Position() { return Ok() ? DoPosition() : 0; }

uint32_t Stream::Size() { return Ok() ? DoSize() : 0; }

uint16_t MemoryStream::DoRead(std::span<uint8_t> buffer, size_t& done) {
  const size_t available = bytes_.size() - std::min<size_t>(position_, bytes_.size());
  done = std::min(buffer.size(), available);
  std::copy_n(bytes_.begin() + position_, done, buffer.begin());
  position_ += static_cast<uint32_t>(done);
  return 0;
}

uint16_t MemoryStream::DoWrite(std::span<const uint8_t> bytes) {
  if (position_ > bytes_.size()) bytes_.resize(position_);
  // With 10 bytes, position 8 and 5 to write, 2 replace the tail, 3 are appended and the position
  // becomes 13.
  const size_t overlap = std::min(bytes.size(), bytes_.size() - position_);
  std::copy_n(bytes.begin(), overlap, bytes_.begin() + position_);
  bytes_.insert(bytes_.end(), bytes.begin() + static_cast<std::ptrdiff_t>(overlap), bytes.end());
  position_ += static_cast<uint32_t>(bytes.size());
  return 0;
}

uint16_t MemoryStream::DoSeek(uint32_t position) {
  // The end itself is allowed; a write there appends.
  if (position > bytes_.size()) return SeekError;
  position_ = position;
  return 0;
}

}  // namespace sonvexa
