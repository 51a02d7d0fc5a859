#include "fileutil/archive_headers.h"

#include <array>
#include <chrono>
#include <vector>

#include "platform/pc/byte_view.h"
#include "toolbox/str_util.h"

namespace sonvexa {
namespace {

// LZH base header, levels 0 and 1 (the first byte counts the bytes after the first two):
//   0 header size   1 checksum   2 method (5)   7 packed size (4)   11 unpacked size (4)
//   15 time and date, DOS (4)   19 attribute   20 level   21 name length N   22 name (N)
//   22+N CRC (2)   level 1 only: 24+N system id, then the size of the first extended header (2)
// Level 2 (the first word counts the whole header, extended headers included):
//   0 header size (2)   2 method (5)   7 packed size (4)   11 unpacked size (4)   15 time, Unix (4)
//   19 reserved   20 level   21 CRC (2)   23 system id   24 size of the first extended header (2)
// An extended header is its type byte, its data and the size of the next one (0 ends the chain); its
// size counts all three. In level 1 the packed size counts the extended headers as well.
constexpr size_t LzhFixedPart = 22;  // up to the name length, which level 2 has not
constexpr size_t LzhName = 22;
constexpr size_t Lzh2Crc = 21;
constexpr size_t Lzh2SystemId = 23;
constexpr size_t Lzh2FirstExtension = 24;
constexpr size_t Lzh2Extensions = 26;
constexpr uint8_t LzhHighestLevel = 2;
constexpr size_t LzhExtensionMinimum = 3;  // type and next size
constexpr uint8_t LzhFileNameExtension = 0x01;
constexpr uint8_t LzhDirectoryExtension = 0x02;
constexpr char LzhPathSeparator = '\xFF';

constexpr std::array<uint8_t, 4> ZipLocalSignature{'P', 'K', 3, 4};

bool AtEnd(Stream& file) { return file.Position() >= file.Size(); }

// Unix seconds as a DOS time and date; years before 1980 become 1980.
uint32_t DosTimeDate(uint32_t unix_seconds) {
  using namespace std::chrono;
  const sys_seconds moment{seconds{unix_seconds}};
  const sys_days day = floor<days>(moment);
  const year_month_day date{day};
  const hh_mm_ss time{moment - day};
  constexpr int DosEpoch = 1980;
  const int year = std::max(int{date.year()}, DosEpoch) - DosEpoch;
  const uint32_t dos_date =
      static_cast<uint32_t>(year) << 9 | unsigned{date.month()} << 5 | unsigned{date.day()};
  const uint32_t dos_time = static_cast<uint32_t>(time.hours().count()) << 11 |
                            static_cast<uint32_t>(time.minutes().count()) << 5 |
                            static_cast<uint32_t>(time.seconds().count() / 2);
  return dos_date << 16 | dos_time;
}

// What the extended headers of a member tell about its name.
struct LzhNameParts {
  std::string Directory;
  std::string File;
  bool HasFile = false;

