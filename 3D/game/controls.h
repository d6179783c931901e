// controls: the player's own keys and pad buttons for the race. Every race key has an action
// with the key it has by default; the player may give an action another key, and any number
// of pad inputs. The race itself keeps reading the default keys' codes (KB_Status, the key
// buffer): a rebound key is handed to the keyboard handler as the default key whose place it
// takes (key_remap), and a pad input as its action's default key (pad_race_sym). The controls
// screen (C on the title screen) lists the bindings and changes them.
#pragma once

#include "mylib/pad.h"

enum RACE_ACTION : int {
    ACT_THROTTLE, ACT_BRAKE, ACT_LEFT, ACT_RIGHT, ACT_FASTER, ACT_STRAIGHTEN, ACT_DRIFT,
    ACT_MENU, ACT_CAMERA, ACT_CAMERA_UP, ACT_CAMERA_DOWN, ACT_CAMERA_NEAR, ACT_CAMERA_FAR,
    ACT_DETAIL, ACT_HALF_VIEW, ACT_FULL_VIEW, ACT_FAR_CLOSER, ACT_FAR_FURTHER, ACT_RADAR,
    ACT_MUSIC_UP, ACT_MUSIC_DOWN, ACT_EFFECTS_UP, ACT_EFFECTS_DOWN, ACTION_COUNT
};

struct RACE_ACTION_INFO {
    const char* name;  // in the settings file
    const char* label; // on the controls screen
    int key;           // default key (SDL key code); the race reads its code
};
extern const RACE_ACTION_INFO race_actions[ACTION_COUNT];

// The bindings now. Owner: this module; the settings file reads and writes them.
extern int action_key[ACTION_COUNT]; // SDL key code of each action's key
extern int pad_action[PAD_INPUTS];   // action of each pad input, -1 for none

// The default keys and pad inputs, applied.
void controls_defaults();
// The pad's default actions into pad[PAD_INPUTS].
void default_pad_actions(int* pad);
// Binds a key to an action. Returns null when done, else why it was refused (the key is
// another action's, or cannot be bound); nothing changes then.
const char* bind_action_key(int action, int sym);
// Gives a pad input to an action, or takes it away when it was that action's already.
// Refused (with the reason) when the input is another action's.
const char* bind_action_pad(int action, int input);
// Takes every pad input away from an action.
void clear_action_pad(int action);
// Hands the bindings to the keyboard layer and the pad; call after changing them.
void controls_apply();
// The default key a pressed key stands for in the race, 0 when it stands for none.
int remap_race_key(int sym);

// The action of a name in the settings file, -1 for none.
int action_from_name(const char* name);
// A key's name as the settings file and the screen write it ("Up", "Left Shift", "W").
const char* key_name(int sym);
// The key of a name, 0 for none.
int key_from_name(const char* name);

// The controls screen on the 320 x 200 screen: Up/Down choose a line, Enter then waits for
// the new key or pad button (Esc cancels), Del takes the pad buttons off the line, the last
// line restores the defaults, Esc leaves. Returns true when a binding changed.
bool controls_screen();
