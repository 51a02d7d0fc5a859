// What a program of the suite hands to a child of the suite, so that the child goes on where its parent
// stands: the screen (video memory, mode, rows, cursor, Num Lock), the drive table, and the mixer chip's
// registers, which both keep in place so that a setting made in one is heard in the other.
//
// The block lies in memory that both processes map, so its layout is fixed: a header with a signature,
// a version and the size, then the parts at fixed offsets. A block whose header does not match this
// layout is not used.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/dos/drives.h"
#include "platform/pc/screen_state.h"

namespace sonvexa {

class SharedBlock {
 public:
  static constexpr uint32_t CurrentVersion = 2;
  static constexpr size_t MixerRegisterCount = 256;
  static constexpr size_t RootCapacity = 4096;  // a host path with its closing zero
  static constexpr size_t NotesCapacity = 1024;

  // The layout. Only bytes and arrays of bytes, so that it is the same in every build.
  struct Layout {
    std::array<uint8_t, 8> Signature;
    std::array<uint8_t, 4> Version;  // little-endian, as the sizes below
    std::array<uint8_t, 4> Size;
    // 1 while the terminal shows `Screen.Cells` on its full screen, left there by the program that
    // wrote the block last; a child clears it when it starts, so a child that dies leaves it 0.
    uint8_t ScreenShown;
    std::array<uint8_t, 7> Reserved;
    ScreenState Screen;
    std::array<uint8_t, MixerRegisterCount> MixerRegisters;
    // The host directory of each drive but C:, empty for a drive that is not there.
    std::array<std::array<char, RootCapacity>, DriveTable::Count> DriveRoots;
    // Lines for standard error that a child held while the full screen was up, each ended by a line
    // feed, then a zero: the parent shows them when its own full screen ends.
    std::array<char, NotesCapacity> Notes;
  };
  static constexpr size_t Size = sizeof(Layout);

  // Writes a new block over `bytes`, which hold at least `Size`: the header, an empty screen, no drives
  // and the mixer at `mixer_start`'s values.
  static SharedBlock Format(std::span<uint8_t> bytes, std::span<const uint8_t> mixer_start);
  // The block in `bytes`, or none when their size, the signature, the version or the size in the header
  // is not this layout's.
  static std::optional<SharedBlock> Open(std::span<uint8_t> bytes);

  ScreenState Screen() const;
  void SetScreen(const ScreenState& screen);
  bool ScreenShown() const;
  void SetScreenShown(bool shown);

  // The registers themselves, for the mixer chip to keep its state in.
  std::span<uint8_t> MixerRegisters() const;

  // Every drive but C:. A root too long for the block is left out, and the child then gives that
  // directory a letter of its own when it needs one.
  void SetDrives(const DriveTable& drives);
  // The drives of the block that are still there.
  DriveTable Drives() const;

  // Adds the lines that fit after those there already.
  void AddNotes(const std::vector<std::string>& lines);
  // The lines, which leave the block.
  std::vector<std::string> TakeNotes();

 private:
  explicit SharedBlock(std::span<uint8_t> bytes) : bytes_(bytes) {}

  std::span<uint8_t> bytes_;
};

}  // namespace sonvexa
