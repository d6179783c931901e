// racekeys: the race's keys. Held keys are read once per physics step (driving, volumes, the
// settings chain) from the keyboard handler, or from the autopilot when it drives; buffered
// keys once per frame (R, F3, F7, F9, F10). The keys' effects live in car, camera, timing.
#pragma once

#include "game/car.h"

// Services key codes the race uses.
enum : int {
    KEY_ESC = 27, KEY_UP = 192, KEY_DOWN = 194, KEY_LEFT = 196, KEY_RIGHT = 198,
    KEY_PGUP = 204, KEY_PGDN = 206, KEY_INS = 208, KEY_DEL = 210,
    KEY_LSHIFT = 220, KEY_LCTRL = 222, KEY_LALT = 224,
    KEY_F1 = 241, KEY_F2 = 242, KEY_F3 = 243, KEY_F5 = 245, KEY_F6 = 246, KEY_F7 = 247,
    KEY_F9 = 249, KEY_F10 = 250, KEY_F11 = 251, KEY_F12 = 252,
};

// The driving keys held now (the autopilot's choice when it drives).
DRIVE_KEYS read_drive_keys();
// Volume and settings keys of one step.
void held_setting_keys();
// One buffered key's effect (0: none).
void buffered_key(int key);

// The view heights: F9 the 75-row view, F10 the 150-row view.
void set_half_height_view(bool half);
// Gives the screens after a race (title, table, menus) the full view's geometry again;
// low_res keeps the player's choice for the next race.
void leave_half_height_view();
// In the half-height view the display shows VRAM rows 0..99 doubled: rows 75..99 then get
// every second row of the dashboard, so it stays in its place below the view.
void fold_dashboard();
