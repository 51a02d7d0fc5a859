// SXPFM: plays one Creative Music file through the resident FM driver, or one Creative Voice file from
// disk through the voice module, on the Sound Blaster at 220h. It draws nothing. While a file plays, Esc
// stops it, P pauses and resumes it, and for music Left and Right transpose by a semitone. Any failure
// leaves the empty marker EXTERROR.TMP in the temporary directory for the launcher; the exit code is
// always 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/runtime.h"
#include "players/vocfm/dos_calls.h"
#include "players/vocfm/sb_access.h"
#include "toolbox/memory_unit.h"

namespace sonvexa::vocfm {

// The type of a file: its name's extension from the dot on, or empty. Only the last name of the path
// counts, so a dot in a directory's name is no type.
std::string FileExtension(std::string_view name);

// The music file's header, as far as the player reads it (words at these offsets).
namespace cmf_header {
constexpr uint16_t InstrumentOffset = 0x06;
constexpr uint16_t MusicOffset = 0x08;
constexpr uint16_t TicksPerSecond = 0x0C;
constexpr uint16_t InstrumentCount = 0x24;
constexpr uint32_t Size = InstrumentCount + 2;
// Below this the timer's divisor does not fit in 16 bits.
constexpr uint16_t FewestTicks = 19;
}  // namespace cmf_header

constexpr uint32_t TimerClock = 1'193'180;
constexpr uint32_t CmfBufferSize = 65536;
constexpr char MarkerName[] = "EXTERROR.TMP";

class VocCmfPlayer {
 public:
  static constexpr uint32_t HeapSlice = 16400;
  static constexpr int HeapSlices = 4;
  static constexpr uint16_t VoiceBufferUnits = 16;

  VocCmfPlayer(Runtime& runtime, MemoryUnit& memory, FarPtr voice_entry);

  // The whole program.
  void VocCmfMain();

 private:
  [[noreturn]] void ExitWithError();
  // 1 when the file was read whole to the address, else 0. A file larger than `room` is not read.
  int LoadFileToBuffer(std::string_view name, uint16_t segment, uint16_t offset, uint32_t room);
  void PlayCmfBuffer(FarPtr buffer);
  void PlayVocFile(std::string_view name);

  std::string FileName() const;
  std::string MarkerPath() const;
  // The key that waits, as a character (letters in capitals), or 0 and then its scan code for an
  // extended key. Nothing when no key waits.
  std::optional<uint8_t> ReadWaitingKey();

  Runtime& runtime_;
  Machine& machine_;
  MemoryUnit& memory_;
  FarPtr data_;
  DosCalls dos_;
  SbAccess sb_;
  FarPtr cmf_buffer_;
  uint32_t cmf_size_ = 0;
  std::optional<uint8_t> pending_scan_;
  bool status_address_set_ = false;
  bool voice_ready_ = false;
  bool paused_ = false;
  int16_t transposition_ = 0;
};

}  // namespace sonvexa::vocfm
