// highscore: the table file, entering results and the table screen (see highscore.h).
#include "game/highscore.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "3d_img.h"
#include "3d_scrn.h"
#include "3d_sprte.h"
#include "game/race.h"
#include "game/replay.h"
#include "game/replayrows.h"
#include "game/vcr.h"
#include "mylib/dosfile.h"
#include "mylib/errors.h"
#include "mylib/graph.h"
#include "mylib/keyboard.h"
#include "mylib/safefile.h"
#include "mylib/pad.h"
#include "mylib/userdirs.h"
#include "mylib/vgaio.h"

highscore_entry highscore[HIGHSCORE_ROWS];

static constexpr int PICTURE_BYTES = 320 * 200;
static constexpr int COLOR_ROW = 163, COLOR_ENTERED = 1;
static constexpr int NAME_X = 20, TIME_X = 236;
static constexpr int SCAN_UP = 72, SCAN_DOWN = 80;
static constexpr int COLOR_MESSAGE = 241; // GUI white: reads on the dark band

bool highscore_replay_watched = false;
// The last replay problem, shown below the table until the next replay key.
static std::string replay_message;

HIGHSCORE_PLACES highscore_places(const highscore_entry* table, int typ, uint32_t total_time,
                                  uint32_t best_lap)
{
    HIGHSCORE_PLACES p = {-1, false};
    const int first = typ == 0 ? 1 : 1 + HIGHSCORE_GROUP;
    for (int i = first; i < first + HIGHSCORE_GROUP; i++) {
        if (table[i].time > total_time) {
            p.total_row = i;
            break;
        }
    }
    p.lap = table[0].time > best_lap;
    return p;
}

static void set_row(highscore_entry* row, const char* name, uint32_t time)
{
    std::memset(row->name, 0, sizeof row->name);
    std::strncpy(row->name, name, sizeof row->name - 1);
    row->time = time;
}

void highscore_store(highscore_entry* table, HIGHSCORE_PLACES places, uint32_t total_time,
                     uint32_t best_lap, const char* name)
{
    const int i = places.total_row;
    if (i >= 1 && i < HIGHSCORE_ROWS) {
        const int last = i <= HIGHSCORE_GROUP ? HIGHSCORE_GROUP : 2 * HIGHSCORE_GROUP;
        for (int r = last; r > i; r--)
            table[r] = table[r - 1];
        set_row(&table[i], name, total_time);
    }
    if (places.lap)
        set_row(&table[0], name, best_lap);
}

void highscore_time_text(uint32_t t, char out[9])
{
    const unsigned minutes = (t / 6000) % 60, seconds = (t / 100) % 60, hundredths = t % 100;
    std::snprintf(out, 9, "%02u:%02u:%02u", minutes, seconds, hundredths);
}

bool read_highscore_file(const char* path, highscore_entry* table)
{
    FILE* f = dos_fopen(path, "rb");
    if (!f)
        return false;
    // A short file fills only the rows it has; the rest keep what they held.
    highscore_entry rows[HIGHSCORE_ROWS];
    std::memcpy(rows, table, sizeof rows);
    const size_t got = std::fread(rows, 1, sizeof rows, f);
    std::fclose(f);
    std::memcpy(table, rows, got);
    for (int r = 0; r < HIGHSCORE_ROWS; r++)
        table[r].name[sizeof table[r].name - 1] = 0;
    return true;
}

bool write_highscore_file(const char* path, const highscore_entry* table)
{
    // Writing the table in place would lose every row to a crash or a full disk half-way;
    // the old file is replaced only by a complete copy.
    SAFE_FILE f;
    if (!safe_open(&f, dos_path(path).c_str()))
        return false;
    safe_write(&f, table, HIGHSCORE_BYTES);
    return safe_commit(&f);
}

void frontend_file_exit(const char* message)
{
    std::perror(message);
    std::exit(0);
}

static void show_picture(const uint8_t* picture)
{
    std::memcpy(VRAM, picture, PICTURE_BYTES);
}

// The name prompt over the picture; an empty name becomes "Noname".
static void ask_name(char* name)
{
    char typed[19] = "";
    center_3d("Congratulations! Enter your name:", 160, 25, COLOR_ROW);
    WINDOW w;
    open_window(&w, 20, 40, 300, 60, 0);
    pad_text_entry = true; // a pad picks the letters
    input(typed, 19, 22, 42);
    pad_text_entry = false;
    close_window(&w);
    std::strcpy(name, typed[0] ? typed : "Noname");
}

static void enter_results(int typ, uint32_t total_time, uint32_t best_lap, bool* entered)
{
    const HIGHSCORE_PLACES places = highscore_places(highscore, typ, total_time, best_lap);
    char name[20] = "";
    if (places.total_row >= 0 || places.lap)
        ask_name(name);
    highscore_store(highscore, places, total_time, best_lap, name);
    // The race's replay goes with its rows; a failed write costs only the replay.
    std::string msg;
    if (!store_row_replays(places, typ, &msg)) {
        std::fprintf(stderr, "%s\n", msg.c_str());
        if (replay_message.empty())
            replay_message = "The race's replay could not be saved";
    }
    if (places.total_row >= 0)
        entered[places.total_row] = true;
    if (places.lap)
        entered[0] = true;
    // Written whether or not a row changed, as after every finished race.
    if (!write_highscore_file(user_copy_of(HIGHSCORE_FILE, "highscor.hi").c_str(), highscore))
        frontend_file_exit("file <data\\highscor.hi> not found");
}

