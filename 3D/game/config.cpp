// config: the settings file (see config.h).
#include "game/config.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "game/racestate.h"
#include "game/title.h"
#include "mylib/display.h"
#include "mylib/safefile.h"
#include "mylib/script.h"
#include "mylib/userdirs.h"

static CONFIG current;
static std::string path;
static std::string written; // the text the file holds, as read or last written
static bool game_started = false; // the game's car and volumes are set from the settings

CONFIG config_defaults()
{
    CONFIG c{};
    c.music_volume = 36864;
    c.effects_volume = 65536;
    c.fullscreen = false;
    c.window_w = 960;
    c.window_h = 720;
    c.car = 0;
    c.laps = 0;
    for (int a = 0; a < ACTION_COUNT; a++)
        c.keys[a] = race_actions[a].key;
    default_pad_actions(c.pad);
    return c;
}

void config_last_race(int* car, int* laps)
{
    *car = current.car >= 0 && current.car <= 2 ? current.car : 0;
    *laps = current.laps == 5 ? 5 : 3;
}

static std::string trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        a++;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        b--;
    return s.substr(a, b - a);
}

// A whole decimal number within lo..hi.
static bool number(const std::string& v, int lo, int hi, int* out)
{
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(v.c_str(), &end, 10);
    if (v.empty() || *end || errno || n < lo || n > hi)
        return false;
    *out = int(n);
    return true;
}

static bool yes_no(const std::string& v, bool* out)
{
    if (v == "yes" || v == "on" || v == "1" || v == "true") {
        *out = true;
        return true;
    }
    if (v == "no" || v == "off" || v == "0" || v == "false") {
        *out = false;
        return true;
    }
    return false;
}

// One "name = value"; null when taken, else why not. key_line: the line a key came from.
static const char* setting(CONFIG* c, const std::string& name, const std::string& value, int line, int* key_line)
{
    if (name == "music_volume")
        return number(value, 0, 65536, &c->music_volume) ? nullptr : "a volume is 0 .. 65536";
    if (name == "effects_volume")
        return number(value, 0, 65536, &c->effects_volume) ? nullptr : "a volume is 0 .. 65536";
    if (name == "fullscreen")
        return yes_no(value, &c->fullscreen) ? nullptr : "yes or no";
    if (name == "window_width")
        return number(value, 320, 16384, &c->window_w) ? nullptr : "a width is 320 .. 16384";
    if (name == "window_height")
        return number(value, 200, 16384, &c->window_h) ? nullptr : "a height is 200 .. 16384";
    if (name == "car")
        return number(value, 0, 2, &c->car) ? nullptr : "a car is 0, 1 or 2";
    if (name == "laps") {
        int n = 0;
        if (!number(value, 3, 5, &n) || n == 4)
            return "a race has 3 or 5 laps";
        c->laps = n;
        return nullptr;
    }
    if (name.rfind("key.", 0) == 0) {
        const int a = action_from_name(name.c_str() + 4);
        if (a < 0)
            return "no such race key";
        const int sym = key_from_name(value.c_str());
        if (!sym)
            return "no such key";
        c->keys[a] = sym;
        key_line[a] = line;
        return nullptr;
    }
    if (name.rfind("pad.", 0) == 0) {
        const int input = pad_input_from_name(name.c_str() + 4);
        if (input < 0)
            return "no such pad button";
        const int a = value == "none" ? -1 : action_from_name(value.c_str());
        if (a < 0 && value != "none")
            return "no such race key";
        c->pad[input] = a;
        return nullptr;
    }
    return "unknown setting";
}

static std::string warning(const char* file, int line, const std::string& text, const char* why)
{
    return std::string(file) + ", line " + std::to_string(line) + ": \"" + text + "\" ignored (" + why + ")";
}

// Two actions on one key: the later line is refused and its action keeps its default key
// (all keys go back to their defaults if even that collides).
static void refuse_shared_keys(CONFIG* c, const CONFIG& before, const int* key_line, const char* file,
                               const std::vector<std::string>& lines, std::vector<std::string>* warnings)
{
    for (int a = 0; a < ACTION_COUNT; a++) {
        for (int b = 0; b < ACTION_COUNT; b++) {
            if (a == b || c->keys[a] != c->keys[b] || key_line[a] < key_line[b] || !key_line[a])
                continue;
            warnings->push_back(warning(file, key_line[a], lines[key_line[a] - 1], "that key is another's"));
            c->keys[a] = before.keys[a];
            break;
        }
    }
    for (int a = 0; a < ACTION_COUNT; a++)
        for (int b = a + 1; b < ACTION_COUNT; b++)
            if (c->keys[a] == c->keys[b]) {
                for (int k = 0; k < ACTION_COUNT; k++)
                    c->keys[k] = race_actions[k].key;
                return;
            }
}

