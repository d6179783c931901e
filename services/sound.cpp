// sound: the SP_ services: card detection, the song (libxmp) and the effect bank, the effect
// channels handed to the mixer. Everything here runs on the main thread; the mixer's state is
// changed only under the output's lock.
#include <xmp.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "3D/settings.h"
#include "mylib/dosfile.h"
#include "mylib/errors.h"
#include "services/services.h"
#include "services/sound.h"
#include "services/sp_mixer.h"
#include "services/sp_output.h"

enum : int { CARD_NONE = 1, CARD_SDL = 13 };

static int sp_card = 0;        // set by SP_SetSoundCard; 0 until then
static int sp_rate = 22050;    // mixing rate for the next load
static bool sp_interpolate = false;
static int sp_channels = MIX_CHANNELS;
static xmp_context song_ctx = nullptr; // loaded song, its player started
static xmp_context bank_ctx = nullptr; // loaded effect bank (its samples only)
static int32_t music_volume = 65536, effects_volume = 65536;

static bool sound_on()
{
    return !no_sound && sp_card != CARD_NONE && out_kind != OUT_NONE;
}

void SP_Pump()
{
    out_pump();
}

void SP_SoundCardDetect(int* card, int* port, int* irq, int* dma)
{
    out_pump();
    bool found = !no_sound && out_open(sp_rate);
    // The port, IRQ and DMA of a card are only passed back to SP_SetSoundCard.
    if (card)
        *card = found ? CARD_SDL : CARD_NONE;
    if (port)
        *port = found ? 0x220 : 0;
    if (irq)
        *irq = found ? 7 : 0;
    if (dma)
        *dma = found ? 1 : 0;
}

void SP_SetSoundCard(int card, int, int, int)
{
    out_pump();
    sp_card = card;
    if (card != CARD_NONE && !no_sound && !out_open(sp_rate))
        sp_card = CARD_NONE;
}

void SP_SetMixingRate(int rate)
{
    sp_rate = rate < 8000 ? 8000 : (rate > 44100 ? 44100 : rate);
}

void SP_SetInterpolation(int flag)
{
    sp_interpolate = flag != 0;
    if (!sound_on())
        return;
    out_pump();
    out_lock();
    mixer.interpolate = sp_interpolate;
    if (song_ctx)
        xmp_set_player(song_ctx, XMP_PLAYER_INTERP,
                       sp_interpolate ? XMP_INTERP_LINEAR : XMP_INTERP_NEAREST);
    out_unlock();
}

static void release(xmp_context* ctx)
{
    if (!*ctx)
        return;
    if (xmp_get_player(*ctx, XMP_PLAYER_STATE) == XMP_STATE_PLAYING)
        xmp_end_player(*ctx);
    if (xmp_get_player(*ctx, XMP_PLAYER_STATE) == XMP_STATE_LOADED)
        xmp_release_module(*ctx);
    xmp_free_context(*ctx);
    *ctx = nullptr;
}

// Takes the song and the bank away from the mixer, then frees them.
static void unload_all()
{
    out_lock();
    mixer.song = nullptr;
    mixer.song_playing = false;
    mix_stop_all();
    out_unlock();
    release(&song_ctx);
    release(&bank_ctx);
}

// Loads a module or ends the program naming the file.
static xmp_context load_module(const char* name)
{
    std::string path = dos_read_path(name);
    if (FILE* f = dos_fopen(name, "rb"))
        std::fclose(f);
    else
        FATAL_MSG((std::string("File <") + name + "> not found").c_str());
    xmp_context ctx = xmp_create_context();
    if (!ctx)
        FATAL_ALLOC();
    if (xmp_load_module(ctx, path.c_str()) != 0) {
        xmp_free_context(ctx);
        FATAL_MSG((std::string("File <") + name + "> is not a valid module").c_str());
    }
    return ctx;
}

void SP_Load(int, const char* song, int, const char* bank, int channels)
{
    if (!sound_on())
        return;
    out_pump();
    unload_all();
    sp_channels = channels < 1 ? 1 : (channels > MIX_CHANNELS ? MIX_CHANNELS : channels);
    out_configure(sp_rate);
    if (out_kind == OUT_NONE)
        return; // the device could not be reopened at the new rate: silence from now on
    song_ctx = load_module(song);
    bank_ctx = load_module(bank);
    if (xmp_start_player(song_ctx, out_rate, 0) != 0)
        FATAL_MSG((std::string("File <") + song + "> cannot be played").c_str());
    out_lock();
    // xmp_start_player resets the interpolation: set it after.
    xmp_set_player(song_ctx, XMP_PLAYER_INTERP,
                   sp_interpolate ? XMP_INTERP_LINEAR : XMP_INTERP_NEAREST);
    mixer.interpolate = sp_interpolate;
    mixer.song = song_ctx;
    mixer.song_playing = false;
    out_unlock();
    // Each song starts at full volume: the title screen never sets one after a race.
    music_volume = effects_volume = 65536;
}

