// highscore: the table file, entering results and the table screen (see highscore.h).
#include "game/highscore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "3d_img.h"
#include "3d_scrn.h"
#include "3d_sprte.h"
#include "mylib/dosfile.h"
#include "mylib/errors.h"
#include "mylib/keyboard.h"
#include "mylib/pad.h"
#include "mylib/userdirs.h"
#include "mylib/vgaio.h"

highscore_entry highscore[HIGHSCORE_ROWS];

static constexpr int PICTURE_BYTES = 320 * 200;
static constexpr int COLOR_ROW = 163, COLOR_ENTERED = 1;
static constexpr int NAME_X = 20, TIME_X = 236;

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

static bool write_all(int fd, const uint8_t* p, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            if (w == 0)
                errno = ENOSPC;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

bool write_highscore_file(const char* path, const highscore_entry* table)
{
    // Writing the table in place would lose every row to a crash or a full disk half-way;
    // the old file is replaced only by a complete copy.
    const std::string real = dos_path(path);
    const std::string temp = real + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    bool ok = write_all(fd, reinterpret_cast<const uint8_t*>(table), HIGHSCORE_BYTES);
    ok = ok && ::fsync(fd) == 0;
    int saved = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && std::rename(temp.c_str(), real.c_str()) == 0)
        return true;
    saved = ok ? errno : saved;
    std::remove(temp.c_str());
    errno = saved;
    return false;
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
    if (places.total_row >= 0)
        entered[places.total_row] = true;
    if (places.lap)
        entered[0] = true;
    // Written whether or not a row changed, as after every finished race.
    if (!write_highscore_file(user_copy_of(HIGHSCORE_FILE, "highscor.hi").c_str(), highscore))
        frontend_file_exit("file <data\\highscor.hi> not found");
}

static void draw_table(const bool* entered)
{
    static const int row_y[HIGHSCORE_ROWS] = {40, 70, 80, 90, 100, 110, 140, 150, 160, 170, 180};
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

static void wait_for_escape()
{
    KEY key;
    do {
        wait_vbl();
        readkey(&key);
    } while (key.main != 27);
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
    bool entered[HIGHSCORE_ROWS] = {};
    if (update == 1) {
        enter_results(typ, total_time, best_lap, entered);
        show_picture(picture);
    }
    draw_table(entered);
    wait_for_escape();
    std::free(picture);
}
