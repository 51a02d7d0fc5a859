/*
 * Checks the drive helpers against a temporary directory that stands as drive D, and the key
 * helpers against the BIOS data area of an emulated machine. Those tests set the buffer pointers
 * and shift flags directly, then watch the machine's clock to see whether a look let time pass.
 */
#include "fileutil/drive_info.h"

#include <gmock/gmock.h>

#include "fileutil/key_state.h"
#include "platform/pc/bios_data.h"
#include "platform/pc/keyboard_bios.h"
#include "platform/pc/mouse_driver.h"
#include "tests/support/dos_on_temp_dir.h"

namespace sonvexa {
namespace {

class DriveInfoTest : public testing::Test, protected test::DosOnTempDir {};

// Drive numbers count from 1 for A in either case, with 0 for no letter. The volume test looks at
// bit 0x08 alone, so 0x28 passes.
TEST_F(DriveInfoTest, DrivesByLetter) {
  EXPECT_EQ(DriveNumber("a:\\"), 1);
  EXPECT_EQ(DriveNumber("D:\\MODS"), 4);
  EXPECT_EQ(DriveNumber(""), 0);
  EXPECT_EQ(DriveFree(System, "Q:\\"), 0U);
  EXPECT_GT(DriveFree(System, "D:\\"), 0U);
  EXPECT_EQ(VolumeLabel(System, "D:\\"), "unlabeled");
  EXPECT_TRUE(IsVolumeAttr(0x08));
  EXPECT_TRUE(IsVolumeAttr(0x28));
  EXPECT_FALSE(IsVolumeAttr(0x10));
}

TEST_F(DriveInfoTest, KeyStateLeavesTheKeyInTheBuffer) {
  Pc.Memory.SetWord(bios_data::KeyBufferHead, 0x1E);
  // Equal head and tail mean an empty buffer. Moving the tail on by 2 puts one key in, and an
  // unchanged head shows that looking did not take it.
  Pc.Memory.SetWord(bios_data::KeyBufferTail, 0x1E);
  Pc.DisableInterrupts();
  const Clocks before = Pc.Now();
  EXPECT_FALSE(KeyWaiting(Pc));
  EXPECT_GT(Pc.Now(), before);  // an empty poll waits for a slice
  EXPECT_TRUE(Pc.InterruptsEnabled());
  Pc.Memory.SetWord(bios_data::KeyBufferTail, 0x20);
  EXPECT_TRUE(KeyWaiting(Pc));
  EXPECT_TRUE(KeyWaiting(Pc));
  EXPECT_EQ(Pc.Memory.Word(bios_data::KeyBufferHead), 0x1E);

  Pc.Memory.SetByte(bios_data::ShiftFlags, 0x20);
  EXPECT_TRUE(NumLockOn(Pc));
  // 0xDF is every flag but Num Lock.
  Pc.Memory.SetByte(bios_data::ShiftFlags, 0xDF);
  EXPECT_FALSE(NumLockOn(Pc));
}

TEST_F(DriveInfoTest, KeyStateSeesAKeyThatTheTerminalHoldsWithoutAnotherSlice) {
  MouseDriver mouse(Pc, true);
  const KeyboardBios keyboard(Pc, Host.Terminal, mouse);
  Host.Terminal.Type("a");
  const Clocks before = Pc.Now();
  EXPECT_TRUE(KeyWaiting(Pc));
  EXPECT_EQ(Pc.Now(), before) << "the key was taken in before the machine ran on";
}

// The players' loops work between looks (a polled device, a listing): a look must not sleep until input
// while nothing has sounded yet.
TEST(KeyStateAtRestTest, AnEmptyLookIdlesASliceAtMost) {
  test::KeyLaterClock clock;
  Machine machine(clock);
  machine.Quiet = [] { return true; };
  constexpr int Looks = 3;
  for (int look = 0; look < Looks; ++look) EXPECT_FALSE(KeyWaiting(machine));
  EXPECT_THAT(clock.Sleeps, testing::Each(testing::Le(ToNanoseconds(Machine::SliceLength))));
  EXPECT_LE(machine.Now(), Looks * Machine::SliceLength);
}

}  // namespace
}  // namespace sonvexa
