/*
 * Plays one module from settings to exit: AdvPlayerMain reads the configuration, sets up the kit
 * for the configured card, loads the file and enters AdvPlayModule, whose loop draws the lower
 * panel and passes key words to Command. A status routine in the kit's timer service runs beside
 * that loop, and the two communicate through members such as fade_active_, fade_done_,
 * stop_at_end_ and song_end_reached_. Channels are counted from 1 here and from 0 in the kit,
 * hence the c - 1 in the kit calls. The status routine reads the module, so it has to be gone
 * before the module is freed.
 */
#include "players/advanced/advanced_player.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "fileutil/key_state.h"
#include "platform/runtime/file_stream.h"
#include "players/common/player_keys.h"
#include "settings/config_file.h"
#include "toolbox/str_util.h"

namespace sonvexa {
namespace {

namespace key = player_key;

constexpr uint16_t BufferSize = 2048;  // bytes
// The largest module file read; a larger one is refused as too big for memory.
constexpr uint32_t MostModuleSize = 64U << 20;
constexpr std::string_view NoCardText = "No sound card: choose a Sound Blaster output device";

constexpr uint8_t MaxSpeed = 48;
constexpr uint8_t MaxTempo = 255;
constexpr int VolumeStep = 4;
constexpr int8_t FullLeft = -63, Middle = 0, FullRight = 63;

}  // namespace

// The Pro and ASP rules match their text anywhere in the name, the others need the whole name:
// "SoundBlaster Pro 2" gives SoundBlasterPro, while "SoundBlaster 2" matches nothing and stays
// NoCard.
kit::CardId CardIdFromDeviceName(std::string_view name) {
  kit::CardId id = kit::NoCard;
  if (name == "SoundBlaster") id = kit::SoundBlaster;
  if (name.find("SoundBlaster Pro") != std::string_view::npos) id = kit::SoundBlasterPro;
  if (name.find("SoundBlaster ASP") != std::string_view::npos) id = kit::SoundBlaster16;
  if (name == "Pro Audio Spectrum Plus") id = kit::ProAudioSpectrumPlus;
  if (name == "Pro Audio Spectrum 16") id = kit::ProAudioSpectrum16;
  if (name == "Aria Sound Card") id = kit::Aria;
  return id;
}

AdvancedPlayer::AdvancedPlayer(Runtime& runtime, kit::SoundKit& kit)
    : rt_(runtime),
      kit_(kit),
      units_(runtime),
      start_max_avail_(runtime.Heap.MaxAvail()),
      frame_(units_),
      mixer_(runtime.Machine) {}

// The order matters: a tick that ran after ModuleFree would read the record of a module that is
// gone.
AdvancedPlayer::~AdvancedPlayer() {
  RemoveStatusRoutine();
  kit_.ModuleFree(module_);
}

void AdvancedPlayer::AdvPlayerMain() {
  AdvReadConfig();
  // At any end of the program the timer goes first, then the mixer, then the player.
  kit_.RegisterExitRoutine([&kit = kit_] { kit.PlayerClose(); });
  kit_.RegisterExitRoutine([&kit = kit_] { kit.MixerClose(); });
  kit_.RegisterExitRoutine([&kit = kit_] { kit.TimerClose(); });

  current_card_.Id = CardIdFromDeviceName(config_.DeviceName);
  current_card_.Port = config_.SbBasePort;
  current_card_.Irq = LowByte(config_.SbIrq);
  current_card_.Dma = LowByte(config_.SbDma);
  // Without a card the kit is not set up at all, so nothing can play through it.
  const bool ready =
      current_card_.Id != kit::NoCard &&
      kit_.SoundSystemInit(&current_card_, config_.AdvancedRate, BufferSize, 0) == kit::init_result::Ok;
  if (ready) {
    // From here on the kit's own record replaces the configured one; the header, the mixer port
    // and the test for the M key all read it.
    current_card_ = kit_.Card();
    kit_.MixerStartOutput();
  }
  frame_.TakeModulePath();

  if (!ready) {
    frame_.FatalErrorBox(NoCardText);
  } else {
    frame_.OpenLoadingBox(frame_.ModulePath);
    LoadModule();
    frame_.CloseLoadingBox();
    frame_.ViewMode = view_mode::Channels;
    if (module_ != nullptr) {
      esc_ended_ = AdvPlayModule();
    } else {
      frame_.FatalErrorBox("Error #" + IntToStrZ(std::abs(kit_.ModuleLoadError), 3));
    }
  }
  // Still false when there was no card or the load failed, so only an Esc during play sets the
  // marker to true.
  frame_.SetQuitMarker(esc_ended_);
  CloseKit();
  Halt(0);
}

void AdvancedPlayer::AdvReadConfig() {
  ReadConfigFile(rt_.Dos, frame_.ProgramDir, config_, ConfigKeys::Advanced);
  // The file may hold up to 255; the kit's mixer goes to 64.
  master_volume_ = std::min(config_.MasterVolume, MostVolume);
}

void AdvancedPlayer::LoadModule() {
  FileStream file(rt_.Dos, frame_.ModulePath, FileMode::OpenRead);
  const uint32_t size = file.Ok() ? file.Size() : 0;
  if (!file.Ok()) {
    kit_.ModuleLoadError = kit::load_result::Unreadable;
    return;
  }
  // Tested before the buffer is allocated, so an oversized file costs no memory; a file of exactly
  // 64 MiB still passes.
  if (size > MostModuleSize) {
    kit_.ModuleLoadError = kit::load_result::NoMemory;
    return;
  }
  std::vector<uint8_t> bytes(size);
  file.Read(bytes);
  if (!file.Ok()) {
    kit_.ModuleLoadError = kit::load_result::Unreadable;
    return;
  }
  module_ = kit_.ModuleLoad(bytes, config_.LowQuality ? kit::LowQuality : 0);
}

void AdvancedPlayer::CloseKit() {
  kit_.TimerClose();
  kit_.MixerClose();
  kit_.PlayerClose();
}

void AdvancedPlayer::AddStatusRoutine() {
  status_handle_ = kit_.TimerAddRoutine([this] { AdvDisplayTick(); }, StatusDivisor);
}

// A handle of 0 means that no routine is installed, so a second call does nothing. The destructor
// relies on this after AdvPlayModule has already removed the routine.
void AdvancedPlayer::RemoveStatusRoutine() {
  if (status_handle_ != 0) kit_.TimerRemoveRoutine(status_handle_);
  status_handle_ = 0;
}

bool AdvancedPlayer::AdvPlayModule() {
  Windows& windows = units_.Windows;
  windows.OpenColoredWindow(1, 9, 80, frame_.LastRow, "", DoubleFrame, 2, 3, 0x1F, 0x1F, 0x1F, 7, false);
  windows.OpenColoredWindow(1, 2, 80, 8, "", DoubleFrame, 2, 3, 0x2F, 0x2F, 0x2F, 7, false);
  // The rows inside the lower window's frame: with LastRow at 25 the frame lies on rows 9 and 25,
  // which leaves rows 10 to 24, or 15. The channel view then shows at most 15 channels, though the
  // keys still reach channel 16.
  frame_.PanelRows = static_cast<uint8_t>(frame_.LastRow - 10);
  AdvDrawHeader();
  fade_active_ = false;
  fade_done_ = false;
  level_meters_.fill(0);
  const kit::ModuleRecord& record = module_->Record;
  // The channel view has a row for each channel up to the record's 16, within the lower area.
  shown_channels_ = static_cast<uint8_t>(
      std::min({static_cast<int>(record.ChannelCount), RecordChannels, static_cast<int>(frame_.PanelRows)}));
  AdvClearPanel();

  mixer_.Init(1, current_card_.Port);
  kit_.MixerOpenChannels(record.ChannelCount, 1, nullptr);
  AddStatusRoutine();
  mixer_.Set(sb_mixer::StereoOutput, config_.MonoMode ? 0 : 1);
  mixer_.Set(sb_mixer::OutputFilter, 0);
  stop_at_end_ = !config_.LoopModule;
  // Cleared after the routine is installed and before the song starts, so that an end noted by an
  // earlier tick does not close the loop at once.
  song_end_reached_ = false;
  kit_.MixerSetMasterVolume(master_volume_);
  kit_.PlayerStart(module_, config_.LoopModule ? 1 : 0);
  if (config_.PanningOn) {
    for (int c = 1; c <= RecordChannels && c <= record.ChannelCount; ++c) {
      kit_.PlayerSetChannelPan(c - 1, config_.ChannelPans[c - 1]);
    }
  }

  // Declared outside the loop because both the loop condition and the return value need the last
  // key.
  uint16_t word = 0;
  do {
    if (frame_.ViewMode == view_mode::SampleNames) {
      DrawSampleGrid();
    } else if (frame_.ViewMode == view_mode::Channels) {
      DrawChannelView();
    }
    word = 0;
    // The read happens only when a key is waiting, so the loop keeps drawing in between; a word of
    // 0 stands for no key, and Command ignores it.
    if (KeyWaiting(rt_.Machine)) word = units_.Keys.BiosReadKey();
    Command(word);
    // Comes after Command has switched the view, so the next pass draws on a blank panel without
    // remains of the old view.
    if (key::IsViewKey(word)) AdvClearPanel();
  } while (word != key::Esc && !fade_done_ && kit_.PlayerState() != 0 && !song_end_reached_);

  // The routine goes before the windows close; otherwise a tick could write header values over the
  // screen beneath them.
  RemoveStatusRoutine();
  kit_.PlayerStop();
  windows.CloseWindow();
  windows.CloseWindow();
  return word == key::Esc;
}

// Num Lock moves the ten channel keys up by ten: key 3 means channel 3 or 13. Key 10 then gives
// 20, which HasChannel turns down.
int AdvancedPlayer::ChannelOfKey(int number) const { return number + (NumLockOn(rt_.Machine) ? 10 : 0); }

bool AdvancedPlayer::HasChannel(int channel) const {
  return channel >= 1 && channel <= RecordChannels && channel <= module_->Record.ChannelCount;
}

// A key word holds the character in its low byte and the scan code in its high byte. The cursor
// keys are matched as whole words first; what remains with a low byte of 0 goes to ChannelCommand.
void AdvancedPlayer::Command(uint16_t word) {
  if (word == 0 || word == key::Esc) return;
  switch (word) {
    case key::Home:
      // Back to the first position; the count keeps a kit that cannot get there from hanging the loop.
      for (int steps = 0; kit_.PlayerPosition() != 0 && steps <= module_->Record.PositionCount; ++steps) {
        kit_.PlayerStepPosition(-1);
      }
      return;
    case key::PgUp: kit_.PlayerStepPosition(-1); return;
    case key::PgDn: kit_.PlayerStepPosition(+1); return;
    case key::Left:
    case key::Right:
    case key::CtrlLeft:
    case key::CtrlRight: StepSpeedTempo(word); return;
    default: break;
  }
  if (LowByte(word) == 0) {
    ChannelCommand(key::ScanCode(word));
    return;
  }

  const char letter = key::Letter(word);
  if (letter >= '0' && letter <= '9') {
    ToggleMute(ChannelOfKey(letter == '0' ? 10 : letter - '0'));
    return;
  }
  const int step = NumLockOn(rt_.Machine) ? 1 : VolumeStep;
  switch (letter) {
    case '<': --meter_char_; break;
    case '>': ++meter_char_; break;
    case 'F': mixer_.Set(sb_mixer::OutputFilter, 1); break;
    case 'G': mixer_.Set(sb_mixer::OutputFilter, 0); break;
    case 'I': AdvSampleInfoList(); break;
    case 'L':
    case 'R': MuteSide(letter); break;
    case 'M':
      if (current_card_.MixerPresent == 0) break;
      frame_.ViewMode = view_mode::Nothing;
      MixerPanel();
      // Always returns to the channel view, even if the instrument names or no view were shown
      // before.
      frame_.ViewMode = view_mode::Channels;
      break;
    // Only starts the fade; the status routine lowers the volume and sets fade_done_, which ends
    // the play loop. While it runs, + and - are ignored, because both sides change master_volume_.
    case 'N': fade_active_ = true; break;
    case 'P':
      if ((kit_.PlayerState() & kit::player_state::Paused) != 0) {
        kit_.PlayerResume();
      } else {
        kit_.PlayerPause();
      }
      break;
    case 'S':
    case 'D': DumpInstruments(letter == 'D'); break;
    case '+':
      if (!fade_active_) AdvAdjustMasterVolume(step);
      break;
    case '-':
      if (!fade_active_) AdvAdjustMasterVolume(-step);
      break;
    case '/': stop_at_end_ = !stop_at_end_; break;
    default: break;
  }
}

// The keys that come without a character: channel pans, help, views and the Minishell.
void AdvancedPlayer::ChannelCommand(uint8_t scan) {
  const auto pan = [this](int number, int8_t value) {
    if (const int c = ChannelOfKey(number); HasChannel(c)) kit_.PlayerSetChannelPan(c - 1, value);
  };
  // Each row of ten keys has consecutive scan codes, so the distance from its first key gives the
  // channel: Alt+3 is 3 - 1 + 1 = 3 and centres channel 3, or 13 with Num Lock.
  if (scan >= key::AltF1 && scan <= key::AltF10) {
    pan(scan - key::AltF1 + 1, FullLeft);
  } else if (scan >= key::Alt1 && scan <= key::Alt0) {
    pan(scan - key::Alt1 + 1, Middle);
  } else if (scan >= key::AltQ && scan <= key::AltP) {
    pan(scan - key::AltQ + 1, FullRight);
  } else if (scan == key::F1 || scan == key::F2) {
    HelpPage(scan == key::F2);
  } else if (scan >= key::F3 && scan <= key::F6) {
    RefuseScorePage();
  } else if (scan == key::F7) {
    frame_.ViewMode = view_mode::SampleNames;
  } else if (scan == key::F8) {
    frame_.ViewMode = view_mode::Channels;
  } else if (scan == key::F9) {
    frame_.ViewMode = view_mode::Nothing;
  } else if (scan == key::F10) {
    RunShell();
  }
}

// The kit packs tempo in the high byte and speed in the low one: speed 6 at tempo 125 is 0x7D06,
// and Ctrl+Right sends 0x7E06. The lower limits of 1 matter because a 0 byte would mean "keep",
// and a tempo of 256 would wrap to such a 0.
void AdvancedPlayer::StepSpeedTempo(uint16_t word) {
  const uint16_t speed_tempo = kit_.PlayerSpeedTempo();
  const uint8_t speed = LowByte(speed_tempo);
  const uint8_t bpm = HighByte(speed_tempo);
  const auto tempo_word = [speed](int tempo) { return static_cast<uint16_t>(tempo << 8 | speed); };
  // A 0 byte keeps that value, so a speed step leaves the tempo as it is.
  if (word == key::Left && speed > 1) kit_.PlayerSetSpeedTempo(speed - 1);
  if (word == key::Right && speed < MaxSpeed) kit_.PlayerSetSpeedTempo(speed + 1);
  if (word == key::CtrlLeft && bpm > 1) kit_.PlayerSetSpeedTempo(tempo_word(bpm - 1));
  if (word == key::CtrlRight && bpm < MaxTempo) kit_.PlayerSetSpeedTempo(tempo_word(bpm + 1));
}

void AdvancedPlayer::ToggleMute(int channel) {
  if (!HasChannel(channel)) return;
  // The current state comes from the kit and not from a flag here, so the toggle stays right after
  // L or R has muted the channel.
  if ((kit_.PlayerChannelState(channel - 1) & kit::ChannelMuted) != 0) {
    kit_.PlayerUnmuteChannel(channel - 1);
  } else {
    kit_.PlayerMuteChannel(channel - 1);
  }
}

// L silences the channels that the module pans left, and brings them back at the next press; R the
// same on the right. Channels in the middle are touched by neither.
void AdvancedPlayer::MuteSide(char letter) {
  // The flags hold true while a side sounds, so the first press mutes. The side is taken from the
  // module record's pans, so pans set by keys or settings do not move a channel to the other side.
  // Bringing a side back also unmutes channels there that were muted singly.
  const bool left = letter == 'L';
  bool& state = left ? left_key_state_ : right_key_state_;
  state = !state;
  const kit::ModuleRecord& record = module_->Record;
  for (int c = 1; c <= RecordChannels && c <= record.ChannelCount; ++c) {
    const int8_t pan = record.ChannelPans[c - 1];
    if (left ? pan >= 0 : pan <= 0) continue;
    if (state) {
      kit_.PlayerUnmuteChannel(c - 1);
    } else {
      kit_.PlayerMuteChannel(c - 1);
    }
  }
}

void AdvancedPlayer::AdvAdjustMasterVolume(int step) {
  // The sum is formed as an int before it is clamped, so a step below 0 cannot wrap: 2 - 4 gives
  // 0, and 62 + 4 gives 64.
  master_volume_ = static_cast<uint8_t>(std::clamp(master_volume_ + step, 0, static_cast<int>(MostVolume)));
  kit_.MixerSetMasterVolume(master_volume_);
}

}  // namespace sonvexa
