#include "launcher/swap_exec.h"

#include <algorithm>
#include <vector>

#include "platform/dos/dos_memory.h"
#include "platform/dos/ems_driver.h"
#include "platform/dos/xms_driver.h"
#include "platform/pc/bits.h"
#include "platform/pc/byte_view.h"

namespace sonvexa {
namespace {

constexpr uint16_t ChunkParagraphs = 2048;  // 32 KB a DOS call
constexpr uint8_t HiddenAttribute = 2;
constexpr uint32_t ParagraphBytes = 16;

// The two sides of an EMS move: a piece of the launcher, and `position` bytes into the allocation.
EmsRegion::Side Conventional(uint16_t segment) {
  return {.Type = 0, .Handle = 0, .Offset = 0, .SegmentOrPage = segment};
}
EmsRegion::Side Expanded(uint16_t handle, uint32_t position) {
  return {.Type = 1,
          .Handle = handle,
          .Offset = static_cast<uint16_t>(position % EmsDriver::PageSize),
          .SegmentOrPage = static_cast<uint16_t>(position / EmsDriver::PageSize)};
}

// Walks a piece in runs of at most 32 KB, as the disk moves it; stops at the first run that `step`
// answers false for.
template <typename Step>
bool ForEachRun(uint16_t segment, uint16_t paragraphs, Step step) {
  for (uint32_t done = 0; done < paragraphs; done += ChunkParagraphs) {
    const uint32_t run = std::min<uint32_t>(ChunkParagraphs, paragraphs - done);
    if (!step(FarPtr{static_cast<uint16_t>(segment + done), 0}, size_t{run} * ParagraphBytes)) return false;
  }
  return true;
}

}  // namespace

SwapExec::SwapExec(Runtime& runtime) : rt_(runtime) {
  const std::string lines =
      "\n\r" + std::string(74, ' ') + "\r\n" + std::string(32, ' ') + "\r\n" + std::string(32, ' ') + "\r\n";
  rt_.Dos.Write(Dos::StdOut, AsBytes(lines));
}

uint32_t SwapExec::TotalParagraphs() const {
  uint32_t total = 0;
  for (size_t n = 0; n < PieceCount(); ++n) total += PieceAt(n).Paragraphs;
  return total;
}

template <typename Move>
bool SwapExec::ForEachPiece(Move move) const {
  uint32_t position = 0;
  for (size_t n = 0; n < PieceCount(); ++n) {
    const Piece& piece = PieceAt(n);
    const uint32_t length = uint32_t{piece.Paragraphs} * ParagraphBytes;
    if (length != 0 && !move(piece, position, length)) return false;
    position += length;
  }
  return true;
}

uint16_t SwapExec::Run(std::string_view path, std::string_view tail, std::string_view swap_file,
                       uint8_t media) {
  program_ = std::string(path.substr(0, 128));
  tail_ = std::string(tail.substr(0, psp::MostTailLength));
  swap_name_.clear();
  if ((media & swap_media::Disk) != 0) {
    if (const DosResult<std::string> name = rt_.Dos.CanonicalName(swap_file);
        name.Ok() && name.Value.size() <= 79)
      swap_name_ = name.Value;
  }
  status_ = swap_status::Ran;
  exit_code_ = 0;
  LastMedium = 0;

  // While the launcher is away no vector may point into it.
  rt_.SwapVectors();
  if (!PlanSwap()) {
    status_ = swap_status::MemoryProblem;
  } else if (!SwapOut(media)) {
    status_ = swap_status::NoMedium;
  } else if (rt_.Dos.Memory.Resize(psp_, main_.Segment - psp_) != DosError::None) {
    ReleaseStorage();
    status_ = swap_status::MemoryProblem;
  } else {
    bool freed = true;
    for (size_t n = 0; n < block_count_ && freed; ++n) {
      freed = rt_.Dos.Memory.Free(blocks_[n].Segment) == DosError::None;
    }
    if (!freed) {
      // Whatever was given back is taken again, so that the launcher stays whole.
      if (!TakeMemoryBack() || !SwapIn()) FatalReload();
      status_ = swap_status::MemoryProblem;
    } else {
      WipeSwappedMemory();
      RunChild();
      if (!TakeMemoryBack() || !SwapIn()) FatalReload();
    }
  }
  rt_.SwapVectors();
  return static_cast<uint16_t>(status_ << 8 | exit_code_);
}

bool SwapExec::PlanSwap() {
  const DosMemory& memory = rt_.Dos.Memory;
  const RealMemory& bytes = rt_.Machine.Memory;
  psp_ = rt_.PrefixSegment;
  if (memory.OwnerOf(psp_) != psp_) return false;
  entry_size_ = memory.SizeOf(psp_);
  if (entry_size_ <= ResidentParagraphs) return false;
  main_ = {.Segment = static_cast<uint16_t>(psp_ + ResidentParagraphs),
           .Paragraphs = static_cast<uint16_t>(entry_size_ - ResidentParagraphs)};
  block_count_ = 0;
  // The chain from the program's own block on; only blocks above it can be its own heap blocks. Past
  // the sixteenth, its blocks stay where they are, allocated and untouched, while the child runs.
  for (uint16_t control = psp_ - 1;;) {
    const uint8_t type = bytes.Byte({control, mcb::TypeOffset});
    const uint16_t size = bytes.Word({control, mcb::SizeOffset});
    const uint16_t segment = control + 1;
    if (segment != psp_ && bytes.Word({control, mcb::OwnerOffset}) == psp_ && block_count_ < MostBlocks) {
      blocks_[block_count_++] = {.Segment = segment, .Paragraphs = size};
    }
    if (type != mcb::MiddleBlock) break;
    control = static_cast<uint16_t>(control + size + 1);
  }
  return true;
}

bool SwapExec::SwapOut(uint8_t media) {
  if ((media & swap_media::Xms) != 0 && SwapOutXms()) {
    LastMedium = swap_media::Xms;
  } else if ((media & swap_media::Ems) != 0 && SwapOutEms()) {
    LastMedium = swap_media::Ems;
  } else if ((media & swap_media::Disk) != 0 && SwapOutDisk()) {
    LastMedium = swap_media::Disk;
  }
  return LastMedium != 0;
}

bool SwapExec::SwapOutXms() {
  XmsDriver& xms = rt_.Dos.Xms;
  const uint32_t kilobytes = TotalParagraphs() / 64 + 1;
  if (kilobytes > 0xFFFF || xms.Allocate(static_cast<uint16_t>(kilobytes), handle_) != 0) return false;
  const bool stored = ForEachPiece([&](const Piece& piece, uint32_t position, uint32_t length) {
    return xms.Move({.Length = length,
                     .SourceHandle = 0,
                     .SourceOffset = uint32_t{piece.Segment} << 16,
                     .DestinationHandle = handle_,
                     .DestinationOffset = position}) == 0;
  });
  if (!stored) xms.Free(handle_);
  return stored;
}

bool SwapExec::SwapOutEms() {
  EmsDriver& ems = rt_.Dos.Ems;
  const uint32_t pages = TotalParagraphs() / 1024 + 1;
  if (pages > 0xFFFF || ems.Allocate(static_cast<uint16_t>(pages), handle_) != 0) return false;
  const bool stored = ForEachPiece([&](const Piece& piece, uint32_t position, uint32_t length) {
    const EmsRegion region{
        .Length = length, .Source = Conventional(piece.Segment), .Destination = Expanded(handle_, position)};
    return ems.MoveRegion(region, false) == 0;
  });
  if (!stored) ems.Release(handle_);
  return stored;
}

bool SwapExec::SwapOutDisk() {
  if (swap_name_.empty()) return false;
  // A name that is there already (a file of the user's, a swap file of a launcher that still runs) is
  // never overwritten.
  const DosResult<uint16_t> created = rt_.Dos.CreateNew(swap_name_, HiddenAttribute);
  if (!created.Ok()) return false;
  handle_ = created.Value;
  const bool written = ForEachPiece([&](const Piece& piece, uint32_t /*position*/, uint32_t /*length*/) {
    return ForEachRun(piece.Segment, piece.Paragraphs, [&](FarPtr from, size_t length) {
      const DosResult<size_t> wrote = rt_.Dos.Write(handle_, rt_.Machine.Memory.Bytes(from, length));
      return wrote.Ok() && wrote.Value == length;
    });
  });
  rt_.Dos.Close(handle_);
  // A part of an image is of no use to anybody.
  if (!written) rt_.Dos.Erase(swap_name_);
  return written;
}

void SwapExec::WipeSwappedMemory() {
  for (size_t n = 0; n < PieceCount(); ++n) {
    Piece piece = PieceAt(n);
    // The main part begins with the control block of the free memory that the shrink left.
    if (n == 0) {
      ++piece.Segment;
      --piece.Paragraphs;
    }
    ForEachRun(piece.Segment, piece.Paragraphs, [&](FarPtr at, size_t length) {
      std::ranges::fill(rt_.Machine.Memory.Bytes(at, length), 0);
      return true;
    });
  }
}

void SwapExec::RunChild() {
  const DosError error = rt_.Dos.Execute(program_, tail_);
  if (error != DosError::None) {
    status_ = swap_status::StartFailed;
    exit_code_ = static_cast<uint8_t>(error);
    return;
  }
  const uint16_t code = rt_.Dos.ChildReturnCode();
  exit_code_ = HighByte(code) != 0 ? SignalExitCode : LowByte(code);
}

bool SwapExec::TakeMemoryBack() {
  DosMemory& memory = rt_.Dos.Memory;
  if (memory.SizeOf(psp_) != entry_size_ && memory.Resize(psp_, entry_size_) != DosError::None) return false;
  for (size_t n = 0; n < block_count_; ++n) {
    const Piece& block = blocks_[n];
    if (memory.OwnerOf(block.Segment) == psp_ && memory.SizeOf(block.Segment) == block.Paragraphs) continue;
    // A hole below the block would take it first: fill the holes until the block's own place comes.
    std::vector<uint16_t> fillers;
    bool placed = false;
    while (!placed) {
      const DosResult<uint16_t> got = memory.Allocate(block.Paragraphs);
      if (!got.Ok() || got.Value > block.Segment) break;
      placed = got.Value == block.Segment;
      if (!placed) fillers.push_back(got.Value);
    }
    for (const uint16_t filler : fillers) memory.Free(filler);
    if (!placed) return false;
  }
  return true;
}

bool SwapExec::SwapIn() {
  switch (LastMedium) {
    case swap_media::Xms: return SwapInXms();
    case swap_media::Ems: return SwapInEms();
    case swap_media::Disk: return SwapInDisk();
    default: return false;
  }
}

bool SwapExec::SwapInXms() {
  XmsDriver& xms = rt_.Dos.Xms;
  const bool loaded = ForEachPiece([&](const Piece& piece, uint32_t position, uint32_t length) {
    return xms.Move({.Length = length,
                     .SourceHandle = handle_,
                     .SourceOffset = position,
                     .DestinationHandle = 0,
                     .DestinationOffset = uint32_t{piece.Segment} << 16}) == 0;
  });
  xms.Free(handle_);
  return loaded;
}

bool SwapExec::SwapInEms() {
  EmsDriver& ems = rt_.Dos.Ems;
  const bool loaded = ForEachPiece([&](const Piece& piece, uint32_t position, uint32_t length) {
    const EmsRegion region{
        .Length = length, .Source = Expanded(handle_, position), .Destination = Conventional(piece.Segment)};
    return ems.MoveRegion(region, false) == 0;
  });
  ems.Release(handle_);
  return loaded;
}

bool SwapExec::SwapInDisk() {
  bool loaded = false;
  if (const DosResult<uint16_t> opened = rt_.Dos.Open(swap_name_, OpenAccess::ReadWrite); opened.Ok()) {
    loaded = ForEachPiece([&](const Piece& piece, uint32_t /*position*/, uint32_t /*length*/) {
      return ForEachRun(piece.Segment, piece.Paragraphs, [&](FarPtr to, size_t length) {
        const DosResult<size_t> read = rt_.Dos.Read(opened.Value, rt_.Machine.Memory.Bytes(to, length));
        return read.Ok() && read.Value == length;
      });
    });
    rt_.Dos.Close(opened.Value);
  }
  rt_.Dos.Erase(swap_name_);
  return loaded;
}

void SwapExec::ReleaseStorage() {
  switch (LastMedium) {
    case swap_media::Xms: rt_.Dos.Xms.Free(handle_); break;
    case swap_media::Ems: rt_.Dos.Ems.Release(handle_); break;
    case swap_media::Disk: rt_.Dos.Erase(swap_name_); break;
    default: break;
  }
}

void SwapExec::FatalReload() {
  // The image cannot come back: whatever holds it is given back all the same, so that no swap file is
  // left behind.
  ReleaseStorage();
  rt_.Dos.Write(Dos::StdErr, AsBytes(ReloadFailureText));
  rt_.Dos.Terminate(ReloadFailureExitCode);
  Halt(ReloadFailureExitCode);
}

}  // namespace sonvexa
