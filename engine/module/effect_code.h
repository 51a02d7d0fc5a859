// The engine's own effect codes, into which every loader translates its format's commands. The codes
// follow the MOD commands: 0..F become 1..16, E0..EF become 17..32.
#pragma once

#include <cstdint>

namespace sonvexa::Effect {

inline constexpr uint8_t None = 0;
inline constexpr uint8_t Arpeggio = 1;            // 0xy
inline constexpr uint8_t SlideUp = 2;             // 1xx
inline constexpr uint8_t SlideDown = 3;           // 2xx
inline constexpr uint8_t TonePortamento = 4;      // 3xx
inline constexpr uint8_t Vibrato = 5;             // 4xy
inline constexpr uint8_t PortaVolumeSlide = 6;    // 5xy
inline constexpr uint8_t VibratoVolumeSlide = 7;  // 6xy
inline constexpr uint8_t Tremolo = 8;             // 7xy, carried and ignored
inline constexpr uint8_t SampleOffset = 10;       // 9xx, carried and ignored
inline constexpr uint8_t VolumeSlide = 11;        // Axy
inline constexpr uint8_t PositionJump = 12;       // Bxx, parameter: 1-based order position
inline constexpr uint8_t SetVolume = 13;          // Cxx, parameter at most 64
inline constexpr uint8_t PatternBreak = 14;       // Dxx, parameter: (xx and 3Fh) + 1
inline constexpr uint8_t SetSpeed = 16;           // Fxx: speed up to 48, tempo above
inline constexpr uint8_t Filter = 17;             // E0x
inline constexpr uint8_t FineSlideUp = 18;        // E1x
inline constexpr uint8_t FineSlideDown = 19;      // E2x
inline constexpr uint8_t FineVolumeUp = 27;       // EAx
inline constexpr uint8_t FineVolumeDown = 28;     // EBx
inline constexpr uint8_t OktArpeggioDownUp = 33;  // down, base, up
inline constexpr uint8_t OktArpeggioUpDown = 34;  // base, up, base, down
// Codes from 35 on stand for commands the engine has no effect for; they are carried for the screens.
inline constexpr uint8_t FirstUnknown = 35;

// E0x..EFx: the code of the extended command x.
constexpr uint8_t Extended(uint8_t command) { return static_cast<uint8_t>(Filter + (command & 0x0F)); }

}  // namespace sonvexa::Effect
