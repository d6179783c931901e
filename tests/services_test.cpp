// The sound services on the null audio device, pulled by the virtual clock: pitch, level,
// pan, loops, replacement, glides, the song, the WAV file, and silence without a card.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "3D/settings.h"
#include "mylib/clock.h"
#include "mylib/errors.h"
#include "run_program.h"
#include "services/services.h"
#include "services/sp_output.h"
#include "xm_writer.h"

namespace {

const int RATE = 44100;
const double C4 = 8363.0; // Hz at which a sample sounds at its base note
const int PERIOD = 32;    // samples per sine period in the bank's test tones
const int ONE_SHOT_PERIODS = 32;

// The bank: 1 a looping 16-bit sine, 2 the same in 8 bits, 3 an octave up (relative note),
// 4 half a semitone up (finetune), 5 at half its own volume, 6 without loop,
// 7 a ramp in a ping-pong loop (a triangle wave of 126 samples).
XM_SONG bank_song()
{
    XM_SONG b;
    b.instruments.push_back(sine_sample(PERIOD));
    b.instruments.push_back(sine_sample(PERIOD, false));
    XM_SAMPLE_DEF up = sine_sample(PERIOD);
    up.relnote = 12;
    b.instruments.push_back(up);
    XM_SAMPLE_DEF fine = sine_sample(PERIOD);
    fine.finetune = 64;
    b.instruments.push_back(fine);
    XM_SAMPLE_DEF half = sine_sample(PERIOD);
    half.volume = 32;
    b.instruments.push_back(half);
    XM_SAMPLE_DEF once = sine_sample(PERIOD);
    once.loop = 0;
    b.instruments.push_back(once);
    XM_SAMPLE_DEF ramp;
    for (int i = 0; i < 64; i++)
        ramp.data.push_back(int16_t(-16000 + i * 32000 / 63));
    ramp.loop = 2;
    ramp.loop_length = 64;
    b.instruments.push_back(ramp);
    return b;
}

// The song: a 64-sample sine, C-4 at row 0 and C-5 at row 16 (rows of 0.12 s).
XM_SONG music_song()
{
    XM_SONG s;
    s.instruments.push_back(sine_sample(64));
    s.rows = 32;
    s.notes = {{0, 0, 49, 1}, {16, 0, 61, 1}};
    return s;
}

std::vector<double> channel(const std::vector<int16_t>& v, int c)
{
    std::vector<double> out;
    for (size_t i = c; i < v.size(); i += 2)
        out.push_back(v[i]);
    return out;
}

double rms(const std::vector<double>& x)
{
    double s = 0;
    for (double v : x)
        s += v * v;
    return x.empty() ? 0.0 : std::sqrt(s / double(x.size()));
}

// Frequency from the rising zero crossings, each placed between its two frames.
double frequency(const std::vector<double>& x)
{
    double first = -1, last = -1;
    int count = 0;
    for (size_t i = 1; i < x.size(); i++) {
        if (x[i - 1] < 0 && x[i] >= 0) {
            double t = double(i - 1) + (-x[i - 1]) / (x[i] - x[i - 1]);
            if (first < 0)
                first = t;
            last = t;
            count++;
        }
    }
    return count < 2 ? 0.0 : (count - 1) * double(RATE) / (last - first);
}

double max_step(const std::vector<double>& x)
{
    double m = 0;
    for (size_t i = 1; i < x.size(); i++)
        m = std::fmax(m, std::fabs(x[i] - x[i - 1]));
    return m;
}

std::vector<int16_t> mix_ticks(int n)
{
    out_captured.clear();
    for (int i = 0; i < n; i++) {
        clock_wait_tick();
        SP_Pump();
    }
    return out_captured;
}

int32_t fixed(double f)
{
    return int32_t(std::lrint(f * 65536.0));
}

class Sound : public testing::Test {
protected:
    std::string dir, song, bank;

    void SetUp() override
    {
        char tmpl[] = "/tmp/zv_sound_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        song = dir + "/song.xm";
        bank = dir + "/bank.xm";
        ASSERT_TRUE(write_bytes(song, make_xm(music_song())));
        ASSERT_TRUE(write_bytes(bank, make_xm(bank_song())));
        setenv("ZORVEX_AUDIO", "null", 1);
        unsetenv("ZORVEX_AUDIO_OUT");
        no_sound = 0;
        clock_virtual = true;
        clock_init();
        SYS_Init();
        out_capture = true;
    }

    void TearDown() override
    {
        SYS_Deinit();
        out_capture = false;
        out_captured.clear();
        std::filesystem::remove_all(dir);
    }

