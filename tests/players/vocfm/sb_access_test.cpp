// The card access and the two call gates of the VOC and CMF player, on a card without its FM chip and
// on stand-in drivers that note what reaches them.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/pc/interrupt_controller.h"
#include "platform/pc/routine.h"
#include "platform/sound/sound_blaster_card.h"
#include "players/vocfm/sb_access.h"
#include "tests/support/dos_on_temp_dir.h"

namespace sonvexa {
namespace {

// The two status addresses share a segment and differ only in offset, 0 for the voice and 2 for
// the music, so a recorded call shows which of them was handed over.
constexpr FarPtr VoiceStatus{0x0050, 0};
constexpr FarPtr MusicStatus{0x0050, 2};

// A DSP that answers at 220h on IRQ 10, with nothing on the FM ports.
struct DspAlone : test::DosOnTempDir {
  DspAlone() {
    bus.Attach(card);
    Pc.Ports.Attach(card, 0x220, 16);
  }

  // Members are built in the order of their declaration, so the bus, the pairs and the mixer
  // registers must stay above the card, whose constructor receives them.
  MixBus bus;
  ConverterPairs pairs;
  std::array<uint8_t, 256> mixer{};
  SoundBlasterCard card{SbModel{.Major = 2, .Minor = 1, .HasMixer = false, .Irq = 10},
                        Pc.Time,
                        Pc.Pic,
                        Pc.Dma,
                        bus,
                        pairs,
                        mixer};
  vocfm::SbAccess access{Pc, {VoiceStatus, MusicStatus}, {}};
};

TEST(SbAccessCardTest, ADspWithoutFmIsNoCardAndAnotherIrqIsNone) {
  DspAlone pc;
  // The DSP's value must stand alone here; a card that has FM as well gives 6 in sxpfm_test.cpp.
  EXPECT_EQ(pc.access.CheckSbCard(), vocfm::card_check::DspAnswers);
  ASSERT_TRUE(pc.access.DspWriteByte(0xE1));  // the DSP's version
  EXPECT_EQ(pc.access.DspReadByteWait(), 2);
  EXPECT_EQ(pc.access.DspReadByteWait(), 1);

  // The master controller's lines start at vector 8, so these belong to IRQ 2, 3, 5 and 7 (8 + 7 =
  // 0Fh). The card's IRQ 10 is on the second controller, so none of the four can fire and the scan
  // must give 0.
  const std::array<uint8_t, 4> vectors{0x0A, 0x0B, 0x0D, 0x0F};
  std::array<FarPtr, 4> before{};
  for (size_t n = 0; n < vectors.size(); ++n) before[n] = pc.Pc.Vector(vectors[n]);
  // Vectors and mask are noted before the scan, because even a scan that finds nothing has to put
  // back all it changed.
  const uint8_t mask = pc.Pc.In(pic::MasterMaskPort);
  EXPECT_EQ(pc.access.ScanSbInterrupt(), 0);
  for (size_t n = 0; n < vectors.size(); ++n) EXPECT_EQ(pc.Pc.Vector(vectors[n]), before[n]) << n;
  EXPECT_EQ(pc.Pc.In(pic::MasterMaskPort), mask);
}

// What a call gate received: function, argument, address and count.
struct GateCall {
  // Member order is that of the expected lists: {2, 0x0007, 0x4000, 3} is function 2 with the
  // address 4000:0007 in DX:AX and a count of 3 in CX.
  uint16_t BX, AX, DX, CX;
  bool operator==(const GateCall&) const = default;
};

// A resident FM driver on vector 81h that notes its calls, with a vector 80h before it that points at
// a segment without the signature.
struct FakeFmDriver : test::DosOnTempDir {
  static constexpr uint16_t Segment = 0x3000;
  static constexpr FarPtr PreviousStatus{0x1234, 0x5678};

  FakeFmDriver() {
    // The explicit length of 6 takes the zero after the five letters into the signature, at offset
    // 108h.
    Pc.Memory.SetText({Segment, 0x103}, std::string_view("FMDRV\0", 6));
    Pc.SetVector(0x80, decoy.Address());
    Pc.SetVector(0x81, entry.Address());
  }

