/*
 * Runs shell scripts as child programs through SwapExec and checks that the launcher's memory
 * leaves for XMS, EMS or a disk file and comes back unchanged. The fixture joins a DOS on a
 * temporary directory to a Runtime; the tests write known bytes into memory, call Run and compare.
 * What holds only while the child runs is read in the System.BeforeChild hook, because the image
 * is back by the time Run returns. Failures are expected as a status in the high byte of the
 * result, with an error code in the low byte where there is one.
 */
#include "launcher/swap_exec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/dos/dos_memory.h"
#include "tests/support/dos_on_temp_dir.h"

namespace sonvexa {
namespace {

class SwapExecTest : public testing::Test, protected test::DosOnTempDir {
 protected:
  // Points standard output and error at files in the temporary directory. The duplicated handle
  // keeps each file open after the first handle is closed, and the reload failure test reads its
  // message from STDERR.TXT.
  SwapExecTest() {
    for (const auto& [name, handle] :
         {std::pair{"D:\\STDOUT.TXT", Dos::StdOut}, std::pair{"D:\\STDERR.TXT", Dos::StdErr}}) {
      const uint16_t file = System.Create(name).Value;
      System.ForceDuplicate(file, handle);
      System.Close(file);
    }
  }

  // A child that runs `body` in the host's shell, with the swap file's host path as $1.
  void Script(const std::string& name, const std::string& body) {
    const std::filesystem::path path = Dir.Write(name, "#!/bin/sh\n" + body + "\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }

  // A pattern over the launcher's memory above the resident part, and a block of its own above it.
  void FillMemory() {
    const uint16_t start = run_.PrefixSegment + ResidentParagraphs;
    // Since 7 is odd, n * 7 takes all 256 byte values before it repeats: 0, 7, 14, and at n = 37
    // it is 259, kept as 3.
    for (uint32_t n = 0; n < 0x10000; ++n)
      Pc.Memory.SetByte(FarPtr{start, 0} + n, static_cast<uint8_t>(n * 7));
  }
  bool MemoryIntact() {
    const uint16_t start = run_.PrefixSegment + ResidentParagraphs;
    for (uint32_t n = 0; n < 0x10000; ++n) {
      if (Pc.Memory.Byte(FarPtr{start, 0} + n) != static_cast<uint8_t>(n * 7)) return false;
    }
    return true;
  }

  // Declaration order matters here: run_ is built from host_, and swap_ from run_.
  sonvexa::Host host_ = Host.Interfaces();
  Runtime run_{host_, Pc, System, {.ProgramPath = "D:\\LAUNCHER"}};
  SwapExec swap_{run_};
};

TEST_F(SwapExecTest, EachMediumTakesTheImageAndGivesItBackWhole) {
  Script("CHILD", "exit 7");
  const uint16_t psp = run_.PrefixSegment;
  const uint16_t entry_size = System.Memory.SizeOf(psp);
  for (const uint8_t medium : {swap_media::Xms, swap_media::Ems, swap_media::Disk}) {
    FillMemory();
    bool wiped = false;
    std::filesystem::perms swap_perms = std::filesystem::perms::unknown;
    // The single byte probed lies 32 bytes into the pattern, where FillMemory left 32 * 7 = 224,
    // so a zero shows that it was blanked.
    System.BeforeChild = [&](bool /*suite_child*/) {
      // While the child runs, the launcher is down to its resident part and the rest is blank.
      wiped = System.Memory.SizeOf(psp) == ResidentParagraphs && !MemoryIntact() &&
              Pc.Memory.Byte({static_cast<uint16_t>(psp + ResidentParagraphs + 1), 0x10}) == 0;
      if (Dir.Has("SX000.SWP")) swap_perms = std::filesystem::status(Dir / "SX000.SWP").permissions();
    };
    EXPECT_EQ(swap_.Run("D:\\CHILD", "", "D:\\SX000.SWP", medium), 7) << int{medium};
    EXPECT_EQ(swap_.LastMedium, medium);
    EXPECT_TRUE(wiped) << int{medium};
    EXPECT_TRUE(MemoryIntact()) << int{medium};
    EXPECT_EQ(System.Memory.SizeOf(psp), entry_size);
    EXPECT_FALSE(Dir.Has("SX000.SWP"));
    if (medium == swap_media::Disk)
      EXPECT_EQ(swap_perms, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
  // A handle still held after one of the runs would lower these totals.
  EXPECT_EQ(System.Xms.FreeKilobytes(), XmsDriver::TotalKilobytes);
  EXPECT_EQ(System.Ems.FreePages(), EmsDriver::TotalPages);
}

TEST_F(SwapExecTest, AMediumWithoutRoomHandsTheImageToTheNextAllowed) {
  Script("CHILD", "exit 3");
  FillMemory();
  // With extended memory used up, a mask of All falls through to expanded memory.
  uint16_t all_xms = 0;
  ASSERT_EQ(System.Xms.Allocate(XmsDriver::TotalKilobytes, all_xms), 0);
  EXPECT_EQ(swap_.Run("D:\\CHILD", "", "D:\\SX000.SWP", swap_media::All), 3);
  EXPECT_EQ(swap_.LastMedium, swap_media::Ems);

  // Too few pages of expanded memory: the disk takes the image, and the page left stays free.
  uint16_t most_ems = 0;
  ASSERT_EQ(System.Ems.Allocate(EmsDriver::TotalPages - 1, most_ems), 0);
  EXPECT_EQ(swap_.Run("D:\\CHILD", "", "D:\\SX000.SWP", swap_media::All), 3);
  EXPECT_EQ(swap_.LastMedium, swap_media::Disk);
  EXPECT_EQ(System.Ems.FreePages(), 1);
  EXPECT_TRUE(MemoryIntact());

  // Disk is left out of the mask and one free page is too little, so no medium remains.
  EXPECT_EQ(swap_.Run("D:\\CHILD", "", "D:\\SX000.SWP", swap_media::Xms | swap_media::Ems),
            swap_status::NoMedium << 8);
  System.Xms.Free(all_xms);
  System.Ems.Release(most_ems);
}

TEST_F(SwapExecTest, BlocksOfItsOwnAboveTheProgramComeBackAtTheirPlace) {
  Script("CHILD", "exit 0");
  const uint16_t psp = run_.PrefixSegment;
  // Sets the program's own block to 0x4000 paragraphs, 256 KB, so that further blocks can be
  // allocated above it.
  ASSERT_EQ(System.Memory.Resize(psp, 0x4000), DosError::None);
  const uint16_t hole = System.Memory.Allocate(0x100).Value;
  const uint16_t block = System.Memory.Allocate(0x100).Value;
  System.Memory.Free(hole);  // a hole below the block that a plain allocation would fill first
  Pc.Memory.SetByte({block, 0x7F}, 0x5A);
  EXPECT_EQ(swap_.Run("D:\\CHILD", "", "D:\\SX000.SWP", swap_media::Disk), 0);
  EXPECT_EQ(System.Memory.OwnerOf(block), psp);
  EXPECT_EQ(Pc.Memory.Byte({block, 0x7F}), 0x5A);
  EXPECT_EQ(System.Memory.OwnerOf(hole), mcb::FreeOwner);
}

TEST_F(SwapExecTest, BlocksPastTheSixteenthStayAllocatedWhileTheChildRuns) {
  Script("CHILD", "exit 0");
  const uint16_t psp = run_.PrefixSegment;
  ASSERT_EQ(System.Memory.Resize(psp, 0x4000), DosError::None);
  std::vector<uint16_t> blocks;
  // One block more than sixteen. Block n starts with the byte n + 1, so the last one holds 17.
  for (int n = 0; n < 17; ++n) {
    blocks.push_back(System.Memory.Allocate(0x10).Value);
    Pc.Memory.SetByte({blocks.back(), 0}, static_cast<uint8_t>(n + 1));
  }
  uint16_t owner_while_running = 0;
  uint8_t byte_while_running = 0;
  System.BeforeChild = [&](bool /*suite_child*/) {
    owner_while_running = System.Memory.OwnerOf(blocks.back());
    byte_while_running = Pc.Memory.Byte({blocks.back(), 0});
  };
  EXPECT_EQ(swap_.Run("D:\\CHILD", "", "D:\\SX000.SWP", swap_media::Disk), 0);
  EXPECT_EQ(owner_while_running, psp);
  EXPECT_EQ(byte_while_running, 17);
  for (size_t n = 0; n < blocks.size(); ++n) {
    EXPECT_EQ(System.Memory.OwnerOf(blocks[n]), psp) << n;
    EXPECT_EQ(Pc.Memory.Byte({blocks[n], 0}), n + 1) << n;
  }
}

TEST_F(SwapExecTest, EachStatusOfTheResultWord) {
  Script("CHILD", "exit 0");
  // $$ is the shell's own process number, so this script dies by a signal instead of exiting with
  // a code.
  Script("KILLED", "kill -9 $$");
  EXPECT_EQ(swap_.Run("D:\\CHILD", "", "", 0), swap_status::NoMedium << 8);
  EXPECT_EQ(swap_.Run("D:\\CHILD", "", "D:\\NOWHERE\\SX000.SWP", swap_media::Disk),
            swap_status::NoMedium << 8);
  // The low byte carries the DOS error, here 2 for a file that was not found.
  EXPECT_EQ(swap_.Run("D:\\MISSING", "", "D:\\SX000.SWP", swap_media::All),
            swap_status::StartFailed << 8 | 2);
  EXPECT_EQ(swap_.Run("D:\\KILLED", "", "D:\\SX000.SWP", swap_media::All), SignalExitCode);

  // A file of that name is the user's: it is neither overwritten nor deleted.
  Dir.Write("SX000.SWP", "mine");
  EXPECT_EQ(swap_.Run("D:\\CHILD", "", "D:\\SX000.SWP", swap_media::Disk), swap_status::NoMedium << 8);
  EXPECT_EQ(Dir.Read("SX000.SWP"), "mine");

  // The memory control block sits one paragraph below the program's segment. A foreign owner there
  // makes Run report a memory problem, and this case comes last because the block stays damaged.
  const uint16_t control = run_.PrefixSegment - 1;
  Pc.Memory.SetWord({control, mcb::OwnerOffset}, 0x1234);
  EXPECT_EQ(swap_.Run("D:\\CHILD", "", "D:\\SX000.SWP", swap_media::All), swap_status::MemoryProblem << 8);
}

TEST_F(SwapExecTest, AnImageThatCannotComeBackEndsTheProgram) {
  // Deletes the swap file that lies next to the script. With only Disk allowed, there is no other
  // medium to reload the image from.
  Script("EATER", "rm -f \"$(dirname \"$0\")/SX000.SWP\"");
  bool exit_procedure_ran = false;
  const int code = run_.Run([&](Runtime& rt) {
    rt.Exits.Add([&] { exit_procedure_ran = true; });
    swap_.Run("D:\\EATER", "", "D:\\SX000.SWP", swap_media::Disk);
  });
  EXPECT_EQ(code, ReloadFailureExitCode);
  EXPECT_FALSE(exit_procedure_ran);
  EXPECT_EQ(Dir.Read("STDERR.TXT"), ReloadFailureText);
}

}  // namespace
}  // namespace sonvexa
