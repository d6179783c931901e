// services: sound, keyboard and timer services (SYS_, SP_, KB_, VB_). Behind the interface:
// SDL2 audio with libxmp for the song and our own mixer for the effect channels, a held-key
// table fed by the window's key events, and a 70 Hz tick counted on the program clock.
// Callers: the start-up (SYS_), the game's screens and the race (SP_, KB_, VB_).
#pragma once

#include <cstdint>

// The program's fatal-error callback: the services call it when they cannot go on. It shuts
// the services down and ends the process with `error` as exit code (defined by the shell).
void FatalError(signed char error);

// SYS_Init once at start-up; SYS_Deinit at exit (also from FatalError): stops the song and
// the effects, closes the audio device, finishes the WAV file, removes the keyboard handler
// and stops the timer. Safe to call more than once.
void SYS_Init();
void SYS_Deinit();

// Sound. Card type 1 = no card; a working audio device (SDL, or the null device chosen by
// ZORVEX_AUDIO=null) is card type 13. With no card, with `no_sound` set, or after
// SP_SetSoundCard(1, ...), every SP_ call below does nothing.
//
// ZORVEX_AUDIO=null (or ZORVEX_AUDIO_OUT set): no device is opened; the mixer is pulled by
// the program clock instead, mixing_rate / 70 frames per tick, so scripted runs mix the same
// sound every time. ZORVEX_AUDIO_OUT=FILE.wav also writes everything mixed (16-bit stereo,
// from the first SP_Load on, at the mixing rate of that moment).
void SP_SoundCardDetect(int* card, int* port, int* irq, int* dma);
void SP_SetSoundCard(int card, int port, int irq, int dma);
// Kept within 8000 .. 44100 Hz; takes effect at the next SP_Load.
void SP_SetMixingRate(int rate);
// Non-zero: linear interpolation (song and effects) instead of the nearest sample.
void SP_SetInterpolation(int flag);
// Loads a song module and an effect bank (format codes: 1 S3M, 2 XM; libxmp recognises the
// format from the file itself) with `channels` effect channels (1 .. channels, at most 4).
// Replaces whatever was loaded; music and effects volumes start at full. The song waits
// for SP_Start. A missing or unreadable module ends the program through the fatal-error
// exit naming the file.
void SP_Load(int song_format, const char* song, int bank_format, const char* bank, int channels);
void SP_Start(); // the song from its beginning
void SP_Stop();
void SP_Unload();
// Plays instrument `effect` (1 ..) of the bank on `channel`, replacing what it played.
// start: offset into the sample, in samples. volume and pitch: 16.16 factors of the sample's
// own (65536 = its own volume, and the rate at which it sounds at its base note C-4);
// pan 0 (left) .. 65535 (right), 32768 = centre at full level on both sides. Looping samples
// loop until stopped or replaced.
void SP_StartEffect(int channel, int effect, int start, int32_t volume, int32_t pitch, int32_t pan);
// Told of every SP_StartEffect call, whether or not a card plays it; null when nobody
// listens. Unit: a callback; owner: sound; set by the tests that check what the game plays.
using SP_EFFECT_LISTENER = void (*)(int channel, int effect, int32_t volume, int32_t pitch, int32_t pan);
extern SP_EFFECT_LISTENER sp_effect_listener;
// Changes a playing effect; the mixer glides to the new values over one buffer (no clicks).
void SP_ChangeEffect(int channel, int32_t volume, int32_t pitch, int32_t pan);
void SP_StopEffect(int channel);
void SP_SetMusicVolume(int32_t v);   // 0 .. 65536
void SP_SetEffectsVolume(int32_t v); // 0 .. 65536
// The null audio device's clock pull: mixes every tick of the program clock not mixed yet.
// The retrace wait calls it so that mixing keeps up with time; every SP_ and VB_ call does
// too. Ticks are mixed in order whenever the pull comes, so a late pull gives the same sound.
// Does nothing for a real device.
void SP_Pump();

// Keyboard handler: while installed, readkey gets no keys. KB_Init starts with no key held
// and an empty buffer (key releases while it was removed are not seen). Codes: Esc 27,
// Enter 13, Space 32, Backspace 8, Tab 9, letters lower case (with Shift or Caps Lock the
// buffer gets upper case; KB_Status takes the lower-case code), digits and punctuation their
// ASCII code; grey Up 192, Down 194, Left 196, Right 198, Home 200, End 202, PgUp 204,
// PgDn 206, Ins 208, Del 210 (the keypad's cursor keys: the same code + 1, keypad Enter 13);
// left Shift 220, right Shift 221, left Ctrl 222, right Ctrl 223, left Alt 224, right Alt 225;
// F1..F10 241..250, F11 251, F12 252. Modifier keys and key repeats are not buffered.
void KB_Init();
void KB_Deinit();
void KB_SetCountry(int country); // letters follow the user's layout whatever the country
int KB_Status(int code); // non-zero while the key is held
int KB_GetKey();         // next key of the 32-entry buffer, 0 if empty; a full buffer drops keys

// Timer: `rate` ticks per second (70) counted on the program clock, so virtual in scripted
// runs. VB_Retraces keeps its total after VB_Deinit (the race's frame rate reads it then).
void VB_Init(int rate, int locked);
void VB_Deinit();
uint32_t VB_Retraces(); // total ticks since VB_Init
// The resettable counter the race reads and zeroes: ticks since the last reset.
uint32_t VB_Counter();
void VB_ResetCounter();
// The race's pacing read and present point: the counter, and while it is 0 one retrace wait
// (wait_vbl: shows the screen, handles events, advances virtual time one tick) before
// reading it again. When ticks are already due it shows the screen and handles the events
// without waiting. Returns at least 1.
uint32_t VB_WaitCounter();
