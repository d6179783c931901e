// highscore: the best-times table: the 264-byte file "data\highscor.hi", entering a finished
// race's results (rows in order, best lap, one name for both), the time format, and the
// table screen with its name prompt. Race timing is race's; the title screen only views it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

// One row of the table, exactly as stored in the file.
struct highscore_entry {
    char name[20]; // NUL-terminated, at most 19 characters
    uint32_t time; // hundredths of a second, little-endian in the file
};
static_assert(sizeof(highscore_entry) == 24);
static_assert(offsetof(highscore_entry, name) == 0);
static_assert(offsetof(highscore_entry, time) == 20);
// The file is the table's memory image.
static_assert(std::endian::native == std::endian::little);

constexpr int HIGHSCORE_ROWS = 11;  // row 0 best lap, 1..5 the 3-lap totals, 6..10 the 5-lap totals
constexpr int HIGHSCORE_BYTES = HIGHSCORE_ROWS * int(sizeof(highscore_entry)); // 264
constexpr int HIGHSCORE_GROUP = 5;  // totals kept per race length
constexpr const char* HIGHSCORE_FILE = "data\\highscor.hi";

// The table, owner highscore; reloaded from the file on every show_highscore.
extern highscore_entry highscore[HIGHSCORE_ROWS];

// Where a race's results go: the row of its total (-1: not good enough) and whether its lap
// replaces the best lap.
struct HIGHSCORE_PLACES {
    int total_row;
    bool lap;
};

// typ 0: 3 laps (rows 1..5), 1: 5 laps (rows 6..10). A total goes before the first row that
// is strictly slower, so it lands after equal times; a lap must be strictly faster than row 0.
HIGHSCORE_PLACES highscore_places(const highscore_entry* table, int typ, uint32_t total_time,
                                  uint32_t best_lap);
// Stores the results at their places: the rows from total_row on move down one (the group's
// last row is dropped) and name is copied (at most 19 characters) into every row entered.
void highscore_store(highscore_entry* table, HIGHSCORE_PLACES places, uint32_t total_time,
                     uint32_t best_lap, const char* name);

// "%02d:%02d:%02d" of minutes (wrapping at 60), seconds and hundredths; out holds 9 bytes.
void highscore_time_text(uint32_t t, char out[9]);

// Reads the table file into table: up to 264 bytes; rows the file lacks keep their contents.
// Every name is cut to 19 characters, so a name without its NUL is never read past its row.
// False (errno set) when the file cannot be opened.
bool read_highscore_file(const char* path, highscore_entry* table);
// Writes the 264 bytes to a temporary file in the same folder and puts it in place of path
// only after a complete, flushed write; on any failure the old file stays as it was. False
// (errno set) on failure.
bool write_highscore_file(const char* path, const highscore_entry* table);

// A replay message as the line below the table shows it (39 characters): as it is when it
// fits, else the short words of its kind (another track, damaged file, ...), else cut at a
// word.
std::string replay_table_line(const std::string& message);

// Prints message followed by the description of errno (as perror does) and ends the program
// with exit code 0: the front end's answer to a missing picture or table file.
[[noreturn]] void frontend_file_exit(const char* message);

// Set when the table screen played a replay (the caller's screen and scene must be set up
// again); the caller clears it.
extern bool highscore_replay_watched; // owner highscore

// The table screen. update 1: enters the results of a finished race of race length typ,
// asking the name once, and writes the file; 0: only shows it. Up / Down select a row, V
// plays its replay, L the last race's. Returns on Esc, leaving the
// 320 x 200 mode set.
void show_highscore(signed char update, int typ, uint32_t total_time, uint32_t best_lap);
