// monkey: presses random keys and clicks anywhere in the real program. From a seed it writes
// a script of random keys (function keys, Esc, Alt combinations, typing, held driving keys),
// mouse moves, clicks, drags, PrintScreen and window-close requests, runs the program on it
// with the null display and audio in a copy of the game folder, and judges the run:
//  - the program ends with code 0 (a window close ends it normally; so does the script's
//    last line, a close request),
//  - no sanitizer report on standard error,
//  - it does not hang: the run ends within a wall-clock limit, and the program's own
//    time-out (code 3) fires when it has not ended 10 s of virtual time after the close,
//  - no file of the game folder is changed, added or removed other than those the program
//    writes on purpose: the highscore table (which must stay a whole table), the pictures
//    of PrintScreen, and in the editor saved scenes and materials (under any name typed).
// Every failure is printed with the seed that reproduces it; the exit code is 1 then.
//
// Usage: monkey PROGRAM GAMEDIR FIRST_SEED RUNS TICKS [game|game-auto|editor] [keep]
//        monkey --script SEED TICKS FACE      (prints the script of one run)
//   game       the game on circuit.asc: title, races, in-race menu, highscore table
//   game-auto  the same with the autopilot driving, so races finish and the highscore
//              prompt gets random keys too
//   editor     the program without a track
//   keep       keeps the folder and the script of a failing run (printed)
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct GEN {
    std::mt19937 rng;
    std::ostringstream out;
    long tick = 1;
    bool editor = false;

    int pick(int n) { return int(rng() % unsigned(n)); }
    bool chance(int percent) { return pick(100) < percent; }
    void line(const std::string& s) { out << tick << ' ' << s << '\n'; }
};

const char* const MOVE_KEYS[] = {"Up", "Down", "Left", "Right"};
const char* const NAV_KEYS[] = {"Return", "Up", "Down", "Left", "Right", "Tab", "Space",
                                "Backspace", "Page Up", "Page Down", "Home", "End", "Insert",
                                "Delete", "Keypad Enter"};
const char* const FUNCTION_KEYS[] = {"F1", "F2", "F3", "F4", "F5", "F6",
                                     "F7", "F8", "F9", "F10", "F11", "F12"};
const char* const MODIFIERS[] = {"Left Alt", "Right Alt", "Left Shift", "Left Ctrl", "Right Ctrl"};
// Letters and digits the screens answer to, and a few they do not.
const char CHARS[] = "0123456789abcdefghijklmnoprstuvwxyz-=.,;/";

void press(GEN* g, const std::string& key)
{
    g->line("press " + key);
}

void hold(GEN* g, const std::string& key, int ticks)
{
    g->line("key " + key + " down");
    g->tick += ticks;
    g->line("key " + key + " up");
}

void combination_of(GEN* g, const std::string& mod, const std::string& key)
{
    g->line("key " + mod + " down");
    g->tick += 1;
    press(g, key);
    g->tick += 2;
    g->line("key " + mod + " up");
}

// A modifier held around one key: Alt+letter, Alt+F-key, Ctrl+arrow, Alt+Enter (full screen).
void combination(GEN* g)
{
    const std::string mod = MODIFIERS[g->pick(5)];
    std::string key;
    switch (g->pick(4)) {
    case 0: key = std::string(1, CHARS[g->pick(int(sizeof CHARS) - 1)]); break;
    case 1: key = FUNCTION_KEYS[g->pick(12)]; break;
    case 2: key = MOVE_KEYS[g->pick(4)]; break;
    default: key = "Return"; break;
    }
    g->line("key " + mod + " down");
    g->tick += 1;
    press(g, key);
    g->tick += 2;
    g->line("key " + mod + " up");
}

void typing(GEN* g)
{
    std::string text;
    const int n = 1 + g->pick(25); // past the 19 characters of a highscore name too
    for (int i = 0; i < n; i++)
        text += CHARS[g->pick(int(sizeof CHARS) - 1)];
    g->line("type " + text);
    g->tick += n;
}

