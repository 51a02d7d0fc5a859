/*
 * Checks the block of bytes through which one machine hands its screen, drive roots, mixer
 * registers and notes to another. The first tests format a plain byte vector and read it back
 * through a second view or the same one, then damage single bytes or fields to see them refused.
 * The fixture at the end puts the block in real shared memory and runs shell scripts as child
 * programs that write to it through descriptor 3. A SharedBlock does not own its bytes: a write
 * through one view shows in another, so the memory must outlive the views.
 */
#include "platform/dos/shared_block.h"

#include <gmock/gmock.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/host/shared_memory.h"
#include "platform/pc/bios_data.h"
#include "platform/pc/bits.h"
#include "platform/pc/video_bios.h"
#include "tests/support/dos_on_temp_dir.h"

namespace sonvexa {
namespace {

namespace fs = std::filesystem;

// Gives each register a value tied to its index, so that a shifted or missing copy shows. Register
// 0x22 starts as 0x22 ^ 0x5A = 0x78, which differs from both values the tests later write there,
// 0x99 and 0x22.
std::vector<uint8_t> MixerStart() {
  std::vector<uint8_t> registers(SharedBlock::MixerRegisterCount);
  for (size_t n = 0; n < registers.size(); ++n) registers[n] = static_cast<uint8_t>(n ^ 0x5A);
  return registers;
}

TEST(SharedBlockTest, CarriesTheScreenAndTheDrivesFromOneMachineToAnother) {
  test::TempDir dir;
  // An 80-letter name and one with spaces do not fit DOS's 8.3 form, so this directory is reached
  // through a drive of its own.
  const fs::path deep = dir / std::string(80, 'd') / "Music Of Mine";
  fs::create_directories(deep);

  test::FakeClock clock;
  Machine parent(clock);
  VideoBios parent_video(parent);
  // 43 rows on the VGA: 350 scan lines, a mode set, then the 8x8 font.
  parent_video.SetScanLines(350);
  parent_video.SetMode(video_mode::Text80);
  parent_video.LoadRomFont(rom_font::Font8x8);
  ASSERT_EQ(parent_video.Rows(), 43);
  parent_video.SetBlink(false);
  parent_video.SetCursorPosition(7, 42);
  parent_video.SetCursorShape(cursor_shape::Hidden);
  // A cell is two bytes, the character and then its attribute, so this is offset (42 * 80 + 79) *
  // 2 = 6878. A 25-row screen ends at 4000 bytes, so the cell arrives only if the copy follows the
  // real row count.
  const FarPtr last_cell = parent_video.Memory() + (42 * 80 + 79) * 2;
  parent.Memory.SetByte(last_cell, 0xB2);
  parent.Memory.SetByte(last_cell + 1, 0x3F);
  parent.Memory.SetByte(bios_data::ShiftFlags, 1 << bios_data::NumLockBit);
  DriveTable drives;
  drives.Add(0, dir.Path());
  const int deep_drive = drives.AddDeepDirectory(deep);
  ASSERT_GE(deep_drive, 0);

  // Starting from 0xEE instead of zeros shows that the block does not lean on memory that happens
  // to be clear.
  std::vector<uint8_t> bytes(SharedBlock::Size, 0xEE);
  SharedBlock written = SharedBlock::Format(bytes, MixerStart());
  written.SetScreen(ScreenState::Capture(parent.Memory));
  written.SetDrives(drives);
  written.SetScreenShown(true);

  const std::optional<SharedBlock> block = SharedBlock::Open(bytes);
  ASSERT_TRUE(block);
  Machine child(clock);
  VideoBios child_video(child);
  // The child must start at 25 rows, or the 43 found after the restore would prove nothing.
  // Restore writes to the machine's memory alone, and the VideoBios built before it must see the
  // new state there.
  ASSERT_EQ(child_video.Rows(), 25);
  block->Screen().Restore(child.Memory);
  EXPECT_EQ(child_video.Rows(), 43);
  EXPECT_EQ(child_video.ScanLines(), 350);
  EXPECT_FALSE(child_video.Blink());
  EXPECT_EQ(child_video.CursorColumn(), 7);
  EXPECT_EQ(child_video.CursorRow(), 42);
  EXPECT_EQ(child_video.CursorShape(), cursor_shape::Hidden);
  EXPECT_EQ(child.Memory.Byte(last_cell), 0xB2);
  EXPECT_EQ(child.Memory.Byte(last_cell + 1), 0x3F);
  EXPECT_TRUE(Bit(child.Memory.Byte(bios_data::ShiftFlags), bios_data::NumLockBit));
  EXPECT_TRUE(block->ScreenShown());
  // The shown part is 80 * 43 * 2 = 6880 bytes, characters and attributes together.
  EXPECT_EQ(block->Screen().ShownCells().size(), 80U * 43 * 2);

  const DriveTable child_drives = block->Drives();
  EXPECT_EQ(child_drives.Root(0), drives.Root(0));
  EXPECT_EQ(child_drives.Root(deep_drive), drives.Root(deep_drive));
  // Drive C was never added above; its root "/" is there without that. Drive 1 was not added
  // either and must stay absent.
  EXPECT_EQ(child_drives.Root(DriveTable::DriveC), "/");
  EXPECT_FALSE(child_drives.Exists(1));

  // The mixer's registers are the block's own bytes, for both sides.
  EXPECT_THAT(block->MixerRegisters(), testing::ElementsAreArray(MixerStart()));
  // Written through one view and read through the other, so a view that kept a copy of the
  // registers would fail here.
  written.MixerRegisters()[0x22] = 0x99;
  EXPECT_EQ(block->MixerRegisters()[0x22], 0x99);
}

TEST(SharedBlockTest, RefusesABlockOfAnotherLayout) {
  std::vector<uint8_t> good(SharedBlock::Size);
  SharedBlock::Format(good, MixerStart());
  // The untouched block has to open first; otherwise the refusals below could come from something
  // other than the changed byte.
  ASSERT_TRUE(SharedBlock::Open(good));

  struct Case {
    const char* What;
    size_t Offset;  // of the byte that is changed
  };
  const Case cases[] = {
      {"signature", offsetof(SharedBlock::Layout, Signature) + 3},
      {"version", offsetof(SharedBlock::Layout, Version)},
      {"size in the header", offsetof(SharedBlock::Layout, Size) + 1},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps the difference to one byte. The offsets inside the
    // signature and size fields point past their first byte, so a check of the first byte alone
    // would not pass.
    std::vector<uint8_t> bytes = good;
    ++bytes[c.Offset];
    EXPECT_FALSE(SharedBlock::Open(bytes)) << c.What;
  }
  // The header is still right here, so it is the length of the span that is refused: one byte too
  // many, one too few, and none.
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  EXPECT_FALSE(SharedBlock::Open(longer));
  EXPECT_FALSE(SharedBlock::Open(std::span(good).first(SharedBlock::Size - 1)));
  EXPECT_FALSE(SharedBlock::Open({}));
}

TEST(SharedBlockTest, ADriveRootWithoutItsEndIsNotTaken) {
  test::TempDir dir;
  std::vector<uint8_t> bytes(SharedBlock::Size);
  SharedBlock block = SharedBlock::Format(bytes, MixerStart());
  DriveTable drives;
  drives.Add(0, dir.Path());
  block.SetDrives(drives);
  // A writer that filled the whole field leaves no closing zero.
  std::memset(bytes.data() + offsetof(SharedBlock::Layout, DriveRoots), '/', SharedBlock::RootCapacity);
  // The root of drive 0 is the first field of DriveRoots. With no zero inside its capacity the
  // drive counts as absent, and the text is not read on into the bytes that follow.
  EXPECT_FALSE(block.Drives().Exists(0));
}

// A child's held lines reach the parent whole and once; what does not fit, and a line that would
// break in two, stay out.
TEST(SharedBlockTest, NotesGoToTheParentWholeAndOnce) {
  std::vector<uint8_t> bytes(SharedBlock::Size);
  SharedBlock block = SharedBlock::Format(bytes, MixerStart());
  block.AddNotes({"sonvexa: no sound", "two\nlines"});
  // The first note is as long as the whole area, so it cannot fit. It is left out without stopping
  // the shorter one after it, which is added behind the line kept from the earlier call.
  block.AddNotes({std::string(SharedBlock::NotesCapacity, 'x'), "second"});
  EXPECT_THAT(block.TakeNotes(), testing::ElementsAre("sonvexa: no sound", "second"));
  EXPECT_TRUE(block.TakeNotes().empty());
  // A writer that left no closing zero gives nothing.
  std::memset(bytes.data() + offsetof(SharedBlock::Layout, Notes), '\n', SharedBlock::NotesCapacity);
  EXPECT_TRUE(block.TakeNotes().empty());
}

// The suite's own programs find the block at the descriptor where they look; any other gets nothing there.
class SuiteChildTest : public testing::Test, protected test::DosOnTempDir {
 protected:
  // Formats the block inside the shared memory and gives the system both the view and the
  // descriptor, since a child can reach it only by the descriptor. The suite directory is made
  // before canonical() is called, which fails on a path that does not exist. The hook records, in
  // order, whether each child was taken for one of the suite.
  SuiteChildTest() {
    memory_ = host::SharedMemory::Create(SharedBlock::Size);
    block_ = SharedBlock::Format(memory_.Bytes(), MixerStart());
    System.Shared = block_;
    System.SharedDescriptor = memory_.Descriptor();
    fs::create_directories(Dir / "suite");
    System.SuiteDirectory = fs::canonical(Dir / "suite").string();
    System.Memory.StartProgram(std::vector<std::string>{}, "D:\\SUITE\\LAUNCHER", "");
    System.BeforeChild = [this](bool suite_child) { told_suite_.push_back(suite_child); };
  }

