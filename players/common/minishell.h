// The Minishell: a few DOS-like commands in the lower screen area while the music plays, until EXIT.
// The players differ in what clearing the area does and in their volume control, which they hand in.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "players/common/player_frame.h"

namespace sonvexa {

enum class ArchiveListKind : uint8_t { Zip = 11, Lzh = 12, Arc = 13 };

struct ShellHooks {
  // Run at the start and the end of the shell.
  std::function<void()> Enter;
  std::function<void()> Leave;
  // VOLUME n: changes the volume by the step and answers the new master volume.
  std::function<int(int step)> AdjustVolume;
};

class Minishell {
 public:
  Minishell(PlayerFrame& frame, ShellHooks hooks)
      : frame_(frame), units_(frame.Units), hooks_(std::move(hooks)) {}

  void RunMinishell();
  // One line per member of a ZIP, LZH or PAK/ARC archive.
  void ListArchive(std::string_view name, ArchiveListKind kind);

 private:
  // Carries out one line; false for EXIT.
  bool Execute(const std::string& line);
  std::string ReadLine();
  void WriteLine(std::string_view text = {});
  void Dir(std::string parameter);
  void Type(const std::string& name);
  // COPY, MOVE and REN: a source and a destination.
  void TwoNames(int n, std::string_view parameter, bool parameter_cut);

  PlayerFrame& frame_;
  PlayerUnits& units_;
  ShellHooks hooks_;
};

}  // namespace sonvexa
