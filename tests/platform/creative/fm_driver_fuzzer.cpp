// Plays any bytes as music through the FM driver, instruments and events alike, for a bounded number of
// clock ticks: no tick may hang, and the status byte says whether music plays.
#include <cstddef>
#include <cstdint>

#include "platform/creative/fm_driver.h"
#include "platform/pc/machine.h"
#include "tests/support/fake_host.h"

namespace {

constexpr uint16_t MusicSegment = 0x1000;
constexpr sonvexa::FarPtr Status{0x0050, 0};

void CallDriver(sonvexa::Machine& pc, uint16_t function, uint16_t ax = 0, uint16_t dx = 0, uint16_t cx = 0) {
  sonvexa::RegisterSet regs{.AX = ax, .BX = function, .CX = cx, .DX = dx};
  pc.Interrupt(sonvexa::creative::FmDriver::DefaultVector, regs);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  sonvexa::test::FakeClock clock;
  sonvexa::Machine pc(clock);
  sonvexa::creative::FmDriver driver(pc);
  // The first byte picks the rhythm of the clock, the second the count of instruments; the rest is the
  // file, at the start of a segment, with instruments and music both at its start.
  const uint8_t instruments = data[1];
  for (size_t n = 2; n < size; ++n) pc.Memory.SetByte({MusicSegment, static_cast<uint16_t>(n - 2)}, data[n]);
  CallDriver(pc, sonvexa::creative::fm_function::SetStatusAddress, Status.Offset, Status.Segment);
  CallDriver(pc, sonvexa::creative::fm_function::SetInstruments, 0, MusicSegment, instruments);
  CallDriver(pc, sonvexa::creative::fm_function::SetClock, static_cast<uint16_t>(1193 + data[0] * 64));
  CallDriver(pc, sonvexa::creative::fm_function::Transpose,
             static_cast<uint16_t>(static_cast<int8_t>(data[0])));
  CallDriver(pc, sonvexa::creative::fm_function::Play, 0, MusicSegment);
  for (int tick = 0; tick < 2000 && driver.Playing(); ++tick) {
    sonvexa::RegisterSet regs;
    pc.Interrupt(sonvexa::TimerVector, regs);
  }
  if (driver.Playing() != (pc.Memory.Byte(Status) != 0)) __builtin_trap();
  return 0;
}
