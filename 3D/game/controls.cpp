// controls: bindings of race keys and pad inputs, and the controls screen (see controls.h).
#include "game/controls.h"

#include <SDL_keyboard.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "3d_sprte.h"
#include "mylib/keyboard.h"
#include "mylib/vgaio.h"

// Indexed by RACE_ACTION, so its order must follow the enum; name is the settings-file key and key
// the default that the race reads.
const RACE_ACTION_INFO race_actions[ACTION_COUNT] = {
    {"throttle", "Throttle", SDLK_UP},         {"brake", "Brake/reverse", SDLK_DOWN},
    {"left", "Steer left", SDLK_LEFT},         {"right", "Steer right", SDLK_RIGHT},
    {"faster", "Steer faster", SDLK_LSHIFT},   {"straighten", "Straighten", SDLK_LCTRL},
    {"drift", "Drift brake", SDLK_LALT},       {"menu", "Race menu", SDLK_ESCAPE},
    {"camera", "Next camera", SDLK_F7},        {"camera_up", "Camera up", SDLK_F1},
    {"camera_down", "Camera down", SDLK_F2},   {"camera_near", "Camera near", SDLK_F5},
    {"camera_far", "Camera far", SDLK_F6},     {"detail", "Detail level", SDLK_F3},
    {"half_view", "Half view", SDLK_F9},       {"full_view", "Full view", SDLK_F10},
    {"far_closer", "Far plane -", SDLK_F11},   {"far_further", "Far plane +", SDLK_F12},
    {"radar", "Radar map", SDLK_r},            {"music_up", "Music +", SDLK_PAGEUP},
    {"music_down", "Music -", SDLK_PAGEDOWN},  {"effects_up", "Effects +", SDLK_INSERT},
    {"effects_down", "Effects -", SDLK_DELETE},
};

// Starts equal to the default keys through defaults_set; bind_action_key allows each key on one
// action only.
int action_key[ACTION_COUNT];
// Indexed by pad input; several inputs may carry the same action.
int pad_action[PAD_INPUTS];

// The pad as it comes: right trigger or A throttle, left trigger or B brake, X or a shoulder
// the drift brake, Y the next camera, Back the radar, Start the race menu, d-pad steering.
void default_pad_actions(int* pad)
{
    // Inputs not named below (Guide, the stick buttons, d-pad up and down) stay unbound.
    for (int i = 0; i < PAD_INPUTS; i++)
        pad[i] = -1;
    pad[PAD_A] = pad[PAD_RTRIGGER] = ACT_THROTTLE;
    pad[PAD_B] = pad[PAD_LTRIGGER] = ACT_BRAKE;
    pad[PAD_X] = pad[PAD_LSHOULDER] = pad[PAD_RSHOULDER] = ACT_DRIFT;
    pad[PAD_Y] = ACT_CAMERA;
    pad[PAD_BACK] = ACT_RADAR;
    pad[PAD_START] = ACT_MENU;
    pad[PAD_DPLEFT] = ACT_LEFT;
    pad[PAD_DPRIGHT] = ACT_RIGHT;
}

// Applying at the end keeps key_remap and pad_race_sym in step with the tables just reset.
void controls_defaults()
{
    for (int a = 0; a < ACTION_COUNT; a++)
        action_key[a] = race_actions[a].key;
    default_pad_actions(pad_action);
    controls_apply();
}

// The bindings hold their defaults before anything else runs (tests, tools).
static const bool defaults_set = (controls_defaults(), true);

// With throttle moved to W, pressing W finds throttle and returns SDLK_UP, the code the race
// reads. If Up is now brake's, the first loop returns SDLK_DOWN; if Up is no one's, the second
// loop returns 0.
int remap_race_key(int sym)
{
    for (int a = 0; a < ACTION_COUNT; a++)
        if (action_key[a] == sym)
            return race_actions[a].key;
    // A default key given away to nothing else no longer acts; other keys pass unchanged.
    for (int a = 0; a < ACTION_COUNT; a++)
        if (race_actions[a].key == sym)
            return 0;
    return sym;
}

