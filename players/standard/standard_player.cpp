/*
 * Runs one module from start to exit code: PlayerMain reads the settings, picks the device, loads
 * the file and hands over to PlayModule, whose loop reads keys and polls the device until play
 * ends. Command turns a key into changes of the sequencer, the gains or the view. Drawing happens
 * apart from that, in DisplayTick on the sequencer's tick, and the two sides share ViewMode, the
 * gains and the fade flags. Code that takes over the lower area must therefore switch HookEnabled
 * off, or set a view that draws nothing there.
 */
#include "players/standard/standard_player.h"

#include <algorithm>

#include "engine/loaders/loaders.h"
#include "engine/output/raw_file_device.h"
#include "fileutil/key_state.h"
#include "players/common/player_keys.h"
#include "settings/config_file.h"
#include "toolbox/dos_util.h"
#include "toolbox/sb_mixer.h"
#include "toolbox/str_util.h"

namespace sonvexa {
namespace {

constexpr std::string_view RawDeviceName = "Raw Sample File";
constexpr size_t RawNameCapacity = 70;

namespace key = player_key;
using player_key::Letter;
using player_key::ScanCode;

constexpr uint8_t MaxSpeed = 48;
constexpr uint16_t MaxTempo = 255;
constexpr uint8_t GainStep = 4;

}  // namespace

// Members are built in the order the class declares them, so units_ must stand there before frame_
// and memory_, which take it or a part of it here.
StandardPlayer::StandardPlayer(Runtime& runtime, StandardPlayerKind kind)
    : rt_(runtime),
      kind_(kind),
      units_(runtime),
      frame_(units_),
      memory_(units_.Memory.AllHeaps, runtime.Machine.Memory),
      raw_file_(runtime.Dos),
      output_(runtime.Machine, raw_file_),
      sequencer_(runtime.Machine, output_, settings_, &memory_),
      module_(settings_, &memory_),
      mixer_(runtime.Machine) {}

// Whatever ends the program, the engine lets go of timer and vectors.
StandardPlayer::~StandardPlayer() {
  // After a normal end PlayModule and PlayerMain have made these calls already, so both must bear
  // being repeated.
  sequencer_.StopPlaying();
  output_.StopOutput();
}

void StandardPlayer::PlayerMain() {
  output_.AllocDmaRing(rt_.Heap);
  units_.Memory.InitUpperHeapGroup();
  units_.Memory.AddUpperHeaps();
  ReadConfig();
  output_.SelectDevice(output_.FindDeviceByName(config_.DeviceName));
  sequencer_.SetMixRate(config_.ClassicRate);
  frame_.TakeModulePath();
  if (config_.DeviceName == RawDeviceName) {
    // The raw file is named after the module, so the path has to be taken first.
    output_.Settings.RawFileName = Cut(ExtractName(frame_.ModulePath) + ".RAW", RawNameCapacity);
  }

  frame_.OpenLoadingBox(frame_.ModulePath);
  module_.SetUserText("");
  module_.Load(rt_.Dos, frame_.ModulePath, LoaderTable);
  channel_letters_ = module_.PanLetters();
  // Padded so that the channel view and the L and R keys can index each channel up to MaxChannels.
  // A padded entry matches neither letter.
  channel_letters_.resize(MaxChannels, '\0');
  frame_.CloseLoadingBox();
  frame_.ViewMode = view_mode::Channels;

  // A file that is too short is still played with what was loaded.
  if (module_.ErrorCode == LoadError::Loaded || module_.ErrorCode == LoadError::FileTooShort) {
    esc_ended_ = PlayModule();
    if (const uint16_t error = RawFileError(); error != 0) {
      frame_.FatalErrorBox(units_.DosUtil.ErrorText(static_cast<uint8_t>(error)));
    }
  } else {
    frame_.FatalErrorBox(module_.ErrorText());
  }
  module_.Reset();
  output_.StopOutput();
  frame_.SetQuitMarker(esc_ended_);
  Halt(0);
}

void StandardPlayer::ReadConfig() {
  const bool read = ReadConfigFile(rt_.Dos, frame_.ProgramDir, config_, ConfigKeys::All);
  settings_.MonoMode = config_.MonoMode;
  settings_.SpatialSound = config_.SpatialSound;
  settings_.LowQuality = config_.LowQuality;
  sequencer_.LoopModule = config_.LoopModule;
  output_.Settings = DeviceSettingsOf(config_, output_.Settings);
  // The header shows the number of the device that the file names exactly.
  for (uint16_t n = 1; read && n <= output_.DeviceCount(); ++n) {
    // Without an exact match device_number_ keeps its value; of several matches the last one
    // counts.
    if (output_.DeviceByNumber(n)->GetName() == config_.DeviceName) device_number_ = n;
  }
}

uint16_t StandardPlayer::RawFileError() const {
  const auto* raw = dynamic_cast<const RawFileDevice*>(output_.CurrentDevice());
  return raw != nullptr ? raw->FileError() : 0;
}

bool StandardPlayer::PlayModule() {
  Windows& windows = units_.Windows;
  windows.OpenColoredWindow(1, 9, 80, frame_.LastRow, "", DoubleFrame, 2, 3, 0x1F, 0x1F, 0x1F, 7, false);
  windows.OpenColoredWindow(1, 2, 80, 8, "", DoubleFrame, 2, 3, 0x2F, 0x2F, 0x2F, 7, false);
  // Rows 10 to LastRow - 1 are free inside the frame: a LastRow of 25 gives 15, and 48 gives 38.
  frame_.PanelRows = static_cast<uint8_t>(frame_.LastRow - 10);
  DrawHeader();

  // Set before StartPlaying, as are the flags, meters and gains below, because ticks read them as
  // soon as the sequencer plays.
  sequencer_.UserTickHook = [this](const ModuleObject*, bool) { DisplayTick(); };
  sequencer_.HookEnabled = true;
  fade_active_ = false;
  fade_done_ = false;
  if (settings_.MonoMode && settings_.SpatialSound) settings_.SpatialSound = false;
  level_meters_.fill(0);
  sequencer_.ChannelEnabled.fill(true);
  settings_.ChannelGain.fill(config_.MasterVolume);
  sequencer_.FirstOrder = sequencer_.RestartOrder = sequencer_.LastOrder = 0;
  shown_channels_ = module_.ChannelCount;
  // Channel c stands on screen row c + 9, so the fifteenth takes row 24, the last one inside the
  // frame.
  if (frame_.LastRow == 25 && shown_channels_ > 15) shown_channels_ = 15;

  ClearPanel();
  sequencer_.StartPlaying(module_);
  sequencer_.SetMixRate(config_.ClassicRate);
  // With an SB Pro mixer at its port, its output filter goes off. The port is the one that starting the
  // device found, so that a port set to be searched for gives the mixer panel the card's own.
  mixer_.Init(1, output_.Settings.SbBasePort);
  mixer_.Set(8, 64);

  uint16_t word = 0;
  do {
    word = 0;
    // The loop does not wait for a key: without one the word stays 0, which Command ignores, and
    // the device is still polled.
    if (KeyWaiting(rt_.Machine)) word = units_.Keys.BiosReadKey();
    Command(word);
    if (key::IsViewKey(word)) ClearPanel();
    // Polled once a pass, so a command that keeps control, such as the sample list, holds this up
    // until it returns.
    output_.PollDevice();
  } while (word != key::Esc && !fade_done_ && sequencer_.IsPlaying && RawFileError() == 0);

  sequencer_.StopPlaying();
  windows.CloseWindow();
  windows.CloseWindow();
  return word == key::Esc;
}

// With Num Lock on, key 3 means channel 13. The result can exceed MaxChannels, so callers check it
// before indexing.
int StandardPlayer::ChannelOfKey(int number) const { return number + (NumLockOn(rt_.Machine) ? 10 : 0); }

void StandardPlayer::Command(uint16_t word) {
  if (word == 0) return;
  std::array<uint8_t, MaxChannels>& gains = settings_.ChannelGain;
  switch (word) {
    case key::Home:
      sequencer_.CurrentRow = 1;
      sequencer_.CurrentOrder = 1;
      return;
    case key::PgUp:
      // From rows 1 to 7 it goes back an order, from later rows to the start of the same one. The
      // test needs the old row, so the row is reset after it.
      if (sequencer_.CurrentRow < 8 && sequencer_.CurrentOrder > 1) --sequencer_.CurrentOrder;
      sequencer_.CurrentRow = 1;
      return;
    case key::PgDn:
      sequencer_.CurrentOrder =
          sequencer_.CurrentOrder < module_.SongLength ? sequencer_.CurrentOrder + 1 : 1;
      sequencer_.CurrentRow = 1;
      return;
    case key::Up: StepMixRate(100); return;
    case key::Down: StepMixRate(-100); return;
    case key::Left:
      if (sequencer_.SongSpeed > 1) --sequencer_.SongSpeed;
      return;
    case key::Right:
      if (sequencer_.SongSpeed < MaxSpeed) ++sequencer_.SongSpeed;
      return;
    case key::CtrlLeft:
      if (sequencer_.SongTempo > 1) --sequencer_.SongTempo;
      return;
    case key::CtrlRight:
      if (sequencer_.SongTempo < MaxTempo) ++sequencer_.SongTempo;
      return;
    case key::Esc: return;
    default: break;
  }

  // The cursor keys have a low byte of 0 as well, but the switch above has already dealt with
  // them.
  if (LowByte(word) == 0) {
    const uint8_t scan = ScanCode(word);
    if (scan >= key::Alt1 && scan <= key::Alt0) {
      const int c = ChannelOfKey(scan - key::Alt1 + 1);
      // The limit keeps the byte from wrapping: 251 + 4 is 255.
      if (c <= MaxChannels && gains[c - 1] <= 251) gains[c - 1] += GainStep;
    } else if (scan >= key::AltQ && scan <= key::AltP) {
      const int c = ChannelOfKey(scan - key::AltQ + 1);
      if (c <= MaxChannels && gains[c - 1] >= GainStep) gains[c - 1] -= GainStep;
    } else if (scan == key::F1 || scan == key::F2) {
      // The view goes to Nothing first, so that ticks after the help page is written do not draw
      // over it.
      frame_.ViewMode = view_mode::Nothing;
      ClearPanel();
      sequencer_.HookEnabled = false;
      frame_.ShowHelpPage(scan == key::F2);
      sequencer_.HookEnabled = true;
    } else if (scan >= key::F3 && scan <= key::F6) {
      ScorePage(static_cast<uint8_t>(scan - key::F3));
    } else if (scan == key::F7) {
      frame_.ViewMode = view_mode::SampleNames;
    } else if (scan == key::F8) {
      frame_.ViewMode = view_mode::Channels;
    } else if (scan == key::F9) {
      frame_.ViewMode = view_mode::Nothing;
    } else if (scan == key::F10) {
      frame_.ViewMode = view_mode::Nothing;
      RunShell();
      frame_.ViewMode = view_mode::Channels;
    }
    return;
  }

  const char letter = Letter(word);
  if (letter >= '0' && letter <= '9') {
    const int c = ChannelOfKey(letter == '0' ? 10 : letter - '0');
    if (c <= MaxChannels) sequencer_.ChannelEnabled[c - 1] = !sequencer_.ChannelEnabled[c - 1];
    return;
  }
  const auto next_filter = [](FilterType type) {
    return static_cast<FilterType>((static_cast<int>(type) + 1) % 4);
  };
  const int fine = NumLockOn(rt_.Machine) ? 1 : GainStep;
  switch (letter) {
    case '<': --meter_char_; break;
    case '>': ++meter_char_; break;
    case 'E': output_.Settings.MonoOutputFilter = !output_.Settings.MonoOutputFilter; break;
    case 'F': sequencer_.FilterTypeE0On = next_filter(sequencer_.FilterTypeE0On); break;
    case 'G': sequencer_.FilterTypeE0Off = next_filter(sequencer_.FilterTypeE0Off); break;
    case 'I': SampleInfoList(); break;
    case 'L':
    case 'R': {
      bool& state = letter == 'L' ? left_key_state_ : right_key_state_;
      state = !state;
      for (int c = 0; c < MaxChannels; ++c) {
        // L switches the channels that are not marked L, so those marked L keep their state; R
        // does the same for its own letter.
        if (channel_letters_[c] != letter) sequencer_.ChannelEnabled[c] = state;
      }
      break;
    }
    case 'M':
      if (!kind_.HasMixerPanel) break;
      sequencer_.HookEnabled = false;
      frame_.ViewMode = view_mode::Nothing;
      MixerPanel();
      frame_.ViewMode = view_mode::Channels;
      sequencer_.HookEnabled = true;
      break;
    case 'N':
      // The gains are made equal before the flag is set, since a tick may start fading as soon as
      // it sees the flag.
      settings_.ChannelGain.fill(config_.MasterVolume);
      fade_active_ = true;
      break;
    case 'P': sequencer_.IsPaused = !sequencer_.IsPaused; break;
    case 'S':
    case 'D': DumpSamples(letter == 'D'); break;
    case '+':
      if (!fade_active_) AdjustMasterVolume(fine);
      break;
    case '-':
      if (!fade_active_) AdjustMasterVolume(-fine);
      break;
    case '/': sequencer_.SongLoops = !sequencer_.SongLoops; break;
    default: break;
  }
}

void StandardPlayer::ScorePage(uint8_t page) {
  // A page needs at least one channel: with 4 channels page 1 is refused, with 6 it shows channels
  // 5 and 6.
  if (page == frame_.ViewMode || page * 4 >= module_.ChannelCount) return;
  ClearPanel();
  frame_.ViewMode = page;
  static constexpr std::array<uint8_t, 4> NumberColumns{17, 30, 43, 56};
  for (int i = 0; i < 4; ++i) {
    units_.Video.FastWriteAttr(NumberColumns[i], 10, IntToStrZ(page * 4 + i + 1, 2), 0x1E);
  }
}

// A device may fit several requested rates to the same real one, so the request moves on by `step`
// until the fitted rate changes or the device's limit is reached. At the limit the loop does not
// run, and the request stays as it is.
void StandardPlayer::StepMixRate(int8_t step) {
  OutputDevice& device = *output_.CurrentDevice();
  const uint16_t limit = device.FitRate(step > 0 ? 0xFFFF : 0);
  uint16_t rate = sequencer_.CurrentRate;
  while (rate == sequencer_.CurrentRate && rate != limit) {
    output_.RequestedRate = static_cast<uint16_t>(output_.RequestedRate + step);
    rate = device.FitRate(output_.RequestedRate);
  }
  sequencer_.SetMixRate(output_.RequestedRate);
}

void StandardPlayer::AdjustMasterVolume(int step) {
  // The sum is formed as an int and clamped before it becomes a byte: 253 + 4 gives 255, not 1.
  // Filling the gains drops differences set for single channels.
  const auto volume = static_cast<uint8_t>(std::clamp(config_.MasterVolume + step, 0, 255));
  settings_.ChannelGain.fill(volume);
  config_.MasterVolume = volume;
}

}  // namespace sonvexa
