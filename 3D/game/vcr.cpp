// vcr: replay playback with VCR keys (see vcr.h).
#include "game/vcr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "3d_clip.h"
#include "3d_draw.h"
#include "3d_sprte.h"
#include "frame.h"
#include "game/autopilot.h"
#include "game/camera.h"
#include "game/gameflow.h"
#include "game/gameload.h"
#include "game/ghost.h"
#include "game/hud.h"
#include "game/race.h"
#include "game/racekeys.h"
#include "game/racestate.h"
#include "game/replay.h"
#include "game/timing.h"
#include "game/track.h"
#include "settings.h"
#include "scene.h"
#include "services/services.h"

bool vcr_seeking = false;

namespace {

// Services codes of the VCR keys.
enum : int { VK_SPACE = 32, VK_HOME = 200, VK_END = 202 };
constexpr int JUMP_STEPS = 5 * 70;
constexpr int SPEEDS = 5;
const int speed_quarters[SPEEDS] = {1, 2, 4, 8, 16};        // steps per retrace, in quarters
const char* const speed_names[SPEEDS] = {"0<25X", "0<5X", "1X", "2X", "4X"}; // '<' shows '.'

// A skid-mark object as the scene load left it (the race moves their points).
struct SKID_SAVE {
    OBJECT obj;
    VECTOR v[4];
    FACE face;
};

struct VCR {
    const REPLAY* rep = nullptr;
    std::vector<uint32_t> step_at; // steps run before each frame
    int cur = -1;                  // frame shown; -1 before the first
    bool paused = false;
    int speed = 2;                 // index into speed_quarters
    int budget = 0;                // quarter steps owed to the playback
    bool viewer_view = false;      // the viewer changed the view: recorded view keys are off
    std::vector<SKID_SAVE> skids;
    std::vector<uint8_t> clean;    // the frame shown, without the sign
};

VCR vcr;

int frame_count()
{
    return int(vcr.rep->frames.size());
}

int steps_of(int f)
{
    return f >= 0 && f < frame_count() ? frame_steps(vcr.rep->frames[size_t(f)]) : 1;
}

void save_skids()
{
    vcr.skids.clear();
    for (int i = 0; i < 256; i++) {
        const uint32_t index = uint32_t(first_wheel_track + i);
        if (index >= object_list.num_objects)
            break;
        const OBJECT& o = object_list.objects[index];
        SKID_SAVE s{};
        s.obj = o;
        if (o.vectors && o.num_points >= 4)
            std::memcpy(s.v, o.vectors, sizeof s.v);
        if (o.faces && o.num_faces >= 1)
            s.face = o.faces[0];
        vcr.skids.push_back(s);
    }
}

void restore_skids()
{
    for (size_t i = 0; i < vcr.skids.size(); i++) {
        OBJECT& o = object_list.objects[size_t(first_wheel_track) + i];
        const SKID_SAVE& s = vcr.skids[i];
        o = s.obj;
        if (o.vectors && o.num_points >= 4)
            std::memcpy(o.vectors, s.v, sizeof s.v);
        if (o.faces && o.num_faces >= 1)
            o.faces[0] = s.face;
    }
}

// The settings that carry over from race to race, as a replay records them.
REPLAY_VIEW current_view()
{
    return REPLAY_VIEW{show_radar, int8_t(detail_level), int8_t(low_res), int8_t(best_lap_num),
                       actual_camera, camera_angle, camera_height, camera_distance,
                       old_camera_height, old_camera_distance, CLIP_H};
}

void walk_camera_to(int mode)
{
    for (int i = 0; i < 4 && camera_mode != mode; i++)
        next_camera_mode();
}

// The race as at its start, in the recorded view or, once the viewer chose one, in theirs.
void reset_race()
{
    const int mode = camera_mode;
    const signed char radar = show_radar;
    const int detail = detail_level, half = low_res;
    walk_camera_to(1);
    restore_skids();
    race_restart_state();
    const REPLAY_VIEW& v = vcr.rep->view;
    actual_camera = v.actual_camera;
    camera_angle = v.camera_angle;
    best_lap_num = v.best_lap_num;
    if (vcr.viewer_view) {
        walk_camera_to(mode);
        show_radar = radar;
        detail_level = detail;
        set_half_height_view(half == 1);
    } else {
        show_radar = v.show_radar;
        detail_level = v.detail_level;
        set_half_height_view(v.low_res == 1);
    }
    prepare_tv_monitor(race_objects.tv_monitor);
    draw_panel();
    replay_rewind();
    // The replay's ghost is made by its own laps, as in a race without an earlier ghost.
    ghost_laps.clear();
    ghost_race_begin(vcr.rep->track_hash, vcr.rep->car);
    vcr.cur = -1;
}

int recorded_key(int f)
{
    return vcr.viewer_view ? 0 : kb_key_of(frame_key(vcr.rep->frames[size_t(f)]));
}

// Runs the next frame; draw: render and show it.
void next_frame(bool draw)
{
    const int f = vcr.cur + 1;
    vcr.cur = f;
    race_frame_work(draw, recorded_key(f));
    race_frame_advance(steps_of(f + 1));
}

// Runs frames on to target without sound or held keys, drawing the last three so that the
// TV monitor shows what it showed in the race.
void run_to(int target, bool draw)
{
    const signed char sound = no_sound;
    no_sound = 1;
    vcr_seeking = true;
    while (vcr.cur < target) {
        const bool last = vcr.cur + 1 == target;
        if (last) {
            no_sound = sound;
            vcr_seeking = false;
        }
        next_frame(draw && vcr.cur + 1 >= target - 2);
    }
    no_sound = sound;
    vcr_seeking = false;
}

void seek(int target)
{
    target = std::clamp(target, 0, frame_count() - 1);
    if (target <= vcr.cur)
        reset_race();
    run_to(target, true);
    vcr.budget = 0;
}

// The frame whose first step is nearest before or at step s.
int frame_at_step(long s)
{
    const auto it = std::upper_bound(vcr.step_at.begin(), vcr.step_at.end(), uint32_t(std::max(0L, s)));
    return int(it - vcr.step_at.begin()) - 1;
}

// The sign again over the frame shown (a paused frame whose sign changed).
void reshow()
{
    if (vcr.cur < 0 || vcr.clean.empty())
        return;
    std::memcpy(scr_buffer, vcr.clean.data(), vcr.clean.size());
    draw_replay_sign();
    copy_screen();
}

bool times_match(const REPLAY& r)
{
    if (replay_overrun || num_lap != r.laps_done)
        return false;
    for (int k = 0; k < MAX_LAPS; k++)
        if ((k < num_lap ? uint32_t(lap_times[k]) : 0u) != r.lap_times[k])
            return false;
    return (laps_to_drive <= 0 ? end_time : 0u) == r.race_time;
}

void view_key(int key)
{
    vcr.viewer_view = true;
    if (vcr.paused) {
        // A paused frame is shown again in the new view.
        buffered_key(key);
        const int at = vcr.cur;
        reset_race();
        run_to(at, true);
    } else {
        buffered_key(key);
    }
}

// One key of the viewer; false on Esc.
bool vcr_key(int key)
{
    const int last = frame_count() - 1;
    switch (key) {
    case 0:
        return true;
    case 27:
        return false;
    case VK_SPACE:
        if (vcr.cur >= last && vcr.paused)
            seek(0);
        vcr.paused = !vcr.paused;
        break;
    case KEY_RIGHT:
        if (vcr.paused && vcr.cur < last)
            seek(vcr.cur + 1);
        break;
    case KEY_LEFT:
        if (vcr.paused && vcr.cur > 0)
            seek(vcr.cur - 1);
        break;
    case '1': case '2': case '3': case '4': case '5':
        vcr.speed = key - '1';
        break;
    case KEY_PGUP:
        seek(frame_at_step(long(vcr.step_at[size_t(std::max(vcr.cur, 0))]) - JUMP_STEPS));
        break;
    case KEY_PGDN:
        seek(frame_at_step(long(vcr.step_at[size_t(std::max(vcr.cur, 0))]) + JUMP_STEPS));
        break;
    case VK_HOME:
        seek(0);
        break;
    case VK_END:
        seek(last);
        break;
    case 'g':
    case 'G':
        ghost_on = !ghost_on;
        break;
    default:
        if (replay_key_code(key) != RKEY_NONE)
            view_key(key);
        return true;
    }
    reshow();
    return true;
}

// Frames owed to the playback this retrace, run with only the last one drawn.
void play_on()
{
    const int last = frame_count() - 1;
    if (vcr.paused || vcr.cur >= last)
        return;
    vcr.budget += speed_quarters[vcr.speed];
    int n = 0;
    int cost = 0;
    while (vcr.cur + n < last && vcr.budget >= cost + 4 * steps_of(vcr.cur + n + 1)) {
        cost += 4 * steps_of(vcr.cur + n + 1);
        n++;
    }
    if (n == 0)
        return;
    vcr.budget -= cost;
    for (int i = 0; i < n; i++)
        next_frame(i == n - 1);
    if (vcr.cur >= last) {
        vcr.paused = true;
        reshow();
    }
}

void playback_loop()
{
    while (vcr_key(KB_GetKey())) {
        play_on();
        VB_WaitCounter();
        VB_ResetCounter();
    }
}

bool refuse(std::string* msg, const std::string& text)
{
    *msg = text;
    return false;
}

// Checks that the replay was recorded on these track and car files.
bool same_files(const REPLAY& r, const char* track, std::string* msg)
{
    uint64_t h;
    if (!hash_file(track, &h))
        return refuse(msg, std::string("Cannot read the track ") + track);
    if (h != r.track_hash)
        return refuse(msg, std::string("The replay was recorded on another track than ") + track);
    if (!hash_file(car_file(r.car), &h) || h != r.car_hash)
        return refuse(msg, std::string("The replay was recorded with another car file than ") + car_file(r.car));
    return true;
}

void set_view(const REPLAY_VIEW& v)
{
    camera_height = v.camera_height;
    camera_distance = v.camera_distance;
    old_camera_height = v.old_camera_height;
    old_camera_distance = v.old_camera_distance;
    CLIP_H = v.clip_h;
    init_clip_vol();
    show_radar = v.show_radar;
    detail_level = v.detail_level;
    low_res = v.low_res;
    actual_camera = v.actual_camera;
    camera_angle = v.camera_angle;
    best_lap_num = v.best_lap_num;
}

} // namespace

