// Starts a child program with the launcher's memory out of the way: everything of its own block above a
// small resident part, and every other block it owns, is copied to extended memory, to expanded memory
// or to a hidden swap file, wiped and given back to DOS while the child runs, and taken back and
// reloaded afterwards. One result word tells the caller what happened.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/runtime.h"

namespace sonvexa {

// Which media a caller allows, as bits.
namespace swap_media {
constexpr uint8_t Xms = 1;
constexpr uint8_t Ems = 2;
constexpr uint8_t Disk = 4;
constexpr uint8_t All = Xms | Ems | Disk;
}  // namespace swap_media

// The high byte of the result word; the low byte is the child's exit code after `Ran`, the DOS error of
// the start after `StartFailed`, else 0.
namespace swap_status {
constexpr uint8_t Ran = 0;
constexpr uint8_t MemoryProblem = 1;
constexpr uint8_t NoMedium = 2;
constexpr uint8_t StartFailed = 3;
}  // namespace swap_status

// The exit code of a child that a signal ended: it cannot have ended normally.
constexpr uint8_t SignalExitCode = 255;
constexpr uint8_t ReloadFailureExitCode = 255;
constexpr std::string_view ReloadFailureText = "\r\nFatal Swapping Error! Unable to reload program.\r\n";

// Paragraphs from the program prefix to the resident boundary: the prefix, the resident routines and
// the swap record with its private stack.
constexpr uint16_t ResidentParagraphs = 16 + 0x70;

class SwapExec {
 public:
  // The unit's start-up: three lines of blanks on the console.
  explicit SwapExec(Runtime& runtime);

  // Runs `path` (unchanged, no search) with `tail` (cut to 126 characters); `swap_file` names the disk
  // medium. Returns status * 256 + code.
  uint16_t Run(std::string_view path, std::string_view tail, std::string_view swap_file, uint8_t media);

  // The medium that took the last image: one of the swap_media bits, 0 when none did.
  uint8_t LastMedium = 0;

 private:
  struct Piece {
    uint16_t Segment = 0;
    uint16_t Paragraphs = 0;
  };
  static constexpr size_t MostBlocks = 16;

  bool PlanSwap();
  bool SwapOut(uint8_t media);
  bool SwapOutXms();
  bool SwapOutEms();
  bool SwapOutDisk();
  bool SwapIn();
  bool SwapInXms();
  bool SwapInEms();
  bool SwapInDisk();
  bool TakeMemoryBack();
  void ReleaseStorage();
  void WipeSwappedMemory();
  void RunChild();
  [[noreturn]] void FatalReload();

  // The pieces in image order: the main swapped part, then the recorded blocks.
  size_t PieceCount() const { return 1 + block_count_; }
  const Piece& PieceAt(size_t n) const { return n == 0 ? main_ : blocks_[n - 1]; }
  uint32_t TotalParagraphs() const;
  // Hands each piece in image order to `move` with its byte position in the image and its length, and
  // stops at the first that `move` answers false for; pieces of no length are passed over.
  template <typename Move>
  bool ForEachPiece(Move move) const;

  Runtime& rt_;
  std::string program_;
  std::string tail_;
  std::string swap_name_;
  uint8_t status_ = 0;
  uint8_t exit_code_ = 0;
  uint16_t psp_ = 0;
  uint16_t entry_size_ = 0;
  Piece main_;
  std::array<Piece, MostBlocks> blocks_{};
  size_t block_count_ = 0;
  uint16_t handle_ = 0;
};

}  // namespace sonvexa
