// The mouse driver (int 33h) in text mode, fed by the terminal's mouse reports: a pointer in pixels, 8 to
// a character cell, the buttons held, and a count of releases for each button. The terminal draws its own
// pointer, so showing and hiding only keep the driver's count.
//
// Without a mouse the vector stays nil, as on a PC where no driver was loaded.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/host/host_terminal.h"
#include "platform/pc/machine.h"

namespace sonvexa {

constexpr uint8_t MouseVector = 0x33;

namespace mouse_function {
constexpr uint16_t Reset = 0;
constexpr uint16_t Show = 1;
constexpr uint16_t Hide = 2;
constexpr uint16_t Position = 3;
constexpr uint16_t MoveTo = 4;
constexpr uint16_t Releases = 6;
}  // namespace mouse_function

class MouseDriver {
 public:
  MouseDriver(Machine& machine, bool present);

  struct Release {
    uint16_t Count = 0;
    int X = 0, Y = 0;  // where the last of them happened
  };

  void Reset();
  void Show() { --hidden_; }
  void Hide() { ++hidden_; }
  bool Shown() const { return hidden_ <= 0; }
  int X() const { return x_; }
  int Y() const { return y_; }
  uint8_t Buttons() const { return buttons_; }  // bit 0 left, 1 right, 2 middle
  void MoveTo(int x, int y);
  // The releases of a button (0 left, 1 right, 2 middle) since the last call for it.
  Release TakeReleases(int button);

  // A report from the terminal.
  void Update(const TerminalMouse& mouse);

 private:
  void Call(RegisterSet& regs);

  Machine& machine_;
  int x_ = 0, y_ = 0;
  uint8_t buttons_ = 0;
  int hidden_ = 1;
  std::array<Release, 3> releases_{};
  std::unique_ptr<InterruptHook> hook_;
};

}  // namespace sonvexa
