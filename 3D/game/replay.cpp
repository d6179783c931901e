// replay: recording, the replay file and the recorded inputs in playback (see replay.h).
#include "game/replay.h"
#include "mylib/safefile.h"
#include "mylib/userdirs.h"


#include <cerrno>
#include <cstdio>
#include <cstring>

#include "3d_clip.h"
#include "3d_draw.h"
#include "game/camera.h"
#include "game/gameload.h"
#include "game/racekeys.h"
#include "game/timing.h"
#include "game/autopilot.h"
#include "mylib/clock.h"
#include "mylib/dosfile.h"
#include "settings.h"
#include "scene.h"

const char REPLAY_PROGRAM[8] = "0.9";
static const char MAGIC[4] = {'Z', 'V', 'R', 'P'};

REPLAY the_record;
bool replay_recording = false;
bool replay_playing = false;
const REPLAY* replay_source = nullptr;
bool replay_overrun = false;

static size_t step_pos = 0, cur_step = 0, clock_pos = 0;

uint8_t drive_bits(const DRIVE_KEYS& k)
{
    return uint8_t(k.up | k.down << 1 | k.left << 2 | k.right << 3 | k.shift << 4 | k.ctrl << 5 |
                   k.alt << 6);
}

DRIVE_KEYS drive_keys_of(uint8_t b)
{
    DRIVE_KEYS k;
    k.up = b & 1;
    k.down = b & 2;
    k.left = b & 4;
    k.right = b & 8;
    k.shift = b & 16;
    k.ctrl = b & 32;
    k.alt = b & 64;
    return k;
}

int frame_steps(uint32_t f)
{
    return int(f >> 3);
}

int frame_key(uint32_t f)
{
    return f & 7;
}

int replay_key_code(int kb_key)
{
    switch (kb_key) {
    case 'r':
    case 'R':
        return RKEY_RADAR;
    case KEY_F3:
        return RKEY_F3;
    case KEY_F7:
        return RKEY_F7;
    case KEY_F9:
        return RKEY_F9;
    case KEY_F10:
        return RKEY_F10;
    default:
        return RKEY_NONE;
    }
}

int kb_key_of(int rkey)
{
    static const int codes[RKEY_COUNT] = {0, 'r', KEY_F3, KEY_F7, KEY_F9, KEY_F10};
    return rkey >= 0 && rkey < RKEY_COUNT ? codes[rkey] : 0;
}

bool hash_file(const char* path, uint64_t* hash)
{
    FILE* f = dos_fopen(path, "rb");
    if (!f)
        return false;
    uint64_t h = 14695981039346656037ull;
    unsigned char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        for (size_t i = 0; i < n; i++)
            h = (h ^ buf[i]) * 1099511628211ull;
    const bool ok = !std::ferror(f);
    std::fclose(f);
    *hash = h;
    return ok;
}

uint32_t crc32_of(const uint8_t* data, size_t n)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; i++) {
        c ^= data[i];
        for (int k = 0; k < 8; k++)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// ---- encoding: little-endian fields, unsigned LEB128 varints, runs of (length, value) ----

namespace {

struct WRITER {
    std::vector<uint8_t> out;
    void u8(uint32_t v) { out.push_back(uint8_t(v)); }
    void u16(uint32_t v) { u8(v & 0xFF); u8(v >> 8); }
    void u32(uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); }
    void u64(uint64_t v) { u32(uint32_t(v)); u32(uint32_t(v >> 32)); }
    void f32(float f) { uint32_t v; std::memcpy(&v, &f, 4); u32(v); }
    void var(uint64_t v)
    {
        while (v >= 0x80) {
            u8(uint32_t(v & 0x7F) | 0x80);
            v >>= 7;
        }
        u8(uint32_t(v));
    }
};

struct READER {
    const uint8_t* p;
    size_t n, pos = 0;
    bool bad = false;
    uint32_t u8()
    {
        if (pos >= n) {
            bad = true;
            return 0;
        }
        return p[pos++];
    }
    uint32_t u16() { const uint32_t lo = u8(); return lo | u8() << 8; }
    uint32_t u32() { const uint32_t lo = u16(); return lo | u16() << 16; }
    uint64_t u64() { const uint64_t lo = u32(); return lo | uint64_t(u32()) << 32; }
    float f32() { const uint32_t v = u32(); float f; std::memcpy(&f, &v, 4); return f; }
    uint64_t var()
    {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const uint32_t b = u8();
            v |= uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80))
                return v;
        }
        bad = true;
        return 0;
    }
};

