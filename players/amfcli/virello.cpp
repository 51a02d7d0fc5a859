/*
 * Takes the AMF player from its arguments to an exit code, with console, keys and files reached
 * through the ports handed in. RunVirello checks that the module file exists before it touches the
 * sound card, then probes, sets the kit up, loads, reports and plays. ReadVirelloArguments gives
 * it settings that are already capped. A failed load and the normal end close the kit here, while
 * Fatal only marks the result and leaves the rest to the caller.
 */
#include "players/amfcli/virello.h"

#include "toolbox/num_conv.h"
#include "toolbox/str_util.h"

namespace sonvexa {
namespace {

constexpr size_t MostFileNameLength = 79;
constexpr char Bell = '\a';
constexpr uint16_t KeyEsc = 27;

void Line(VirelloPorts& ports, std::string_view text = {}) { ports.Write(std::string(text) + "\r\n"); }

void Banner(VirelloPorts& ports) {
  Line(ports, "Virello v1.02 - command-line AMF module player");
  Line(ports, "Plays one AMF module through the sound kit, in a loop until Esc.");
  Line(ports, "Card, settings and module are reported before play starts.");
  Line(ports, "Exit codes: 0 done, 1 sound card, 2 module not found, 3 module not loaded.");
  Line(ports, "Part of Sonvexa 2.00.");
  Line(ports);
}

void Usage(VirelloPorts& ports) {
  Line(ports, "Usage : VIRELLO <file name> <options>");
  Line(ports);
  Line(ports, "Options");
  Line(ports, "-b<nnnn> : set buffer size");
  Line(ports, "-f<nnnn> : set frequency mix rate");
}

// The bell follows the finished message line. The Fatal flag tells VirelloProgram to empty the
// exit list before it halts.
VirelloEnd Fatal(VirelloPorts& ports, std::string_view message, uint8_t code) {
  Line(ports, message);
  ports.Write(std::string(1, Bell));
  return {.ExitCode = code, .Fatal = true};
}

void Report(VirelloPorts& ports, const VirelloSettings& settings, const kit::SoundCardRecord& card,
            const kit::ModuleRecord& module) {
  const NumConv hex;
  const uint16_t version = card.Version;
  // The high byte is the major version and the low byte the minor, written in decimal with two
  // digits: 0x0302 shows as v3.02 and 0x040D as v4.13.
  Line(ports, "Sound Card  : " + std::string(card.NameText()) + " v" + std::to_string(version >> 8) + "." +
                  IntToStrZ(version & 0xFF, 2));
  Line(ports, "              I/O Address : " + hex.WordToHex(card.Port) +
                  "h - IRQ : " + std::to_string(card.Irq) + " - DMA Channel : " + std::to_string(card.Dma));
  Line(ports);
  Line(ports, "Buffer Size : " + std::to_string(settings.BufferSize) + " bytes");
  Line(ports, "Frequency   : " + std::to_string(settings.MixRate) + " Hz");
  Line(ports);
  const uint32_t size = module.Size;
  Line(ports, "Module      : " + std::string(module.NameText()));
  Line(ports, "              " + std::to_string(size) + " bytes");
  Line(ports, "              " + std::to_string(module.ChannelCount) + " channels");
  Line(ports, "              " + std::to_string(module.InstrumentCount) + " instruments");
  Line(ports);
  Line(ports);
  Line(ports, "Playing... Press <ESC> to exit");
}

void CloseKit(kit::SoundKit& kit) {
  kit.TimerClose();
  kit.MixerClose();
  kit.PlayerClose();
}

}  // namespace

// Arguments are taken in order, so the last file name and the last value of an option win. Options
// with other letters are passed over.
VirelloSettings ReadVirelloArguments(const std::vector<std::string>& arguments) {
  VirelloSettings settings;
  StrUtil text;
  for (const std::string& argument : arguments) {
    if (argument.starts_with('-')) {
      // A value that cannot be read whole is 0; only the low 16 bits count.
      const auto value = [&] {
        // substr(2) drops the dash and the letter. It would throw on a lone "-", so this is called
        // only after the size check. The cut to 16 bits comes before the cap: -b70000 gives 4464,
        // not 8192.
        return static_cast<uint16_t>(text.StrToInt(std::string_view(argument).substr(2)));
      };
      if (argument.size() >= 2 && argument[1] == 'b') settings.BufferSize = value();
      if (argument.size() >= 2 && argument[1] == 'f') settings.MixRate = value();
    } else {
      settings.ModuleFileName = argument.substr(0, MostFileNameLength);
    }
  }
  // Capped once after the loop, whatever the order of the options: -f44100 ends as 22000.
  settings.BufferSize = std::min(settings.BufferSize, MostBufferSize);
  settings.MixRate = std::min(settings.MixRate, MostMixRate);
  return settings;
}

VirelloEnd RunVirello(const std::vector<std::string>& arguments, kit::SoundKit& kit, VirelloPorts& ports) {
  Banner(ports);
  if (arguments.empty()) {
    Usage(ports);
    return {};
  }
  const VirelloSettings settings = ReadVirelloArguments(arguments);
  if (!ports.FileExists(settings.ModuleFileName)) {
    return Fatal(ports, "module not found", virello_exit::ModuleNotFound);
  }

  kit::SoundCardRecord card;
  // The chain stops at the first probe that answers 0, so a card that answers to several is taken
  // as the earliest in this list. The record filled here serves the report and the stereo switch;
  // SoundSystemInit is not given it.
  if (kit.ProbeAria(card) != 0 && kit.ProbePas(card) != 0 && kit.ProbeSoundBlaster16(card) != 0 &&
      kit.ProbeSoundBlasterPro(card) != 0) {
    kit.ProbeSoundBlaster(card);
  }
  // Registered before the set-up, so the closes are already in place when the card is first in
  // use.
  kit.RegisterExitRoutine([&kit] { kit.PlayerClose(); });
  kit.RegisterExitRoutine([&kit] { kit.MixerClose(); });
  kit.RegisterExitRoutine([&kit] { kit.TimerClose(); });
  if (kit.SoundSystemInit(nullptr, settings.MixRate, settings.BufferSize, 0) != kit::init_result::Ok) {
    return Fatal(ports, "error in initializing soundcard", virello_exit::SetUpFailed);
  }

  const std::optional<std::vector<uint8_t>> file = ports.ReadFile(settings.ModuleFileName);
  kit::KitModule* module = nullptr;
  if (file) {
    module = kit.ModuleLoadAmf(*file, 0);
  } else {
    // An unreadable file is put into the same field as a load error, so the one test below covers
    // both. The module pointer is still null in that case.
    kit.ModuleLoadError = kit::load_result::Unreadable;
  }
  if (kit.ModuleLoadError != kit::load_result::Ok) {
    Line(ports, "error in loading module");
    CloseKit(kit);
    kit.ModuleFree(module);
    return {.ExitCode = virello_exit::LoadFailed};
  }

  kit.MixerStartOutput();
  kit.MixerOpenChannels(module->Record.ChannelCount, 1, nullptr);
  Report(ports, settings, card, module->Record);
  if (card.MixerPresent != 0 && card.Id == kit::SoundBlasterPro) ports.StereoOn(card.Port);
  kit.PlayerStart(module, 1);
  while (ports.ReadKeyCode() != KeyEsc) {
  }
  // Play stops and the kit closes before the module is freed, because the player was started on
  // this very module.
  kit.PlayerStop();
  CloseKit(kit);
  kit.ModuleFree(module);
  Line(ports);
  Line(ports, "Music Stopped.");
  return {};
}

}  // namespace sonvexa
