// pad: game controllers as keys (see pad.h).
#include "mylib/pad.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "mylib/keyboard.h"
#include "mylib/script.h"

int pad_race_sym[PAD_INPUTS] = {};
bool pad_text_entry = false;
int pad_last_press = -1;
bool pad_capture = false;
int pad_rumble_count = 0;

static bool sdl_ready = false, sdl_failed = false;
static SDL_GameController* pad = nullptr;
static int virtual_index = -1;           // device index of the script's controller, -1 none
static bool held[PAD_INPUTS];            // inputs down at the last read
static int stick_x = 0, stick_y = 0;     // left stick at the last read
static std::vector<int> race_keys;       // keys the pad holds in the race now
static void (*race_listener)(int, bool) = nullptr; // the handler they were sent to
static std::deque<KEY> pending;          // menu keys, one handed over per wait

// The letters of the name prompt's picker.
static const char PICKER[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .-";
static int picker_pos = 0;
static bool picker_open = false; // a letter is shown that up/down still change

const char* pad_input_name(int input)
{
    if (input >= 0 && input < SDL_CONTROLLER_BUTTON_MAX && input <= PAD_DPRIGHT)
        return SDL_GameControllerGetStringForButton(SDL_GameControllerButton(input));
    if (input == PAD_LTRIGGER)
        return "lefttrigger";
    if (input == PAD_RTRIGGER)
        return "righttrigger";
    return nullptr;
}

int pad_input_from_name(const char* name)
{
    for (int i = 0; i < PAD_INPUTS; i++)
        if (const char* n = pad_input_name(i); n && std::strcmp(n, name) == 0)
            return i;
    return -1;
}

static bool ensure_sdl()
{
    if (sdl_ready || sdl_failed)
        return sdl_ready;
    // The pad keeps working while another window has the focus, like the music does.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    sdl_ready = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    sdl_failed = !sdl_ready;
    if (sdl_ready) {
        // The pad is read at every wait; queued events would only pile up without a window.
        SDL_GameControllerEventState(SDL_IGNORE);
        SDL_JoystickEventState(SDL_IGNORE);
    }
    return sdl_ready;
}

bool pad_connected()
{
    return pad != nullptr;
}

void pad_release_all()
{
    if (race_listener && race_listener == key_listener)
        for (int sym : race_keys)
            race_listener(sym, false);
    race_keys.clear();
    race_listener = nullptr;
    pending.clear();
}

static void close_pad()
{
    pad_release_all();
    SDL_GameControllerClose(pad);
    pad = nullptr;
    std::memset(held, 0, sizeof held);
    stick_x = stick_y = 0;
}

// Opens the first controller there is (only virtual ones in scripted runs).
static void find_pad()
{
    for (int i = 0; i < SDL_NumJoysticks(); i++) {
        if (!SDL_IsGameController(i) || (script_active && !SDL_JoystickIsVirtual(i)))
            continue;
        pad = SDL_GameControllerOpen(i);
        if (pad)
            return;
    }
}

// Key presses on the screens outside the race.
static void press(int sym)
{
    pending.push_back(translate_key(sym, 0));
}

static void type_picker_letter()
{
    pending.push_back(KEY{PICKER[picker_pos], -1});
    picker_open = true;
}

static void rub_out_picker()
{
    if (picker_open)
        pending.push_back(KEY{8, -1});
}

static void picker_step(int by)
{
    const int n = int(sizeof PICKER) - 1;
    rub_out_picker();
    picker_pos = picker_open ? (picker_pos + by + n) % n : picker_pos;
    type_picker_letter();
}

static void picker_press(int input)
{
    switch (input) {
    case PAD_DPUP: picker_step(1); break;
    case PAD_DPDOWN: picker_step(-1); break;
    case PAD_DPRIGHT:
    case PAD_A:
        picker_open = false;
        break;
    case PAD_DPLEFT:
    case PAD_B:
        pending.push_back(KEY{8, -1});
        picker_open = false;
        break;
    case PAD_START: pending.push_back(KEY{13, -1}); break;
    default: break;
    }
}

static void menu_press(int input)
{
    switch (input) {
    case PAD_DPUP: press(SDLK_UP); break;
    case PAD_DPDOWN: press(SDLK_DOWN); break;
    case PAD_DPLEFT: press(SDLK_LEFT); break;
    case PAD_DPRIGHT: press(SDLK_RIGHT); break;
    case PAD_A:
    case PAD_START: press(SDLK_RETURN); break;
    case PAD_B:
    case PAD_BACK: press(SDLK_ESCAPE); break;
    default: break;
    }
}

// The inputs down now; the stick stands in for the d-pad outside the race.
static void read_inputs(bool now[PAD_INPUTS])
{
    for (int b = 0; b <= PAD_DPRIGHT; b++)
        now[b] = SDL_GameControllerGetButton(pad, SDL_GameControllerButton(b)) != 0;
    now[PAD_LTRIGGER] = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > PAD_TRIGGER;
    now[PAD_RTRIGGER] = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > PAD_TRIGGER;
    stick_x = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    stick_y = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY);
}

