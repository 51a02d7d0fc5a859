/*
 * Keeps a pointer position, the held buttons and a release record for each button. Terminal
 * reports change them through `Update`, and programs reach them through the interrupt handler
 * `Call`. Both ways of moving the pointer end in `MoveTo`, which keeps it inside the text screen
 * that the BIOS data area describes at that moment.
 */
#include "platform/pc/mouse_driver.h"

#include <algorithm>

#include "platform/pc/bios_data.h"

namespace sonvexa {
namespace {

constexpr int CellPixels = 8;
constexpr uint16_t Installed = 0xFFFF;
constexpr uint16_t ButtonCount = 2;

}  // namespace

MouseDriver::MouseDriver(Machine& machine, bool present) : machine_(machine) {
  if (present) {
    hook_ = std::make_unique<InterruptHook>(machine, MouseVector, [this](RegisterSet& regs) { Call(regs); });
  }
  Reset();
}

void MouseDriver::Reset() {
  // One `Show` takes the count to 0, which makes the pointer visible; each further `Hide` needs a
  // `Show` of its own.
  hidden_ = 1;
  buttons_ = 0;
  releases_ = {};
  const int columns = machine_.Memory.Word(bios_data::ScreenWidth);
  const int rows = machine_.Memory.Byte(bios_data::LastRow) + 1;
  MoveTo(columns * CellPixels / 2, rows * CellPixels / 2);
}

void MouseDriver::MoveTo(int x, int y) {
  // A width of 0 would put the upper bound below the lower one, which `std::clamp` does not allow.
  // With 80 columns x runs from 0 to 639.
  const int columns = std::max<int>(machine_.Memory.Word(bios_data::ScreenWidth), 1);
  const int rows = machine_.Memory.Byte(bios_data::LastRow) + 1;
  x_ = std::clamp(x, 0, columns * CellPixels - 1);
  y_ = std::clamp(y, 0, rows * CellPixels - 1);
}

MouseDriver::Release MouseDriver::TakeReleases(int button) {
  if (button < 0 || button >= static_cast<int>(releases_.size())) return {};
  const Release release = releases_[button];
  // Only the count is cleared, so a second call returns 0 releases at the same place.
  releases_[button].Count = 0;
  return release;
}

void MouseDriver::Update(const TerminalMouse& mouse) {
  MoveTo(mouse.Column * CellPixels, mouse.Row * CellPixels);
  constexpr std::array<uint8_t, 3> Bits = {mouse_button::Left, mouse_button::Right, mouse_button::Middle};
  for (size_t button = 0; button < Bits.size(); ++button) {
    const bool was = (buttons_ & Bits[button]) != 0, is = (mouse.Buttons & Bits[button]) != 0;
    // This compares with the previous report, so `buttons_` may change only after the loop. The
    // place recorded is the one this report moved to.
    if (was && !is)
      releases_[button] = {.Count = static_cast<uint16_t>(releases_[button].Count + 1), .X = x_, .Y = y_};
  }
  buttons_ = mouse.Buttons;
}

void MouseDriver::Call(RegisterSet& regs) {
  switch (regs.AX) {
    case mouse_function::Reset:
      Reset();
      regs.AX = Installed;
      regs.BX = ButtonCount;
      break;
    case mouse_function::Show: Show(); break;
    case mouse_function::Hide: Hide(); break;
    case mouse_function::Position:
      regs.BX = buttons_;
      regs.CX = static_cast<uint16_t>(x_);
      regs.DX = static_cast<uint16_t>(y_);
      break;
    // Read as signed, FFFFh is -1 and stops at the left or top edge, not the opposite one.
    case mouse_function::MoveTo: MoveTo(static_cast<int16_t>(regs.CX), static_cast<int16_t>(regs.DX)); break;
    case mouse_function::Releases: {
      const Release release = TakeReleases(regs.BX);
      regs.BX = release.Count;
      regs.CX = static_cast<uint16_t>(release.X);
      regs.DX = static_cast<uint16_t>(release.Y);
      break;
    }
    default: break;
  }
}

}  // namespace sonvexa
