// The processor's registers as a software interrupt or a driver's entry point takes and returns them.
#pragma once

#include <cstdint>

#include "platform/pc/bits.h"

namespace sonvexa {

// Only whole words are stored. The byte halves and flags are worked out from them at each call, so
// a write to `AX` shows in `AL()` and `AH()` at once.
struct RegisterSet {
  uint16_t AX = 0, BX = 0, CX = 0, DX = 0, BP = 0, SI = 0, DI = 0, DS = 0, ES = 0, Flags = 0;

  // Bit numbers, not masks: 6 stands for 0040h in `Flags`.
  static constexpr int CarryFlag = 0;
  static constexpr int ZeroFlag = 6;
  static constexpr int InterruptFlag = 9;

  uint8_t AL() const { return LowByte(AX); }
  uint8_t AH() const { return HighByte(AX); }
  uint8_t BL() const { return LowByte(BX); }
  uint8_t BH() const { return HighByte(BX); }
  uint8_t CL() const { return LowByte(CX); }
  uint8_t CH() const { return HighByte(CX); }
  uint8_t DL() const { return LowByte(DX); }
  uint8_t DH() const { return HighByte(DX); }
  bool Carry() const { return Bit(Flags, CarryFlag); }
  bool Zero() const { return Bit(Flags, ZeroFlag); }

  // The other half is kept: with AX at 1234h, `SetAL(0xFF)` leaves 12FFh.
  void SetAL(uint8_t value) { AX = MakeWord(AH(), value); }
  void SetAH(uint8_t value) { AX = MakeWord(value, AL()); }
  void SetCarry(bool on) { Flags = WithBit(Flags, CarryFlag, on); }
  void SetZero(bool on) { Flags = WithBit(Flags, ZeroFlag, on); }
};

}  // namespace sonvexa
