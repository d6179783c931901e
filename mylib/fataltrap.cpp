// fataltrap: fatal exits turned into a return to the trap (see fataltrap.h).
#include "fataltrap.h"

#include <cerrno>
#include <cstdio>

#include "errors.h"

int fatal_trap_depth = 0;

namespace {
// The one exception the program throws: only from a fatal exit, only to run_trapped.
struct TRAPPED_FATAL {
    char message[512];
};
}

void fatal_trapped(const char* message)
{
    TRAPPED_FATAL t;
    std::snprintf(t.message, sizeof t.message, "%s", message ? message : "Unknown error.");
    throw t;
}

bool run_trapped(void (*fn)(const char*), const char* arg, char* msg, size_t msg_size)
{
    fatal_trap_depth++;
    try {
        fn(arg);
    } catch (const TRAPPED_FATAL& t) {
        fatal_trap_depth--;
        std::snprintf(msg, msg_size, "%s", t.message);
        my_error = 0;
        user_error = 0;
        user_string = nullptr;
        errno = 0;
        return false;
    }
    fatal_trap_depth--;
    return true;
}
