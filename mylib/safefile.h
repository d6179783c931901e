// safefile: replacing a file as a whole. The new contents go to a temporary file in the
// target's folder and take the target's place by a rename only when every byte is written
// and synced, so a crash or a full disk half-way leaves the old file as it was. A symbolic
// link is written through to the file it points at; a read-only target is refused.
// Callers: the ASC writer, the material writer, the highscore table, the settings file,
// replays and ghosts.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

struct SAFE_FILE {
    int fd;             // the temporary file; -1 once closed or never opened
    std::string target; // the file that is replaced (symbolic links followed)
    std::string temp;   // the temporary file beside it
    int error;          // errno of the first failure, 0 while everything succeeded
    std::string buffer; // written out in pieces of SAFE_BUFFER bytes and by safe_commit
};

// Bytes gathered before they go to the file: one system call per piece, not per line.
constexpr size_t SAFE_BUFFER = 65536;

// Starts replacing path (a Linux path). False, with errno and f->error set, when the target
// is read-only (EACCES, also for root) or the temporary file cannot be made; nothing is
// left behind then.
bool safe_open(SAFE_FILE* f, const char* path);

// Appends n bytes (buffered). After the first failure every further write is dropped;
// safe_commit then reports it.
void safe_write(SAFE_FILE* f, const void* data, size_t n);
__attribute__((format(printf, 2, 3))) void safe_printf(SAFE_FILE* f, const char* format, ...);

// Syncs, closes and renames the temporary file over the target. False, with errno set, when
// any step (or any earlier write) failed; the temporary file is removed and the target is
// untouched.
bool safe_commit(SAFE_FILE* f);

// The whole replacement in one call: path gets the n bytes at data. False, with errno set and
// path untouched, on failure.
bool safe_replace(const char* path, const void* data, size_t n);

// The low-level write that safe_write calls; owned by safefile. Tests replace it to make a
// write fail half-way (for example with ENOSPC), which works for every user, root included.
using safe_write_fn = ssize_t (*)(int fd, const void* data, size_t n);
extern safe_write_fn safe_low_write;
