/*
 * Plays a short piece of music through FmDriver by interrupts and watches the status byte in the
 * machine's memory. The Driver fixture loads the bytes, registers the status address and starts
 * playback. After that the music advances only when a test calls Tick, which raises the timer
 * interrupt once.
 */
#include "platform/creative/fm_driver.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/pc/machine.h"
#include "tests/support/fake_host.h"

namespace sonvexa::creative {
namespace {

constexpr uint16_t MusicSegment = 0x1000;
constexpr FarPtr Status{0x0050, 0};

struct Driver {
  explicit Driver(const std::vector<uint8_t>& music) {
    for (size_t n = 0; n < music.size(); ++n) {
      pc.Memory.SetByte({MusicSegment, static_cast<uint16_t>(n)}, music[n]);
    }
    // The address goes in first, with the offset in AX and the segment in DX, so that Play can
    // already set the byte to 1.
    Call(fm_function::SetStatusAddress, Status.Offset, Status.Segment);
    Call(fm_function::Play, 0, MusicSegment);
  }
  void Call(uint16_t function, uint16_t ax = 0, uint16_t dx = 0) {
    RegisterSet regs{.AX = ax, .BX = function, .DX = dx};
    pc.Interrupt(FmDriver::DefaultVector, regs);
  }
  // One tick of the music's clock.
  void Tick() {
    RegisterSet regs;
    pc.Interrupt(TimerVector, regs);
  }
  uint8_t StatusByte() const { return pc.Memory.Byte(Status); }

  test::FakeClock clock;
  Machine pc{clock};
  FmDriver driver{pc};
};

// Controller 66h is the format's marker: the status byte takes its value while the music plays on, and
// 0 when it ends.
TEST(FmDriverTest, AMarkerGivesTheStatusByteItsValueUntilTheMusicEnds) {
  // The delays are 0, 10 and 10 ticks: the first tick gives 5, the tenth after it 0x21, and the
  // tenth after that ends the music.
  Driver fm({0x00, 0xB0, 0x66, 0x05, 0x0A, 0xB3, 0x66, 0x21, 0x0A, 0xFF, 0x2F, 0x00});
  EXPECT_EQ(fm.StatusByte(), 1) << "playing";
  fm.Tick();
  EXPECT_EQ(fm.StatusByte(), 5);
  for (int n = 0; n < 10; ++n) fm.Tick();
  EXPECT_EQ(fm.StatusByte(), 0x21) << "a marker on any channel";
  for (int n = 0; n < 9; ++n) fm.Tick();
  EXPECT_EQ(fm.StatusByte(), 0x21);
  fm.Tick();
  EXPECT_EQ(fm.StatusByte(), 0) << "the end of the music";
  EXPECT_FALSE(fm.driver.Playing());
}

}  // namespace
}  // namespace sonvexa::creative