// The remap hook is installed only when some key differs from its default; with all defaults keys
// pass straight through. Each pad input becomes its action's default key, 0 when unbound.
void controls_apply()
{
    bool rebound = false;
    for (int a = 0; a < ACTION_COUNT; a++)
        rebound = rebound || action_key[a] != race_actions[a].key;
    key_remap = rebound ? remap_race_key : nullptr;
    for (int i = 0; i < PAD_INPUTS; i++)
        pad_race_sym[i] = pad_action[i] >= 0 ? race_actions[pad_action[i]].key : 0;
}

// A null or empty SDL name comes back as "?".
const char* key_name(int sym)
{
    const char* n = SDL_GetKeyName(SDL_Keycode(sym));
    return n && *n ? n : "?";
}

// A one-character name SDL does not know falls back to its lowercase character code, as SDL letter
// keys use lowercase codes ("W" gives 'w'). Any other unknown name stays SDLK_UNKNOWN, which is 0.
int key_from_name(const char* name)
{
    SDL_Keycode k = SDL_GetKeyFromName(name);
    if (k == SDLK_UNKNOWN && std::strlen(name) == 1)
        k = std::tolower(static_cast<unsigned char>(name[0]));
    return int(k);
}

// Exact, case-sensitive match against the settings names.
int action_from_name(const char* name)
{
    for (int a = 0; a < ACTION_COUNT; a++)
        if (std::strcmp(race_actions[a].name, name) == 0)
            return a;
    return -1;
}

// Shared by both bind functions: a returned reason holds only until the next refusal.
static char refusal[96];

// Binding an action to the key it already has passes the loop (a != action) and succeeds. The
// action's old key is left free.
const char* bind_action_key(int action, int sym)
{
    if (action < 0 || action >= ACTION_COUNT)
        return "no such action";
    // PrintScreen takes pictures and never reaches the race.
    if (sym == SDLK_UNKNOWN || sym == SDLK_PRINTSCREEN) {
        std::snprintf(refusal, sizeof refusal, "%s cannot be bound", key_name(sym));
        return refusal;
    }
    for (int a = 0; a < ACTION_COUNT; a++) {
        if (a != action && action_key[a] == sym) {
            std::snprintf(refusal, sizeof refusal, "%s is %s already", key_name(sym), race_actions[a].label);
            return refusal;
        }
    }
    action_key[action] = sym;
    controls_apply();
    return nullptr;
}

// A toggle: the input goes off when it already has this action, is refused when it has another,
// and is given when it is free.
const char* bind_action_pad(int action, int input)
{
    if (action < 0 || action >= ACTION_COUNT || input < 0 || input >= PAD_INPUTS)
        return "no such action";
    if (pad_action[input] == action) {
        pad_action[input] = -1;
    } else if (pad_action[input] >= 0) {
        std::snprintf(refusal, sizeof refusal, "pad %s is %s already", pad_input_name(input),
                      race_actions[pad_action[input]].label);
        return refusal;
    } else {
        pad_action[input] = action;
    }
    controls_apply();
    return nullptr;
}

void clear_action_pad(int action)
{
    for (int& a : pad_action)
        if (a == action)
            a = -1;
    controls_apply();
}

// ---- the controls screen ----

static constexpr int ROWS_SHOWN = 18, FIRST_Y = 26, ROW_H = 8;
// Palette indices of the 320 x 200 screen.
static constexpr int COLOR_TEXT = 15, COLOR_CHOSEN = 1, COLOR_NOTE = 163;
// The extra last line is the "defaults" line.
static constexpr int LINES = ACTION_COUNT + 1; // the actions and "defaults"

// The pad inputs of an action in short, as printed on most pads ("A,RT").
static std::string pad_list(int action)
{
    // Indexed by pad input number, so the names follow the input order of pad.h.
    static const char* shown[PAD_INPUTS] = {"A", "B", "X", "Y", "Back", "Guide", "Start", "LS", "RS",
                                            "LB", "RB", "Up", "Down", "Left", "Right", "LT", "RT"};
    std::string s;
    for (int i = 0; i < PAD_INPUTS; i++) {
        if (pad_action[i] != action)
            continue;
        if (!s.empty())
            s += ",";
        s += shown[i];
    }
    return s;
}

