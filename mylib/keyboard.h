// keyboard: key events from the window or a script turned into the PC's key codes. `readkey`
// reads the BIOS-style queue the GUI polls; a listener (the services' keyboard handler) can
// take the raw events instead while it is installed. Key identities are SDL key codes
// (layout-dependent, so letters follow the user's keyboard) and modifiers are tracked here
// from the events themselves.
#pragma once

#include <cstdint>

struct KEY {
    int32_t main;  // character code, 0 for an extended key, -1 for none
    int32_t extra; // scan code of an extended key, else -1
};

// Takes one key from the queue and empties the queue (type-ahead is dropped). Returns 1 with
// the key, or 0 at once with both fields -1. Never waits.
int readkey(KEY* key);

// Modifier bits of key_mods.
enum : unsigned {
    KM_LSHIFT = 1, KM_RSHIFT = 2, KM_LCTRL = 4, KM_RCTRL = 8, KM_LALT = 16, KM_RALT = 32,
    KM_CAPS = 64, KM_NUM = 128,
    KM_SHIFT = KM_LSHIFT | KM_RSHIFT, KM_CTRL = KM_LCTRL | KM_RCTRL, KM_ALT = KM_LALT | KM_RALT,
};
extern unsigned key_mods; // modifiers held now, from the key events

// A key event (sym: SDL key code). Updates key_mods, feeds the listener if one is installed,
// else puts the PC key of a press into the readkey queue.
void input_key(int sym, bool down);

// The PC key for a press of sym with modifiers mods; main = -1 when the key gives none
// (a modifier alone, for instance).
KEY translate_key(int sym, unsigned mods);

// While set, key events go to this function instead of the readkey queue.
extern void (*key_listener)(int sym, bool down);

// The player's own keys: while a listener is installed, each key event's sym goes through
// this first (the key whose place it takes; 0 drops the event). Owner: the game's controls.
extern int (*key_remap)(int sym);

// Puts a PC key into the readkey queue as if typed (the game controller's menu keys).
void push_pc_key(KEY k);
// True while a key waits in the readkey queue.
bool key_queued();

// Empties the queue and forgets held modifiers (mode changes, focus loss).
void keyboard_reset();

// Text mode has no window: readkey then also reads the terminal (standard input).
extern bool keyboard_from_stdin;
// Standard input has ended (read gave end of file): no key will come from the terminal.
// Unit: flag; owner: keyboard.
extern bool stdin_ended;
