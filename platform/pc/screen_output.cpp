/*
 * Sends the text screen in video memory to the terminal, once a program has changed it.
 * `EndFullScreen` records the cells as a baseline, and `FullScreen` looks for a difference from
 * it. `Update` runs after every slice and sends a picture that differs from the last one taken,
 * which `Shown` has copied. `Unshown` tells the machine not to rest while such a picture is left
 * over.
 */
#include "platform/pc/screen_output.h"

#include <algorithm>

#include "platform/pc/bios_data.h"

namespace sonvexa {
namespace {

// The cursor as the VGA draws it from its start and end lines: none when the start lies after the end or
// has the disable bit, an underline when it starts in the lower half of the cell, else a block.
CursorStyle StyleOf(uint16_t shape, int character_height) {
  const int start = HighByte(shape), end = LowByte(shape);
  if (Bit(start, 5) || start > end) return CursorStyle::Hidden;
  // The cell counts as 8 lines at most, so shape 0607h is an underline with 16-line characters
  // too: 6 * 2 is 12, not below 8.
  return start * 2 >= std::min(character_height, 8) ? CursorStyle::Underline : CursorStyle::Block;
}

}  // namespace

ScreenOutput::ScreenOutput(Machine& machine, VideoBios& video, HostTerminal& terminal)
    : machine_(machine),
      video_(video),
      terminal_(terminal),
      hook_(
          machine, [this] { Update(); }, [this] { return Unshown(); }) {
  EndFullScreen();
}

std::span<const uint8_t> ScreenOutput::Cells() const {
  const RealMemory& memory = machine_.Memory;
  // Two bytes a cell, so 80 by 25 gives 4000. The span looks into live memory and changes as the
  // program writes.
  return memory.Bytes(video_.Memory(), static_cast<size_t>(video_.Columns()) * video_.Rows() * 2);
}

bool ScreenOutput::FullScreen() {
  if (!full_screen_ && video_.IsText()) {
    const std::span<const uint8_t> cells = Cells();
    // Once true, this stays true until `EndFullScreen`, even if the program puts the old cells
    // back. A change of size counts as a difference too.
    full_screen_ = !std::equal(cells.begin(), cells.end(), untouched_.begin(), untouched_.end());
  }
  return full_screen_;
}

void ScreenOutput::EndFullScreen() {
  if (full_screen_) terminal_.EndScreen();
  full_screen_ = false;
  // Makes `Taken` fail, so the next picture goes out even if it equals the last one.
  shown_any_ = false;
  const std::span<const uint8_t> cells = Cells();
  untouched_.assign(cells.begin(), cells.end());
}

TextPicture ScreenOutput::Picture() const {
  const int height = machine_.Memory.Word(bios_data::CharacterHeight);
  return {
      .Columns = video_.Columns(),
      .Rows = video_.Rows(),
      .Cells = Cells(),
      .BrightBackgrounds = !video_.Blink(),
      .Monochrome = video_.Mode() == video_mode::Monochrome,
      .Cursor = StyleOf(video_.CursorShape(), height),
      .CursorColumn = video_.CursorColumn(),
      .CursorRow = video_.CursorRow(),
  };
}

bool ScreenOutput::Taken(const TextPicture& picture) const {
  return shown_any_ && std::ranges::equal(picture.Cells, shown_) &&
         picture.Columns == shown_picture_.Columns && picture.Rows == shown_picture_.Rows &&
         picture.BrightBackgrounds == shown_picture_.BrightBackgrounds &&
         picture.Monochrome == shown_picture_.Monochrome && picture.Cursor == shown_picture_.Cursor &&
         picture.CursorColumn == shown_picture_.CursorColumn && picture.CursorRow == shown_picture_.CursorRow;
}

bool ScreenOutput::Unshown() { return video_.IsText() && FullScreen() && !Taken(Picture()); }

void ScreenOutput::Update() {
  if (!video_.IsText() || !FullScreen()) return;
  const TextPicture picture = Picture();
  // When `Show` returns false nothing is recorded, so `Unshown` stays true and the next slice
  // tries again.
  if (!Taken(picture) && terminal_.Show(picture)) Shown(picture);
}

void ScreenOutput::Flush() {
  if (!video_.IsText() || !FullScreen()) return;
  const TextPicture picture = Picture();
  // Goes out without asking `Taken`; recording it afterwards spares the next `Update` a repeat.
  terminal_.ShowNow(picture);
  Shown(picture);
}

void ScreenOutput::ContinueParentScreen() {
  if (!video_.IsText()) return;
  // Set by hand, because the cells may still equal the baseline.
  full_screen_ = true;
  const TextPicture picture = Picture();
  terminal_.ContinueScreen(picture);
  Shown(picture);
}

void ScreenOutput::Shown(const TextPicture& picture) {
  shown_.assign(picture.Cells.begin(), picture.Cells.end());
  shown_picture_ = picture;
  // The copied picture still points into video memory; from here it refers to the saved cells.
  shown_picture_.Cells = shown_;
  shown_any_ = true;
}

}  // namespace sonvexa
