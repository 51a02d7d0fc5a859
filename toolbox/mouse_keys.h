// Keys as the suite's key codes, the raw BIOS key word for the players' panels, the mouse driver through
// its register record, and the wait for a click or a key that chooses one of a dialog's hot spots.
#pragma once

#include <array>
#include <cstdint>

#include "platform/pc/keyboard_bios.h"
#include "platform/pc/machine.h"
#include "platform/pc/register_set.h"
#include "platform/runtime/console.h"

namespace sonvexa {

// A character code 1 to 255, one of the named extended keys, or 300 plus the scan code of another.
using KeyCode = uint16_t;

constexpr KeyCode ExtKeyBase = 300;
constexpr KeyCode KeyPgDn = 503;
constexpr KeyCode KeyRight = 504;
constexpr KeyCode KeyUp = 505;
constexpr KeyCode KeyDel = 507;
constexpr KeyCode KeyPgUp = 518;
constexpr KeyCode KeyLeft = 519;
constexpr KeyCode KeyIns = 522;
constexpr KeyCode KeyHome = 523;
constexpr KeyCode KeyDown = 524;
constexpr KeyCode KeyEnd = 526;

constexpr KeyCode KeyBackspace = 8;
constexpr KeyCode KeyTab = 9;
constexpr KeyCode KeyEnter = 13;
constexpr KeyCode KeyCtrlY = 25;
constexpr KeyCode KeyEsc = 27;
constexpr KeyCode KeyF1 = ExtKeyBase + 0x3B;
constexpr KeyCode KeyF3 = ExtKeyBase + 0x3D;
constexpr KeyCode KeyF9 = ExtKeyBase + 0x43;
constexpr KeyCode KeyF10 = ExtKeyBase + 0x44;
constexpr KeyCode KeyShiftTab = ExtKeyBase + 0x0F;
constexpr KeyCode KeyAltS = ExtKeyBase + 0x1F;
constexpr KeyCode KeyAltD = ExtKeyBase + 0x20;
constexpr KeyCode KeyAltF = ExtKeyBase + 0x21;
constexpr KeyCode KeyAltX = ExtKeyBase + 0x2D;
constexpr KeyCode KeyAlt1 = ExtKeyBase + 0x78;  // to KeyAlt1 + 4 for Alt-5
constexpr KeyCode KeyCtrlEnd = ExtKeyBase + 0x75;
constexpr KeyCode KeyCtrlHome = ExtKeyBase + 0x77;

// The key code of a hot spot that any left click chooses, wherever the pointer is.
constexpr KeyCode MouseClickCode = 10000;

// The key code of a key's scan code after a character 0.
KeyCode ExtendedKeyCode(uint8_t scan);

// A rectangle in mouse pixels, both ends included, and the key that chooses it too.
struct HotSpot {
  int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  KeyCode Key = 0;
};

constexpr size_t HotSpotCount = 200;
// Numbered from 1: element 0 is not used.
using HotSpotList = std::array<HotSpot, HotSpotCount + 1>;

// A 1-based text column or row as a mouse pixel coordinate, and back: the cell that holds a pixel.
constexpr uint16_t CellToPixel(uint8_t n) { return static_cast<uint16_t>((n - 1) * 8); }
constexpr int PixelToCell(uint16_t pixel) { return pixel / 8 + 1; }

void SetHotSpot(HotSpotList& spots, uint8_t index, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                KeyCode key);

class MouseKeys {
 public:
  // The unit's start-up: the mouse is enabled.
  MouseKeys(Machine& machine, Console& console, KeyboardBios& keyboard);

  KeyCode ReadKeyCode();
  uint16_t BiosReadKey() { return keyboard_.ReadKey(); }
  // 1000 Hz for 50 ms, then 2000 Hz for 50 ms, on the speaker.
  void ErrorBeep();

  // While false the driver is never called and every query answers 0.
  bool MouseEnabled = true;
  RegisterSet MouseRegs;

  void MouseClearRegs();
  bool MousePresent() const;
  void MouseCall(uint16_t function);
  void MouseReset();
  void MouseShow();
  void MouseHide();
  void MouseInit() {
    MouseReset();
    MouseShow();
  }
  uint16_t MouseX();
  uint16_t MouseY();
  // The left button held alone.
  bool MouseLeftDown();
  void MouseMoveTo(uint16_t x, uint16_t y);
  // KeyLeft, KeyRight or 2 for the middle button: true when it was released since the last ask.
  bool MouseReleased(uint16_t button);

  // Waits for a click or a key that chooses one of spots 1 to count, and returns its number; beeps for
  // each that chooses none.
  uint8_t WaitHotSpot(HotSpotList spots, uint8_t count);

 private:
  void Tone(uint16_t hertz, Clocks duration);

  Machine& machine_;
  Console& console_;
  KeyboardBios& keyboard_;
  bool shown_ = false;
  bool hidden_ = false;
};

}  // namespace sonvexa
