/*
 * Turns keystrokes and mouse-driver answers into key codes, and waits for one that picks a
 * dialog's rectangle. The interrupt is raised in MouseCall alone, which sends the shared MouseRegs
 * and leaves the driver's answer in them, so a caller loads its registers just before the call and
 * reads them just after. MouseShow and MouseHide keep flags of the pointer's state, which
 * MouseReset brings back in step with the driver. WaitHotSpot ties these together: it polls
 * position, button and keyboard, and beeps through the timer chip when nothing matches.
 */
#include "toolbox/mouse_keys.h"

#include <chrono>

#include "platform/pc/interval_timer.h"

namespace sonvexa {
namespace {

using namespace std::chrono_literals;

// A vector that points at a bare IRET leads to a stub that returns at once, so it counts as no
// driver.
constexpr uint8_t IretOpcode = 0xCF;
constexpr uint16_t SpeakerPort = 0x61;  // bit 0: timer 2 gate, bit 1: speaker data

struct NamedKey {
  uint8_t Scan;
  KeyCode Code;
};
// These codes do not follow the 300 plus scan rule: 0x48 gives 505 here, where the sum would give
// 372.
constexpr std::array<NamedKey, 10> NamedKeys{{
    {0x51, KeyPgDn},
    {0x4D, KeyRight},
    {0x48, KeyUp},
    {0x53, KeyDel},
    {0x49, KeyPgUp},
    {0x4B, KeyLeft},
    {0x52, KeyIns},
    {0x47, KeyHome},
    {0x50, KeyDown},
    {0x4F, KeyEnd},
}};

}  // namespace

KeyCode ExtendedKeyCode(uint8_t scan) {
  for (const NamedKey& key : NamedKeys) {
    if (key.Scan == scan) return key.Code;
  }
  return static_cast<KeyCode>(ExtKeyBase + scan);
}

void SetHotSpot(HotSpotList& spots, uint8_t index, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                KeyCode key) {
  if (index < spots.size()) spots[index] = {.X1 = x1, .Y1 = y1, .X2 = x2, .Y2 = y2, .Key = key};
}

MouseKeys::MouseKeys(Machine& machine, Console& console, KeyboardBios& keyboard)
    : machine_(machine), console_(console), keyboard_(keyboard) {
  MouseClearRegs();
}

// An extended key arrives as two reads, 0 and then the scan code. The second must follow at once,
// or the scan code would later pass for a character.
KeyCode MouseKeys::ReadKeyCode() {
  const uint8_t character = console_.ReadKey();
  if (character != 0) return character;
  return ExtendedKeyCode(console_.ReadKey());
}

void MouseKeys::Tone(uint16_t hertz, Clocks duration) {
  // The timer takes 16 bits, so at its 1,193,182 Hz `hertz` must be 19 or more; 1000 Hz gives
  // 1193.
  const auto divisor = static_cast<uint16_t>(ClocksPerSecond / hertz);
  machine_.Out(pit::ControlPort, pit::Channel2SquareWave);
  machine_.Out(pit::Channel2Port, LowByte(divisor));
  machine_.Out(pit::Channel2Port, HighByte(divisor));
  // Only the gate and data bits change, as the port's other bits serve other hardware.
  machine_.Out(SpeakerPort, machine_.In(SpeakerPort) | 0x03);
  machine_.Delay(duration);
  machine_.Out(SpeakerPort, machine_.In(SpeakerPort) & ~0x03);
}

void MouseKeys::ErrorBeep() {
  Tone(1000, ToClocks(50ms));
  Tone(2000, ToClocks(50ms));
}

void MouseKeys::MouseClearRegs() { MouseRegs.AX = MouseRegs.BX = MouseRegs.CX = MouseRegs.DX = 0; }

bool MouseKeys::MousePresent() const {
  const FarPtr vector = machine_.Vector(MouseVector);
  return MouseEnabled && vector && machine_.Memory.Byte(vector) != IretOpcode;
}

void MouseKeys::MouseCall(uint16_t function) {
  MouseRegs.AX = function;
  if (MouseEnabled && machine_.Vector(MouseVector)) {
    machine_.Interrupt(MouseVector, MouseRegs);
  } else {
    MouseClearRegs();
  }
}

void MouseKeys::MouseReset() {
  MouseCall(mouse_function::Reset);
  shown_ = false;
  hidden_ = true;
}

// The driver counts hides against shows, so a repeated call would need as many opposite ones to
// undo it. The flags let only a change through; both start false, so the first call of either kind
// gets through too.
void MouseKeys::MouseShow() {
  if (shown_) return;
  MouseCall(mouse_function::Show);
  shown_ = true;
  hidden_ = false;
}

void MouseKeys::MouseHide() {
  if (hidden_) return;
  MouseCall(mouse_function::Hide);
  hidden_ = true;
  shown_ = false;
}

uint16_t MouseKeys::MouseX() {
  // A handler that returns without an answer leaves the register alone, so the 0 set here becomes
  // the result.
  MouseRegs.CX = 0;
  MouseCall(mouse_function::Position);
  return MouseRegs.CX;
}

uint16_t MouseKeys::MouseY() {
  MouseRegs.DX = 0;
  MouseCall(mouse_function::Position);
  return MouseRegs.DX;
}

bool MouseKeys::MouseLeftDown() {
  MouseRegs.BX = 0;
  MouseCall(mouse_function::Position);
  // Bit 0 is the left button and bit 1 the right: both held give 3, which is no left click.
  return MouseRegs.BX == 1;
}

void MouseKeys::MouseMoveTo(uint16_t x, uint16_t y) {
  MouseRegs.CX = x;
  MouseRegs.DX = y;
  MouseCall(mouse_function::MoveTo);
}

bool MouseKeys::MouseReleased(uint16_t button) {
  if (button == KeyLeft) {
    MouseRegs.BX = 0;
  } else if (button == KeyRight) {
    MouseRegs.BX = 1;
  } else if (button == 2) {
    MouseRegs.BX = 2;
  }
  MouseCall(mouse_function::Releases);
  return MouseRegs.BX != 0;
}

uint8_t MouseKeys::WaitHotSpot(HotSpotList spots, uint8_t count) {
  MouseShow();
  for (;;) {
    KeyCode event = 0;
    const auto x = static_cast<int16_t>(MouseX()), y = static_cast<int16_t>(MouseY());
    if (!MousePresent()) {
      // Only a key can answer, so wait for one: after the last key of the input that ends the program
      // instead of waiting for ever.
      event = ReadKeyCode();
    } else {
      if (MouseLeftDown()) event = MouseClickCode;
      // The key test waits a slice when no key is there, so this loop does not spin.
      if (console_.KeyPressed()) event = ReadKeyCode();
    }
    if (event == 0) continue;
    // The second limit keeps `n` inside the list, since `count` may be as high as 255. The lowest
    // matching number wins, so a spot that takes any click belongs after the rectangles.
    for (uint8_t n = 1; n <= count && n <= HotSpotCount; ++n) {
      const HotSpot& spot = spots[n];
      const bool inside = x >= spot.X1 && x <= spot.X2 && y >= spot.Y1 && y <= spot.Y2;
      if (inside || spot.Key == event) {
        MouseHide();
        return n;
      }
    }
    ErrorBeep();
  }
}

}  // namespace sonvexa