  std::vector<GateCall> calls;
  Routine decoy{Pc.Routines, {0x3100, 0x0110}, [](RegisterSet&) {}};
  Routine entry{Pc.Routines, {Segment, 0x0110}, [this](RegisterSet& regs) {
                  // The registers are noted before function 1 overwrites AX and DX with the
                  // previous status address, so the list holds what the caller passed.
                  calls.push_back({regs.BX, regs.AX, regs.DX, regs.CX});
                  if (regs.BX == 1) {
                    regs.AX = PreviousStatus.Offset;
                    regs.DX = PreviousStatus.Segment;
                  }
                }};
  vocfm::SbAccess access{Pc, {VoiceStatus, MusicStatus}, {}};
};

TEST(SbAccessGateTest, TheFmDriverIsCalledOnTheVectorWhereItsSignatureStands) {
  FakeFmDriver pc;
  ASSERT_EQ(pc.access.FindFmDriver(), 0x81);
  pc.access.FmSetInstruments({0x4000, 0x0007}, 3);
  pc.access.FmTranspose(-1);
  pc.access.FmRestoreStatusAddress();
  // Function 1 appears twice: first it installs the music status address, and at the end it hands
  // back the address that the driver returned the first time. The transpose of -1 arrives in AX as
  // FFFFh.
  const std::vector<GateCall> expected{
      {1, MusicStatus.Offset, MusicStatus.Segment, 0},
      {2, 0x0007, 0x4000, 3},
      {5, 0xFFFF, 0, 0},
      {1, FakeFmDriver::PreviousStatus.Offset, FakeFmDriver::PreviousStatus.Segment, 0},
  };
  EXPECT_EQ(pc.calls, expected);
}

TEST(SbAccessGateTest, WithoutTheSignatureThereIsNoDriver) {
  FakeFmDriver pc;
  // Only the closing zero of the signature is changed; five matching letters are not enough, and a
  // segment that fails the comparison must not be called.
  pc.Pc.Memory.SetByte({FakeFmDriver::Segment, 0x103 + 5}, '!');
  EXPECT_EQ(pc.access.FindFmDriver(), 0);
  EXPECT_TRUE(pc.calls.empty());
}

TEST(SbAccessGateTest, TheMusicStatusReadsAsItIsAndAPlayingOneIsLeftAtFFh) {
  FakeFmDriver pc;
  for (const auto& [stored, left] : {std::pair<uint8_t, uint8_t>{0x00, 0x00}, {0x01, 0xFF}, {0x80, 0xFF}}) {
    pc.Pc.Memory.SetByte(MusicStatus, stored);
    EXPECT_EQ(pc.access.FmReadStatus(), stored);
    EXPECT_EQ(pc.Pc.Memory.Byte(MusicStatus), left);
  }
}

TEST(SbAccessGateTest, VoiceInitHandsPortIrqBufferAndStatusAddressInTurn) {
  test::DosOnTempDir pc;
  std::vector<GateCall> calls;
  Routine voice{pc.Pc.Routines, [&](RegisterSet& regs) {
                  calls.push_back({regs.BX, regs.AX, regs.DX, regs.CX});
                  // Only function 3 returns 2 and the later function 5 returns 0, so VoiceInit
                  // passes this test only if it keeps the result of the third call instead of the
                  // last.
                  regs.AX = regs.BX == 3 ? 2 : 0;
                }};
  vocfm::SbAccess access{pc.Pc, {VoiceStatus, MusicStatus}, voice.Address()};
  // The port has to be set before VoiceInit, which passes it on with function 1. No IRQ is set, so
  // function 2 carries 0.
  access.SetSbBasePort(0x220);
  EXPECT_EQ(access.VoiceInit(16), 2) << "the result of the set-up itself";
  const std::vector<GateCall> expected{
      {1, 0x220, 0, 0}, {2, 0, 0, 0}, {3, 16, 0, 0}, {5, VoiceStatus.Offset, VoiceStatus.Segment, 0}};
  EXPECT_EQ(calls, expected);
}

}  // namespace
}  // namespace sonvexa