    int start_sound(int rate = RATE)
    {
        int card = 0, port, irq, dma;
        SP_SoundCardDetect(&card, &port, &irq, &dma);
        SP_SetSoundCard(card, port, irq, dma);
        SP_SetMixingRate(rate);
        SP_SetInterpolation(1);
        SP_Load(2, song.c_str(), 2, bank.c_str(), 4);
        return card;
    }

    // Plays effect on channel 1 and returns `ticks` ticks of it, after one tick to settle.
    std::vector<int16_t> play(int effect, double volume, double pitch, int32_t pan, int ticks)
    {
        SP_StartEffect(1, effect, 0, fixed(volume), fixed(pitch), pan);
        mix_ticks(1);
        return mix_ticks(ticks);
    }
};

TEST_F(Sound, PitchFactorsTwoAndThreeGiveFrequenciesInRatioOneAndAHalf)
{
    ASSERT_NE(start_sound(), 1);
    double f2 = frequency(channel(play(1, 1.0, 2.0, 32768, 35), 0));
    double f3 = frequency(channel(play(1, 1.0, 3.0, 32768, 35), 0));
    EXPECT_NEAR(f2, 2.0 * C4 / PERIOD, f2 * 0.002);
    EXPECT_NEAR(f3 / f2, 1.5, 0.003);
}

struct PitchCase {
    int effect;
    double pitch;
    double hz; // expected frequency
};

std::ostream& operator<<(std::ostream& o, const PitchCase& c)
{
    return o << "effect " << c.effect << " pitch " << c.pitch;
}

class SoundPitch : public Sound, public testing::WithParamInterface<PitchCase> {};

TEST_P(SoundPitch, SampleSoundsAtItsBaseRateTimesThePitchFactor)
{
    const PitchCase& c = GetParam();
    ASSERT_NE(start_sound(), 1);
    double f = frequency(channel(play(c.effect, 1.0, c.pitch, 32768, 35), 1));
    EXPECT_NEAR(f, c.hz, c.hz * 0.003);
}

INSTANTIATE_TEST_SUITE_P(
    Bank, SoundPitch,
    testing::Values(PitchCase{1, 1.0, C4 / PERIOD},
                    PitchCase{2, 2.4375, 2.4375 * C4 / PERIOD},      // 8-bit sample
                    PitchCase{3, 1.0, 2.0 * C4 / PERIOD},           // relative note +12
                    PitchCase{4, 2.0, 2.0 * C4 / PERIOD * std::pow(2.0, 0.5 / 12.0)}, // finetune
                    PitchCase{7, 4.0, 4.0 * C4 / 126.0}));          // ping-pong loop

struct LevelCase {
    int effect;
    double volume;
    int32_t effects_volume;
    double ratio; // level relative to effect 1 at volume 1.0
};

std::ostream& operator<<(std::ostream& o, const LevelCase& c)
{
    return o << "effect " << c.effect << " volume " << c.volume << " effects " << c.effects_volume;
}

class SoundLevel : public Sound, public testing::WithParamInterface<LevelCase> {};

TEST_P(SoundLevel, VolumeFactorsScaleTheLevel)
{
    const LevelCase& c = GetParam();
    ASSERT_NE(start_sound(), 1);
    double full = rms(channel(play(1, 1.0, 3.0, 32768, 35), 0));
    SP_SetEffectsVolume(c.effects_volume);
    double level = rms(channel(play(c.effect, c.volume, 3.0, 32768, 35), 0));
    EXPECT_NEAR(full, 16000 / std::sqrt(2.0), 100.0);
    EXPECT_NEAR(level / full, c.ratio, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Bank, SoundLevel,
                         testing::Values(LevelCase{1, 0.5, 65536, 0.5},
                                         LevelCase{1, 2.0, 65536, 2.0},
                                         LevelCase{5, 1.0, 65536, 0.5}, // sample's own volume 32
                                         LevelCase{1, 1.0, 16384, 0.25},
                                         LevelCase{1, 1.0, 0, 0.0}));

TEST_F(Sound, PanMovesTheLevelBetweenTheSides)
{
    ASSERT_NE(start_sound(), 1);
    struct {
        int32_t pan;
        double left, right;
    } cases[] = {{0, 1.0, 0.0}, {16384, 1.0, 0.5}, {32768, 1.0, 1.0}, {65535, 0.0, 1.0}};
    double full = 16000 / std::sqrt(2.0);
    for (const auto& c : cases) {
        std::vector<int16_t> v = play(1, 1.0, 3.0, c.pan, 20);
        EXPECT_NEAR(rms(channel(v, 0)) / full, c.left, 0.01) << "pan " << c.pan;
        EXPECT_NEAR(rms(channel(v, 1)) / full, c.right, 0.01) << "pan " << c.pan;
    }
}

TEST_F(Sound, LoopingSampleSoundsUntilStoppedAndOneShotEndsByItself)
{
    ASSERT_NE(start_sound(), 1);
    SP_StartEffect(4, 1, 0, 65536, fixed(3.0), 32768);
    mix_ticks(140); // two seconds: the 1024-sample loop ran many times
    EXPECT_GT(rms(channel(mix_ticks(5), 0)), 11000.0);
    SP_StopEffect(4);
    mix_ticks(1);
    EXPECT_EQ(rms(channel(mix_ticks(5), 0)), 0.0);

    SP_StartEffect(3, 6, 0, 65536, fixed(1.0), 32768);
    double length_ticks = 70.0 * PERIOD * ONE_SHOT_PERIODS / C4; // about 8.6
    EXPECT_GT(rms(channel(mix_ticks(5), 0)), 11000.0);
    mix_ticks(int(length_ticks));
    EXPECT_EQ(rms(channel(mix_ticks(5), 0)), 0.0);
}

TEST_F(Sound, NewEffectReplacesTheChannelsSound)
{
    ASSERT_NE(start_sound(), 1);
    play(1, 1.0, 2.0, 32768, 10);
    std::vector<double> v = channel(play(1, 1.0, 3.0, 32768, 35), 0);
    EXPECT_NEAR(frequency(v), 3.0 * C4 / PERIOD, 3.0);
    EXPECT_NEAR(rms(v), 16000 / std::sqrt(2.0), 100.0); // one sound, not two
    // Other channels mix with it.
    SP_StartEffect(2, 1, 0, 65536, fixed(2.0), 32768);
    mix_ticks(1);
    EXPECT_NEAR(rms(channel(mix_ticks(35), 0)), 16000.0, 200.0);
}

TEST_F(Sound, ChangesStopsAndReplacementsDoNotClick)
{
    ASSERT_NE(start_sound(), 1);
    // A sine of peak 16000 at 784 Hz moves at most 16000 * 2 pi * 784 / 44100 = 1787 a frame.
    SP_StartEffect(2, 1, 0, 65536, fixed(2.0), 32768);
    std::vector<int16_t> all = mix_ticks(3);
    auto more = [&](int n) {
        std::vector<int16_t> v = mix_ticks(n);
        all.insert(all.end(), v.begin(), v.end());
    };
    SP_ChangeEffect(2, 16384, fixed(3.0), 0);
    more(3);
    SP_ChangeEffect(2, 65536, fixed(2.5), 0);
    more(3);
    // The replaced sound fades out on the left while the new one starts on the right.
    SP_StartEffect(2, 1, 0, 65536, fixed(3.0), 65535);
    more(3);
    SP_StopEffect(2);
    more(3);
    EXPECT_LT(max_step(channel(all, 0)), 1800.0);
    EXPECT_LT(max_step(channel(all, 1)), 1800.0);
    EXPECT_EQ(rms(channel(mix_ticks(3), 0)), 0.0);
}

TEST_F(Sound, ChangedPitchAndVolumeHold)
{
    ASSERT_NE(start_sound(), 1);
    SP_StartEffect(2, 1, 0, 65536, fixed(2.0), 32768);
    mix_ticks(2);
    SP_ChangeEffect(2, 32768, fixed(3.0), 32768);
    mix_ticks(1);
    std::vector<double> v = channel(mix_ticks(35), 0);
    EXPECT_NEAR(frequency(v), 3.0 * C4 / PERIOD, 3.0);
    EXPECT_NEAR(rms(v), 8000 / std::sqrt(2.0), 60.0);
}

TEST_F(Sound, MusicVolumeScalesTheSong)
{
    ASSERT_NE(start_sound(), 1);
    SP_Start();
    mix_ticks(5);
    double full = rms(channel(mix_ticks(20), 0));
    ASSERT_GT(full, 500.0);
    SP_SetMusicVolume(32768);
    mix_ticks(1);
    EXPECT_NEAR(rms(channel(mix_ticks(20), 0)) / full, 0.5, 0.01);
    SP_SetMusicVolume(0);
    mix_ticks(1);
    EXPECT_EQ(rms(channel(mix_ticks(20), 0)), 0.0);
}

TEST_F(Sound, StartPlaysTheSongFromItsBeginning)
{
    ASSERT_NE(start_sound(), 1);
    mix_ticks(10);
    EXPECT_EQ(rms(channel(mix_ticks(10), 0)), 0.0); // loaded, not started
    SP_Start();
    mix_ticks(2);
    double low = frequency(channel(mix_ticks(30), 0));
    EXPECT_NEAR(low, C4 / 64, 1.0);
    mix_ticks(120); // past row 16 (1.92 s)
    EXPECT_NEAR(frequency(channel(mix_ticks(20), 0)), 2 * low, 2.0);
    SP_Start();
    mix_ticks(2);
    EXPECT_NEAR(frequency(channel(mix_ticks(30), 0)), low, 1.0);
    SP_Stop();
    mix_ticks(1);
    EXPECT_EQ(rms(channel(mix_ticks(10), 0)), 0.0);
}

TEST_F(Sound, MixingRateIsKeptWithinRangeAndEveryTickGetsItsShare)
{
    struct {
        int asked, used;
    } cases[] = {{1000, 8000}, {22050, 22050}, {16000, 16000}, {96000, 44100}};
    for (const auto& c : cases) {
        SYS_Deinit();
        start_sound(c.asked);
        uint64_t before = out_frames_mixed;
        mix_ticks(70);
        EXPECT_EQ(out_frames_mixed - before, uint64_t(c.used)) << "asked " << c.asked;
    }
}

TEST_F(Sound, WavFileHoldsWhatWasMixed)
{
    SYS_Deinit();
    std::string wav = dir + "/out.wav";
    setenv("ZORVEX_AUDIO_OUT", wav.c_str(), 1);
    start_sound();
    uint64_t before = out_frames_mixed;
    SP_StartEffect(1, 1, 0, 65536, fixed(3.0), 32768);
    mix_ticks(35);
    SP_StopEffect(1);
    mix_ticks(35);
    uint64_t frames = out_frames_mixed - before;
    SYS_Deinit();
    unsetenv("ZORVEX_AUDIO_OUT");

    std::string bytes = read_text_file(wav);
    ASSERT_EQ(bytes.size(), 44 + frames * 4);
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(u32(4), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(24), uint32_t(RATE));
    EXPECT_EQ(u32(40), frames * 4);
    std::vector<int16_t> pcm((bytes.size() - 44) / 2);
    for (size_t i = 0; i < pcm.size(); i++)
        pcm[i] = int16_t(uint16_t(uint8_t(bytes[44 + 2 * i]) | uint8_t(bytes[45 + 2 * i]) << 8));
    std::vector<double> left = channel(pcm, 0);
    size_t half = left.size() / 2;
    std::vector<double> tone(left.begin() + 1000, left.begin() + half - 1000);
    std::vector<double> after(left.begin() + half + 1000, left.end());
    EXPECT_NEAR(frequency(tone), 3.0 * C4 / PERIOD, 3.0);
    EXPECT_NEAR(rms(tone), 16000 / std::sqrt(2.0), 100.0);
    EXPECT_EQ(rms(after), 0.0);
}

// Every SP_ call of a game, with files that do not even exist: nothing may happen.
void every_sound_call()
{
    int card = 0, port = 0, irq = 0, dma = 0;
    SP_SoundCardDetect(&card, &port, &irq, &dma);
    EXPECT_EQ(card, 1);
    SP_SetSoundCard(card, port, irq, dma);
    SP_SetMixingRate(22050);
    SP_SetInterpolation(1);
    SP_Load(2, "data\\nothere.xm", 2, "data\\nothere.xm", 4);
    SP_Start();
    SP_SetMusicVolume(0);
    SP_SetEffectsVolume(65536);
    SP_StartEffect(2, 6, 0, 65536, 131072, 32768);
    SP_ChangeEffect(2, 0, 0, 0);
    SP_StopEffect(4);
    mix_ticks(10);
    SP_Stop();
    SP_Unload();
    EXPECT_TRUE(out_captured.empty());
    EXPECT_EQ(out_kind, OUT_NONE);
}

TEST_F(Sound, NoSoundMakesEveryCallHarmless)
{
    no_sound = 1;
    every_sound_call();
    no_sound = 0;
}

TEST_F(Sound, NoAudioDeviceMakesEveryCallHarmless)
{
    unsetenv("ZORVEX_AUDIO");
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    every_sound_call();
    unsetenv("SDL_AUDIODRIVER");
}

TEST_F(Sound, DetectionOnThisMachinesAudioIsQuiet)
{
    // With or without a sound card here: no driver chatter on standard error.
    unsetenv("ZORVEX_AUDIO");
    testing::internal::CaptureStderr();
    int card = 0, port, irq, dma;
    SP_SoundCardDetect(&card, &port, &irq, &dma);
    SYS_Deinit();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(card == 1 || card == 13);
}

TEST_F(Sound, CardOneFromTheProgramSilencesAWorkingDevice)
{
    int card = 0, port, irq, dma;
    SP_SoundCardDetect(&card, &port, &irq, &dma);
    ASSERT_EQ(card, 13);
    SP_SetSoundCard(1, 0, 0, 0);
    SP_Load(2, "data\\nothere.xm", 2, "data\\nothere.xm", 4);
    SP_StartEffect(1, 1, 0, 65536, 65536, 32768);
    EXPECT_EQ(rms(channel(mix_ticks(5), 0)), 0.0);
}

TEST_F(Sound, SdlDeviceRunsTheMixerInItsAudioThread)
{
    unsetenv("ZORVEX_AUDIO");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    clock_virtual = false;
    ASSERT_EQ(start_sound(22050), 13);
    SP_Start();
    for (int i = 0; i < 20; i++) {
        SP_StartEffect(1 + i % 4, 1 + i % 7, 0, 65536, fixed(2.0 + i * 0.1), 32768);
        SP_ChangeEffect(2, 30000, fixed(2.5), 32768);
        clock_sleep_ms(5);
    }
    SP_Unload();
    SYS_Deinit();
    EXPECT_EQ(out_kind, OUT_NONE);
    unsetenv("SDL_AUDIODRIVER");
}

// A fatal exit reports the message through user_string; the child prints it for the check.
void print_report()
{
    std::fprintf(stderr, "%s\n", user_string);
}

TEST_F(Sound, MissingOrBrokenModuleEndsThroughTheFatalExitNamingTheFile)
{
    int card, port, irq, dma;
    SP_SoundCardDetect(&card, &port, &irq, &dma);
    SP_SetSoundCard(card, port, irq, dma);
    std::string broken = dir + "/broken.xm";
    ASSERT_TRUE(write_bytes(broken, {'E', 'x', 't', 'e', 'n', 'd', 'e', 'd', 1, 2, 3}));
    EXPECT_EXIT(
        {
            std::atexit(print_report);
            SP_Load(2, (dir + "/nothere.xm").c_str(), 2, bank.c_str(), 4);
        },
        testing::ExitedWithCode(255), "File <.*/nothere.xm> not found");
    EXPECT_EXIT(
        {
            std::atexit(print_report);
            SP_Load(2, song.c_str(), 2, broken.c_str(), 4);
        },
        testing::ExitedWithCode(255), "File <.*/broken.xm> is not a valid module");
}

TEST_F(Sound, ModuleNamesAreDosPaths)
{
    std::filesystem::create_directory(dir + "/DATA");
    std::filesystem::copy_file(song, dir + "/DATA/Proba.XM");
    ASSERT_EQ(chdir(dir.c_str()), 0);
    start_sound();
    SP_Load(2, "data\\proba.xm", 2, "bank.xm", 4);
    SP_Start();
    mix_ticks(2);
    EXPECT_GT(rms(channel(mix_ticks(10), 0)), 500.0);
    ASSERT_EQ(chdir("/"), 0);
}

// The game's own modules (made by mkassets) through the services, as the title screen and
// the race use them: every song sounds, every effect of the race's table sounds.
TEST_F(Sound, GamesModulesSoundThroughTheServices)
{
    ASSERT_EQ(chdir(ZV_GAME_DIR), 0);
    start_sound(22050);
    for (const char* name : {"data\\proba.xm", "data\\incident.xm"}) {
        SP_Load(2, name, 2, "data\\effects.xm", 4);
        SP_Start();
        std::vector<int16_t> v = mix_ticks(140);
        EXPECT_GT(rms(channel(v, 0)), 300.0) << name;
        size_t clipped = 0;
        for (int16_t x : v)
            clipped += x == 32767 || x == -32768;
        EXPECT_LT(clipped, v.size() / 100) << name;
    }
    SP_Stop();
    mix_ticks(2);
    struct {
        int channel, effect;
        double pitch;
    } table[] = {{1, 1, 3.0}, {1, 2, 3.0}, {1, 3, 3.0}, {1, 4, 2.4375}, {1, 5, 3.0},
                 {2, 6, 2.0}, {3, 7, 3.0}, {4, 8, 3.0}};
    for (const auto& e : table) {
        SP_StartEffect(e.channel, e.effect, 0, 65536, fixed(e.pitch), 32768);
        EXPECT_GT(rms(channel(mix_ticks(5), 0)), 300.0) << "effect " << e.effect;
        SP_StopEffect(e.channel);
        mix_ticks(2);
    }
    ASSERT_EQ(chdir("/"), 0);
}

} // namespace
