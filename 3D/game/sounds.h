// sounds: every sound event of the game: which sample of the effect bank it plays, on which
// channel, at which pitch. The effect bank is recorded for these pitch factors (the beeps
// sound at 880 Hz at 3.0), so an event played at another factor sounds wrong and lasts
// longer or shorter. Effects start at full volume in the centre.
#pragma once

#include <cstdint>

#include "services/services.h"

struct SOUND_EVENT {
    int channel;   // 1 .. 4
    int effect;    // sample of the bank
    int32_t pitch; // 16.16 factor of the recorded rate
};

inline constexpr SOUND_EVENT SOUND_LIGHT_2 = {1, 1, 196608};       // 3.0: second light
inline constexpr SOUND_EVENT SOUND_LIGHT_3 = {1, 2, 196608};       // 3.0: third light
inline constexpr SOUND_EVENT SOUND_GREEN = {1, 3, 196608};         // 3.0: green light
inline constexpr SOUND_EVENT SOUND_FINISH = {1, 4, 159744};        // 2.4375: race finished
inline constexpr SOUND_EVENT SOUND_LAP = {1, 5, 196608};           // 3.0: lap completed
inline constexpr SOUND_EVENT SOUND_MENU_OPEN = {1, 5, 151552};     // 2.3125: in-race menu
inline constexpr SOUND_EVENT SOUND_MENU_CHOICE = {1, 5, 196608};   // 3.0: its button chosen
inline constexpr SOUND_EVENT SOUND_HELP_LEFT = {1, 5, 204800};     // 3.125: help screen left
inline constexpr SOUND_EVENT SOUND_TITLE_MOVE = {1, 5, 196608};    // 3.0: title cursor move
inline constexpr SOUND_EVENT SOUND_TITLE_SELECT = {1, 5, 131072};  // 2.0: car change, Enter
inline constexpr SOUND_EVENT SOUND_ENGINE = {2, 6, 131072};        // 2.0, then set per frame
inline constexpr SOUND_EVENT SOUND_CRASH = {3, 7, 196608};         // 3.0
inline constexpr SOUND_EVENT SOUND_SKID = {4, 8, 196608};          // 3.0, stopped on channel 4

inline void play_sound(const SOUND_EVENT& e)
{
    SP_StartEffect(e.channel, e.effect, 0, 65536, e.pitch, 32768);
}
