// The Sound Blaster's digital sound processor (DSP), with the mixer chip of the Pro and the 16, at the
// ports of the card's port map. Its FM chips are the machine's, attached at base + 0 to 3 and 8, 9 by
// the owner.
//
// The direct output (command 10h) finds its side as the Covox converters do; DMA output is on both sides,
// or in stereo on its own. On a Pro, both pass the card's output filter while the mixer has it on.
//
// Commands (arguments in brackets; counts and lengths are less one, low byte first):
// 10h [v]          direct 8-bit output
// 14h [n]          8-bit output of n bytes by DMA, one block
// 1Ch              the same, repeated (length of 48h)
// 40h [tc]         time constant: 1,000,000 / (256 - tc) bytes a second, or frames on a 16
// 41h [rate]       output rate, high byte first (16)
// 45h, 47h         continue the 8-bit, 16-bit repeated output (16)
// 48h [n]          block length of 1Ch, 90h and 91h
// 80h [n]          n bytes of silence, then the interrupt
// 90h, 91h         high-speed 8-bit output, repeated or one block
// B0h-BFh [m n]    16-bit DMA output; bit 2 repeated. m: --x----- stereo, ---x---- signed (16)
// C0h-CFh [m n]    8-bit DMA output, as B0h (16)
// D0h, D4h         pause and continue 8-bit DMA
// D5h, D6h         the same for 16-bit (16)
// D1h, D3h         speaker on, off (a 16 is always on)
// D8h              speaker state: FFh on, 0 off
// D9h, DAh         end repeated 16-bit, 8-bit output after the current block
// E0h [v]          answers v inverted
// E1h              answers major and minor version
// E3h              answers an identification text (16)
// E4h [v], E8h     test register
// F2h, F3h         raises the 8-bit, the 16-bit interrupt
//
// 74h, 76h, 16h [n]   4-bit, 2.6-bit, 2-bit ADPCM output of n bytes by DMA, one block
// 75h, 77h, 17h [n]   the same, the first byte being the level to start from
// 7Dh, 7Fh, 1Fh       the same with that first byte, repeated (length of 48h)
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "platform/pc/dma_controller.h"
#include "platform/pc/interrupt_controller.h"
#include "platform/pc/port_bus.h"
#include "platform/pc/timeline.h"
#include "platform/sound/adpcm.h"
#include "platform/sound/converter_pairs.h"
#include "platform/sound/held_level.h"
#include "platform/sound/low_pass.h"
#include "platform/sound/mix_bus.h"
#include "platform/sound/mixer_chip.h"

namespace sonvexa {

struct SbModel {
  uint8_t Major = 3;
  uint8_t Minor = 2;
  bool HasMixer = true;
  // A Sound Blaster Pro plays the first byte of each stereo pair on the right.
  bool RightFirst = true;
  uint16_t Base = 0x220;
  int Irq = 7;
  int Dma8 = 1;
  int Dma16 = 5;

  bool Is16() const { return Major >= 4; }
};

class SoundBlasterCard final : public PortDevice, public SoundSource {
 public:
  SoundBlasterCard(const SbModel& model, Timeline& time, InterruptController& interrupts, DmaController& dma,
                   MixBus& bus, ConverterPairs& pairs, std::span<uint8_t> mixer_registers);

  const SbModel& Model() const { return model_; }

  // The voice and master volumes of the mixer; FM goes through the OPL2's own gains.
  void SetGains(float left, float right);
  // The Pro's output filter, as the mixer sets it; other cards have none to switch.
  void SetOutputFilter(bool on, bool high_range);

  uint8_t Read(uint16_t port) override;
  void Write(uint16_t port, uint8_t value) override;
  void RenderUntil(Clocks time) override;

  MixerChip* Mixer() { return mixer_ ? &*mixer_ : nullptr; }

 private:
  struct Transfer {
    bool Running = false;
    bool Repeat = false;
    bool EndAfterBlock = false;
    bool Paused = false;
    bool Words = false;
    bool StereoFrames = false;  // two samples a frame, the rate counting frames (16)
    bool Signed = false;
    bool Silence = false;
    uint32_t BlockSamples = 0;
    uint32_t Left = 0;  // samples still to come in this block
    bool NextIsSecond = false;
    // Packed output: the block counts bytes, each of which becomes a few samples.
    std::optional<AdpcmPacking> Packing;
    bool Reference = false;  // the next byte is the level to start from
    AdpcmDecoder::Samples Decoded{};
    int DecodedAt = 0;
    int DecodedCount = 0;
  };

  void Command(uint8_t value);
  void Execute();
  void Answer(uint8_t value) { answers_.push_back(value); }
  void DoReset();
  void Start(bool words, bool repeat, uint32_t samples, uint8_t mode_bits);
  void StartLegacy(bool repeat, uint32_t bytes);
  void StartPacked(AdpcmPacking packing, bool reference, bool repeat, uint32_t bytes);
  void NextPackedSample();
  void SetRate(uint32_t per_second);
  void Schedule();
  void NextSample();
  void BlockEnd();
  void RaiseIrq(bool sixteen);
  void Output(float left, float right);
  bool ProStereo() const;
  void Filter(Clocks time);
  void SettleFilters();
  static int Arguments(uint8_t command, bool is16);

  using OutputFilter = LowPass<2>;

  SbModel model_;
  Timeline& time_;
  InterruptController& interrupts_;
  DmaController& dma_;
  std::optional<MixerChip> mixer_;
  ConverterPairs& pairs_;
  MixBus& bus_;
  // While the output filter is on, the DSP's output is laid here first and reaches `bus_` through it.
  MixBus voice_;
  std::vector<StereoFrame> frames_;
  bool filter_on_ = false;
  bool high_range_ = false;
  int64_t filter_off_frame_ = -1;  // the frame in which the filter went off, still to be passed on
  std::array<OutputFilter, 2> filters_;
  HeldLevel left_;  // the DMA output
  HeldLevel right_;
  HeldLevel direct_;  // the direct output, a converter of its own that may be one of a stereo pair
  int direct_number_;
  bool in_reset_ = false;
  std::deque<uint8_t> answers_;
  uint8_t last_answer_ = 0xFF;
  std::optional<uint8_t> command_;
  std::vector<uint8_t> arguments_;
  bool speaker_ = false;
  bool irq8_ = false;
  bool irq16_ = false;
  uint8_t test_register_ = 0;
  uint16_t block_length_ = 0x7FF;
  uint32_t rate_ = 11'111;
  Transfer transfer_;
  AdpcmDecoder adpcm_;  // goes on from one block to the next unless a block brings a reference
  int64_t samples_since_rate_ = 0;
  Clocks rate_since_{};
  Alarm sample_;
  Alarm irq_delay_;
  bool irq_delay_16_ = false;
};

}  // namespace sonvexa