uint64_t zigzag(int32_t v)
{
    return uint64_t((uint32_t(v) << 1) ^ uint32_t(v >> 31));
}

int32_t unzigzag(uint64_t v)
{
    return int32_t(uint32_t(v >> 1) ^ (0u - uint32_t(v & 1)));
}

// Runs of equal values: run count, then (length, value) per run.
template <class T, class ToBits>
void put_runs(WRITER& w, const std::vector<T>& v, ToBits bits)
{
    std::vector<std::pair<uint64_t, uint64_t>> runs;
    for (size_t i = 0; i < v.size();) {
        size_t j = i + 1;
        while (j < v.size() && v[j] == v[i])
            j++;
        runs.emplace_back(j - i, bits(v[i]));
        i = j;
    }
    w.var(runs.size());
    for (const auto& r : runs) {
        w.var(r.first);
        w.var(r.second);
    }
}

// Reads runs into exactly count values; false on any disagreement with count.
template <class T, class FromBits>
bool get_runs(READER& r, std::vector<T>* v, uint32_t count, FromBits from)
{
    const uint64_t nruns = r.var();
    if (r.bad || nruns > count)
        return false;
    v->clear();
    v->reserve(count);
    for (uint64_t k = 0; k < nruns; k++) {
        const uint64_t len = r.var();
        const uint64_t bits = r.var();
        if (r.bad || len == 0 || len > count - v->size())
            return false;
        T value;
        if (!from(bits, &value))
            return false;
        v->insert(v->end(), size_t(len), value);
    }
    return v->size() == count;
}

// The steps: first the steps at which the menu paused the race (count, then the distance
// from the previous one), then runs of driving keys, one byte each with bit 7 telling that
// a varint of the run's length - 2 follows (a run of one step is a single byte).
void put_steps(WRITER& w, const std::vector<uint8_t>& steps)
{
    std::vector<uint64_t> menus;
    for (size_t i = 0; i < steps.size(); i++)
        if (steps[i] & STEP_MENU)
            menus.push_back(i);
    w.var(menus.size());
    uint64_t prev = 0;
    for (uint64_t m : menus) {
        w.var(m - prev);
        prev = m;
    }
    std::vector<std::pair<uint8_t, uint64_t>> runs;
    for (size_t i = 0; i < steps.size();) {
        size_t j = i + 1;
        while (j < steps.size() && (steps[j] & 0x7F) == (steps[i] & 0x7F))
            j++;
        runs.emplace_back(uint8_t(steps[i] & 0x7F), j - i);
        i = j;
    }
    w.var(runs.size());
    for (const auto& r : runs) {
        w.u8(r.first | (r.second > 1 ? 0x80u : 0u));
        if (r.second > 1)
            w.var(r.second - 2);
    }
}

bool get_steps(READER& r, std::vector<uint8_t>* steps, uint32_t count)
{
    const uint64_t nmenus = r.var();
    if (r.bad || nmenus > count)
        return false;
    std::vector<uint64_t> menus;
    uint64_t at = 0;
    for (uint64_t k = 0; k < nmenus; k++) {
        at += r.var();
        if (r.bad || at >= count || (k > 0 && at == menus.back()))
            return false;
        menus.push_back(at);
    }
    const uint64_t nruns = r.var();
    if (r.bad || nruns > count)
        return false;
    steps->clear();
    steps->reserve(count);
    for (uint64_t k = 0; k < nruns; k++) {
        const uint32_t b = r.u8();
        const uint64_t len = b & 0x80 ? r.var() + 2 : 1;
        if (r.bad || len > count - steps->size())
            return false;
        steps->insert(steps->end(), size_t(len), uint8_t(b & 0x7F));
    }
    if (steps->size() != count)
        return false;
    for (uint64_t m : menus)
        (*steps)[size_t(m)] |= STEP_MENU;
    return true;
}

void put_view(WRITER& w, const REPLAY_VIEW& v)
{
    w.u8(uint8_t(v.show_radar));
    w.u8(uint8_t(v.detail_level));
    w.u8(uint8_t(v.low_res));
    w.u8(uint8_t(v.best_lap_num));
    w.u32(uint32_t(v.actual_camera));
    for (float f : {v.camera_angle, v.camera_height, v.camera_distance, v.old_camera_height,
                    v.old_camera_distance, v.clip_h})
        w.f32(f);
}

