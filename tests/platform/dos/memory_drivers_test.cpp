/*
 * Calls the extended and expanded memory drivers as a DOS program would: it finds each driver
 * first, then allocates, moves data, provokes the errors and frees again. XMS is called through a
 * far entry point that the multiplex interrupt hands out, EMS through interrupt 67h. Requests for
 * moves are records laid out field by field in real memory, and text written at one end is read
 * back at the other.
 */
#include <gmock/gmock.h>

#include "platform/dos/dos.h"
#include "platform/pc/byte_view.h"
#include "tests/support/dos_on_temp_dir.h"

namespace sonvexa {
namespace {

class MemoryDriversTest : public testing::Test, protected test::DosOnTempDir {
 protected:
  RegisterSet Interrupt(uint8_t number, RegisterSet regs) {
    Pc.Interrupt(number, regs);
    return regs;
  }
  // Needs xms_entry_, which the XMS test reads from interrupt 2Fh before its first call.
  RegisterSet Xms(RegisterSet regs) {
    Pc.Routines.Call(xms_entry_, regs);
    return regs;
  }
  void Fill(FarPtr at, std::string_view text) { Pc.Memory.SetText(at, text); }

  // Where the test keeps its records and buffers.
  static constexpr FarPtr Record{0x3000, 0};
  static constexpr FarPtr Buffer{0x3100, 0};
  static constexpr FarPtr Copy{0x3200, 0};

