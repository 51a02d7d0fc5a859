// Int 21h: the register-level face of the DOS services, for the calls that programs make with a register
// record. Each function takes its registers apart, calls the typed service and puts the answer back;
// a failure sets the carry flag with the error code in AX.
#include <algorithm>
#include <array>

#include "platform/dos/dos.h"
#include "platform/dos/short_name.h"
#include "platform/host/host_system.h"
#include "platform/pc/byte_view.h"

namespace sonvexa {
namespace {

// The DOS names that functions take: zero-terminated, at most 127 characters here.
constexpr size_t MostNameLength = 127;

// The parts of a disk transfer area that a search fills.
namespace dta {
// The first 21 bytes are DOS's reserved part of the area. A program leaves them alone between 4Eh
// and 4Fh, which is how the search can be found again.
constexpr uint16_t Magic = 0;   // word: marks the reserved part as ours
constexpr uint16_t Search = 2;  // word: which search it is
constexpr uint16_t Attr = 21;
constexpr uint16_t Time = 22;
constexpr uint16_t Date = 24;
constexpr uint16_t Size = 26;
constexpr uint16_t Name = 30;
constexpr uint16_t SearchMagic = 0x5853;
}  // namespace dta

// DOS has no call that ends a search, so abandoned ones would pile up without a bound.
constexpr size_t MostRegisterSearches = 64;

// What ends a name in a command tail; the zero byte among them.
constexpr std::string_view FcbSeparators{":.;,=+ \t\"/[]<>|\r\0", 17};

}  // namespace

// The cases only note an error; carry and AX are settled once at the end. On success AX keeps what
// the case put there, and on failure the error code replaces it.
void Dos::Serve(RegisterSet& regs) {
  machine_.CatchUp();
  const auto name_at = [&](uint16_t segment, uint16_t offset) {
    return machine_.Memory.Asciiz({segment, offset}, MostNameLength);
  };
  DosError error = DosError::None;
  switch (regs.AH()) {
    case 0x0E:  // select drive: AL drives there are
      // The function has no way to report a failure: the caller gets the number of drives either
      // way and can ask with 19h which one is current.
      SetCurrentDrive(regs.DL());
      regs.SetAL(DriveTable::Count);
      break;
    case 0x19: regs.SetAL(static_cast<uint8_t>(current_drive_)); break;
    case 0x1A: transfer_area_ = {regs.DS, regs.DX}; break;
    // Until a program has set its own area, this gives offset 80h in the current PSP.
    case 0x2F:
      regs.ES = TransferArea().Segment;
      regs.BX = TransferArea().Offset;
      break;
    case 0x25: machine_.SetVector(regs.AL(), {regs.DS, regs.DX}); break;
    case 0x35: {
      const FarPtr vector = machine_.Vector(regs.AL());
      regs.ES = vector.Segment;
      regs.BX = vector.Offset;
      break;
    }
    case 0x29: ParseFileName(regs); break;
    case 0x2A: {
      const host::LocalTime now = host::Now();
      regs.CX = static_cast<uint16_t>(now.Year);
      // Month in DH and day in DL: 24 December gives 0C18h.
      regs.DX = MakeWord(static_cast<uint8_t>(now.Month), static_cast<uint8_t>(now.Day));
      regs.SetAL(static_cast<uint8_t>(now.WeekDay));
      break;
    }
    case 0x2C: {
      const host::LocalTime now = host::Now();
      // Hour in CH and minute in CL: 14:30 gives 0E1Eh.
      regs.CX = MakeWord(static_cast<uint8_t>(now.Hour), static_cast<uint8_t>(now.Minute));
      regs.DX = MakeWord(static_cast<uint8_t>(now.Second), static_cast<uint8_t>(now.Hundredths));
      break;
    }
    case 0x30:
      // The major version goes into the low byte, so 5.00 reads as AX 0005h.
      regs.AX = MakeWord(MinorVersion, MajorVersion);
      regs.BX = 0;
      regs.CX = 0;
      break;
    case 0x36: {
      const DosResult<DiskSpace> space = FreeSpace(regs.DL());
      if (!space.Ok()) {
        // This function reports a bad drive by FFFFh in AX, not by an error code, so the error
        // stays None and the carry flag clear.
        regs.AX = 0xFFFF;
        break;
      }
      regs.AX = space.Value.SectorsPerCluster;
      regs.BX = space.Value.FreeClusters;
      regs.CX = space.Value.BytesPerSector;
      regs.DX = space.Value.TotalClusters;
      break;
    }
    case 0x38: {
      // AL holds the country code itself, and FFh there means that the code is in BX. Zero asks
      // for the current country.
      const uint16_t wanted = regs.AL() == 0xFF ? regs.BX : regs.AL();
      if (wanted != 0 && wanted != Country.Code) {
        error = DosError::FileNotFound;  // DOS's code for a country it does not know
        break;
      }
      // Works on a copy, since the address of the case-map routine belongs only in the block
      // handed to the program.
      CountryInfo country = Country;
      country.CaseMap = case_map_.Address();
      machine_.Memory.SetText({regs.DS, regs.DX}, AsText(country.Block()));
      regs.BX = Country.Code;
      break;
    }
    case 0x39: error = MakeDirectory(name_at(regs.DS, regs.DX)); break;
    case 0x3A: error = RemoveDirectory(name_at(regs.DS, regs.DX)); break;
    case 0x3B: error = ChangeDirectory(name_at(regs.DS, regs.DX)); break;
    case 0x47: {
      // Here 0 is the current drive and 1 is A:, while CurrentDirectory counts A: as 0.
      const DosResult<std::string> dir = CurrentDirectory(regs.DL() == 0 ? current_drive_ : regs.DL() - 1);
      if (!dir.Ok()) {
        error = dir.Error;
        break;
      }
      // Without the drive and the leading backslash.
      machine_.Memory.SetText({regs.DS, regs.SI}, dir.Value.substr(1));
      // The text is one shorter than the value: \MODS\NEW has 9 characters, so 8 are written and
      // the zero goes to SI+8. At the root, only the zero is written.
      machine_.Memory.SetByte(FarPtr{regs.DS, regs.SI} + (dir.Value.size() - 1), 0);
      regs.AX = 0x0100;
      break;
    }
    case 0x48:
    case 0x49:
    case 0x4A:
    case 0x58: error = ServeMemory(regs); break;
    case 0x4B: {
      if (regs.AL() != 0) {
        error = DosError::InvalidFunction;
        break;
      }
      // The far pointer to the command tail stands at offset 2 of the parameter block, behind the
      // environment word, which is not read here. The tail starts with a count byte, and its text
      // follows.
      const FarPtr tail = machine_.Memory.Pointer(FarPtr{regs.ES, regs.BX} + 2);
      const std::string text = machine_.Memory.Text(tail + 1, machine_.Memory.Byte(tail));
      error = Execute(name_at(regs.DS, regs.DX), text);
      break;
    }
    case 0x4C:
      if (Terminate) Terminate(regs.AL());
      break;
    case 0x4D: regs.AX = ChildReturnCode(); break;
    case 0x4E:
    case 0x4F: error = ServeSearch(regs); break;
    // The current PSP also decides the default transfer area and the environment that a child is
    // given, so this call moves both.
    case 0x50: Memory.CurrentPsp = regs.BX; break;
    case 0x51:
    case 0x62: regs.BX = Memory.CurrentPsp; break;
    case 0x56: error = Rename(name_at(regs.DS, regs.DX), name_at(regs.ES, regs.DI)); break;
    case 0x60: {
      const DosResult<std::string> canonical = CanonicalName(name_at(regs.DS, regs.SI));
      if (!canonical.Ok()) {
        error = canonical.Error;
        break;
      }
      machine_.Memory.SetText({regs.ES, regs.DI}, canonical.Value.substr(0, MostNameLength));
      // The name is cut at 127 characters, so with its zero byte it takes at most 128 bytes of the
      // caller's buffer.
      machine_.Memory.SetByte(FarPtr{regs.ES, regs.DI} + std::min(canonical.Value.size(), MostNameLength), 0);
      break;
    }
    default: {
      bool served = false;
      error = ServeFiles(regs, served);
      // ServeFiles returns None for a function it does not know, so `served` is what tells that
      // from success.
      if (!served) error = DosError::InvalidFunction;
      break;
    }
  }
  regs.SetCarry(error != DosError::None);
  if (error != DosError::None) regs.AX = Code(error);
}

// Serves the functions for handles, files and attributes. Registers receive results only on
// success; the caller turns a returned error into carry and AX.
DosError Dos::ServeFiles(RegisterSet& regs, bool& served) {
  const auto name = [&] { return machine_.Memory.Asciiz({regs.DS, regs.DX}, MostNameLength); };
  const auto handle_result = [&](const DosResult<uint16_t>& handle) {
    if (handle.Ok()) regs.AX = handle.Value;
    return handle.Error;
  };
  served = true;
  switch (regs.AH()) {
    case 0x3C: return handle_result(Create(name(), regs.CL()));
    // The mask drops the sharing bits: AL 42h opens with access 2, for reading and writing.
    case 0x3D: return handle_result(Open(name(), static_cast<OpenAccess>(regs.AL() & 7)));
    case 0x3E: return Close(regs.BX);
    case 0x3F:
    case 0x40: {
      // CX bounds the count, so the result fits AX. A count below the one asked for is no error;
      // the program has to compare AX itself. With CX 0, function 40h cuts the file at its
      // position.
      const std::span<uint8_t> bytes = machine_.Memory.Bytes({regs.DS, regs.DX}, regs.CX);
      const DosResult<size_t> done = regs.AH() == 0x3F ? Read(regs.BX, bytes) : Write(regs.BX, bytes);
      if (done.Ok()) regs.AX = static_cast<uint16_t>(done.Value);
      return done.Error;
    }
    case 0x41: return Erase(name());
    case 0x42: {
      // CX:DX is one signed 32-bit offset: FFFFh and FFFEh together mean two bytes back. The new
      // position returns the other way round, with its high word in DX and its low word in AX.
      const DosResult<uint32_t> position =
          Seek(regs.BX, static_cast<int32_t>(MakeLong(regs.CX, regs.DX)), static_cast<SeekOrigin>(regs.AL()));
      if (!position.Ok()) return position.Error;
      regs.AX = LowWord(position.Value);
      regs.DX = HighWord(position.Value);
      return DosError::None;
    }
    case 0x43: {
      if (regs.AL() == 1) return SetAttributes(name(), regs.CL());
      const DosResult<uint8_t> attributes = Attributes(name());
      if (attributes.Ok()) regs.CX = attributes.Value;
      return attributes.Error;
    }
    case 0x44:
      if (regs.AL() == 0x00) {
        // IsDevice answers only yes or no, so a handle without a file has to be caught first.
        // After that, a device on handle 0 gives 81h, on handle 1 82h, on a higher one 80h, and a
        // file gives 0.
        if (FileOf(regs.BX) == nullptr) return DosError::InvalidHandle;
        // Bit 7: a device; then bits 0 and 1 for standard input and output.
        regs.DX = IsDevice(regs.BX) ? 0x80 | (regs.BX <= StdOut ? 1 << regs.BX : 0) : 0;
        return DosError::None;
      }
      if (regs.AL() == 0x0C) return DeviceControl(regs.BX, regs.CH(), regs.CL(), {regs.DS, regs.DX});
      return DosError::InvalidFunction;
    case 0x45: return handle_result(Duplicate(regs.BX));
    case 0x46: return ForceDuplicate(regs.BX, regs.CX);
    case 0x57: {
      if (regs.AL() == 1) return SetFileTime(regs.BX, {.Date = regs.DX, .Time = regs.CX});
      const DosResult<DosDateTime> time = FileTime(regs.BX);
      if (!time.Ok()) return time.Error;
      regs.CX = time.Value.Time;
      regs.DX = time.Value.Date;
      return DosError::None;
    }
    case 0x5B: return handle_result(CreateNew(name(), regs.CL()));
    default: served = false; return DosError::None;
  }
}

// A search outlives the call in two halves: its state stays in `register_searches_`, and the
// transfer area holds the slot number that leads back to it. Several searches can run side by side
// as long as each has its own area.
DosError Dos::ServeSearch(RegisterSet& regs) {
  const FarPtr area = TransferArea();
  SearchRecord record;
  DosError error = DosError::None;
  uint16_t slot = 0;
  if (regs.AH() == 0x4E) {
    error = FindFirst(machine_.Memory.Asciiz({regs.DS, regs.DX}, MostNameLength), regs.CL(), record);
    // Each new search takes the slot of the oldest when all are in use.
    slot = static_cast<uint16_t>(search_count_++ % MostRegisterSearches);
    if (register_searches_.size() <= slot) register_searches_.resize(slot + 1);
  } else {
    slot = machine_.Memory.Word(area + dta::Search);
    // The area is ordinary program memory and may hold anything, so both the mark and the slot's
    // range are checked before the slot is used as an index.
    if (machine_.Memory.Word(area + dta::Magic) != dta::SearchMagic || slot >= register_searches_.size()) {
      return DosError::NoMoreFiles;
    }
    record.Next = register_searches_[slot];
    error = FindNext(record);
  }
  // Stored before the error is looked at, so that a search that has ended or failed leaves its
  // slot empty and lets go of its state.
  register_searches_[slot] = record.Next;
  if (error != DosError::None) return error;
  machine_.Memory.SetWord(area + dta::Magic, dta::SearchMagic);
  machine_.Memory.SetWord(area + dta::Search, slot);
  machine_.Memory.SetByte(area + dta::Attr, record.Attr);
  machine_.Memory.SetWord(area + dta::Time, record.Time.Time);
  machine_.Memory.SetWord(area + dta::Date, record.Time.Date);
  machine_.Memory.SetLong(area + dta::Size, record.Size);
  std::string name = record.Name;
  // Twelve characters of an 8.3 name and a zero make 13. All 13 bytes are written, so nothing of a
  // longer earlier name stays behind a short one.
  name.resize(13, '\0');
  machine_.Memory.SetText(area + dta::Name, name);
  return DosError::None;
}

DosError Dos::ServeMemory(RegisterSet& regs) {
  uint16_t largest = 0;
  DosError error = DosError::None;
  switch (regs.AH()) {
    case 0x48: {
      // `largest` is filled for the case of too little memory. Programs ask for FFFFh paragraphs
      // on purpose to learn the size of the largest free block.
      const DosResult<uint16_t> block = Memory.Allocate(regs.BX, &largest);
      if (block.Ok()) regs.AX = block.Value;
      error = block.Error;
      break;
    }
    case 0x49: return Memory.Free(regs.ES);
    case 0x4A: error = Memory.Resize(regs.ES, regs.BX, &largest); break;
    default:  // 58h
      switch (regs.AL()) {
        case 0x00: regs.AX = Memory.Strategy(); return DosError::None;
        case 0x01: return Memory.SetStrategy(regs.BL());
        case 0x02: regs.SetAL(Memory.UpperLinked() ? 1 : 0); return DosError::None;
        // Only 0 and 1 are link states; a larger BX is refused before it could be taken for
        // "unlinked".
        case 0x03: return regs.BX > 1 ? DosError::InvalidFunction : Memory.SetUpperLink(regs.BX == 1);
        default: return DosError::InvalidFunction;
      }
  }
  // Only 48h and 4Ah come here, and BX changes only when memory was short; with other errors it
  // keeps the caller's value.
  if (error == DosError::InsufficientMemory) regs.BX = largest;
  return error;
}

void Dos::ParseFileName(RegisterSet& regs) {
  // Function 29h with AL 0: a name from DS:SI into the FCB at ES:DI; SI ends behind it.
  const FarPtr fcb{regs.ES, regs.DI};
  uint16_t offset = regs.SI;
  // Reads relative to the moving offset, which wraps within the segment as a 16-bit register does.
  const auto peek = [&](uint16_t ahead = 0) {
    return static_cast<char>(machine_.Memory.Byte({regs.DS, static_cast<uint16_t>(offset + ahead)}));
  };
  uint8_t drive = 0;
  uint8_t result = 0;
  if (peek(1) == ':' && IsShortNameChar(peek())) {
    // The FCB counts A: as 1 and leaves 0 for no drive given, so C: is stored as 3; the drive
    // table counts from 0.
    drive = static_cast<uint8_t>(UpperCase(std::string(1, peek()))[0] - 'A' + 1);
    if (!drives_.Exists(drive - 1)) result = 0xFF;
    offset += 2;
  }
  // Reads one part up to a separator, a space or a control character and pads it to `size`.
  // Characters beyond that are read but dropped, so SI still ends behind the whole name:
  // LONGFILENAME becomes LONGFILE.
  const auto part = [&](size_t size) {
    std::string text;
    while (FcbSeparators.find(peek()) == std::string_view::npos && static_cast<uint8_t>(peek()) > ' ') {
      const char c = peek();
      ++offset;
      if (text.size() >= size) continue;
      if (c == '*') {
        text.resize(size, '?');
      } else {
        text += UpperCase(std::string(1, c));
      }
    }
    // 1 reports wildcards, but the FFh of a missing drive takes precedence.
    if (text.find('?') != std::string::npos && result == 0) result = 1;
    text.resize(size, ' ');
    return text;
  };
  const std::string base = part(ShortBaseLength);
  // Stays blank when no dot follows the base name.
  std::string extension(ShortExtensionLength, ' ');
  if (peek() == '.') {
    ++offset;
    extension = part(ShortExtensionLength);
  }
  machine_.Memory.SetByte(fcb, drive);
  // The FCB holds the drive byte, then base and extension padded with spaces, without a dot or a
  // closing zero: SONG.MOD is stored as SONG, four spaces and MOD.
  machine_.Memory.SetText(fcb + 1, base + extension);
  regs.SI = offset;
  regs.SetAL(result);
}

}  // namespace sonvexa
