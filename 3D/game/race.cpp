// race: show_game: set-up, frame loop, rendering passes and tear-down (see race.h).
#include "game/race.h"

#include <chrono>
#include <cmath>
#include <cstring>

#include "3d_clip.h"
#include "3d_draw.h"
#include "3d_fill.h"
#include "3d_img.h"
#include "3d_trans.h"
#include "3d_vecs.h"
#include "frame.h"
#include "game/autopilot.h"
#include "game/camera.h"
#include "game/gamemenu.h"
#include "game/ghost.h"
#include "game/car.h"
#include "game/hud.h"
#include "game/racekeys.h"
#include "game/racestate.h"
#include "game/replay.h"
#include "game/scenery.h"
#include "game/skid.h"
#include "game/timing.h"
#include "game/track.h"
#include "game/vcr.h"
#include "settings.h"
#include "mylib/clock.h"
#include "mylib/display.h"
#include "mylib/errors.h"
#include "mylib/events.h"
#include "mylib/vgaio.h"
#include "services/services.h"

RACE_OBJECTS race_objects;
RACE_PROFILE race_profile;
std::string race_track_file;

static signed char exit_flag = 0;

void find_race_objects()
{
    RACE_OBJECTS& o = race_objects;
    static const char* tires[4] = {"Tire00", "Tire01", "Tire02", "Tire03"};
    for (int i = 0; i < 4; i++)
        o.tire[i] = find_object_by_name(tires[i]);
    o.car = find_object_by_name("car");
    o.giant_wheel = find_object_by_name("giant_w1");
    o.donut = find_object_by_name("donut");
    o.road = find_object_by_name("Road");
    o.tv_monitor = find_object_by_name("TV-MONITOR");
    o.chopper = find_object_by_name("chopper");
    o.rotor1 = find_object_by_name("rotor1");
    o.rotor2 = find_object_by_name("rotor2");
    o.radar = find_object_by_name("Radar");
    if (!o.road)
        FATAL_MSG("The track has no object \"Road\": it cannot be raced on");
    if (o.road->num_faces / 5 < 4)
        FATAL_MSG("The object \"Road\" needs at least 4 road elements (20 faces)");
    if (o.road->num_faces / 5 > MAX_ROAD_ELEMENTS)
        FATAL_MSG("The object \"Road\" has more than 300 road elements (1504 faces or more)");
    if (!o.radar)
        FATAL_MSG("The track has no object \"Radar\": it cannot be raced on");
}

static CAR_OBJECTS car_objects()
{
    CAR_OBJECTS c;
    c.body = race_objects.car;
    for (int i = 0; i < 4; i++)
        c.tire[i] = race_objects.tire[i];
    return c;
}

static void start_sound()
{
    if (no_sound)
        return;
    int card = 1, port = 0, irq = 0, dma = 0;
    SP_SoundCardDetect(&card, &port, &irq, &dma);
    if (card == 1) {
        no_sound = 1;
        return;
    }
    SP_SetSoundCard(card, port, irq, dma);
    SP_SetMixingRate(mixing);
    SP_SetInterpolation(interpolate);
    SP_Load(2, "data\\incident.xm", 2, "data\\effects.xm", 4);
}

void race_begin()
{
    init_timing();
    bang_count = 0;
    camera_mode = 1;
    camera_blink = 0;
    exit_flag = 0;
    find_race_objects();
    prepare_tv_monitor(race_objects.tv_monitor);
    init_track(race_objects.road);
    init_car();
    set_video_mode(MODE_320);
    // The mode switch shows lines at their normal height; a race that follows one left in
    // the half-height view keeps showing that view at full height.
    set_half_height_view(low_res == 1);
    start_sound();
    VB_Init(70, 1);
    KB_Init();
    KB_SetCountry(1);
    SP_SetMusicVolume(0);
    SP_Start();
    SP_StartEffect(2, 6, 0, 65536, 131072, 32768);
    load_race_palette();
    // The fillers draw into the frame buffers and shading table of this run; binding them
    // again here costs nothing and keeps the race independent of who bound them first.
    init_fill_pointers();
    init_clip_vol();
    draw_panel();
    std::memset(z_buffer, 0, sizeof(uint32_t) * size_t(GSCREEN_WIDTH) * size_t(GSCREEN_HEIGHT));
    clear_screen();
    init_camera();
    init_skid_marks();
    init_scenery();
    init_wheel_pivots(car_objects());
    init_autopilot();
    total_frames = 0;
    turn_count = 0;
    init_road_elements();
    VB_ResetCounter();
    own_vb_count = 0;
    best_lap = 6000;
    rept = 1;
    // Every race records its controls, unless it is a replay being played.
    if (!replay_playing) {
        replay_record_begin(race_track_file.c_str(), car_num, laps_per_race);
        ghost_race_begin(the_record.track_hash, car_num);
    }
}

