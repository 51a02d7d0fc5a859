// The FM synthesis of a card as the ports reach it: one OPL2 on an AdLib card, a Sound Blaster and a
// Sound Blaster 16, two on a Sound Blaster Pro, one for each side.
//
// 388h, 389h    address (read: status), data; on a Pro both chips take it, and the status is the left's
// base + 8, 9   the same
// base + 0, 1   the Pro's left chip alone; on a 16 its one chip, as 388h
// base + 2, 3   the Pro's right chip alone; on a 16 the second register set of its chip, which the
//               chip does not use while it plays as an OPL2: writes change nothing, reads give the status
//
// As long as the Pro's two chips have been given the same registers they sound the same, and one is
// run for both sides. When a program first writes to one of them alone, the right chip takes over the
// left's registers, and from then on each is run for its own side; a note that sounds at that moment
// starts again on the right.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/pc/port_bus.h"
#include "platform/sound/mix_bus.h"
#include "platform/sound/opl2.h"

namespace sonvexa {

class FmChips final : public SoundSource {
 public:
  enum class Chips : uint8_t { One, StereoPair };

  FmChips(const Timeline& time, MixBus& bus, float full_scale, Chips chips);

  // Address and data ports that reach both chips, from `first`.
  void AttachBoth(PortBus& ports, uint16_t first) { ports.Attach(both_, first, 2); }
  // The ports of each half, from `first`: the Pro's left chip and right chip, or on one chip the chip
  // itself and its unused second register set.
  void AttachHalves(PortBus& ports, uint16_t first);

  // The volume of each side.
  void SetGains(float left, float right);

  Opl2& Left() { return left_; }
  // The right chip once it runs on its own.
  Opl2* Right() { return right_ ? &*right_ : nullptr; }

  void RenderUntil(Clocks time) override;

 private:
  enum class Reach : uint8_t { Both, Left, Right };

  class Ports final : public PortDevice {
   public:
    Ports(FmChips& chips, Reach reach) : chips_(chips), reach_(reach) {}
    uint8_t Read(uint16_t port) override;
    void Write(uint16_t port, uint8_t value) override;

   private:
    FmChips& chips_;
    Reach reach_;
  };

  void Write(Reach reach, uint8_t value);
  void SplitSides();
  void ApplyGains();

  const Timeline& time_;
  MixBus& bus_;
  float full_scale_;
  Chips chips_;
  Opl2 left_;
  std::optional<Opl2> right_;
  uint8_t left_address_ = 0;
  uint8_t right_address_ = 0;
  float left_gain_ = 1;
  float right_gain_ = 1;
  Ports both_{*this, Reach::Both};
  Ports left_ports_{*this, Reach::Left};
  Ports right_ports_{*this, Reach::Right};
};

}  // namespace sonvexa
