// The error codes of DOS functions, as programs see them in AX with the carry flag set.
#pragma once

#include <cstdint>

namespace sonvexa {

enum class DosError : uint16_t {
  None = 0,
  InvalidFunction = 1,
  FileNotFound = 2,
  PathNotFound = 3,
  TooManyOpenFiles = 4,
  AccessDenied = 5,
  InvalidHandle = 6,
  ArenaTrashed = 7,
  InsufficientMemory = 8,
  InvalidBlock = 9,
  InvalidEnvironment = 10,
  InvalidFormat = 11,
  InvalidAccessCode = 12,
  InvalidData = 13,
  InvalidDrive = 15,
  CurrentDirectory = 16,
  NotSameDevice = 17,
  NoMoreFiles = 18,
  WriteProtected = 19,
  GeneralFailure = 31,
  SharingViolation = 32,
  DiskFull = 39,
  FileExists = 80,
};

constexpr uint16_t Code(DosError error) { return static_cast<uint16_t>(error); }

// A value, or the error that stood in its way.
template <typename T>
struct DosResult {
  DosResult(T value) : Value(value) {}         // NOLINT(google-explicit-constructor): a result is its value
  DosResult(DosError error) : Error(error) {}  // NOLINT(google-explicit-constructor)

  bool Ok() const { return Error == DosError::None; }

  T Value{};
  DosError Error = DosError::None;
};

}  // namespace sonvexa
