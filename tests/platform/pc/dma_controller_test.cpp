/*
 * Checks the DMA controller by programming it through its I/O ports, then pulling data from it as
 * a sound device would. Tests that care about the data put it into memory first; Program sets up
 * the channel, and ReadByte or ReadWord yields an empty optional when the channel moves nothing.
 */
#include "platform/pc/dma_controller.h"

#include <gmock/gmock.h>

#include "platform/pc/machine.h"
#include "tests/support/fake_host.h"

namespace sonvexa {
namespace {

using testing::ElementsAre;

class DmaControllerTest : public testing::Test {
 protected:
  // As a sound card's driver does it: mask, flip-flop, mode, address, page, count, unmask.
  void Program(int channel, uint8_t mode, uint32_t linear, uint16_t length) {
    const bool words = dma::IsWordChannel(channel);
    const int line = channel % dma::ChannelsPerChip;
    const uint16_t mask = words ? dma::WordMaskPort : dma::MaskPort;
    // A word channel takes its address in words: 0x31000 becomes 0x18800, of which the address
    // port gets 0x8800, while the page port still gets 3 from the unshifted address.
    const uint32_t address = words ? linear >> 1 : linear;
    machine_.Out(mask, dma::SetMask | line);
    machine_.Out(words ? dma::WordFlipFlopPort : dma::FlipFlopPort, 0);
    machine_.Out(words ? dma::WordModePort : dma::ModePort, mode | line);
    machine_.Out(dma::AddressPort(channel), LowByte(LowWord(address)));
    machine_.Out(dma::AddressPort(channel), HighByte(LowWord(address)));
    machine_.Out(dma::PagePorts[channel], static_cast<uint8_t>(linear >> 16));
    // The count register holds one less than the number of transfers, so a length of 3 is written
    // as 2.
    machine_.Out(dma::CountPort(channel), LowByte(length - 1));
    machine_.Out(dma::CountPort(channel), HighByte(length - 1));
    machine_.Out(mask, line);
  }

  uint16_t Count(int channel) {
    // The count comes through one port in two reads; resetting the flip-flop makes the low byte
    // come first.
    machine_.Out(dma::IsWordChannel(channel) ? dma::WordFlipFlopPort : dma::FlipFlopPort, 0);
    const uint8_t low = machine_.In(dma::CountPort(channel));
    return MakeWord(machine_.In(dma::CountPort(channel)), low);
  }

  test::FakeClock clock_;
  Machine machine_{clock_};
};

TEST_F(DmaControllerTest, AutoInitialisedRingRunsRoundAndReportsItsCount) {
  constexpr uint32_t Ring = 0x2FFF0;  // the page register must carry bit 16
  for (uint8_t i = 0; i < 4; ++i) machine_.Memory.SetByte(FarPtr::FromLinear(Ring + i), 10 + i);
  Program(1, dma::SingleTransfer | dma::AutoInitialise | dma::ReadMemory, Ring, 3);

  std::vector<int> bytes;
  for (int i = 0; i < 7; ++i) bytes.push_back(*machine_.Dma.ReadByte(1));
  EXPECT_THAT(bytes, ElementsAre(10, 11, 12, 10, 11, 12, 10));
  // Reads 3 and 6 end a round and reload the count to 2; the seventh read takes it to 1.
  EXPECT_EQ(Count(1), 1);
  EXPECT_EQ(machine_.In(0x08) & 0x0F, 0b0010) << "terminal count of channel 1";
  EXPECT_EQ(machine_.In(0x08) & 0x0F, 0) << "reading the status clears it";
}

TEST_F(DmaControllerTest, AddressWrapsWithinItsPage) {
  machine_.Memory.SetByte(FarPtr::FromLinear(0x2FFFF), 1);
  machine_.Memory.SetByte(FarPtr::FromLinear(0x20000), 2);
  machine_.Memory.SetByte(FarPtr::FromLinear(0x30000), 3);
  // Only the low 16 bits of the address advance, so after 0x2FFFF comes 0x20000, not 0x30000.
  Program(1, dma::SingleTransfer | dma::ReadMemory, 0x2FFFF, 2);
  EXPECT_EQ(*machine_.Dma.ReadByte(1), 1);
  EXPECT_EQ(*machine_.Dma.ReadByte(1), 2);
}

TEST_F(DmaControllerTest, SingleBlockMasksItselfAtTheEnd) {
  Program(3, dma::SingleTransfer | dma::ReadMemory, 0x1000, 2);
  EXPECT_TRUE(machine_.Dma.ReadByte(3));
  EXPECT_TRUE(machine_.Dma.ReadByte(3));
  // Without auto-initialise the second transfer ends the block and masks the channel.
  EXPECT_FALSE(machine_.Dma.ReadByte(3));
  EXPECT_TRUE(machine_.Dma.Masked(3));
}

TEST_F(DmaControllerTest, NothingMovesOnAMaskedOrOtherChannel) {
  Program(2, dma::SingleTransfer | dma::ReadMemory, 0x1000, 100);
  EXPECT_FALSE(machine_.Dma.ReadByte(1));
  machine_.Out(dma::MaskPort, dma::SetMask | 2);
  EXPECT_FALSE(machine_.Dma.ReadByte(2));
  // Refused reads use up nothing: the count still stands at 100 - 1.
  EXPECT_EQ(Count(2), 99);
}

TEST_F(DmaControllerTest, WordChannelCountsWords) {
  machine_.Memory.SetWord(FarPtr::FromLinear(0x31000), 0x1234);
  machine_.Memory.SetWord(FarPtr::FromLinear(0x31002), 0x5678);
  Program(5, dma::SingleTransfer | dma::ReadMemory, 0x31000, 2);
  EXPECT_EQ(*machine_.Dma.ReadWord(5), 0x1234);
  EXPECT_EQ(*machine_.Dma.ReadWord(5), 0x5678);
  EXPECT_FALSE(machine_.Dma.ReadWord(5));
  EXPECT_FALSE(machine_.Dma.ReadByte(5)) << "a word channel moves no bytes";
}

}  // namespace
}  // namespace sonvexa