void get_view(READER& r, REPLAY_VIEW* v)
{
    v->show_radar = int8_t(r.u8());
    v->detail_level = int8_t(r.u8());
    v->low_res = int8_t(r.u8());
    v->best_lap_num = int8_t(r.u8());
    v->actual_camera = int32_t(r.u32());
    for (float* f : {&v->camera_angle, &v->camera_height, &v->camera_distance,
                     &v->old_camera_height, &v->old_camera_distance, &v->clip_h})
        *f = r.f32();
}

// Values a race can have; anything else comes from a damaged file.
bool view_sane(const REPLAY_VIEW& v)
{
    return (v.show_radar == 0 || v.show_radar == 1) && v.detail_level >= 0 && v.detail_level <= 3 &&
           (v.low_res == 0 || v.low_res == 1) && v.best_lap_num >= 0 && v.best_lap_num < MAX_LAPS &&
           v.actual_camera >= 0 && v.clip_h >= 400 && v.clip_h <= 1900 && v.camera_height > -1000 &&
           v.camera_height < 0 && v.camera_distance >= 0 && v.camera_distance <= 200 &&
           v.old_camera_height > -1000 && v.old_camera_height < 0 && v.old_camera_distance >= 0 &&
           v.old_camera_distance <= 200 && v.camera_angle == v.camera_angle;
}

} // namespace

// Header layout (little-endian), REPLAY_HEADER_BYTES long:
//   0 magic "ZVRP"   4 format version u16   6 header size u16   8 program version char[8]
//  16 track hash u64  24 car hash u64  32 car u8  33 laps u8  34 laps done u8  35 zero
//  36 lap times u32 x 5  56 race time u32  60 frames u32  64 steps u32  68 clock readings u32
//  72 body bytes u32  76 body CRC-32 u32  80 view at the start (36 bytes)  116 clock base u32
// 120 zero  124 CRC-32 of bytes 0..123. The body: the frame, step and clock streams.
std::vector<uint8_t> encode_replay(const REPLAY& r)
{
    WRITER body;
    put_runs(body, r.frames, [](uint32_t f) { return uint64_t(f); });
    put_steps(body, r.steps);
    put_runs(body, r.clocks, [](int32_t c) { return zigzag(c); });
    WRITER h;
    for (char c : MAGIC)
        h.u8(uint8_t(c));
    h.u16(REPLAY_VERSION);
    h.u16(REPLAY_HEADER_BYTES);
    for (int i = 0; i < 8; i++)
        h.u8(uint8_t(r.program[i]));
    h.u64(r.track_hash);
    h.u64(r.car_hash);
    h.u8(uint32_t(r.car));
    h.u8(uint32_t(r.laps));
    h.u8(uint32_t(r.laps_done));
    h.u8(0);
    for (uint32_t t : r.lap_times)
        h.u32(t);
    h.u32(r.race_time);
    h.u32(uint32_t(r.frames.size()));
    h.u32(uint32_t(r.steps.size()));
    h.u32(uint32_t(r.clocks.size()));
    h.u32(uint32_t(body.out.size()));
    h.u32(crc32_of(body.out.data(), body.out.size()));
    put_view(h, r.view);
    h.u32(r.clock_base);
    while (h.out.size() < size_t(REPLAY_HEADER_BYTES - 4))
        h.u8(0);
    h.u32(crc32_of(h.out.data(), h.out.size()));
    h.out.insert(h.out.end(), body.out.begin(), body.out.end());
    return h.out;
}

static bool fail(std::string* msg, const char* text)
{
    *msg = text;
    return false;
}