  // A child that says what lies at descriptor 3 and, when that is the block, sets the master volume in
  // it.
  void Child(const fs::path& name) {
    // The block begins at byte 0 of the shared memory, so an offset in Layout is also the file
    // offset that dd seeks to.
    const size_t master = offsetof(SharedBlock::Layout, MixerRegisters) + 0x22;
    // The script notes where descriptor 3 leads in a file named after itself, and writes only if
    // that is the block. Octal 042 is 0x22, the new value, which happens to equal the register's
    // index. $$ names the shell's own descriptor table, not dd's, and conv=notrunc keeps dd from
    // cutting the memory off at the seek position.
    const fs::path script = Dir.Write(name,
                                      "#!/bin/sh\n"
                                      "found=$(readlink /proc/$$/fd/3)\n"
                                      "echo \"$found\" > \"$0.out\"\n"
                                      "case $found in /memfd:sonvexa*)\n"
                                      "  printf '\\042' | dd of=/proc/$$/fd/3 bs=1 seek=" +
                                          std::to_string(master) + " conv=notrunc 2>/dev/null ;;\nesac\n");
    fs::permissions(script, fs::perms::owner_all);
  }

  // Declared before block_, which looks into it, so that it is destroyed after it.
  host::SharedMemory memory_;
  std::optional<SharedBlock> block_;
  std::vector<bool> told_suite_;
};

TEST_F(SuiteChildTest, OnlyAProgramBesideTheSuiteGetsTheBlock) {
  Child("suite/PLAYER.OVL");
  Child("bin/OTHER");
  int returns = 0;
  System.AfterSuiteChild = [&] { ++returns; };
  // Put in the top left cell of the parent's screen; it must turn up as Cells[0], which shows that
  // running a suite child stores the screen in the block.
  Pc.Memory.SetByte({0xB800, 0}, 'S');

  ASSERT_EQ(System.Execute("D:\\BIN\\OTHER", ""), DosError::None);
  // Whatever else the test's own parent left open there.
  EXPECT_THAT(Dir.Read("bin/OTHER.out"), testing::Not(testing::HasSubstr("memfd")));
  // Still 0x78, the starting value: the program outside the suite had no way to the register.
  EXPECT_EQ(block_->MixerRegisters()[0x22], MixerStart()[0x22]);
  EXPECT_EQ(returns, 0);

  ASSERT_EQ(System.Execute("D:\\SUITE\\PLAYER.OVL", ""), DosError::None);
  EXPECT_THAT(Dir.Read("suite/PLAYER.OVL.out"), testing::StartsWith("/memfd:sonvexa"));
  EXPECT_EQ(block_->MixerRegisters()[0x22], 0x22);
  EXPECT_EQ(block_->Screen().Cells[0], 'S');
  EXPECT_EQ(returns, 1);
  // The hook before a child runs for both programs, false for OTHER and then true for PLAYER.OVL,
  // while the one after it ran for the suite's program alone.
  EXPECT_THAT(told_suite_, testing::ElementsAre(false, true));
}

TEST_F(SuiteChildTest, NumLockComesBackFromTheChild) {
  // The child switches Num Lock on in the block's keyboard flags.
  const size_t flags = offsetof(SharedBlock::Layout, Screen) + offsetof(ScreenState, ShiftFlags);
  const fs::path script =
      Dir.Write("suite/NUMLOCK.OVL", "#!/bin/sh\nprintf '\\040' | dd of=/proc/$$/fd/3 bs=1 seek=" +
                                         std::to_string(flags) + " conv=notrunc 2>/dev/null\n");
  fs::permissions(script, fs::perms::owner_all);
  Pc.Memory.SetByte(bios_data::ShiftFlags, 0x03);  // both shift keys down
  ASSERT_EQ(System.Execute("D:\\SUITE\\NUMLOCK.OVL", ""), DosError::None);
  // The child overwrote the whole flags byte with octal 040, which is 0x20, and so wiped the shift
  // bits in the block. The result is 0x03 | 0x20 = 0x23: Num Lock is taken from the block and the
  // parent's own shift bits stay.
  EXPECT_EQ(Pc.Memory.Byte(bios_data::ShiftFlags), 0x23);
}

}  // namespace
}  // namespace sonvexa
