/*
 * Shows samples in the lower area and writes them to disk, with callbacks that look a sample up by
 * its number, counted from 1. Neither routine knows a module format. The list asks for its visible
 * lines again after each key, while a dump asks for each sample once.
 */
#include "players/common/sample_tools.h"

#include <vector>

#include "platform/runtime/file_stream.h"
#include "players/common/player_keys.h"
#include "toolbox/str_util.h"

namespace sonvexa {

void SampleInfoList(PlayerFrame& frame, int count,
                    const std::function<std::optional<SampleLine>(int)>& line) {
  VideoOutput& video = frame.Units.Video;
  int top = 1;
  for (uint16_t key = 0; key != player_key::Esc;) {
    for (int i = top; i - top < frame.PanelRows && i <= count; ++i) {
      const auto y = static_cast<uint8_t>(i - top + 10);
      const std::optional<SampleLine> sample = line(i);
      if (!sample) {
        video.FastWriteAttr(3, y, std::string(75, ' '), 0x10);
        continue;
      }
      video.FastWriteAttr(3, y, IntToStrZ(i, 2) + ".", 0x1B);
      video.FastWriteAttr(7, y, PadRight(sample->Name, 30), 0x1F);
      video.FastWriteAttr(45, y, PadRight(IntToStr(static_cast<int32_t>(sample->Length)), 8), 0x1C);
      video.FastWriteAttr(55, y, PadRight(IntToStr(static_cast<int32_t>(sample->LoopStart)), 8), 0x1A);
      video.FastWriteAttr(65, y, PadRight(IntToStr(static_cast<int32_t>(sample->LoopValue)), 8), 0x1E);
    }
    key = frame.Units.Keys.BiosReadKey();
    if (key == player_key::Up && top > 1) --top;
    // With 31 samples and 15 rows `top` stops at 17, where 17 to 31 fill the rows. A shorter list
    // does not scroll, so no row keeps old text.
    if (key == player_key::Down && top <= count - frame.PanelRows) ++top;
  }
}

void DumpSamples(PlayerFrame& frame, std::string_view base_name, int count,
                 const std::function<std::span<const uint8_t>(int)>& data,
                 const std::function<void(std::span<uint8_t>)>& flip_sign) {
  for (int n = 1; n <= count; ++n) {
    const std::span<const uint8_t> stored = data(n);
    if (stored.empty()) continue;
    FileStream file(frame.Units.Rt.Dos, frame.TempDir + std::string(base_name) + "." + IntToStr(n),
                    FileMode::Create);
    if (!file.Ok()) IoError(file.ErrorInfo());
    if (flip_sign) {
      // The stored bytes are the caller's and must stay as they are, so the change is made in a
      // copy.
      std::vector<uint8_t> copy(stored.begin(), stored.end());
      flip_sign(copy);
      file.Write(copy);
    } else {
      file.Write(stored);
    }
    // A failed write can come without a code of its own; the disk write error then stands in for
    // it.
    if (!file.Ok()) IoError(file.ErrorInfo() != 0 ? file.ErrorInfo() : io_result::DiskWriteError);
  }
}

}  // namespace sonvexa
