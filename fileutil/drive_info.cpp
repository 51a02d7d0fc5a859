/*
 * Answers questions about a drive through DOS calls, turning failures into plain values rather
 * than errors.
 */
#include "fileutil/drive_info.h"

#include "toolbox/dos_util.h"
#include "toolbox/str_util.h"

namespace sonvexa {
namespace {

constexpr size_t LabelNameLength = 8;

}  // namespace

std::string VolumeLabel(Dos& dos, std::string_view path) {
  SearchRecord record;
  if (dos.FindFirst(std::string(path) + "*.*", VolumeAttribute, record) != DosError::None ||
      !IsVolumeAttr(record.Attr)) {
    return "unlabeled";
  }
  const std::string ext = ExtractExt(record.Name);
  // The extension arrives with its dot, which is dropped here.
  return PadRight(ExtractName(record.Name), LabelNameLength) + (ext.empty() ? ext : ext.substr(1));
}

uint8_t DriveNumber(std::string_view path) {
  if (path.empty()) return 0;
  // Either case works: "c:\" gives 67 - 64 = 3.
  return static_cast<uint8_t>(UpperChar(path[0]) - 64);
}

uint32_t DriveFree(Dos& dos, std::string_view path) {
  const DosResult<DiskSpace> space = dos.FreeSpace(DriveNumber(path));
  // A full drive also gives 0.
  return space.Ok() ? space.Value.FreeBytes() : 0;
}

}  // namespace sonvexa
