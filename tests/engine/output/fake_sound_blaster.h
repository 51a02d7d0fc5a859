// A Sound Blaster as small as the engine's tests need: a DSP that answers reset, version and the block
// commands, an SB Pro mixer, and an 8237 whose count register a test sets.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/pc/bits.h"
#include "platform/pc/machine.h"
#include "platform/pc/port_bus.h"

namespace sonvexa::test {

class FakeDsp final : public PortDevice {
 public:
  FakeDsp(Machine& pc, uint16_t base) : pc_(pc), base_(base), block_end_(pc.Time, [this] { EndBlock(); }) {
    pc.Ports.Attach(*this, base, 16);
  }

  uint16_t Version = 0x0302;
  bool HasMixer = true;
  bool StrayResetAnswer = false;  // leaves an AAh in front of its version
  int Irq = 7;
  // Block ends raise the IRQ when set; a card on another IRQ line than the engine thinks stays silent.
  bool RaisesIrq = true;

  std::vector<uint8_t> Commands;   // every byte written to b+0Ch, data bytes too
  std::vector<uint16_t> Blocks;    // the count of every block started
  std::vector<Clocks> BlockTimes;  // and when it started
  std::array<uint8_t, 256> Mixer{};

  uint8_t Read(uint16_t port) override {
    switch (port - base_) {
      case 0x5: return HasMixer ? Mixer[mixer_index_] : OpenBus;
      case 0xA: {
        if (answers_.empty()) return last_answer_;
        last_answer_ = answers_.front();
        answers_.pop_front();
        return last_answer_;
      }
      case 0xC: return 0x00;  // never busy
      case 0xE: return answers_.empty() ? 0x00 : 0x80;
      default: return OpenBus;
    }
  }

  void Write(uint16_t port, uint8_t value) override {
    switch (port - base_) {
      case 0x4: mixer_index_ = value; break;
      case 0x5: Mixer[mixer_index_] = value; break;
      case 0x6:
        if (value == 0 && reset_high_) answers_ = {0xAA};
        reset_high_ = value == 1;
        break;
      case 0xC: Command(value); break;
      default: break;
    }
  }

  // Ends the running block as the card would.
  void EndBlock() {
    if (RaisesIrq) pc_.Pic.Raise(Irq);
  }

  uint8_t TimeConstant = 0;

 private:
  void Command(uint8_t value) {
    Commands.push_back(value);
    if (data_bytes_ > 0) {
      data_[--data_bytes_] = value;
      if (data_bytes_ == 0) Complete();
      return;
    }
    command_ = value;
    switch (value) {
      case 0xE1:
        if (StrayResetAnswer) answers_.push_back(0xAA);
        answers_.push_back(HighByte(Version));
        answers_.push_back(LowByte(Version));
        break;
      case 0xE3:
        for (const char c : std::string_view("COPYRIGHT\0", 10)) answers_.push_back(static_cast<uint8_t>(c));
        break;
      case 0x10:
      case 0x40: data_bytes_ = 1; break;
      case 0x14:
      case 0x48: data_bytes_ = 2; break;
      case 0xC6: data_bytes_ = 3; break;
      case 0x91: StartBlock(length48_); break;
      default: break;
    }
  }

  // The command's data bytes are in: the last one first.
  void Complete() {
    const uint16_t count = MakeWord(data_[0], data_[1]);
    if (command_ == 0x40) TimeConstant = data_[0];
    if (command_ == 0x48) length48_ = count;
    if (command_ == 0x14) StartBlock(count);
    if (command_ == 0xC6) StartBlock(count);
  }

  // A block of count + 1 bytes, each taking 256 - tc microseconds.
  void StartBlock(uint16_t count) {
    Blocks.push_back(count);
    BlockTimes.push_back(pc_.Now());
    const int64_t microseconds = int64_t{count + 1} * (256 - TimeConstant);
    block_end_.SetAfter(ToClocks(std::chrono::microseconds(microseconds)));
  }

  Machine& pc_;
  uint16_t base_;
  std::deque<uint8_t> answers_;
  uint8_t last_answer_ = 0;
  uint8_t mixer_index_ = 0;
  bool reset_high_ = false;
  uint8_t command_ = 0;
  int data_bytes_ = 0;
  std::array<uint8_t, 3> data_{};
  uint16_t length48_ = 0;
  Alarm block_end_;
};

// The 8-bit DMA controller and its page registers, as far as the ring needs them.
class FakeDma final : public PortDevice {
 public:
  explicit FakeDma(Machine& pc) {
    pc.Ports.Attach(*this, 0x00, 16);
    pc.Ports.Attach(*this, 0x81, 7);
  }

  uint16_t Count = 0xFFFF;  // what the count registers read
  std::vector<std::pair<uint16_t, uint8_t>> Writes;

  uint8_t Read(uint16_t port) override {
    if (port >= 8 || port % 2 == 0) return OpenBus;
    high_ = !high_;
    return high_ ? LowByte(Count) : HighByte(Count);
  }
  void Write(uint16_t port, uint8_t value) override {
    Writes.emplace_back(port, value);
    if (port == 0x0C) high_ = false;
  }

 private:
  bool high_ = false;
};

}  // namespace sonvexa::test