void race_restart_state()
{
    init_timing();
    bang_count = 0;
    camera_blink = 0;
    exit_flag = 0;
    init_track(race_objects.road);
    init_car();
    init_camera();
    init_skid_marks();
    init_scenery();
    turn_count = 0;
    init_road_elements();
    own_vb_count = 0;
    best_lap = 6000;
    rept = 1;
}

static void esc_key()
{
    if (!KB_Status(KEY_ESC) && !autopilot_wants_exit())
        return;
    if (finish_flag) {
        exit_flag = 1;
        game_mode = 5;
        return;
    }
    // Continue (0) goes on racing; new game, restart and quit (1..3) end the race.
    replay_note_menu();
    const int choice = game_menu();
    if (choice >= MENU_CONTINUE && choice <= MENU_QUIT)
        game_mode = choice + 1;
    if (choice >= MENU_NEW_GAME && choice <= MENU_QUIT)
        exit_flag = 1;
}

void physics_step()
{
    remember_car_state();
    const VECTOR step_start_middle = car_middle;
    replay_step_begin();
    // A replay is left through its own keys; the race's Esc and menu are not part of it.
    if (!replay_playing)
        esc_key();
    if (own_vb_count > GREEN_LIGHT)
        drive_car(read_drive_keys(), laps_to_drive > 0);
    orient_car();
    const int laps_before = num_lap;
    if (find_and_judge(speed)) {
        lap_end();
        final_blinks = 0;
    }
    ghost_step(num_lap > laps_before, num_lap > laps_before ? uint32_t(lap_times[num_lap - 1]) : 0);
    test_collisions();
    if (collision_flag) {
        const float roll = answer_collision();
        if (camera_mode == 1)
            a1.p[2] = roll;
    }
    lay_skid_marks();
    camera_step(step_start_middle);
    held_setting_keys();
}

static long long now_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

static void object_matrices()
{
    build_car_matrices(car_objects(), world_total);
    SCENERY_OBJECTS s = {race_objects.giant_wheel, race_objects.donut, race_objects.chopper,
                         race_objects.rotor1, race_objects.rotor2};
    animate_scenery(s, world_total, rept);
    if (show_radar)
        build_radar_matrix(race_objects.radar);
    const long r = std::lround((double(winkel1) + 3.1415192654) * 81.4892344667523 * 3);
    game_hgr_rot = int(((r % 512) + 512) % 512);
}

static void render(long long* t_draw_start)
{
    OBJECT* radar = race_objects.radar;
    show_all_objects = 1;
    selected_object = 0;
    init_3d_transformation();
    do_3d_transformation(a1, trans1, translate, EVECTOR1);
    radar->flags |= 1;
    finish_3d_transformation();
    *t_draw_start = now_ns();
    init_screen_background();
    draw_world();
    get_tv_screen();
    if (show_radar) {
        radar->flags &= ~1u;
        show_all_objects = 0;
        selected_object = int32_t(radar - object_list.objects);
        draw_world();
    }
    draw_ghost();
}

// Waits for the next retrace unless steps are due and returns the steps for the next frame.
static int pace()
{
    int steps;
    if (no_sync) {
        // One step per frame; a scripted run still moves its virtual clock one tick.
        if (clock_virtual) {
            VB_WaitCounter();
        } else {
            display_present();
            pump_events();
        }
        steps = 1;
    } else {
        steps = int(VB_WaitCounter());
    }
    VB_ResetCounter();
    return steps;
}

void race_frame_work(bool draw, int key)
{
    const int steps = rept;
    const long long t0 = now_ns();
    current_time = race_clock();
    camera_frame_start(direction, speed);
    for (r_val = 0; r_val < rept; r_val++)
        physics_step();
    object_matrices();
    const long long t1 = now_ns();
    long long t2 = t1;
    if (draw)
        render(&t2);
    const long long t3 = now_ns();
    countdown_frame();
    if (draw) {
        draw_overlays();
        if (replay_playing)
            draw_replay_sign();
        frame_sounds();
        update_screen(0, 0);
    }
    if (key < 0)
        key = KB_GetKey();
    buffered_key(key);
    draw_dashboard_digits();
    fold_dashboard();
    replay_note_frame(steps, key);
    const long long t4 = now_ns();
    race_profile = {t1 - t0, t2 - t1, t3 - t2, t4 - t3};
}

void race_frame_advance(int next_steps)
{
    rept = next_steps;
    own_vb_count += rept;
    camera_blink += rept;
    final_blinks += rept;
    bang_count = bang_count > rept ? bang_count - rept : 0;
}

bool race_frame()
{
    race_frame_work(true, -1);
    race_frame_advance(pace());
    return !exit_flag;
}

int race_end()
{
    if (replay_recording)
        replay_record_finish();
    if (!no_sound)
        SP_Unload();
    KB_Deinit();
    VB_Deinit();
    const uint32_t retraces = VB_Retraces();
    return retraces ? int(uint64_t(total_frames) * 700 / retraces) : 0;
}

int show_game(int view_x, int view_y)
{
    (void)view_x;
    (void)view_y;
    race_begin();
    while (race_frame()) {
    }
    return race_end();
}