void mouse(GEN* g)
{
    // Coordinates reach a little past the editor's screen on every side.
    auto x = [g] { return std::to_string(g->pick(700) - 30); };
    // A third of the pointer's places are on the bottom rows, where the editor's menu bar is.
    auto y = [g] { return std::to_string(g->chance(33) ? 456 + g->pick(24) : g->pick(540) - 30); };
    static const char* const buttons[] = {"left", "right", "middle"};
    switch (g->pick(4)) {
    case 0: g->line("mouse " + x() + " " + y()); break;
    case 1: g->line(std::string("click ") + buttons[g->pick(3)] + " " + x() + " " + y()); break;
    case 2: { // a drag
        const std::string b = buttons[g->pick(2)];
        g->line("mouse " + x() + " " + y());
        g->tick++;
        g->line("button " + b + " down");
        for (int i = 0, n = 1 + g->pick(6); i < n; i++) {
            g->tick += 1 + g->pick(3);
            g->line("mouse " + x() + " " + y());
        }
        g->tick++;
        g->line("button " + b + " up");
        break;
    }
    default: { // a double click
        const std::string at = x() + " " + y();
        g->line("click left " + at);
        g->tick += 2;
        g->line("click left " + at);
        break;
    }
    }
}

// Esc. In the editor it asks whether to quit; mostly the monkey answers No there, or it
// would spend its time in that question and end the run early.
void escape(GEN* g)
{
    press(g, "Escape");
    if (g->editor && g->chance(80)) {
        g->tick += 2 + g->pick(10);
        press(g, "n");
    }
}

// One random action; returns after moving the clock past it.
void action(GEN* g, int quit_per_mille)
{
    if (g->pick(1000) < quit_per_mille) {
        g->line("quit");
        g->tick += 1;
        return;
    }
    // The editor lives on the mouse: half its actions are pointer actions.
    if (g->editor && g->chance(50)) {
        mouse(g);
        g->tick += 1 + g->pick(20);
        return;
    }
    const int r = g->pick(100);
    if (r < 25) hold(g, MOVE_KEYS[g->pick(4)], 5 + g->pick(150));    // driving, scrolling
    else if (r < 45) press(g, NAV_KEYS[g->pick(15)]);
    else if (r < 55) press(g, FUNCTION_KEYS[g->pick(12)]);
    else if (r < 60) escape(g);
    else if (r < 67) combination(g);
    else if (r < 72) typing(g);
    else if (r < 80) press(g, std::string(1, CHARS[g->pick(int(sizeof CHARS) - 1)]));
    else if (r < 81) press(g, "PrintScreen");
    else mouse(g); // the game ignores the mouse; the editor lives on it
    g->tick += 1 + g->pick(g->editor ? 20 : 40);
}

std::string make_script(unsigned seed, long ticks, bool editor)
{
    GEN g;
    g.rng.seed(seed);
    g.editor = editor;
    g.out << "# monkey seed " << seed << "\n";
    // Into the game first: the title picture waits for a key, then a race is started.
    if (!editor) {
        g.tick = 5 + g.pick(100);
        press(&g, "Return");
        g.tick += 10 + g.pick(40);
        press(&g, g.chance(50) ? "3" : "5");
        g.tick += 1;
        press(&g, "Return");
        g.tick += 1;
    } else {
        // A scene to work on: Files, Load ASC-File, a name typed into the requester.
        g.tick = 5 + g.pick(20);
        combination_of(&g, "Left Alt", "f");
        g.tick += 5;
        combination_of(&g, "Left Alt", "l");
        g.tick += 10;
        g.line("type circuit.asc");
        g.tick += 12;
        press(&g, "Return");
        g.tick += 30;
    }
    while (g.tick < ticks)
        action(&g, 2);
    // A picture beside the game folder tells that the run lasted to its end.
    g.line("shot ../end.png");
    g.tick++;
    g.line("quit");
    return g.out.str();
}

