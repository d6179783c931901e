// script: scripted input and the virtual clock for reproducible runs.
#include "mylib/script.h"

#include <SDL_keyboard.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mylib/clock.h"
#include "mylib/errors.h"
#include "mylib/display.h"
#include "mylib/events.h"
#include "mylib/keyboard.h"
#include "mylib/mousedrv.h"
#include "mylib/pad.h"
#include "mylib/pngshot.h"

bool script_active = false;

enum EVENT_KIND {
    EV_KEY, EV_MOUSE, EV_BUTTON, EV_SHOT, EV_WINDOWSHOT, EV_QUIT,
    EV_PAD_ATTACH, EV_PAD_DETACH, EV_PAD_BUTTON, EV_PAD_AXIS
};

struct SCRIPT_EVENT {
    uint64_t tick;
    EVENT_KIND kind;
    int a, b;      // key: sym, down; mouse: x, y; button: bit, down; pad button: input, down;
                   // pad axis: -, value
    std::string file; // shot file; pad axis name
};

static std::vector<SCRIPT_EVENT> events;
static size_t next_event = 0;
static uint64_t last_tick = 0;

static int key_from_name(const char* name)
{
    SDL_Keycode k = SDL_GetKeyFromName(name);
    if (k == SDLK_UNKNOWN) {
        // SDL writes some names without their blank ("PageUp"); accept "Page Up" too.
        std::string joined;
        for (const char* p = name; *p; p++)
            if (*p != ' ')
                joined += *p;
        k = SDL_GetKeyFromName(joined.c_str());
    }
    if (k == SDLK_UNKNOWN && std::strlen(name) == 1)
        k = std::tolower(static_cast<unsigned char>(name[0]));
    return int(k);
}

static int button_from_name(const char* name)
{
    if (std::strcmp(name, "left") == 0) return 1;
    if (std::strcmp(name, "right") == 0) return 2;
    if (std::strcmp(name, "middle") == 0) return 4;
    return 0;
}

static void add(uint64_t tick, EVENT_KIND kind, int a = 0, int b = 0, const std::string& file = "")
{
    events.push_back(SCRIPT_EVENT{tick, kind, a, b, file});
}

// The key and shift state that type a character on a US layout.
static void add_typed_char(uint64_t tick, char c)
{
    static const char shift_from[] = "1234567890-=[];'`\\,./";
    static const char shift_to[] = "!@#$%^&*()_+{}:\"~|<>?";
    int sym = static_cast<unsigned char>(c);
    bool shift = false;
    if (std::isupper(static_cast<unsigned char>(c))) {
        sym = std::tolower(static_cast<unsigned char>(c));
        shift = true;
    } else if (const char* p = std::strchr(shift_to, c); p && c) {
        sym = shift_from[p - shift_to];
        shift = true;
    }
    if (shift) add(tick, EV_KEY, SDLK_LSHIFT, 1);
    add(tick, EV_KEY, sym, 1);
    add(tick, EV_KEY, sym, 0);
    if (shift) add(tick, EV_KEY, SDLK_LSHIFT, 0);
}