void SP_Start()
{
    if (!sound_on() || !song_ctx)
        return;
    out_pump();
    out_lock();
    xmp_restart_module(song_ctx);
    xmp_play_buffer(song_ctx, nullptr, 0, 0); // forgets frames rendered before the restart
    mixer.song_playing = true;
    out_unlock();
}

void SP_Stop()
{
    if (!sound_on())
        return;
    out_pump();
    out_lock();
    mixer.song_playing = false;
    out_unlock();
}

void SP_Unload()
{
    if (!sound_on())
        return;
    out_pump();
    unload_all();
}

// The sample of bank instrument `effect` (1 ..): its first sample, its base-note rate from the
// relative note and finetune (8363 Hz at C-4 when both are 0) and its own volume.
static bool bank_sample(int effect, MIX_SAMPLE* s)
{
    xmp_module_info info;
    xmp_get_module_info(bank_ctx, &info);
    const xmp_module* mod = info.mod;
    int ins = effect - 1;
    if (!mod || ins < 0 || ins >= mod->ins || mod->xxi[ins].nsm < 1)
        return false;
    const xmp_subinstrument& sub = mod->xxi[ins].sub[0];
    if (sub.sid < 0 || sub.sid >= mod->smp)
        return false;
    const xmp_sample& x = mod->xxs[sub.sid];
    if (!x.data || x.len <= 0 || (x.flg & XMP_SAMPLE_SYNTH))
        return false;
    *s = MIX_SAMPLE{};
    bool wide = (x.flg & XMP_SAMPLE_16BIT) != 0;
    s->data8 = wide ? nullptr : reinterpret_cast<const int8_t*>(x.data);
    s->data16 = wide ? reinterpret_cast<const int16_t*>(x.data) : nullptr;
    s->length = x.len;
    bool loop_ok = (x.flg & XMP_SAMPLE_LOOP) && x.lps >= 0 && x.lps < x.lpe && x.lpe <= x.len;
    s->loop = !loop_ok ? LOOP_NONE : (x.flg & XMP_SAMPLE_LOOP_BIDIR) ? LOOP_PINGPONG : LOOP_FORWARD;
    s->loop_start = loop_ok ? x.lps : 0;
    s->loop_end = loop_ok ? x.lpe : x.len;
    s->rate = 8363.0 * std::pow(2.0, (sub.xpo + sub.fin / 128.0) / 12.0);
    int base = info.vol_base > 0 ? info.vol_base : 64;
    s->volume = sub.vol < 0 ? 0 : (sub.vol > base ? 64 : sub.vol * 64 / base);
    return true;
}

// 16.16 factors to the mixer's; pan 0 .. 65535 with 32768 exactly in the centre.
static double factor(int32_t v)
{
    return v / 65536.0;
}

static double pan_position(int32_t pan)
{
    if (pan <= 32768)
        return pan < 0 ? 0.0 : pan / 65536.0;
    return pan >= 65535 ? 1.0 : 0.5 + (pan - 32768) / 65534.0;
}

static bool channel_ok(int channel)
{
    return channel >= 1 && channel <= sp_channels;
}

SP_EFFECT_LISTENER sp_effect_listener = nullptr;

void SP_StartEffect(int channel, int effect, int start, int32_t volume, int32_t pitch, int32_t pan)
{
    if (sp_effect_listener)
        sp_effect_listener(channel, effect, volume, pitch, pan);
    if (!sound_on() || !bank_ctx || !channel_ok(channel))
        return;
    out_pump();
    MIX_SAMPLE s;
    if (!bank_sample(effect, &s))
        return;
    out_lock();
    mix_start(channel - 1, s, start, factor(volume), factor(pitch), pan_position(pan));
    out_unlock();
}

void SP_ChangeEffect(int channel, int32_t volume, int32_t pitch, int32_t pan)
{
    if (!sound_on() || !channel_ok(channel))
        return;
    out_pump();
    out_lock();
    mix_change(channel - 1, factor(volume), factor(pitch), pan_position(pan));
    out_unlock();
}

void SP_StopEffect(int channel)
{
    if (!sound_on() || !channel_ok(channel))
        return;
    out_pump();
    out_lock();
    mix_stop(channel - 1);
    out_unlock();
}

static double volume_factor(int32_t v)
{
    return (v < 0 ? 0 : (v > 65536 ? 65536 : v)) / 65536.0;
}

static void apply_volumes()
{
    out_lock();
    mix_set_volumes(volume_factor(music_volume), volume_factor(effects_volume));
    out_unlock();
}

void SP_SetMusicVolume(int32_t v)
{
    if (!sound_on())
        return;
    out_pump();
    music_volume = v;
    apply_volumes();
}

void SP_SetEffectsVolume(int32_t v)
{
    if (!sound_on())
        return;
    out_pump();
    effects_volume = v;
    apply_volumes();
}

// The services' shutdown of the sound: everything unloaded, the device closed, the WAV
// file finished. The next detection starts afresh.
void sound_shutdown()
{
    out_pump();
    unload_all();
    out_close();
    sp_card = 0;
    music_volume = effects_volume = 65536;
}