void config_parse(const std::string& text, const char* file, CONFIG* c, std::vector<std::string>* warnings)
{
    const CONFIG before = *c;
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        lines.push_back(l);
    }
    int key_line[ACTION_COUNT] = {};
    for (size_t i = 0; i < lines.size(); i++) {
        const std::string t = trim(lines[i]);
        if (t.empty() || t[0] == '#' || t[0] == ';')
            continue;
        const size_t eq = t.find('=');
        const char* why = eq == std::string::npos
                              ? "not a \"name = value\" line"
                              : setting(c, trim(t.substr(0, eq)), trim(t.substr(eq + 1)), int(i + 1), key_line);
        if (why)
            warnings->push_back(warning(file, int(i + 1), lines[i], why));
    }
    refuse_shared_keys(c, before, key_line, file, lines, warnings);
}

std::string config_format(const CONFIG& c)
{
    std::string s = "# Zorvex settings, written by the game: one \"name = value\" a line.\n";
    auto line = [&](const std::string& n, const std::string& v) { s += n + " = " + v + "\n"; };
    line("music_volume", std::to_string(c.music_volume));
    line("effects_volume", std::to_string(c.effects_volume));
    line("fullscreen", c.fullscreen ? "yes" : "no");
    line("window_width", std::to_string(c.window_w));
    line("window_height", std::to_string(c.window_h));
    line("car", std::to_string(c.car));
    if (c.laps)
        line("laps", std::to_string(c.laps));
    s += "# race keys (key names as SDL writes them)\n";
    for (int a = 0; a < ACTION_COUNT; a++)
        line(std::string("key.") + race_actions[a].name, key_name(c.keys[a]));
    s += "# pad buttons and triggers: the race key each one gives, or none\n";
    for (int i = 0; i < PAD_INPUTS; i++)
        if (i != PAD_GUIDE)
            line(std::string("pad.") + pad_input_name(i), c.pad[i] >= 0 ? race_actions[c.pad[i]].name : "none");
    return s;
}

const std::string& config_path()
{
    return path;
}

static void apply_bindings(const CONFIG& c)
{
    std::memcpy(action_key, c.keys, sizeof action_key);
    std::memcpy(pad_action, c.pad, sizeof pad_action);
    controls_apply();
}

static void on_window_changed()
{
    config_save();
}

void config_load()
{
    current = config_defaults();
    const char* given = std::getenv("ZORVEX_SETTINGS");
    if (given && *given)
        path = given;
    else if (script_active)
        path.clear();
    else
        path = std::string(user_config_dir()) + "/zorvex.ini";
    written.clear();
    if (!path.empty()) {
        std::ifstream f(path, std::ios::binary);
        if (f) {
            std::stringstream text;
            text << f.rdbuf();
            written = text.str();
            std::vector<std::string> warnings;
            config_parse(written, path.c_str(), &current, &warnings);
            for (const std::string& w : warnings)
                std::fprintf(stderr, "zorvex: %s\n", w.c_str());
        }
    }
    display_fullscreen = current.fullscreen;
    display_window_w = current.window_w;
    display_window_h = current.window_h;
    display_window_changed = on_window_changed;
    apply_bindings(current);
}

void config_start_game()
{
    game_started = true;
    car_num = current.car;
    music_volume = current.music_volume;
    effects_volume = current.effects_volume;
    if (current.laps) {
        laps_per_race = current.laps;
        title_first_line = current.laps == 3 ? 1 : 2;
    }
}

static CONFIG state_now()
{
    CONFIG c = current;
    // Outside the game (the editor) the game's globals hold start-up values, not the player's.
    if (game_started) {
        c.music_volume = music_volume;
        c.effects_volume = effects_volume;
        c.car = car_num;
    }
    c.fullscreen = display_fullscreen;
    c.window_w = display_window_w;
    c.window_h = display_window_h;
    std::memcpy(c.keys, action_key, sizeof c.keys);
    std::memcpy(c.pad, pad_action, sizeof c.pad);
    return c;
}

void config_save()
{
    current = state_now();
    if (path.empty())
        return;
    const std::string text = config_format(current);
    if (text == written)
        return;
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0)
        make_folders(path.substr(0, slash));
    if (safe_replace(path.c_str(), text.data(), text.size()))
        written = text;
    else
        std::fprintf(stderr, "zorvex: cannot write the settings to %s: %s\n", path.c_str(), std::strerror(errno));
}

void config_race_chosen()
{
    current.laps = laps_per_race;
    config_save();
}
