#include "settings/config_text.h"

#include "toolbox/str_util.h"

namespace sonvexa {
namespace {

constexpr size_t MostLineLength = 80;
constexpr char EndOfText = '\x1A';  // Ctrl-Z ends a text file where it stands

// Reads lines and numbers as the run time reads a text file. After a number that cannot be read it
// reads nothing more: numbers come as 0, lines empty, and it is at its end.
class ConfigReader {
 public:
  explicit ConfigReader(std::string_view text) : text_(text.substr(0, text.find(EndOfText))) {}

  bool AtEnd() const { return failed_ || at_ >= text_.size(); }

  // The first 80 characters of the next line; the rest of it and its end are passed over.
  std::string Line() {
    if (AtEnd()) return {};
    const size_t end = std::min(text_.find_first_of("\r\n", at_), text_.size());
    std::string line = Cut(text_.substr(at_, end - at_), MostLineLength);
    at_ = end;
    if (at_ < text_.size() && text_[at_] == '\r') ++at_;
    if (at_ < text_.size() && text_[at_] == '\n') ++at_;
    return line;
  }

  bool Boolean() { return Line() == "TRUE"; }

  // Blanks, tabs and line ends before the number are passed over, so an empty line does not count;
  // the number ends at a blank or the line's end, and the rest of its line is passed over.
  int32_t Integer() {
    if (AtEnd()) return 0;
    const size_t start = std::min(text_.find_first_not_of(" \t\r\n", at_), text_.size());
    const size_t end = std::min(text_.find_first_of(" \t\r\n", start), text_.size());
    at_ = end;
    const IntegerReading number = ReadInteger(text_.substr(start, end - start));
    if (start < end) Line();
    failed_ = !number.Ok() && start < end;
    return number.Value;
  }

  uint16_t Word() { return static_cast<uint16_t>(Integer()); }
  uint8_t Byte() { return static_cast<uint8_t>(Integer()); }

 private:
  std::string_view text_;
  size_t at_ = 0;
  bool failed_ = false;
};

std::string Boolean(bool value) { return value ? "TRUE" : "FALSE"; }

}  // namespace

std::string ConfigText(const PlayerConfig& config) {
  std::string text;
  const auto line = [&text](std::string_view value) {
    text += value;
    text += "\r\n";
  };
  const auto number = [&line](int32_t value) { line(IntToStr(value)); };

  line(ConfigHeader);
  line("");
  line("[Sonvexa Display Mode]");
  number(config.PlayerMode);
  line("[Device]");
  line(Cut(config.DeviceName, MostDeviceNameLength));
  line("[Frequency]");
  number(config.ClassicRate);
  number(config.AdvancedRate);
  line("[Volume]");
  number(config.MasterVolume);
  line("[FadeSpeed]");
  number(config.FadeSpeed);
  line("[LoopModule]");
  line(Boolean(config.LoopModule));
  line("[MonoMode]");
  line(Boolean(config.MonoMode));
  line("[SpatialSound]");
  line(Boolean(config.SpatialSound));
  line("[Low Quality]");
  line(Boolean(config.LowQuality));
  line("[Panning]");
  line(Boolean(config.PanningOn));
  for (const int8_t pan : config.ChannelPans) number(pan);
  line("[Covox]");
  number(config.CovoxLeftPort);
  number(config.CovoxRightPort);
  line("[SoundBlaster]");
  number(config.SbBasePort);
  number(config.SbIrq);
  number(config.SbDma);
  line("[Sonvexa Display Mode]");
  number(config.PlayerMode);
  return text;
}

bool ReadConfigText(std::string_view text, PlayerConfig& config, ConfigKeys keys) {
  ConfigReader reader(text);
  if (reader.Line() != ConfigHeader) return false;
  reader.Line();

  const bool all = keys == ConfigKeys::All;
  while (!reader.AtEnd()) {
    const std::string key = reader.Line();
    if (key == "[Frequency]") {
      config.ClassicRate = reader.Word();
      config.AdvancedRate = reader.Word();
    } else if (key == "[Panning]") {
      config.PanningOn = reader.Boolean();
      if (config.PanningOn) {
        for (int8_t& pan : config.ChannelPans) pan = static_cast<int8_t>(reader.Integer());
      }
    } else if (key == "[Volume]") {
      config.MasterVolume = reader.Byte();
    } else if (key == "[FadeSpeed]") {
      config.FadeSpeed = reader.Word();
    } else if (key == "[LoopModule]") {
      config.LoopModule = reader.Boolean();
    } else if (key == "[MonoMode]") {
      config.MonoMode = reader.Boolean();
    } else if (key == "[Low Quality]") {
      config.LowQuality = reader.Boolean();
    } else if (key == "[Sonvexa Display Mode]") {
      config.PlayerMode = reader.Byte();
    } else if (key == "[Device]") {
      config.DeviceName = Cut(reader.Line(), all ? MostDeviceNameLength : MostAdvancedDeviceNameLength);
    } else if (key == "[SpatialSound]" && all) {
      config.SpatialSound = reader.Boolean();
    } else if (key == "[Covox]" && all) {
      config.CovoxLeftPort = reader.Word();
      config.CovoxRightPort = reader.Word();
      config.CovoxMonoPort = config.CovoxLeftPort;
    } else if (key == "[SoundBlaster]") {
      config.SbBasePort = reader.Word();
      config.SbIrq = reader.Word();
      config.SbDma = reader.Word();
    }
  }
  return true;
}

}  // namespace sonvexa