static const int row_y[HIGHSCORE_ROWS] = {40, 70, 80, 90, 100, 110, 140, 150, 160, 170, 180};

static void draw_table(const bool* entered)
{
    center_3d("BEST LAP", 160, 30, COLOR_ROW);
    center_3d("3 LAPS / RACE", 160, 60, COLOR_ROW);
    center_3d("5 LAPS / RACE", 160, 130, COLOR_ROW);
    for (int r = 0; r < HIGHSCORE_ROWS; r++) {
        const int color = entered[r] ? COLOR_ENTERED : COLOR_ROW;
        char time[9];
        highscore_time_text(highscore[r].time, time);
        text_3d(highscore[r].name, NAME_X, row_y[r], color);
        text_3d(time, TIME_X, row_y[r], color);
    }
}

std::string replay_table_line(const std::string& m)
{
    constexpr size_t LINE = 39;
    if (m.size() <= LINE)
        return m;
    // The longer replay messages by their kind, in words that fit.
    static const struct {
        const char* starts;
        const char* says;
    } kinds[] = {
        {"The replay was recorded on another track", "The replay is of another track"},
        {"The replay was recorded with another car", "The replay is of another car file"},
        {"The replay was made by a newer version", "The replay is from a newer version"},
        {"The replay's race runs differently", "Replay runs differently in this version"},
        {"The replay file is too short", "The replay file is too short"},
        {"The replay file is cut short", "The replay file is cut short"},
        {"The replay file is damaged", "The replay file is damaged"},
        {"Cannot open the replay", "The replay file cannot be opened"},
    };
    for (const auto& k : kinds)
        if (m.compare(0, std::strlen(k.starts), k.starts) == 0)
            return k.says;
    const size_t cut = m.rfind(' ', LINE);
    return m.substr(0, cut == std::string::npos ? LINE : cut);
}

// The row marker and the replay marks: ">" before the selected row, "R" after each row that
// has a replay; below the table the replay keys, or the message of a replay that failed.
static void draw_replay_marks(int selected)
{
    for (int r = 0; r < HIGHSCORE_ROWS; r++) {
        if (r == selected)
            text_3d(">", NAME_X - 12, row_y[r], COLOR_ROW);
        if (row_has_replay(r))
            text_3d("R", TIME_X + 70, row_y[r], COLOR_ROW);
    }
    // The line sits on the picture's frame: a dark band keeps it readable.
    gr_setcolor(0);
    gr_fillrect(8, 189, 311, 199);
    if (!replay_message.empty())
        center_3d(replay_table_line(replay_message).c_str(), 160, 191, COLOR_MESSAGE);
    else
        center_3d("V: WATCH ROW  L: WATCH LAST RACE", 160, 191, COLOR_ROW);
}

static void draw_screen(const uint8_t* picture, const bool* entered, int selected)
{
    show_picture(picture);
    draw_table(entered);
    draw_replay_marks(selected);
}

// Plays a replay from the table, then sets the table's screen up again.
static void watch(const std::string& path, int row)
{
    std::string msg;
    REPLAY head;
    if (!read_replay_file(path.c_str(), &head, &msg)) {
        replay_message = row >= 0 && !row_has_replay(row) ? "This row has no replay" : msg;
        return;
    }
    if (row >= 0 && !replay_fits_row(row, head.race_time, head.lap_times, head.laps_done, highscore)) {
        replay_message = "This row's replay is of another race";
        return;
    }
    replay_message.clear();
    if (!play_replay(race_track_file.c_str(), path.c_str(), &msg))
        replay_message = msg;
    set_video_mode(MODE_320);
    load_race_palette();
    set_border_color(31);
    highscore_replay_watched = true;
}

static void table_keys(const uint8_t* picture, const bool* entered)
{
    int selected = 1;
    KEY key;
    for (;;) {
        wait_vbl();
        if (!readkey(&key))
            continue;
        if (key.main == 27)
            return;
        if (key.main == 0 && (key.extra == SCAN_UP || key.extra == SCAN_DOWN))
            selected = (selected + (key.extra == SCAN_UP ? HIGHSCORE_ROWS - 1 : 1)) % HIGHSCORE_ROWS;
        else if (key.main == 'v' || key.main == 'V')
            watch(row_replay_path(selected), selected);
        else if (key.main == 'l' || key.main == 'L')
            watch(replay_path(LAST_RACE_FILE), -1);
        else
            continue;
        draw_screen(picture, entered, selected);
    }
}

void show_highscore(signed char update, int typ, uint32_t total_time, uint32_t best_lap)
{
    uint8_t* picture = static_cast<uint8_t*>(ZV_MALLOC(PICTURE_BYTES));
    if (!read_HSI_picture("data\\highscor.raw", picture, PICTURE_BYTES, nullptr))
        frontend_file_exit("file <data\\highscor.raw> not found");
    // The table is the player's own copy (the shipped one copied on the first run).
    if (!read_highscore_file(user_copy_of(HIGHSCORE_FILE, "highscor.hi").c_str(), highscore))
        frontend_file_exit("file <data\\highscor.hi> not found");
    set_video_mode(MODE_320);
    load_race_palette();
    set_border_color(31);
    show_picture(picture);
    // A replay that could not be saved is said once, below the table.
    replay_message = replay_save_error.empty() ? "" : "The race's replay could not be saved";
    replay_save_error.clear();
    bool entered[HIGHSCORE_ROWS] = {};
    if (update == 1) {
        enter_results(typ, total_time, best_lap, entered);
        show_picture(picture);
    }
    draw_screen(picture, entered, 1);
    table_keys(picture, entered);
    std::free(picture);
}
