/*
 * Routes port accesses to one FM chip, or to two once a program treats the sides of a stereo pair
 * differently. Address writes are latched per side; data writes go to the latched register, and
 * the first one meant for a single side calls SplitSides.
 */
#include "platform/sound/fm_chips.h"

#include "platform/pc/bits.h"

namespace sonvexa {
namespace {

// Holds only if the port pairs are attached from an even port.
bool IsDataPort(uint16_t port) { return Bit(port, 0); }

}  // namespace

FmChips::FmChips(const Timeline& time, MixBus& bus, float full_scale, Chips chips)
    : time_(time), bus_(bus), full_scale_(full_scale), chips_(chips), left_(time, bus, full_scale) {}

void FmChips::AttachHalves(PortBus& ports, uint16_t first) {
  ports.Attach(left_ports_, first, 2);
  ports.Attach(right_ports_, first + 2, 2);
}

uint8_t FmChips::Ports::Read(uint16_t port) {
  if (IsDataPort(port)) return OpenBus;
  if (reach_ == Reach::Right && chips_.right_) return chips_.right_->Status();
  return chips_.left_.Status();
}

void FmChips::Ports::Write(uint16_t port, uint8_t value) {
  if (IsDataPort(port)) return chips_.Write(reach_, value);
  if (reach_ != Reach::Right) chips_.left_address_ = value;
  if (reach_ != Reach::Left) chips_.right_address_ = value;
}

void FmChips::Write(Reach reach, uint8_t value) {
  // Splits before the write, so that the right chip copies the registers as both sides had them.
  if (reach != Reach::Both && chips_ == Chips::StereoPair && !right_) SplitSides();
  if (reach != Reach::Right) left_.WriteRegister(left_address_, value);
  if (reach != Reach::Left && right_) right_->WriteRegister(right_address_, value);
}

void FmChips::SplitSides() {
  // Sound up to now is rendered while the left chip still plays on both sides.
  RenderUntil(time_.Now());
  right_.emplace(time_, bus_, full_scale_);
  for (int reg = 1; reg < 256; ++reg) {
    if (left_.Register(static_cast<uint8_t>(reg)) != 0) {
      right_->WriteRegister(static_cast<uint8_t>(reg), left_.Register(static_cast<uint8_t>(reg)));
    }
  }
  ApplyGains();
}

void FmChips::SetGains(float left, float right) {
  left_gain_ = left;
  right_gain_ = right;
  ApplyGains();
}

void FmChips::ApplyGains() {
  // Gains of 0.5 and 0.8 go to the one chip together; after the split the left gets 0.5 and 0, the
  // right 0 and 0.8.
  if (right_) {
    left_.SetGains(left_gain_, 0);
    right_->SetGains(0, right_gain_);
  } else {
    left_.SetGains(left_gain_, right_gain_);
  }
}

void FmChips::RenderUntil(Clocks time) {
  left_.RenderUntil(time);
  if (right_) right_->RenderUntil(time);
}

}  // namespace sonvexa
