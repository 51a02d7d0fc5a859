#include "platform/pc/routine.h"

#include <utility>

#include "platform/pc/real_memory.h"

namespace sonvexa {

void RoutineTable::Call(FarPtr address, RegisterSet& regs) const {
  // Newest first: the busiest handler is the one that a program has just installed.
  for (size_t i = routines_.size(); i-- > 0;) {
    if (routines_[i]->address_ == address) return routines_[i]->body_(regs);
  }
}

FarPtr RoutineTable::NextRomAddress() { return {RomSegment, ++last_rom_offset_}; }

Routine::Routine(RoutineTable& table, Body body) : Routine(table, table.NextRomAddress(), std::move(body)) {}

Routine::Routine(RoutineTable& table, FarPtr address, Body body)
    : table_(table), address_(address), body_(std::move(body)) {
  table_.routines_.push_back(this);
}

Routine::~Routine() { std::erase(table_.routines_, this); }

}  // namespace sonvexa
