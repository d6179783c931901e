// replayrows: one replay file per highscore row (see replayrows.h).
#include "game/replayrows.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "game/replay.h"

std::string row_replay_path(int row)
{
    char name[24];
    std::snprintf(name, sizeof name, "hisc%02d.rpl", row);
    return replay_path(name);
}

bool row_has_replay(int row)
{
    return ::access(row_replay_path(row).c_str(), R_OK) == 0;
}

// Row from's replay becomes row to's; without one, row to has none either.
static bool move_replay(int from, int to, std::string* msg)
{
    const std::string a = row_replay_path(from), b = row_replay_path(to);
    if (::access(a.c_str(), F_OK) != 0) {
        if (std::remove(b.c_str()) != 0 && errno != ENOENT) {
            *msg = "Cannot remove the replay " + b + ": " + std::strerror(errno);
            return false;
        }
        return true;
    }
    if (std::rename(a.c_str(), b.c_str()) != 0) {
        *msg = "Cannot move the replay " + a + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool store_row_replays(HIGHSCORE_PLACES places, int typ, std::string* msg)
{
    bool ok = true;
    if (places.total_row >= 0) {
        const int last = typ == 0 ? HIGHSCORE_GROUP : 2 * HIGHSCORE_GROUP;
        for (int r = last; r > places.total_row && ok; r--)
            ok = move_replay(r - 1, r, msg);
        ok = ok && write_replay_file(row_replay_path(places.total_row).c_str(), the_record, msg);
    }
    if (places.lap && ok)
        ok = write_replay_file(row_replay_path(0).c_str(), the_record, msg);
    return ok;
}

bool replay_fits_row(int row, uint32_t race_time, const uint32_t* lap_times, int laps_done,
                     const highscore_entry* table)
{
    if (row < 0 || row >= HIGHSCORE_ROWS)
        return false;
    if (row > 0)
        return race_time == table[row].time;
    uint32_t best = 6000;
    for (int k = 0; k < laps_done && k < MAX_LAPS; k++)
        best = lap_times[k] < best ? lap_times[k] : best;
    return best == table[0].time;
}