static bool is_pad_axis(const char* name)
{
    static const char* axes[] = {"leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};
    for (const char* a : axes)
        if (std::strcmp(a, name) == 0)
            return true;
    return false;
}

// pad connect | disconnect | button NAME down|up | press NAME | axis NAME VALUE
static bool parse_pad(uint64_t tick, const char* args)
{
    char w1[32] = "", w2[32] = "", w3[32] = "";
    const int n = std::sscanf(args, "%31s %31s %31s", w1, w2, w3);
    const std::string what = n >= 1 ? w1 : "";
    if (what == "connect" && n == 1) {
        add(tick, EV_PAD_ATTACH);
    } else if (what == "disconnect" && n == 1) {
        add(tick, EV_PAD_DETACH);
    } else if (what == "button" && n == 3) {
        const int input = pad_input_from_name(w2);
        if (input < 0 || input > PAD_DPRIGHT || (std::strcmp(w3, "down") != 0 && std::strcmp(w3, "up") != 0))
            return false;
        add(tick, EV_PAD_BUTTON, input, std::strcmp(w3, "down") == 0);
    } else if (what == "press" && n == 2) {
        const int input = pad_input_from_name(w2);
        if (input < 0 || input > PAD_DPRIGHT)
            return false;
        add(tick, EV_PAD_BUTTON, input, 1);
        add(tick + 1, EV_PAD_BUTTON, input, 0);
    } else if (what == "axis" && n == 3) {
        char* end = nullptr;
        const long v = std::strtol(w3, &end, 10);
        if (!is_pad_axis(w2) || *end || v < -32768 || v > 32767)
            return false;
        add(tick, EV_PAD_AXIS, 0, int(v), w2);
    } else {
        return false;
    }
    return true;
}

// Parses the words after the tick; false on a line it does not understand.
static bool parse_command(uint64_t tick, const std::string& rest)
{
    char cmd[32] = "", w1[128] = "", w2[64] = "";
    int x = 0, y = 0;
    if (std::sscanf(rest.c_str(), "%31s", cmd) != 1)
        return false;
    const char* args = rest.c_str() + rest.find(cmd) + std::strlen(cmd);
    while (*args == ' ' || *args == '\t') args++;
    std::string a(args);
    while (!a.empty() && (a.back() == ' ' || a.back() == '\t')) a.pop_back();
    if (std::strcmp(cmd, "key") == 0) {
        // Key names may hold blanks ("Left Alt"): the last word is the direction.
        size_t sp = a.find_last_of(' ');
        if (sp == std::string::npos) return false;
        std::string name = a.substr(0, sp), dir = a.substr(sp + 1);
        int sym = key_from_name(name.c_str());
        if (sym == 0 || (dir != "down" && dir != "up")) return false;
        add(tick, EV_KEY, sym, dir == "down");
    } else if (std::strcmp(cmd, "press") == 0) {
        int sym = key_from_name(a.c_str());
        if (sym == 0) return false;
        add(tick, EV_KEY, sym, 1);
        add(tick + 1, EV_KEY, sym, 0);
    } else if (std::strcmp(cmd, "type") == 0) {
        for (size_t i = 0; i < a.size(); i++)
            add_typed_char(tick + i, a[i]);
    } else if (std::strcmp(cmd, "mouse") == 0) {
        if (std::sscanf(args, "%d %d", &x, &y) != 2) return false;
        add(tick, EV_MOUSE, x, y);
    } else if (std::strcmp(cmd, "button") == 0) {
        if (std::sscanf(args, "%127s %63s", w1, w2) != 2) return false;
        int bit = button_from_name(w1);
        if (!bit || (std::strcmp(w2, "down") != 0 && std::strcmp(w2, "up") != 0)) return false;
        add(tick, EV_BUTTON, bit, std::strcmp(w2, "down") == 0);
    } else if (std::strcmp(cmd, "click") == 0) {
        if (std::sscanf(args, "%127s %d %d", w1, &x, &y) != 3) return false;
        int bit = button_from_name(w1);
        if (!bit) return false;
        add(tick, EV_MOUSE, x, y);
        add(tick, EV_BUTTON, bit, 1);
        add(tick + 1, EV_BUTTON, bit, 0);
    } else if (std::strcmp(cmd, "shot") == 0 || std::strcmp(cmd, "windowshot") == 0) {
        if (a.empty()) return false;
        add(tick, cmd[0] == 's' ? EV_SHOT : EV_WINDOWSHOT, 0, 0, a);
    } else if (std::strcmp(cmd, "quit") == 0) {
        add(tick, EV_QUIT);
    } else if (std::strcmp(cmd, "pad") == 0) {
        return parse_pad(tick, args);
    } else {
        return false;
    }
    return true;
}

bool script_load(const char* path)
{
    FILE* f = std::fopen(path, "r");
    if (!f) {
        std::fprintf(stderr, "zorvex: cannot open script %s\n", path);
        return false;
    }
    events.clear();
    next_event = 0;
    char line[512];
    int number = 0;
    bool ok = true;
    while (std::fgets(line, sizeof line, f)) {
        number++;
        std::string s(line);
        if (size_t hash = s.find('#'); hash != std::string::npos) s.erase(hash);
        while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
        size_t start = s.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        char* end = nullptr;
        unsigned long long tick = std::strtoull(s.c_str() + start, &end, 10);
        if (end == s.c_str() + start || !parse_command(tick, end)) {
            std::fprintf(stderr, "zorvex: %s, line %d: cannot read \"%s\"\n", path, number, s.c_str());
            ok = false;
            break;
        }
    }
    std::fclose(f);
    if (!ok)
        return false;
    // Events of one tick keep the order they were written in.
    std::stable_sort(events.begin(), events.end(),
                     [](const SCRIPT_EVENT& a, const SCRIPT_EVENT& b) { return a.tick < b.tick; });
    last_tick = events.empty() ? 0 : events.back().tick;
    script_active = true;
    clock_virtual = true;
    clock_init(); // script ticks count from the start of the run
    return true;
}

void script_init_from_env()
{
    const char* path = std::getenv("ZORVEX_SCRIPT");
    if (path && *path && !script_load(path))
        exit_after_message(2);
}

static void window_shot(const char* file)
{
    uint32_t* px = nullptr;
    int w = 0, h = 0;
    if (display->read_window(&px, &w, &h)) {
        write_png_rgb(file, px, w, h);
        std::free(px);
    } else {
        std::fprintf(stderr, "zorvex: no window to read for %s\n", file);
    }
}

static void deliver(const SCRIPT_EVENT& e)
{
    switch (e.kind) {
    case EV_KEY: input_key(e.a, e.b != 0); break;
    case EV_MOUSE: mouse_host_motion(e.a, e.b); break;
    case EV_BUTTON: mouse_host_button(e.a, e.b != 0); break;
    case EV_SHOT:
        if (!display_screenshot(e.file.c_str()))
            std::fprintf(stderr, "zorvex: cannot write %s\n", e.file.c_str());
        break;
    case EV_WINDOWSHOT: window_shot(e.file.c_str()); break;
    case EV_QUIT: input_quit(); break;
    case EV_PAD_ATTACH:
        if (!pad_virtual_attach())
            std::fprintf(stderr, "zorvex: cannot connect the script's game controller\n");
        break;
    case EV_PAD_DETACH: pad_virtual_detach(); break;
    case EV_PAD_BUTTON: pad_virtual_button(e.a, e.b != 0); break;
    case EV_PAD_AXIS: pad_virtual_axis(e.file.c_str(), e.b); break;
    }
}

void script_poll()
{
    uint64_t now = clock_ticks();
    while (next_event < events.size() && events[next_event].tick <= now)
        deliver(events[next_event++]);
    if (now > last_tick + 700) {
        std::fprintf(stderr, "zorvex: the script ended at tick %llu and the program is still running at tick %llu\n",
                     static_cast<unsigned long long>(last_tick), static_cast<unsigned long long>(now));
        exit_after_message(3);
    }
}