// The keys the pad holds in the race: each input's key, and the stick's steering.
static std::vector<int> race_holds(const bool now[PAD_INPUTS])
{
    std::vector<int> keys;
    for (int i = 0; i < PAD_INPUTS; i++)
        if (now[i] && pad_race_sym[i])
            keys.push_back(pad_race_sym[i]);
    if (stick_x < -PAD_DEAD_ZONE)
        keys.push_back(SDLK_LEFT);
    if (stick_x > PAD_DEAD_ZONE)
        keys.push_back(SDLK_RIGHT);
    if (std::abs(stick_x) > PAD_FAR)
        keys.push_back(SDLK_LSHIFT);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// Sends the changes between the keys held and the keys wanted to the race's handler.
static void race_update(const bool now[PAD_INPUTS])
{
    if (race_listener != key_listener) {
        // A new handler starts with nothing held.
        race_keys.clear();
        race_listener = key_listener;
    }
    const std::vector<int> want = race_holds(now);
    for (int sym : race_keys)
        if (!std::binary_search(want.begin(), want.end(), sym))
            key_listener(sym, false);
    for (int sym : want)
        if (!std::binary_search(race_keys.begin(), race_keys.end(), sym))
            key_listener(sym, true);
    race_keys = want;
}

// Outside the race: presses of the d-pad and of the stick pushed past the dead zone twice.
static void screen_update(const bool now[PAD_INPUTS], const bool before[PAD_INPUTS])
{
    race_keys.clear();
    race_listener = nullptr;
    if (!pad_text_entry)
        picker_open = false;
    bool with_stick[PAD_INPUTS];
    std::memcpy(with_stick, now, sizeof with_stick);
    with_stick[PAD_DPUP] |= stick_y < -2 * PAD_DEAD_ZONE;
    with_stick[PAD_DPDOWN] |= stick_y > 2 * PAD_DEAD_ZONE;
    with_stick[PAD_DPLEFT] |= stick_x < -2 * PAD_DEAD_ZONE;
    with_stick[PAD_DPRIGHT] |= stick_x > 2 * PAD_DEAD_ZONE;
    for (int i = 0; i < PAD_INPUTS; i++) {
        if (!with_stick[i] || before[i])
            continue;
        if (pad_text_entry)
            picker_press(i);
        else
            menu_press(i);
    }
    std::memcpy(held, with_stick, sizeof held);
}

void pad_pump()
{
    if (!ensure_sdl())
        return;
    SDL_GameControllerUpdate();
    if (pad && !SDL_GameControllerGetAttached(pad))
        close_pad();
    if (!pad)
        find_pad();
    if (pad) {
        bool now[PAD_INPUTS];
        bool before[PAD_INPUTS];
        std::memcpy(before, held, sizeof before);
        read_inputs(now);
        for (int i = 0; i < PAD_INPUTS; i++)
            if (now[i] && !before[i])
                pad_last_press = i;
        if (pad_capture) {
            std::memcpy(held, now, sizeof held);
        } else if (key_listener) {
            race_update(now);
            std::memcpy(held, now, sizeof held);
        } else {
            screen_update(now, before);
        }
    }
    // One key at a time, and only into an empty queue: readkey drops what waits behind.
    if (!pending.empty() && !key_listener && !key_queued()) {
        push_pc_key(pending.front());
        pending.pop_front();
    }
}

void pad_rumble(float strength, int ms)
{
    if (strength > 0)
        pad_rumble_count++;
    if (!pad)
        return;
    const Uint16 level = Uint16(std::clamp(strength, 0.0f, 1.0f) * 65535.0f);
    SDL_GameControllerRumble(pad, level, level, Uint32(ms));
}

bool pad_virtual_attach()
{
    if (!ensure_sdl() || virtual_index >= 0)
        return false;
    virtual_index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
    if (virtual_index < 0)
        return false;
    // A trigger at rest is the low end of its raw range; a raw 0 would read half pressed.
    pad_virtual_axis("lefttrigger", 0);
    pad_virtual_axis("righttrigger", 0);
    return true;
}

bool pad_virtual_detach()
{
    if (virtual_index < 0)
        return false;
    const bool ok = SDL_JoystickDetachVirtual(virtual_index) == 0;
    virtual_index = -1;
    return ok;
}

// The open joystick of the virtual controller.
static SDL_Joystick* virtual_joystick()
{
    if (virtual_index < 0)
        return nullptr;
    if (!pad)
        find_pad();
    return pad ? SDL_GameControllerGetJoystick(pad) : nullptr;
}

bool pad_virtual_button(int input, bool down)
{
    SDL_Joystick* j = virtual_joystick();
    return j && input >= 0 && input <= PAD_DPRIGHT && SDL_JoystickSetVirtualButton(j, input, down) == 0;
}

bool pad_virtual_axis(const char* axis, int value)
{
    SDL_Joystick* j = virtual_joystick();
    const SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(axis);
    int raw = std::clamp(value, -32768, 32767);
    // Triggers read 0 (released) .. 32767 (fully pressed) from the whole raw range.
    if (a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
        raw = std::clamp(value, 0, 32767) * 2 - 32768;
    return j && a != SDL_CONTROLLER_AXIS_INVALID && SDL_JoystickSetVirtualAxis(j, a, Sint16(raw)) == 0;
}
