/*
 * Turns port accesses into channel registers and hands a device one byte or word of memory per
 * call. ReadByte and ReadWord refuse a masked channel or one of the wrong width, then let Step
 * give the address and move the channel on. Step and the register writes share each channel's
 * current and base values. A chip's single flip-flop serves the addresses and counts of its four
 * channels, so a program must know its state before it writes a pair of bytes.
 */
#include "platform/pc/dma_controller.h"

#include <algorithm>

#include "platform/pc/bits.h"

namespace sonvexa {
namespace {

constexpr uint16_t WordChipFirstPort = 0xC0;
constexpr uint16_t WordChipLastPort = 0xDF;
constexpr uint16_t FirstPagePort = 0x80;
constexpr int PagePortCount = 16;

// Registers of one controller, by their place: the byte chip has them one port apart, the word chip two.
constexpr int StatusRegister = 0x08;
constexpr int SingleMaskRegister = 0x0A;
constexpr int ModeRegister = 0x0B;
constexpr int FlipFlopRegister = 0x0C;
constexpr int MasterClearRegister = 0x0D;
constexpr int ClearMasksRegister = 0x0E;
constexpr int AllMasksRegister = 0x0F;

// The channel within its chip: on the word chip, 1 means channel 5.
constexpr int ChannelBits(uint8_t value) { return static_cast<int>(Bits(value, 0, 2)); }

}  // namespace

bool DmaController::Channel::AutoInitialise() const { return Bit(Mode, 4); }
bool DmaController::Channel::Decreasing() const { return Bit(Mode, 5); }

DmaController::DmaController(PortBus& ports, RealMemory& memory) : memory_(memory) {
  ports.Attach(*this, 0, 0x10);
  ports.Attach(*this, WordChipFirstPort, WordChipLastPort - WordChipFirstPort + 1);
  ports.Attach(*this, FirstPagePort, PagePortCount);
}

// A refusal comes before Step, so it moves neither address nor count.
std::optional<uint8_t> DmaController::ReadByte(int channel) {
  if (dma::IsWordChannel(channel) || channels_[channel].Masked) return std::nullopt;
  return memory_.Byte(FarPtr::FromLinear(Step(channel)));
}

std::optional<uint16_t> DmaController::ReadWord(int channel) {
  if (!dma::IsWordChannel(channel) || channels_[channel].Masked) return std::nullopt;
  const FarPtr at = FarPtr::FromLinear(Step(channel));
  return memory_.Word(at);
}

uint32_t DmaController::Step(int channel) {
  Channel& ch = channels_[channel];
  uint32_t linear = 0;
  // Example for a word channel: page 03h and address 8000h give 20000h | 10000h = 30000h. Bit 0 of
  // the page is ignored.
  if (dma::IsWordChannel(channel)) {
    // A word channel counts words; its page gives bits 17 to 23 and its address bits 1 to 16.
    linear = (uint32_t{ch.Page} & 0xFE) << 16 | uint32_t{ch.Address} << 1;
  } else {
    linear = uint32_t{ch.Page} << 16 | ch.Address;
  }
  // The address wraps within 16 bits and never carries into the page: after FFFFh comes 0 in the
  // same page.
  ch.Address = static_cast<uint16_t>(ch.Decreasing() ? ch.Address - 1 : ch.Address + 1);
  // The test sees the count before it drops, so a count of 3 gives four transfers. The last one
  // leaves FFFFh, which only auto-initialise replaces here.
  if (ch.Count-- == 0) {
    Chip& chip = chips_[channel / dma::ChannelsPerChip];
    // Channel 5 sets bit 1 of the second chip's status.
    chip.TerminalCounts = WithBit(chip.TerminalCounts, channel % dma::ChannelsPerChip, true);
    if (ch.AutoInitialise()) {
      ch.Address = ch.BaseAddress;
      ch.Count = ch.BaseCount;
    } else {
      // Later reads get nothing until the program unmasks the channel.
      ch.Masked = true;
    }
  }
  return linear % RealMemory::Size;
}

uint8_t DmaController::Read(uint16_t port) {
  if (port >= FirstPagePort && port < FirstPagePort + PagePortCount) {
    // Page ports are not in channel order, so a port's place in the table is its channel: 83h is
    // channel 1. Ports of the range that are not in the table read as open bus and ignore writes.
    const auto* page = std::find(dma::PagePorts.begin(), dma::PagePorts.end(), port);
    return page != dma::PagePorts.end() ? channels_[page - dma::PagePorts.begin()].Page : OpenBus;
  }
  if (port >= WordChipFirstPort) {
    // Registers sit on even ports only: D4h gives (D4h - C0h) / 2 = 0Ah, the single mask.
    return Bit(port, 0) ? OpenBus : ReadRegister(1, (port - WordChipFirstPort) / 2);
  }
  return ReadRegister(0, port);
}

void DmaController::Write(uint16_t port, uint8_t value) {
  if (port >= FirstPagePort && port < FirstPagePort + PagePortCount) {
    const auto* page = std::find(dma::PagePorts.begin(), dma::PagePorts.end(), port);
    if (page != dma::PagePorts.end()) channels_[page - dma::PagePorts.begin()].Page = value;
    return;
  }
  if (port >= WordChipFirstPort) {
    if (!Bit(port, 0)) WriteRegister(1, (port - WordChipFirstPort) / 2, value);
    return;
  }
  WriteRegister(0, port, value);
}

// Reads and writes both turn the flip-flop. A write replaces one half and keeps the other: with
// 1234h in the register, 78h then 56h gives 1278h, then 5678h.
uint8_t DmaController::ReadOrWriteWord(Chip& chip, uint16_t& word, std::optional<uint8_t> value) {
  const bool high = chip.HighByteNext;
  chip.HighByteNext = !chip.HighByteNext;
  if (value) word = high ? MakeWord(*value, LowByte(word)) : MakeWord(HighByte(word), *value);
  return high ? HighByte(word) : LowByte(word);
}

uint8_t DmaController::ReadRegister(int chip_number, int reg) {
  Chip& chip = chips_[chip_number];
  const int first = chip_number * dma::ChannelsPerChip;
  if (reg < StatusRegister) {
    // Even registers are addresses and odd ones counts: register 5 is the count of the chip's
    // third channel.
    Channel& ch = channels_[first + reg / 2];
    return ReadOrWriteWord(chip, Bit(reg, 0) ? ch.Count : ch.Address, std::nullopt);
  }
  if (reg == StatusRegister) {
    const uint8_t status = chip.TerminalCounts;
    // Reading the status clears it, so each terminal count is reported once.
    chip.TerminalCounts = 0;
    return status;
  }
  return OpenBus;
}

void DmaController::WriteRegister(int chip_number, int reg, uint8_t value) {
  Chip& chip = chips_[chip_number];
  const int first = chip_number * dma::ChannelsPerChip;
  if (reg < StatusRegister) {
    Channel& ch = channels_[first + reg / 2];
    // Base and current registers are written together.
    if (Bit(reg, 0)) {
      ReadOrWriteWord(chip, ch.Count, value);
      // The base is copied after each byte, so it is half new until the second one arrives.
      ch.BaseCount = ch.Count;
    } else {
      ReadOrWriteWord(chip, ch.Address, value);
      ch.BaseAddress = ch.Address;
    }
    return;
  }
  switch (reg) {
    // 05h masks the chip's channel 1 and 01h unmasks it.
    case SingleMaskRegister: channels_[first + ChannelBits(value)].Masked = Bit(value, 2); break;
    case ModeRegister: channels_[first + ChannelBits(value)].Mode = value; break;
    case FlipFlopRegister: chip.HighByteNext = false; break;
    // Addresses, counts, modes and pages survive a master clear.
    case MasterClearRegister:
      chip.HighByteNext = false;
      chip.TerminalCounts = 0;
      for (int i = 0; i < dma::ChannelsPerChip; ++i) channels_[first + i].Masked = true;
      break;
    case ClearMasksRegister:
      for (int i = 0; i < dma::ChannelsPerChip; ++i) channels_[first + i].Masked = false;
      break;
    case AllMasksRegister:
      for (int i = 0; i < dma::ChannelsPerChip; ++i) channels_[first + i].Masked = Bit(value, i);
      break;
    default: break;
  }
}

}  // namespace sonvexa
