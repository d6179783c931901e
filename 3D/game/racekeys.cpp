// racekeys: held and buffered keys of the race (see racekeys.h).
#include "game/racekeys.h"

#include <cstring>

#include "3d_draw.h"
#include "3d_vecs.h"
#include "frame.h"
#include "game/autopilot.h"
#include "game/camera.h"
#include "game/ghost.h"
#include "game/race.h"
#include "game/racestate.h"
#include "game/replay.h"
#include "game/vcr.h"
#include "game/timing.h"
#include "mylib/vgaio.h"
#include "scene.h"
#include "services/services.h"

static DRIVE_KEYS live_drive_keys()
{
    if (autopilot_on) {
        // The autopilot drives, but a held Alt still reaches the car (scripted drifts).
        DRIVE_KEYS k = autopilot_keys();
        k.alt = k.alt || KB_Status(KEY_LALT) != 0;
        return k;
    }
    DRIVE_KEYS k;
    k.up = KB_Status(KEY_UP) != 0;
    k.down = KB_Status(KEY_DOWN) != 0;
    k.left = KB_Status(KEY_LEFT) != 0;
    k.right = KB_Status(KEY_RIGHT) != 0;
    k.shift = KB_Status(KEY_LSHIFT) != 0;
    k.ctrl = KB_Status(KEY_LCTRL) != 0;
    k.alt = KB_Status(KEY_LALT) != 0;
    return k;
}

DRIVE_KEYS read_drive_keys()
{
    if (replay_playing)
        return replay_drive_keys();
    const DRIVE_KEYS k = live_drive_keys();
    replay_note_drive(k);
    return k;
}

void held_setting_keys()
{
    // Re-simulating a replay to a new place runs without the viewer's held keys; while a
    // replay plays, Page Up and Down move through it instead of setting the music volume.
    if (vcr_seeking)
        return;
    if (!replay_playing)
        volume_keys(KB_Status(KEY_PGUP) != 0, KB_Status(KEY_PGDN) != 0, KB_Status(KEY_INS) != 0,
                KB_Status(KEY_DEL) != 0);
    SETTING_KEYS s;
    s.f11 = KB_Status(KEY_F11) != 0;
    s.f12 = KB_Status(KEY_F12) != 0;
    s.f1 = KB_Status(KEY_F1) != 0;
    s.f2 = KB_Status(KEY_F2) != 0;
    s.f5 = KB_Status(KEY_F5) != 0;
    s.f6 = KB_Status(KEY_F6) != 0;
    setting_keys(s);
}

void set_half_height_view(bool half)
{
    GSCREEN_HEIGHT = half ? 75.0f : 150.0f;
    GSCREEN_CENTERY = half ? 37.0f : 74.0f;
    ZOOM_Y = half ? 0.5f : 1.0f;
    low_res = half ? 1 : 0;
    half_height = half;
}

void fold_dashboard()
{
    if (!VRAM || !half_height)
        return;
    for (int r = 0; r < 25; r++)
        std::memcpy(VRAM + (75 + r) * 320, VRAM + (150 + 2 * r) * 320, 320);
}

void buffered_key(int key)
{
    switch (key) {
    case 'r':
    case 'R':
        show_radar = !show_radar;
        break;
    case KEY_F3:
        detail_level = (detail_level + 1) % 4;
        break;
    case 'g':
    case 'G':
        ghost_on = !ghost_on;
        break;
    case KEY_F7:
        next_camera_mode();
        break;
    case KEY_F9:
    case KEY_F10:
        set_half_height_view(key == KEY_F9);
        // The monitor shows as many rows as the view has.
        prepare_tv_monitor(race_objects.tv_monitor);
        break;
    default:
        break;
    }
}
