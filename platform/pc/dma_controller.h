// The AT's two 8237 DMA controllers: channels 0 to 3 move bytes, 4 to 7 move words (4 is the cascade).
// A sound card asks for one transfer at a time and gets nothing while its channel is masked.
//
// 8-bit  16-bit
// 00h    C0h     channel 0 (4) address; then 02h (C4h) for 1 (5), and so on; low byte, then high byte
// 01h    C2h     channel 0 (4) count less one; then 03h (C6h) for 1 (5), and so on
// 08h    D0h     read: status; xxxx---- request of channels 3 to 0, ----xxxx terminal count reached
// 0Ah    D4h     single mask: -----x-- set, ------xx channel
// 0Bh    D6h     mode: xx------ mode, --x----- address decreases, ---x---- auto-initialise,
//                      ----xx-- 01 memory is written, 10 memory is read; ------xx channel
// 0Ch    D8h     clears the byte flip-flop
// 0Dh    DAh     master clear: all masked, flip-flop cleared
// 0Eh    DCh     clears all masks
// 0Fh    DEh     all masks, one bit a channel
// 87h 83h 81h 82h, 8Fh 8Bh 89h 8Ah   page of channels 0 to 7: bits 16 to 23 of the address
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/pc/port_bus.h"
#include "platform/pc/real_memory.h"

namespace sonvexa {

namespace dma {
constexpr int ChannelCount = 8;
constexpr int ChannelsPerChip = 4;
constexpr uint16_t MaskPort = 0x0A;
constexpr uint16_t ModePort = 0x0B;
constexpr uint16_t FlipFlopPort = 0x0C;
constexpr uint16_t WordMaskPort = 0xD4;
constexpr uint16_t WordModePort = 0xD6;
constexpr uint16_t WordFlipFlopPort = 0xD8;
constexpr uint8_t SetMask = 0x04;
constexpr uint8_t AutoInitialise = 0x10;
constexpr uint8_t ReadMemory = 0x08;
constexpr uint8_t SingleTransfer = 0x40;

constexpr bool IsWordChannel(int channel) { return channel >= ChannelsPerChip; }
constexpr uint16_t AddressPort(int channel) {
  return IsWordChannel(channel) ? 0xC0 + 4 * (channel - ChannelsPerChip) : 2 * channel;
}
constexpr uint16_t CountPort(int channel) { return AddressPort(channel) + (IsWordChannel(channel) ? 2 : 1); }
constexpr std::array<uint16_t, ChannelCount> PagePorts{0x87, 0x83, 0x81, 0x82, 0x8F, 0x8B, 0x89, 0x8A};
}  // namespace dma

class DmaController final : public PortDevice {
 public:
  DmaController(PortBus& ports, RealMemory& memory);

  // One transfer from memory to a device, on a byte channel (0 to 3) or a word channel (5 to 7).
  std::optional<uint8_t> ReadByte(int channel);
  std::optional<uint16_t> ReadWord(int channel);

  bool Masked(int channel) const { return channels_[channel].Masked; }

  uint8_t Read(uint16_t port) override;
  void Write(uint16_t port, uint8_t value) override;

 private:
  struct Channel {
    uint16_t BaseAddress = 0;
    uint16_t BaseCount = 0;
    uint16_t Address = 0;
    uint16_t Count = 0;
    uint8_t Mode = 0;
    uint8_t Page = 0;
    bool Masked = true;

    bool AutoInitialise() const;
    bool Decreasing() const;
  };

  struct Chip {
    bool HighByteNext = false;  // the byte flip-flop
    uint8_t TerminalCounts = 0;
  };

  // The channel's next address in the first megabyte, after one step of the transfer.
  uint32_t Step(int channel);
  void WriteRegister(int chip_number, int reg, uint8_t value);
  uint8_t ReadRegister(int chip_number, int reg);
  uint8_t ReadOrWriteWord(Chip& chip, uint16_t& word, std::optional<uint8_t> value);

  RealMemory& memory_;
  std::array<Channel, dma::ChannelCount> channels_;
  std::array<Chip, 2> chips_;
};

}  // namespace sonvexa
