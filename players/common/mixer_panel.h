// The Sound Blaster Pro mixer panel of the module players: six volume controls as bars, chosen with
// Left and Right and changed with Up and Down, until Esc.
#pragma once

#include <functional>
#include <string_view>

#include "players/common/player_frame.h"
#include "toolbox/sb_mixer.h"

namespace sonvexa {

// `version` stands in the title; `clear_panel` blanks the lower area the player's way.
void MixerPanel(PlayerFrame& frame, SbMixer& mixer, std::string_view version,
                const std::function<void()>& clear_panel);

}  // namespace sonvexa
