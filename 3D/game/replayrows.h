// replayrows: the replays kept beside the highscore table, one file per row ("hiscNN.rpl"
// in the replay folder): stored when a race enters the table and moved down with the rows
// it pushes down, so every row keeps the replay of the race that set it. Also which rows
// have one and whether a row's replay still belongs to its row.
#pragma once

#include <string>

#include "game/highscore.h"

// The replay file of a table row (0 best lap, 1..10 totals).
std::string row_replay_path(int row);
bool row_has_replay(int row);

// After highscore_store put a race at places in group typ (0: rows 1..5, 1: rows 6..10):
// moves the replays of the rows below total_row down one (the group's last is dropped) and
// writes the_record for total_row and, with places.lap, for row 0. False (msg set, one line)
// when a file could not be written; the table itself is not touched here.
bool store_row_replays(HIGHSCORE_PLACES places, int typ, std::string* msg);

// True when the replay's times are those of the row (the race time for rows 1..10, its best
// lap for row 0): a replay left from a failed move never plays as another row's race.
bool replay_fits_row(int row, uint32_t race_time, const uint32_t* lap_times, int laps_done,
                     const highscore_entry* table);