void draw_replay_sign()
{
    const int w = int(GSCREEN_WIDTH), h = int(GSCREEN_HEIGHT);
    if (!scr_buffer || !spr_font.data || h < 20)
        return;
    vcr.clean.assign(scr_buffer, scr_buffer + size_t(w) * size_t(h));
    // The race's own time, as the dashboard shows it (0 through the countdown, held at the
    // finish), so that the sign and the race's clocks agree.
    char t[16], text[48];
    format_time(dashboard_time(), t, sizeof t);
    const bool at_end = vcr.rep && vcr.cur >= frame_count() - 1;
    std::snprintf(text, sizeof text, "REPLAY %s %s", t,
                  at_end ? "END" : vcr.paused ? "PAUSE" : speed_names[vcr.speed]);
    put_string(text, scr_buffer + (h - 10) * w + 10, &spr_font, w, 5, 7, 5, 48);
}

bool play_replay(const char* track, const char* path, std::string* msg)
{
    static REPLAY rep;
    if (!read_replay_file(path, &rep, msg))
        return false;
    if (!same_files(rep, track, msg))
        return false;
    const REPLAY_VIEW before = current_view();
    const int car_before = car_num, laps_before = laps_per_race;
    load_race_graphics();
    car_num = rep.car;
    laps_per_race = rep.laps;
    load_race_scene(track);
    vcr = VCR{};
    vcr.rep = &rep;
    replay_source = &rep;
    vcr.step_at.resize(rep.frames.size());
    uint32_t s = 0;
    for (size_t f = 0; f < rep.frames.size(); f++) {
        vcr.step_at[f] = s;
        s += uint32_t(frame_steps(rep.frames[f]));
    }
    save_skids();
    set_view(rep.view);
    std::vector<GHOST_LAP> own_ghosts;
    ghost_swap_store(&own_ghosts);
    replay_playing = true;
    race_begin();
    autopilot_on = false;
    bool ok = true;
    if (rep.frames.empty()) {
        ok = refuse(msg, "The replay holds no race");
    } else {
        reset_race();
        run_to(frame_count() - 1, false);
        if (!times_match(rep)) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "The replay's race runs differently in this version of the game "
                          "(recorded by version %s): its times do not come out the same",
                          rep.program);
            ok = refuse(msg, text);
        } else {
            std::printf("Replay of %s: the re-simulated race gives the recorded times\n", path);
            print_race_result();
            std::fflush(stdout);
        }
    }
    if (ok) {
        reset_race();
        vcr.budget = 0;
        playback_loop();
    }
    race_end();
    replay_playing = false;
    ghost_swap_store(&own_ghosts);
    replay_source = nullptr;
    vcr.rep = nullptr;
    set_view(before);
    car_num = car_before;
    laps_per_race = laps_before;
    return ok;
}