static void draw_screen(int chosen, int top, const char* note)
{
    // One byte per pixel, so this clears the whole screen to colour 0.
    std::memset(VRAM, 0, 320 * 200);
    center_3d("CONTROLS", 160, 2, COLOR_TEXT);
    text_3d("ACTION", 4, 14, COLOR_NOTE);
    text_3d("KEY", 116, 14, COLOR_NOTE);
    text_3d("PAD", 204, 14, COLOR_NOTE);
    // Draws at most ROWS_SHOWN lines from top and stops after the last line.
    for (int r = 0; r < ROWS_SHOWN && top + r < LINES; r++) {
        const int line = top + r, y = FIRST_Y + r * ROW_H;
        const int color = line == chosen ? COLOR_CHOSEN : COLOR_TEXT;
        if (line == ACTION_COUNT) {
            text_3d("defaults", 4, y, color);
            continue;
        }
        text_3d(race_actions[line].label, 4, y, color);
        text_3d(key_name(action_key[line]), 116, y, color);
        // A long pad list is cut to 14 characters.
        text_3d(pad_list(line).substr(0, 14).c_str(), 204, y, color);
    }
    center_3d(note, 160, 176, COLOR_NOTE);
    center_3d("Enter change  Del pad off  Esc back", 160, 188, COLOR_NOTE);
}

// The first key pressed while waiting, 0 while none has come.
static int captured_sym = 0;
static void capture_key(int sym, bool down)
{
    // Only the first key-down counts; releases and later keys are ignored.
    if (down && !captured_sym)
        captured_sym = sym;
}

// Waits for the new key or pad input of an action; returns the message to show.
static const char* capture_binding(int action)
{
    // Static so the returned text outlives the call; the next call overwrites it.
    static char msg[96];
    captured_sym = 0;
    // -1 means no pad press yet; the loop waits for a value of 0 or more.
    pad_last_press = -1;
    void (*saved)(int, bool) = key_listener;
    // Raw keys are wanted here, whatever the player's bindings are, and no keys from the pad.
    key_listener = capture_key;
    key_remap = nullptr;
    pad_capture = true;
    const char* result = nullptr;
    // Polls once a frame. A pad press is checked first, so it wins when a key comes in the same
    // frame; only Esc on the keyboard cancels.
    for (;;) {
        wait_vbl();
        if (pad_last_press >= 0) {
            result = bind_action_pad(action, pad_last_press);
            break;
        }
        if (captured_sym == SDLK_ESCAPE) {
            result = "not changed";
            break;
        }
        if (captured_sym) {
            result = bind_action_key(action, captured_sym);
            break;
        }
    }
    // The old listener comes back, and controls_apply puts back the key_remap cleared above.
    key_listener = saved;
    pad_capture = false;
    controls_apply();
    // Clears the held pad and keyboard state left by the press that was just taken.
    pad_release_all();
    keyboard_reset();
    // A null result means the binding was made.
    if (result)
        std::snprintf(msg, sizeof msg, "%s", result);
    else
        std::snprintf(msg, sizeof msg, "%s: done", race_actions[action].label);
    return msg;
}

bool controls_screen()
{
    int chosen = 0, top = 0;
    bool changed = false;
    const char* note = "";
    for (;;) {
        // Scrolls only as far as needed to keep chosen visible: with 24 lines, chosen 20 and top 0
        // give top 3.
        if (chosen < top)
            top = chosen;
        if (chosen >= top + ROWS_SHOWN)
            top = chosen - ROWS_SHOWN + 1;
        draw_screen(chosen, top, note);
        KEY key;
        do {
            wait_vbl();
        } while (!readkey(&key));
        // 27 is Esc; extra codes 72, 80 and 83 are Up, Down and Delete. Moving up from the first
        // line wraps to "defaults".
        if (key.main == 27)
            return changed;
        if (key.main == 0 && key.extra == 72)
            chosen = (chosen + LINES - 1) % LINES;
        else if (key.main == 0 && key.extra == 80)
            chosen = (chosen + 1) % LINES;
        else if (key.main == 0 && key.extra == 83 && chosen < ACTION_COUNT) {
            clear_action_pad(chosen);
            changed = true;
            note = "pad buttons taken off";
        } else if (key.main == 13 && chosen == ACTION_COUNT) {
            // Restores both the keys and the pad inputs.
            controls_defaults();
            changed = true;
            note = "the keys as they came";
        } else if (key.main == 13) {
            // The prompt is drawn before capture_binding blocks.
            draw_screen(chosen, top, "Press a key or pad button (Esc: keep)");
            note = capture_binding(chosen);
            // Counted as a change even when the capture was cancelled or refused.
            changed = true;
        }
    }
}
