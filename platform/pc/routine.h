// Native code with a far address, so that interrupt vectors and call gates can point at it.
#pragma once

#include <functional>
#include <vector>

#include "platform/pc/far_ptr.h"
#include "platform/pc/register_set.h"

namespace sonvexa {

class Routine;

class RoutineTable {
 public:
  // An address at which no routine stands returns at once.
  void Call(FarPtr address, RegisterSet& regs) const;

 private:
  friend class Routine;

  FarPtr NextRomAddress();

  std::vector<Routine*> routines_;
  uint16_t last_rom_offset_ = 0;
};

class Routine {
 public:
  using Body = std::function<void(RegisterSet&)>;

  Routine(RoutineTable& table, Body body);
  Routine(RoutineTable& table, FarPtr address, Body body);
  ~Routine();
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;

  FarPtr Address() const { return address_; }

 private:
  friend class RoutineTable;

  RoutineTable& table_;
  FarPtr address_;
  Body body_;
};

}  // namespace sonvexa
