// What the players show of a drive: its volume label, its number and its free space.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"

namespace sonvexa {

constexpr uint8_t VolumeAttribute = 0x08;

constexpr bool IsVolumeAttr(uint8_t attribute) { return (attribute & VolumeAttribute) == VolumeAttribute; }

// The label of the drive of `path` (such as "C:\"), "unlabeled" when it has none. A label stored across
// the dot, MUSICDIS.K1, reads as one text, MUSICDISK1; a short one keeps the blanks of its name part.
std::string VolumeLabel(Dos& dos, std::string_view path);
// A = 1, B = 2, ...; 0, the current drive, for an empty path.
uint8_t DriveNumber(std::string_view path);
// 0 for a drive that is not there.
uint32_t DriveFree(Dos& dos, std::string_view path);

}  // namespace sonvexa