  void Take(uint8_t type, std::string_view data) {
    if (type == LzhFileNameExtension) {
      File = data;
      HasFile = true;
    } else if (type == LzhDirectoryExtension && !data.empty()) {
      Directory = data;
      for (char& c : Directory) {
        if (c == LzhPathSeparator || c == '/') c = '\\';
      }
      if (Directory.back() != '\\') Directory.push_back('\\');
    }
  }
};

bool ReadLevel2Extensions(ByteView header, LzhNameParts& name) {
  size_t at = Lzh2Extensions;
  for (size_t size = header.Word(Lzh2FirstExtension); size != 0;) {
    if (size < LzhExtensionMinimum || at + size > header.Size()) return false;
    name.Take(header.Byte(at), header.Text(at + 1, size - LzhExtensionMinimum));
    at += size;
    size = header.Word(at - 2);
  }
  return true;
}

// Level 1 keeps its extended headers after the base header, inside the packed size.
bool ReadLevel1Extensions(Stream& file, size_t first_size, LzhEntryHeader& header, LzhNameParts& name) {
  uint32_t total = 0;
  std::vector<uint8_t> extension;
  for (size_t size = first_size; size != 0;) {
    if (size < LzhExtensionMinimum || total + size > header.PackedSize) return false;
    extension.resize(size);
    file.Read(extension);
    if (!file.Ok()) return false;
    const ByteView view(extension);
    name.Take(view.Byte(0), view.Text(1, size - LzhExtensionMinimum));
    total += static_cast<uint32_t>(size);
    size = view.Word(size - 2);
  }
  header.PackedSize -= total;
  return true;
}

}  // namespace

bool ReadArcHeader(Stream& file, ArcEntryHeader& header) {
  std::array<uint8_t, ArcEntryHeader::Size> bytes{};
  const std::span<uint8_t> all(bytes);
  file.Read(all.first(2));
  if (!file.Ok() || bytes[0] != ArcEntryHeader::Marker || bytes[1] == ArcEntryHeader::EndMethod) return false;
  header.Method = bytes[1];
  const size_t size =
      header.Method == ArcEntryHeader::OldStoredMethod ? ArcEntryHeader::OldStoredSize : ArcEntryHeader::Size;
  file.Read(all.subspan(2, size - 2));
  if (!file.Ok()) return false;

  const ByteView view(bytes);
  header.Name = view.Asciiz(2, 13);
  header.PackedSize = view.Long(15);
  header.Date = view.Word(19);
  header.Time = view.Word(21);
  header.Crc = view.Word(23);
  header.UnpackedSize = size == ArcEntryHeader::Size ? view.Long(25) : header.PackedSize;
  return true;
}

bool ReadLzhHeader(Stream& file, LzhEntryHeader& header) {
  std::vector<uint8_t> bytes(LzhFixedPart);
  file.Read(std::span(bytes).first(1));
  if (!file.Ok() || bytes[0] == 0 || AtEnd(file)) return false;
  file.Read(std::span(bytes).subspan(1));
  if (!file.Ok()) return false;

  const uint8_t level = bytes[20];
  if (level > LzhHighestLevel) return false;
  const size_t name_length = level == 2 ? 0 : bytes[LzhFixedPart - 1];
  const size_t size = level == 2 ? ByteView(bytes).Word(0) : bytes[0] + size_t{2};
  const size_t least = level == 0   ? LzhName + name_length + 2
                       : level == 1 ? LzhName + name_length + 5
                                    : Lzh2Extensions;
  if (size < least) return false;
  bytes.resize(size);
  file.Read(std::span(bytes).subspan(LzhFixedPart));
  if (!file.Ok()) return false;

  const ByteView view(bytes);
  header.Method = view.Text(2, 5);
  header.PackedSize = view.Long(7);
  header.UnpackedSize = view.Long(11);
  header.Attribute = view.Byte(19);
  header.Level = level;
  LzhNameParts name;
  if (level == 2) {
    header.TimeDate = DosTimeDate(view.Long(15));
    header.Crc = view.Word(Lzh2Crc);
    header.SystemByte = view.Byte(Lzh2SystemId);
    if (!ReadLevel2Extensions(view, name)) return false;
  } else {
    header.TimeDate = view.Long(15);
    name.File = view.Text(LzhName, name_length);
    header.Crc = view.Word(LzhName + name_length);
    header.SystemByte = level == 1 ? view.Byte(LzhName + name_length + 2) : 0;
    if (level == 1 && !ReadLevel1Extensions(file, view.Word(size - 2), header, name)) return false;
  }
  header.Name = Cut(name.Directory + name.File);
  return true;
}

bool ReadZipHeader(Stream& file, ZipLocalHeader& header, std::string& name, size_t capacity) {
  std::array<uint8_t, 4> signature{};
  file.Read(signature);
  if (!file.Ok() || AtEnd(file) || signature != ZipLocalSignature) return false;
  std::array<uint8_t, ZipLocalHeader::Size> bytes{};
  file.Read(bytes);
  if (!file.Ok()) return false;

  const ByteView view(bytes);
  header.VersionNeeded = view.Word(0);
  header.Flags = view.Word(2);
  header.Method = view.Word(4);
  header.Time = view.Word(6);
  header.Date = view.Word(8);
  header.Crc32 = view.Long(10);
  header.PackedSize = view.Long(14);
  header.UnpackedSize = view.Long(18);
  header.NameLength = view.Word(22);
  header.ExtraLength = view.Word(24);
  if (header.NameLength > ZipLocalHeader::MostNameLength) return false;

  std::vector<uint8_t> stored(header.NameLength);
  file.Read(stored);
  if (!file.Ok()) return false;
  name = AsText(stored).substr(0, capacity);

  if (header.ExtraLength > ZipLocalHeader::MostExtraLength) return false;
  file.Seek(file.Position() + header.ExtraLength);
  return file.Ok();
}

}  // namespace sonvexa
