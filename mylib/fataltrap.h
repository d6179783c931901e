// fataltrap: runs one operation so that a fatal exit inside it comes back to the caller with
// its message instead of ending the program. The editor loads scenes through it: a malformed
// file is the user's mistake there, not the end of the session. Allocation failures (code
// 500) still end the program. Callers must only trap code that leaves nothing it cannot clean
// up (the scene reader keeps every allocation reachable from the scene at all times).
#pragma once

#include <cstddef>

// Fatal exits are trapped while this is above 0 (owner fataltrap; read by errors).
extern int fatal_trap_depth;

// Called by the fatal exits while a trap is set: records the message and unwinds to the trap.
[[noreturn]] void fatal_trapped(const char* message);

// Runs fn(arg). Returns true when it ended normally; false when a fatal exit was trapped, with
// its message in msg (the error state is cleared again).
bool run_trapped(void (*fn)(const char*), const char* arg, char* msg, size_t msg_size);