// Size and contents of every file below dir, by relative path.
std::map<std::string, std::string> snapshot(const fs::path& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file())
            continue;
        std::ifstream f(e.path(), std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        files[fs::relative(e.path(), dir).string()] = s.str();
    }
    return files;
}

// The editor saves under the name the user typed, extension or not: what it saves on
// purpose is known by its contents (a scene or a material file).
bool saved_by_editor(const std::string& bytes)
{
    return bytes.rfind("#\n# 3D-File", 0) == 0 || bytes.rfind("Material ", 0) == 0;
}

bool written_on_purpose(const std::string& rel, const std::string& bytes, bool editor)
{
    if (rel == "data/highscor.hi" || rel == "data/HIGHSCOR.HI")
        return true;
    if (rel.rfind("zorvex", 0) == 0 && rel.size() == 13 && rel.substr(9) == ".png")
        return true;
    if (editor) {
        const std::string ext = fs::path(rel).extension().string();
        if (ext == ".asc" || ext == ".ASC" || ext == ".mat" || ext == ".MAT" || saved_by_editor(bytes))
            return true;
    }
    return false;
}

// The changes of the folder that are not the program's to make.
std::vector<std::string> folder_faults(const std::map<std::string, std::string>& before,
                                       const std::map<std::string, std::string>& after,
                                       bool editor)
{
    std::vector<std::string> faults;
    for (const auto& [rel, bytes] : before) {
        auto it = after.find(rel);
        if (it == after.end())
            faults.push_back("removed " + rel);
        else if (it->second != bytes && !written_on_purpose(rel, it->second, editor))
            faults.push_back("changed " + rel);
    }
    for (const auto& [rel, bytes] : after)
        if (!before.count(rel) && !written_on_purpose(rel, bytes, editor))
            faults.push_back("added " + rel);
    auto hs = after.find("data/highscor.hi");
    if (hs != after.end() && hs->second.size() != 264)
        faults.push_back("data/highscor.hi is " + std::to_string(hs->second.size()) +
                         " bytes, not a whole table");
    return faults;
}

