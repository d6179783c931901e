// pad: game controllers through SDL's game-controller API (its mapping database), turned into
// the keys the program already reads. During a race (while the services' keyboard handler is
// installed) each pad input holds the key the game's controls give it (pad_race_sym), and the
// left stick steers: past the dead zone it holds Left or Right, far past it Shift as well. On
// every other screen the d-pad or stick gives the arrow keys, A and Start Enter, B and Back
// Escape; while the name prompt is open (pad_text_entry) the pad picks letters instead:
// up/down change the letter being chosen, right or A keeps it, left or B rubs out, Start
// ends the name with Enter.
//
// One controller is used at a time; one plugged in is opened at the next wait, one pulled out
// is dropped at once and the keys it held are let go, so a race just goes on. Scripted runs
// use only SDL's virtual controllers, which the script's pad commands attach and drive, so a
// pad lying on the desk cannot disturb them. Called from the event pump on the main thread.
#pragma once

// Pad inputs: SDL's game-controller buttons in SDL's order, then the two triggers.
enum PAD_INPUT : int {
    PAD_A, PAD_B, PAD_X, PAD_Y, PAD_BACK, PAD_GUIDE, PAD_START, PAD_LSTICK, PAD_RSTICK,
    PAD_LSHOULDER, PAD_RSHOULDER, PAD_DPUP, PAD_DPDOWN, PAD_DPLEFT, PAD_DPRIGHT,
    PAD_LTRIGGER, PAD_RTRIGGER, PAD_INPUTS
};

// The key (SDL key code) each input holds during a race, 0 for none. Owner: the game's
// controls, which fill it from the player's bindings.
extern int pad_race_sym[PAD_INPUTS];
// Set while the name prompt is open: the pad types letters (see above). Owner: highscore.
extern bool pad_text_entry;
// The last input pressed, -1 when none since it was read; the controls screen takes it.
extern int pad_last_press;
// While set the pad sends no keys at all, it only records pad_last_press (the controls
// screen waiting for a new binding). Owner: controls.
extern bool pad_capture;
// Rumble requests made so far (tests; a pad without rumble counts them too).
extern int pad_rumble_count;

// Stick and trigger thresholds, of 32767.
constexpr int PAD_DEAD_ZONE = 8000, PAD_FAR = 26000, PAD_TRIGGER = 8000;

// Names as SDL's mapping strings name them ("a", "dpleft", "righttrigger"); -1 for no name.
const char* pad_input_name(int input);
int pad_input_from_name(const char* name);

// Reads the controller and sends the keys; called at every wait.
void pad_pump();
// True while a controller is open.
bool pad_connected();
// Rumbles the controller: strength 0..1 on both motors for ms milliseconds; nothing when the
// pad has no motors or no pad is connected.
void pad_rumble(float strength, int ms);
// Lets go of every key the pad holds (screen changes).
void pad_release_all();

// The scripts' virtual controller: attach and detach it, set a button (input 0..14) or an
// axis (SDL axis name: leftx, lefty, rightx, righty, lefttrigger, righttrigger) to a value
// (sticks -32768..32767, triggers 0 released .. 32767 fully pressed). False when SDL refuses or nothing is attached.
bool pad_virtual_attach();
bool pad_virtual_detach();
bool pad_virtual_button(int input, bool down);
bool pad_virtual_axis(const char* axis, int value);
