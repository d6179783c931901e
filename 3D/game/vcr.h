// vcr: playing a replay. Loads and checks the file (format, track and car hashes), loads the
// race it was recorded on, re-simulates it once to verify its times, then plays it frame by
// frame with the race's own code fed from the recording, under VCR keys: Space pause, Left /
// Right one frame while paused, 1..5 speed 1/4x..4x, Page Up / Down 5 s, Home / End, Esc
// leaves. Any place is reached by re-simulating from the start (or on from the frame shown),
// so a frame looks as it did in the live race. Camera and view keys (F7, F3, F9, F10, R and
// the held F1, F2, F5, F6, F11, F12) act as in the race.
#pragma once

#include <string>

// Set while a seek re-simulates frames the viewer does not see, owner vcr.
extern bool vcr_seeking;

// Plays the replay file path on track. Returns true after the viewer left the playback;
// false, with a one-line message, when the replay cannot be played (bad file, another track
// or car, times that differ). Leaves the 320 x 200 mode set when it played.
bool play_replay(const char* track, const char* path, std::string* msg);

// The REPLAY sign with position and speed, drawn into the frame before it is shown.
void draw_replay_sign();