bool decode_replay(const uint8_t* data, size_t n, REPLAY* r, std::string* msg)
{
    if (n < 8)
        return fail(msg, "The replay file is too short to be a replay");
    if (std::memcmp(data, MAGIC, 4) != 0)
        return fail(msg, "This file is not a Zorvex replay");
    READER h{data, n};
    h.pos = 4;
    const uint32_t version = h.u16();
    if (version > REPLAY_VERSION)
        return fail(msg, "The replay was made by a newer version of the game");
    if (version == 0 || h.u16() != uint32_t(REPLAY_HEADER_BYTES))
        return fail(msg, "The replay file is damaged");
    if (n < size_t(REPLAY_HEADER_BYTES))
        return fail(msg, "The replay file is cut short in its header");
    READER tail{data + REPLAY_HEADER_BYTES - 4, 4};
    if (tail.u32() != crc32_of(data, REPLAY_HEADER_BYTES - 4))
        return fail(msg, "The replay file is damaged (header checksum)");
    for (int i = 0; i < 8; i++)
        r->program[i] = char(h.u8());
    r->program[7] = 0;
    r->track_hash = h.u64();
    r->car_hash = h.u64();
    r->car = int(h.u8());
    r->laps = int(h.u8());
    r->laps_done = int(h.u8());
    h.u8();
    for (uint32_t& t : r->lap_times)
        t = h.u32();
    r->race_time = h.u32();
    const uint32_t nframes = h.u32(), nsteps = h.u32(), nclocks = h.u32();
    const uint32_t body_bytes = h.u32(), body_crc = h.u32();
    get_view(h, &r->view);
    r->clock_base = h.u32();
    if (r->car < 0 || r->car > 2 || (r->laps != 3 && r->laps != 5) || r->laps_done > r->laps ||
        nsteps > REPLAY_MAX_STEPS || nframes > nsteps || nclocks > nframes + 2 * nsteps + 1 ||
        !view_sane(r->view))
        return fail(msg, "The replay file is damaged (header values)");
    if (n - REPLAY_HEADER_BYTES < body_bytes)
        return fail(msg, "The replay file is cut short: its controls are incomplete");
    if (n - REPLAY_HEADER_BYTES > body_bytes)
        return fail(msg, "The replay file is damaged (bytes after its end)");
    const uint8_t* body = data + REPLAY_HEADER_BYTES;
    if (crc32_of(body, body_bytes) != body_crc)
        return fail(msg, "The replay file is damaged (controls checksum)");
    READER b{body, body_bytes};
    const bool ok = get_runs(b, &r->frames, nframes, [](uint64_t v, uint32_t* out) {
                        *out = uint32_t(v);
                        return v <= (uint64_t(REPLAY_MAX_STEPS) << 3 | 7);
                    }) &&
                    get_steps(b, &r->steps, nsteps) &&
                    get_runs(b, &r->clocks, nclocks, [](uint64_t v, int32_t* out) {
                        *out = unzigzag(v);
                        return v <= 0xFFFFFFFFull;
                    });
    if (!ok || b.pos != body_bytes)
        return fail(msg, "The replay file is damaged (controls)");
    uint64_t total = 0;
    for (uint32_t f : r->frames)
        total += uint64_t(frame_steps(f));
    if (total != nsteps)
        return fail(msg, "The replay file is damaged (frames and steps disagree)");
    for (uint32_t f : r->frames)
        if (frame_key(f) >= RKEY_COUNT)
            return fail(msg, "The replay file is damaged (keys)");
    return true;
}

bool read_replay_file(const char* path, REPLAY* r, std::string* msg)
{
    FILE* f = dos_fopen(path, "rb");
    if (!f) {
        *msg = std::string("Cannot open the replay ") + path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<uint8_t> data;
    unsigned char buf[8192];
    size_t got;
    // A replay of the longest race is far below this; a bigger file is not one of ours.
    const size_t limit = size_t(REPLAY_HEADER_BYTES) + 16 * size_t(REPLAY_MAX_STEPS);
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0 && data.size() <= limit)
        data.insert(data.end(), buf, buf + got);
    const bool failed = std::ferror(f);
    std::fclose(f);
    if (failed)
        return fail(msg, "The replay file cannot be read");
    if (data.size() > limit)
        return fail(msg, "The replay file is damaged (too long)");
    return decode_replay(data.data(), data.size(), r, msg);
}

bool write_file_atomically(const char* path, const std::vector<uint8_t>& bytes, std::string* msg)
{
    if (safe_replace(path, bytes.data(), bytes.size()))
        return true;
    *msg = std::string("Cannot write ") + path + ": " + std::strerror(errno);
    return false;
}

bool write_replay_file(const char* path, const REPLAY& r, std::string* msg)
{
    if (write_file_atomically(path, encode_replay(r), msg))
        return true;
    *msg = "Cannot write the replay " + msg->substr(std::strlen("Cannot write "));
    return false;
}