  FarPtr xms_entry_;
};

TEST_F(MemoryDriversTest, XmsIsFoundThroughTheMultiplexAndMovesBothWays) {
  // 80h says that a driver is present; 4310h then gives its entry point in ES:BX.
  EXPECT_EQ(Interrupt(0x2F, {.AX = 0x4300}).AL(), 0x80);
  const RegisterSet entry = Interrupt(0x2F, {.AX = 0x4310});
  xms_entry_ = {entry.ES, entry.BX};
  EXPECT_EQ(Xms({.AX = 0x0000}).AX, 0x0300);

  const RegisterSet allocated = Xms({.AX = 0x0900, .DX = 64});
  ASSERT_EQ(allocated.AX, 1);
  const uint16_t handle = allocated.DX;
  EXPECT_EQ(Xms({.AX = 0x0800}).DX, XmsDriver::TotalKilobytes - 64);

  // Builds the move record: length at 0, source handle and offset at 4 and 6, target handle and
  // offset at 10 and 12. With handle 0 the offset is a far pointer, segment in the high word.
  const auto move = [&](uint32_t length, uint16_t from_handle, uint32_t from, uint16_t to_handle,
                        uint32_t to) {
    Pc.Memory.SetLong(Record, length);
    Pc.Memory.SetWord(Record + 4, from_handle);
    Pc.Memory.SetLong(Record + 6, from);
    Pc.Memory.SetWord(Record + 10, to_handle);
    Pc.Memory.SetLong(Record + 12, to);
    return Xms({.AX = 0x0B00, .SI = Record.Offset, .DS = Record.Segment});
  };
  Fill(Buffer, "swapped image!");
  EXPECT_EQ(move(14, 0, MakeLong(Buffer.Segment, 0), handle, 1000).AX, 1);
  EXPECT_EQ(move(14, handle, 1000, 0, MakeLong(Copy.Segment, 0)).AX, 1);
  EXPECT_EQ(Pc.Memory.Text(Copy, 14), "swapped image!");

  struct Failure {
    uint32_t Length;
    uint16_t FromHandle;
    uint32_t From;
    uint16_t ToHandle;
    uint32_t To;
    uint8_t Error;
  };
  // The block has 64 KB, so offset 65 KB lies outside it, and 2,048 bytes from 63 KB run 1 KB past
  // its end. The length 13 fails because it is odd. In the last case 16 bytes from FFFF:FFF8 pass
  // the highest address that a far pointer can reach.
  for (const Failure& f :
       std::vector<Failure>{{13, 0, 0, handle, 0, xms_error::InvalidLength},
                            {16, 9, 0, handle, 0, xms_error::InvalidSourceHandle},
                            {16, 0, 0, 9, 0, xms_error::InvalidDestinationHandle},
                            {16, 0, 0, handle, 65 * 1024, xms_error::InvalidDestinationOffset},
                            {2048, 0, 0, handle, 63 * 1024, xms_error::InvalidLength},
                            {16, 0, 0xFFFF'FFF8, handle, 0, xms_error::InvalidSourceOffset}}) {
    const RegisterSet result = move(f.Length, f.FromHandle, f.From, f.ToHandle, f.To);
    EXPECT_EQ(result.AX, 0);
    EXPECT_EQ(result.BL(), f.Error);
  }

  EXPECT_EQ(Xms({.AX = 0x0900, .DX = XmsDriver::TotalKilobytes}).BL(), xms_error::OutOfMemory);
  EXPECT_EQ(Xms({.AX = 0x0A00, .DX = handle}).AX, 1);
  EXPECT_EQ(Xms({.AX = 0x0A00, .DX = handle}).BL(), xms_error::InvalidHandle);
  EXPECT_EQ(Xms({.AX = 0x0800}).DX, XmsDriver::TotalKilobytes);
}

TEST_F(MemoryDriversTest, EmsIsFoundByItsNameAndMapsPagesIntoTheFrame) {
  const FarPtr handler = Pc.Vector(EmsDriver::Vector);
  // A program knows the driver by the device name at offset 0Ah of the segment that vector 67h
  // points to.
  EXPECT_EQ(Pc.Memory.Text({handler.Segment, 0x0A}, 8), "EMMXXXX0");
  EXPECT_EQ(Interrupt(0x67, {.AX = 0x4600}).AL(), 0x40);
  EXPECT_EQ(Interrupt(0x67, {.AX = 0x4100}).BX, EmsFrameSegment);
  // No QEMM answers its query.
  EXPECT_NE(Interrupt(0x67, {.AX = 0x3F00, .CX = 0x5145, .DX = 0x4D4D}).AH(), 0);

  const RegisterSet allocated = Interrupt(0x67, {.AX = 0x4300, .BX = 4});
  ASSERT_EQ(allocated.AH(), 0);
  const uint16_t handle = allocated.DX;
  EXPECT_EQ(Interrupt(0x67, {.AX = 0x4200}).BX, EmsDriver::TotalPages - 4);

  const FarPtr frame{EmsFrameSegment, 0};
  EXPECT_EQ(Interrupt(0x67, {.AX = 0x4400, .BX = 2, .DX = handle}).AH(), 0);
  Fill(frame, "page two");
  EXPECT_EQ(Interrupt(0x67, {.AX = 0x4400, .BX = 3, .DX = handle}).AH(), 0);
  // Page 3 is still zeros, so the text went away with page 2 and comes back only when that is
  // mapped again.
  EXPECT_EQ(Pc.Memory.Text(frame, 8), std::string(8, '\0'));
  EXPECT_EQ(Interrupt(0x67, {.AX = 0x4400, .BX = 2, .DX = handle}).AH(), 0);
  EXPECT_EQ(Pc.Memory.Text(frame, 8), "page two");

  EXPECT_EQ(Interrupt(0x67, {.AX = 0x4400, .BX = 4, .DX = handle}).AH(), ems_status::LogicalPageOutOfRange);
  EXPECT_EQ(Interrupt(0x67, {.AX = 0x4404, .BX = 0, .DX = handle}).AH(), ems_status::PhysicalPageOutOfRange);
  EXPECT_EQ(Interrupt(0x67, {.AX = 0x4400, .BX = 0, .DX = 40}).AH(), ems_status::InvalidHandle);
  // One handle holds 4 pages, so a request for the total exceeds only what is free; one page more
  // exceeds what there is.
  EXPECT_EQ(Interrupt(0x67, {.AX = 0x4300, .BX = EmsDriver::TotalPages}).AH(), ems_status::MoreThanAreFree);
  EXPECT_EQ(Interrupt(0x67, {.AX = 0x4300, .BX = EmsDriver::TotalPages + 1}).AH(),
            ems_status::MoreThanThereAre);
}

TEST_F(MemoryDriversTest, EmsMovesRegionsAcrossPagesAndKeepsTheFrameTrue) {
  const uint16_t handle = Interrupt(0x67, {.AX = 0x4300, .BX = 3}).DX;
  // Logical page 1 is on show in physical page 1 while the moves go on.
  ASSERT_EQ(Interrupt(0x67, {.AX = 0x4401, .BX = 1, .DX = handle}).AH(), 0);

  // After the length come two sides of seven bytes, at 4 and 11: a type, 0 for conventional or 1
  // for expanded memory, then handle, offset, and segment or page.
  const auto move = [&](uint8_t function, uint32_t length, EmsRegion::Side from, EmsRegion::Side to) {
    Pc.Memory.SetLong(Record, length);
    const auto side = [&](FarPtr at, const EmsRegion::Side& s) {
      Pc.Memory.SetByte(at, s.Type);
      Pc.Memory.SetWord(at + 1, s.Handle);
      Pc.Memory.SetWord(at + 3, s.Offset);
      Pc.Memory.SetWord(at + 5, s.SegmentOrPage);
    };
    side(Record + 4, from);
    side(Record + 11, to);
    return Interrupt(0x67, {.AX = MakeWord(0x57, function), .SI = Record.Offset, .DS = Record.Segment}).AH();
  };
  const std::string image(20000, 'x');
  Fill(Buffer, image);
  Fill(Buffer + 10000, "0123456789");
  // 20,000 bytes from offset 16,000 of page 0 run through page 1 into page 2; the marker lands in page 1
  // at 26,000 - 16,384.
  EXPECT_EQ(move(0, 20000, {0, 0, 0, Buffer.Segment}, {1, handle, 16000, 0}), 0);
  // Physical page 1 starts 16,384 bytes into the frame. The text is read there without mapping
  // again, so the move must reach a page that is on show.
  EXPECT_EQ(Pc.Memory.Text({EmsFrameSegment, 16384 + 9616}, 10), "0123456789");
  EXPECT_EQ(move(0, 20000, {1, handle, 16000, 0}, {0, 0, 0, Copy.Segment}), 0);
  EXPECT_EQ(Pc.Memory.Text(Copy + 10000, 10), "0123456789");

  // An exchange swaps; a region past the handle's pages fails and moves nothing.
  Fill(Buffer, "AAAA");
  Fill(Copy, "BBBB");
  EXPECT_EQ(move(1, 4, {0, 0, 0, Buffer.Segment}, {0, 0, 0, Copy.Segment}), 0);
  EXPECT_EQ(Pc.Memory.Text(Buffer, 4) + Pc.Memory.Text(Copy, 4), "BBBBAAAA");
  // Page 2 is the handle's last and offset 16,380 leaves 4 bytes in it, too few for 16.
  EXPECT_EQ(move(0, 16, {0, 0, 0, Buffer.Segment}, {1, handle, 16380, 2}), ems_status::RegionPastHandle);
  EXPECT_EQ(move(0, 16, {0, 0, 0, Buffer.Segment}, {1, 40, 0, 0}), ems_status::InvalidHandle);

  EXPECT_EQ(Interrupt(0x67, {.AX = 0x4500, .DX = handle}).AH(), 0);
  EXPECT_EQ(Interrupt(0x67, {.AX = 0x4500, .DX = handle}).AH(), ems_status::InvalidHandle);
  EXPECT_EQ(Interrupt(0x67, {.AX = 0x4200}).BX, EmsDriver::TotalPages);
}

}  // namespace
}  // namespace sonvexa
