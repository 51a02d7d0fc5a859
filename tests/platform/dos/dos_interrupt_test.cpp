/*
 * Drives DOS through interrupt 21h the way a 16-bit program does, with values in registers and
 * with names and buffers in real memory. The fixture raises the interrupt on the shared machine
 * and hands back the registers it leaves, so one value holds results, error code and carry flag.
 * The tests then check the outcome from another side: in emulated memory, through the DOS object,
 * or in the host directory behind drive D:. The last test lets DOS start a host program.
 */
#include <gmock/gmock.h>

#include <filesystem>

#include "platform/dos/dos.h"
#include "platform/pc/byte_view.h"
#include "tests/support/dos_on_temp_dir.h"

namespace sonvexa {
namespace {

namespace fs = std::filesystem;

class DosInterruptTest : public testing::Test, protected test::DosOnTempDir {
 protected:
  // Names go to offset 0 and replace the one before; buffers start at 100h, out of their reach.
  static constexpr uint16_t Data = 0x3000;

  // The interrupt writes into the set it is given, so this works on a copy and returns that.
  RegisterSet Dos21(RegisterSet regs) {
    Pc.Interrupt(0x21, regs);
    return regs;
  }
  // A zero-terminated text in real memory, for DS:DX.
  uint16_t Text(uint16_t offset, std::string_view text) {
    Pc.Memory.SetText({Data, offset}, text);
    Pc.Memory.SetByte(FarPtr{Data, offset} + text.size(), 0);
    return offset;
  }
};

TEST_F(DosInterruptTest, FilesByHandleWithBuffersInRealMemory) {
  EXPECT_EQ(Dos21({.AX = 0x3000}).AX, 0x0005);

  RegisterSet created = Dos21({.AX = 0x3C00, .DX = Text(0, "D:\\OUT.DAT"), .DS = Data});
  ASSERT_FALSE(created.Carry());
  const uint16_t handle = created.AX;
  Pc.Memory.SetText({Data, 0x100}, "bytes from real memory");
  EXPECT_EQ(Dos21({.AX = 0x4000, .BX = handle, .CX = 22, .DX = 0x100, .DS = Data}).AX, 22);
  // The offset goes in as CX:DX and the new position comes back as DX:AX. From 6, the 22 bytes
  // written leave 16, so the read that asks for 100 gets 16.
  const RegisterSet position = Dos21({.AX = 0x4200, .BX = handle, .CX = 0, .DX = 6});
  EXPECT_EQ(MakeLong(position.DX, position.AX), 6U);
  EXPECT_EQ(Dos21({.AX = 0x3F00, .BX = handle, .CX = 100, .DX = 0x200, .DS = Data}).AX, 16);
  EXPECT_EQ(Pc.Memory.Text({Data, 0x200}, 16), "from real memory");
  EXPECT_FALSE(Dos21({.AX = 0x3E00, .BX = handle}).Carry());
  EXPECT_EQ(Dir.Read("OUT.DAT"), "bytes from real memory");

  // A failure sets the carry flag with the DOS error code in AX.
  const RegisterSet missing = Dos21({.AX = 0x3D00, .DX = Text(0, "D:\\NONE.DAT"), .DS = Data});
  EXPECT_TRUE(missing.Carry());
  EXPECT_EQ(missing.AX, 2);
  EXPECT_EQ(Dos21({.AX = 0x3E00, .BX = 19}).AX, 6);

  // Standard output to NUL and back, as the launcher does around a child.
  const uint16_t nul = Dos21({.AX = 0x3D00, .DX = Text(0, "NUL"), .DS = Data}).AX;
  // A second handle keeps standard output open, because 46h closes what handle 1 stood for before
  // it copies NUL there.
  const uint16_t saved = Dos21({.AX = 0x4500, .BX = 1}).AX;
  EXPECT_FALSE(Dos21({.AX = 0x4600, .BX = nul, .CX = 1}).Carry());
  EXPECT_EQ(Dos21({.AX = 0x4400, .BX = 1}).DX & 0x80, 0x80);
  Dos21({.AX = 0x4600, .BX = saved, .CX = 1});
  Dos21({.AX = 0x3E00, .BX = saved});
  EXPECT_EQ(System.HostDescriptor(1), 1);
}

TEST_F(DosInterruptTest, SearchesFillTheTransferArea) {
  Dir.Write("b.mod", "12345");
  Dir.Write("a.mod", "1");
  Dir.Write("c.txt", "");
  Dos21({.AX = 0x1A00, .DX = 0x400, .DS = Data});
  std::vector<std::pair<std::string, uint32_t>> found;
  for (RegisterSet regs = Dos21({.AX = 0x4E00, .CX = 0x20, .DX = Text(0, "D:\\*.MOD"), .DS = Data});
       !regs.Carry(); regs = Dos21({.AX = 0x4F00})) {
    // The search record has the size at offset 26 and the name at 30, 13 bytes with its closing
    // zero.
    found.emplace_back(Pc.Memory.Asciiz({Data, 0x400 + 30}, 13), Pc.Memory.Long({Data, 0x400 + 26}));
  }
  EXPECT_THAT(found, testing::ElementsAre(std::pair<std::string, uint32_t>{"A.MOD", 1},
                                          std::pair<std::string, uint32_t>{"B.MOD", 5}));
  EXPECT_EQ(Dos21({.AX = 0x4F00}).AX, 18);

  // A program that sets no area of its own gets the one in its PSP, never the vectors at 0000h.
  const uint16_t psp = System.Memory.StartProgram({}, "C:\\SXPFM.OVL", "");
  Dos test_dos(Pc, test::DrivesWithD(Dir));
  test_dos.Memory.CurrentPsp = psp;
  // Vector 20h lies at 20h * 4 = 0000:0080, exactly where the record would land with a PSP segment
  // of zero.
  const FarPtr vector_20 = Pc.Vector(0x20);
  RegisterSet first{.AX = 0x4E00, .CX = 0x20, .DX = Text(0, "D:\\A.MOD"), .DS = Data};
  Pc.Interrupt(0x21, first);
  EXPECT_FALSE(first.Carry());
  EXPECT_EQ(Pc.Memory.Asciiz({psp, 0x80 + 30}, 13), "A.MOD");
  EXPECT_EQ(Pc.Vector(0x20), vector_20);
  // CX = 08h looks for a volume label: a drive that is not there gives 3, path not found, and a
  // drive without a label gives 18, no more files.
  EXPECT_EQ(Dos21({.AX = 0x4E00, .CX = 0x08, .DX = Text(0, "Q:\\*.*"), .DS = Data}).AX, 3);
  EXPECT_EQ(Dos21({.AX = 0x4E00, .CX = 0x08, .DX = Text(0, "D:\\*.*"), .DS = Data}).AX, 18);
}

TEST_F(DosInterruptTest, MemoryBlocksAndTheUpperMemoryLink) {
  System.Memory.StartProgram({}, "C:\\LAUNCHER.EXE", "");
  // The program just started holds all conventional memory, so the call gives 8, insufficient
  // memory, and BX names the largest free block, none.
  const RegisterSet refused = Dos21({.AX = 0x4800, .BX = 0x100});
  EXPECT_TRUE(refused.Carry());
  EXPECT_EQ(refused.AX, 8);
  EXPECT_EQ(refused.BX, 0);

  EXPECT_EQ(Dos21({.AX = 0x5802}).AL(), 0);
  EXPECT_FALSE(Dos21({.AX = 0x5803, .BX = 1}).Carry());
  const RegisterSet upper = Dos21({.AX = 0x4800, .BX = 0x100});
  EXPECT_FALSE(upper.Carry());
  EXPECT_GT(upper.AX, UpperMemorySegment);
  EXPECT_FALSE(Dos21({.AX = 0x4A00, .BX = 0x80, .ES = upper.AX}).Carry());
  EXPECT_FALSE(Dos21({.AX = 0x4900, .ES = upper.AX}).Carry());
  EXPECT_EQ(Dos21({.AX = 0x4900, .ES = static_cast<uint16_t>(upper.AX + 1)}).AX, 9);
  EXPECT_EQ(Dos21({.AX = 0x5100}).BX, System.Memory.CurrentPsp);
}

TEST_F(DosInterruptTest, CountryVersionCanonicalNamesAndFcbs) {
  System.Country = CountryInfo::FromLocale({.Territory = "IT",
                                            .DecimalSeparator = ",",
                                            .ThousandsSeparator = ".",
                                            .DateOrder = "DMY",
                                            .DateSeparator = "/",
                                            .Clock24 = true});
  RegisterSet country = Dos21({.AX = 0x3800, .DX = 0x500, .DS = Data});
  EXPECT_EQ(country.BX, 39);
  EXPECT_EQ(Pc.Memory.Word({Data, 0x500}), 1);
  EXPECT_EQ(Pc.Memory.Byte({Data, 0x500 + 9}), ',');
  EXPECT_EQ(Pc.Memory.Byte({Data, 0x500 + 11}), '/');
  EXPECT_EQ(Pc.Memory.Byte({Data, 0x500 + 17}), 1);
  // Its case-map routine makes capitals of accented letters.
  RegisterSet map{.AX = 0x0084};
  // The record holds a far pointer to the routine at offset 18. In code page 437, 84h is a small a
  // with diaeresis and 8Eh its capital.
  Pc.Routines.Call(Pc.Memory.Pointer({Data, 0x500 + 18}), map);
  EXPECT_EQ(map.AL(), 0x8E);
  EXPECT_TRUE(Dos21({.AX = 0x38FF, .BX = 49, .DX = 0x500, .DS = Data}).Carry());

  fs::create_directory(Dir / "mods");
  System.SetCurrentDrive(3);
  System.ChangeDirectory("MODS");
  // The name is worked out from D:\MODS: up to the root, down to MODS again, and the rest in
  // capitals. SWAP.TMP need not exist.
  EXPECT_FALSE(
      Dos21({.AX = 0x6000, .SI = Text(0, "..\\mods\\.\\swap.tmp"), .DI = 0x600, .DS = Data, .ES = Data})
          .Carry());
  EXPECT_EQ(Pc.Memory.Asciiz({Data, 0x600}, 128), "D:\\MODS\\SWAP.TMP");

  const RegisterSet parsed =
      Dos21({.AX = 0x2900, .SI = Text(0, "d:song.m* rest"), .DI = 0x700, .DS = Data, .ES = Data});
  // AL = 1 reports wildcards. SI stops at 9, the blank after the nine characters read; drive D: is
  // 4, counted from A: as 1, and the star becomes question marks up to the end of the extension.
  EXPECT_EQ(parsed.AL(), 1);
  EXPECT_EQ(parsed.SI, 9);
  EXPECT_EQ(Pc.Memory.Byte({Data, 0x700}), 4);
  EXPECT_EQ(Pc.Memory.Text({Data, 0x701}, 11), "SONG    M??");
}

TEST_F(DosInterruptTest, ProgramStartRunsAHostProcessWithHostPaths) {
  const fs::path script =
      Dir.Write("bin/child",
                "#!/bin/sh\n"
                "{ pwd; echo \"$@\"; echo \"$TMP\"; echo \"$SONVEXA_DRIVES\"; } > out.txt\n"
                "exit 7\n");
  fs::permissions(script, fs::perms::owner_all);
  fs::create_directory(Dir / "My Mods");
  Dir.Write("My Mods/Song.mod", "x");
  System.Memory.StartProgram(std::vector<std::string>{"TMP=D:\\BIN\\"}, "C:\\LAUNCHER", "");
  ASSERT_TRUE(System.SetCurrentDrive(3) == DosError::None);
  const std::string song = System.FromHostPath(Dir / "My Mods/Song.mod");
  ASSERT_FALSE(song.empty());
  System.ChangeDirectory(song.substr(0, song.rfind('\\')));

  int handed_over = 0;
  System.BeforeChild = [&](bool /*suite_child*/) { ++handed_over; };
  System.AfterChild = [&](bool /*suite_child*/) { ++handed_over; };
  EXPECT_EQ(System.Execute("D:\\BIN\\CHILD", song + " -b2048"), DosError::None);
  EXPECT_EQ(System.ChildReturnCode(), 7);
  EXPECT_EQ(handed_over, 2);
  // The child must see host paths: its directory, the song in its arguments and TMP are
  // translated, while -b2048 passes as it is.
  EXPECT_EQ(Dir.Read("My Mods/out.txt"), (Dir / "My Mods").string() + "\n" +
                                             (Dir / "My Mods/Song.mod").string() + " -b2048\n" +
                                             (Dir / "bin").string() + "/\nD=" + Dir.Path().string() + "\n");

  EXPECT_EQ(System.Execute("D:\\BIN\\MISSING.EXE", ""), DosError::FileNotFound);
  EXPECT_EQ(Dos21({.AX = 0x4B00, .DX = Text(0, "D:\\NODIR\\X.EXE"), .DS = Data}).AX, 3);
}

}  // namespace
}  // namespace sonvexa
