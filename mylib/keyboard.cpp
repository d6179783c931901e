// keyboard: PC key codes from key events, the readkey queue, modifier tracking.
#include "mylib/keyboard.h"

#include <SDL_keycode.h>
#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

#include "mylib/display.h"
#include "mylib/script.h"

unsigned key_mods = 0;
void (*key_listener)(int sym, bool down) = nullptr;
int (*key_remap)(int sym) = nullptr;
bool keyboard_from_stdin = true;
bool stdin_ended = false;

// The BIOS type-ahead buffer held 15 keys; readkey takes the first and drops the rest.
static KEY queue[16];
static int queue_len = 0;

static void push_key(KEY k)
{
    if (queue_len < 16)
        queue[queue_len++] = k;
}

void push_pc_key(KEY k)
{
    push_key(k);
}

bool key_queued()
{
    return queue_len > 0;
}

// Scan codes of the letters a..z (Alt+letter gives 0 and this code).
static const int alt_key[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// US shifted symbols for the unshifted ones.
static const char shift_from[] = "1234567890-=[];'`\\,./";
static const char shift_to[] = "!@#$%^&*()_+{}:\"~|<>?";

static unsigned modifier_bit(int sym)
{
    switch (sym) {
    case SDLK_LSHIFT: return KM_LSHIFT;
    case SDLK_RSHIFT: return KM_RSHIFT;
    case SDLK_LCTRL: return KM_LCTRL;
    case SDLK_RCTRL: return KM_RCTRL;
    case SDLK_LALT: return KM_LALT;
    case SDLK_RALT: return KM_RALT;
    default: return 0;
    }
}

static KEY ext(int scan)
{
    return KEY{0, scan};
}

// Function keys: plain 59..68 (F11 133, F12 134), Shift +25, Ctrl +35, Alt +45.
static KEY function_key(int n, unsigned mods)
{
    if (n >= 11) {
        int base = 133 + (n - 11);
        if (mods & KM_ALT) return ext(base + 6);
        if (mods & KM_CTRL) return ext(base + 4);
        if (mods & KM_SHIFT) return ext(base + 2);
        return ext(base);
    }
    int base = 58 + n;
    if (mods & KM_ALT) return ext(base + 45);
    if (mods & KM_CTRL) return ext(base + 35);
    if (mods & KM_SHIFT) return ext(base + 25);
    return ext(base);
}

// The grey editing and cursor keys: plain scan code, or the Ctrl variant.
static KEY cursor_key(int scan, int ctrl_scan, unsigned mods)
{
    return ext((mods & KM_CTRL) && ctrl_scan ? ctrl_scan : scan);
}

static KEY special_key(int sym, unsigned mods)
{
    switch (sym) {
    case SDLK_RETURN: case SDLK_KP_ENTER: return KEY{13, -1};
    case SDLK_ESCAPE: return KEY{27, -1};
    case SDLK_BACKSPACE: return KEY{8, -1};
    case SDLK_TAB: return (mods & KM_SHIFT) ? ext(15) : KEY{9, -1};
    case SDLK_HOME: return cursor_key(71, 119, mods);
    case SDLK_UP: return cursor_key(72, 141, mods);
    case SDLK_PAGEUP: return cursor_key(73, 132, mods);
    case SDLK_LEFT: return cursor_key(75, 115, mods);
    case SDLK_RIGHT: return cursor_key(77, 116, mods);
    case SDLK_END: return cursor_key(79, 117, mods);
    case SDLK_DOWN: return cursor_key(80, 145, mods);
    case SDLK_PAGEDOWN: return cursor_key(81, 118, mods);
    case SDLK_INSERT: return cursor_key(82, 146, mods);
    case SDLK_DELETE: return cursor_key(83, 147, mods);
    default: break;
    }
    if (sym >= SDLK_F1 && sym <= SDLK_F12)
        return function_key(sym - SDLK_F1 + 1, mods);
    return KEY{-1, -1};
}

// The keypad: digits with Num Lock on, else the cursor keys printed on them.
static KEY keypad_key(int sym, unsigned mods)
{
    static const struct { int sym; char digit; int cursor_sym; } pad[] = {
        {SDLK_KP_0, '0', SDLK_INSERT}, {SDLK_KP_1, '1', SDLK_END}, {SDLK_KP_2, '2', SDLK_DOWN},
        {SDLK_KP_3, '3', SDLK_PAGEDOWN}, {SDLK_KP_4, '4', SDLK_LEFT}, {SDLK_KP_5, '5', 0},
        {SDLK_KP_6, '6', SDLK_RIGHT}, {SDLK_KP_7, '7', SDLK_HOME}, {SDLK_KP_8, '8', SDLK_UP},
        {SDLK_KP_9, '9', SDLK_PAGEUP}, {SDLK_KP_PERIOD, '.', SDLK_DELETE},
    };
    for (const auto& p : pad) {
        if (p.sym != sym)
            continue;
        if (mods & KM_NUM)
            return KEY{p.digit, -1};
        return p.cursor_sym ? special_key(p.cursor_sym, mods) : KEY{-1, -1};
    }
    switch (sym) {
    case SDLK_KP_PLUS: return KEY{'+', -1};
    case SDLK_KP_MINUS: return KEY{'-', -1};
    case SDLK_KP_MULTIPLY: return KEY{'*', -1};
    case SDLK_KP_DIVIDE: return KEY{'/', -1};
    default: return KEY{-1, -1};
    }
}

static KEY character_key(int sym, unsigned mods)
{
    if (sym >= 'a' && sym <= 'z') {
        if (mods & KM_ALT)
            return ext(alt_key[sym - 'a']);
        if (mods & KM_CTRL)
            return KEY{sym - 'a' + 1, -1};
        bool upper = ((mods & KM_SHIFT) != 0) != ((mods & KM_CAPS) != 0);
        return KEY{upper ? sym - 'a' + 'A' : sym, -1};
    }
    if (sym >= '0' && sym <= '9' && (mods & KM_ALT))
        return ext(sym == '0' ? 129 : 120 + sym - '1');
    if (mods & KM_SHIFT) {
        if (const char* p = std::strchr(shift_from, sym); p && sym)
            return KEY{shift_to[p - shift_from], -1};
    }
    return KEY{sym, -1};
}

KEY translate_key(int sym, unsigned mods)
{
    if (modifier_bit(sym) || sym == SDLK_CAPSLOCK || sym == SDLK_NUMLOCKCLEAR)
        return KEY{-1, -1};
    KEY k = special_key(sym, mods);
    if (k.main != -1)
        return k;
    if (sym >= SDLK_KP_DIVIDE && sym <= SDLK_KP_PERIOD)
        return keypad_key(sym, mods);
    if (sym >= 32 && sym < 127)
        return character_key(sym, mods);
    return KEY{-1, -1};
}

void input_key(int sym, bool down)
{
    if (unsigned bit = modifier_bit(sym)) {
        key_mods = down ? key_mods | bit : key_mods & ~bit;
    } else if (down && sym == SDLK_CAPSLOCK) {
        key_mods ^= KM_CAPS;
    } else if (down && sym == SDLK_NUMLOCKCLEAR) {
        key_mods ^= KM_NUM;
    }
    if (down && sym == SDLK_PRINTSCREEN) {
        display_printscreen();
        return;
    }
    if (key_listener) {
        const int to = key_remap ? key_remap(sym) : sym;
        if (to)
            key_listener(to, down);
        return;
    }
    if (!down)
        return;
    KEY k = translate_key(sym, key_mods);
    if (k.main != -1)
        push_key(k);
}

void keyboard_reset()
{
    queue_len = 0;
    key_mods &= KM_CAPS | KM_NUM;
}

// In text mode the keys come from the terminal: one byte, a line feed read as Enter.
static bool read_stdin(KEY* key)
{
    struct pollfd p = {STDIN_FILENO, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN))
        return false;
    unsigned char c;
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n == 0)
        stdin_ended = true;
    if (n != 1)
        return false;
    key->main = c == '\n' ? 13 : c;
    key->extra = -1;
    return true;
}

int readkey(KEY* key)
{
    key->main = -1;
    key->extra = -1;
    if (queue_len > 0) {
        *key = queue[0];
        queue_len = 0;
        return 1;
    }
    if (keyboard_from_stdin && !script_active && !key_listener && read_stdin(key))
        return 1;
    return 0;
}