std::string read_all(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

struct RUN {
    int code = -1;
    double seconds = 0;
    std::string err;
};

// Runs the program in dir with the script, killed after limit seconds of real time.
RUN run(const std::string& program, const fs::path& dir, const fs::path& script, bool editor,
        bool autopilot, int limit)
{
    const fs::path err = dir / "monkey.err";
    // The file requester can reach any folder; as root a random save could land anywhere.
    // Run as nobody then, with a home of the run's own: only the run's folder is writable.
    const std::string who =
        ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    std::string cmd = "cd '" + dir.string() + "' && HOME='" + dir.parent_path().string() +
                      "' ZORVEX_VIDEO=null ZORVEX_AUDIO=null " +
                      "ZORVEX_SCRIPT='" + script.string() + "' " +
                      (autopilot ? "ZORVEX_AUTOPILOT=1 " : "") + who + "timeout -s KILL " +
                      std::to_string(limit) + " '" + program + "'" +
                      (editor ? "" : " circuit.asc -nosync") + " </dev/null >/dev/null 2>'" +
                      err.string() + "'";
    const auto t0 = std::chrono::steady_clock::now();
    const int status = std::system(cmd.c_str());
    RUN r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = read_all(err);
    fs::remove(err);
    return r;
}

bool sanitizer_report(const std::string& err)
{
    return err.find("AddressSanitizer") != std::string::npos ||
           err.find("LeakSanitizer") != std::string::npos ||
           err.find("runtime error:") != std::string::npos;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--script") == 0) {
        const bool editor = std::strcmp(argv[4], "editor") == 0;
        std::fputs(make_script(unsigned(std::strtoul(argv[2], nullptr, 10)), std::atol(argv[3]), editor).c_str(), stdout);
        return 0;
    }
    if (argc < 6) {
        std::fprintf(stderr, "usage: monkey PROGRAM GAMEDIR FIRST_SEED RUNS TICKS [game|game-auto|editor] [keep]\n");
        return 2;
    }
    const std::string program = fs::absolute(argv[1]).string();
    const fs::path game = fs::absolute(argv[2]);
    const unsigned first = unsigned(std::strtoul(argv[3], nullptr, 10));
    const int runs = std::atoi(argv[4]);
    const long ticks = std::atol(argv[5]);
    const std::string face = argc > 6 ? argv[6] : "game";
    const bool keep = argc > 7 && std::strcmp(argv[7], "keep") == 0;
    const bool editor = face == "editor";
    const bool autopilot = face == "game-auto";
    // A sanitized build draws a frame in a few milliseconds; allow far more than that.
    const int limit = 60 + int(ticks / 70) * 3;
    int failures = 0, whole = 0;
    double seconds = 0;
    for (int i = 0; i < runs; i++) {
        const unsigned seed = first + unsigned(i);
        char tmpl[] = "/tmp/monkey_XXXXXX";
        if (!::mkdtemp(tmpl)) {
            std::perror("monkey");
            return 2;
        }
        const fs::path dir = fs::path(tmpl) / "game";
        fs::copy(game, dir, fs::copy_options::recursive);
        const fs::path script = fs::path(tmpl) / "script.txt";
        std::ofstream(script) << make_script(seed, ticks, editor);
        for (const auto& e : fs::recursive_directory_iterator(tmpl))
            fs::permissions(e.path(), fs::perms::all, fs::perm_options::add);
        fs::permissions(tmpl, fs::perms::all, fs::perm_options::add);
        // A copy of the program beside the game folder: as nobody, the build folder itself may
        // be out of reach (a clone in a private temporary folder).
        const fs::path own_program = fs::path(tmpl) / "zorvex";
        fs::copy_file(program, own_program);
        fs::permissions(own_program, fs::perms::all, fs::perm_options::add);
        const auto before = snapshot(dir);
        const RUN r = run(own_program.string(), dir, script, editor, autopilot, limit);
        seconds += r.seconds;
        const bool to_end = fs::exists(fs::path(tmpl) / "end.png");
        whole += to_end;
        std::vector<std::string> faults = folder_faults(before, snapshot(dir), editor);
        if (r.code == 3)
            faults.push_back("hang: still running 10 s of virtual time after the close request");
        else if (r.code == -1 && r.seconds >= limit - 1)
            faults.push_back("hang: no end after " + std::to_string(limit) + " s of real time");
        else if (r.code != 0)
            faults.push_back("exit code " + std::to_string(r.code));
        if (sanitizer_report(r.err))
            faults.push_back("sanitizer report");
        if (faults.empty()) {
            std::printf("monkey %s seed %u: ok (%.1f s%s)\n", face.c_str(), seed, r.seconds,
                        to_end ? "" : ", closed early");
            std::fflush(stdout);
            fs::remove_all(tmpl);
            continue;
        }
        failures++;
        std::printf("monkey %s seed %u: FAILED (%.1f s)\n", face.c_str(), seed, r.seconds);
        for (const auto& f : faults)
            std::printf("  %s\n", f.c_str());
        if (!r.err.empty())
            std::printf("  stderr (end):\n%s\n", r.err.substr(r.err.size() > 3000 ? r.err.size() - 3000 : 0).c_str());
        if (keep)
            std::printf("  kept in %s\n", tmpl);
        else
            fs::remove_all(tmpl);
        std::fflush(stdout);
    }
    std::printf("monkey %s: %d runs of %ld ticks from seed %u (%d to the end, the others closed "
                "by the monkey), %d failed, %.0f s\n",
                face.c_str(), runs, ticks, first, whole, failures, seconds);
    return failures ? 1 : 0;
}