std::string replay_folder()
{
    // A build folder keeps its replays beside the highscore table; an installed game keeps
    // them in a folder of their own among the user's data.
    if (writes_in_current_folder())
        return "data";
    const std::string dir = std::string(user_data_dir()) + "/replays";
    make_folders(dir);
    return dir;
}

std::string replay_path(const char* name)
{
    return replay_folder() + "/" + name;
}

// ---- recording ----

void replay_record_begin(const char* track, int car, int laps)
{
    REPLAY& r = the_record;
    r = REPLAY{};
    std::memcpy(r.program, REPLAY_PROGRAM, sizeof r.program);
    // A file that cannot be read hashes as 0: such a race cannot be replayed anyway.
    if (!hash_file(track, &r.track_hash))
        r.track_hash = 0;
    if (!hash_file(car_file(car), &r.car_hash))
        r.car_hash = 0;
    r.car = car;
    r.laps = laps;
    // The autopilot's steady clock counts from the race start, the program clock from the
    // program start.
    r.clock_base = autopilot_on && no_sync ? 0 : uint32_t(clock_ticks());
    r.view = REPLAY_VIEW{show_radar, int8_t(detail_level), int8_t(low_res), int8_t(best_lap_num),
                         actual_camera, camera_angle, camera_height, camera_distance,
                         old_camera_height, old_camera_distance, CLIP_H};
    r.frames.reserve(70 * 60 * 5);
    r.steps.reserve(70 * 60 * 5);
    r.clocks.reserve(70 * 60 * 5);
    replay_recording = true;
}

void replay_record_finish()
{
    REPLAY& r = the_record;
    r.laps_done = num_lap;
    for (int k = 0; k < MAX_LAPS; k++)
        r.lap_times[k] = k < num_lap ? uint32_t(lap_times[k]) : 0;
    r.race_time = laps_to_drive <= 0 ? end_time : 0;
    replay_recording = false;
}

std::string replay_save_error;

bool save_last_replay()
{
    std::string msg;
    if (write_replay_file(replay_path(LAST_RACE_FILE).c_str(), the_record, &msg))
        return true;
    std::fprintf(stderr, "%s\n", msg.c_str());
    replay_save_error = msg;
    return false;
}

// ---- the race's hooks ----

void replay_rewind()
{
    step_pos = cur_step = clock_pos = 0;
    replay_overrun = false;
}

// The clock reading a race at 70 steps per second would have now; readings are stored as
// their distance from it, mostly 0.
static int64_t clock_base()
{
    const REPLAY* r = replay_recording ? &the_record : replay_source;
    return (int64_t(r ? r->clock_base : 0) + own_vb_count) * 100 / 70;
}

void replay_step_begin()
{
    if (replay_recording) {
        the_record.steps.push_back(0);
        return;
    }
    if (!replay_playing)
        return;
    cur_step = step_pos++;
    if (cur_step >= replay_source->steps.size()) {
        replay_overrun = true;
        return;
    }
    // The menu's pause moved the start time on by the time it was open.
    if (replay_source->steps[cur_step] & STEP_MENU) {
        const uint32_t begin = replay_clock();
        start_time += replay_clock() - begin;
    }
}

void replay_note_menu()
{
    if (replay_recording && !the_record.steps.empty())
        the_record.steps.back() |= STEP_MENU;
}

void replay_note_drive(const DRIVE_KEYS& k)
{
    if (replay_recording && !the_record.steps.empty())
        the_record.steps.back() |= drive_bits(k);
}

DRIVE_KEYS replay_drive_keys()
{
    // The step was entered through replay_step_begin, which set cur_step.
    if (cur_step >= replay_source->steps.size()) {
        replay_overrun = true;
        return DRIVE_KEYS{};
    }
    return drive_keys_of(replay_source->steps[cur_step] & 0x7F);
}

void replay_note_clock(uint32_t t)
{
    if (replay_recording)
        the_record.clocks.push_back(int32_t(int64_t(t) - clock_base()));
}

uint32_t replay_clock()
{
    if (clock_pos >= replay_source->clocks.size()) {
        replay_overrun = true;
        return uint32_t(clock_base());
    }
    return uint32_t(clock_base() + replay_source->clocks[clock_pos++]);
}

void replay_note_frame(int steps, int key)
{
    if (replay_recording)
        the_record.frames.push_back(uint32_t(steps) << 3 | uint32_t(replay_key_code(key)));
}
