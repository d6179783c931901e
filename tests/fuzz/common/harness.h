// harness: what every fuzz target shares. A fatal-error exit while an input runs returns to
// the target instead of ending the process, so that a clean fatal exit counts as a pass and
// only crashes, sanitizer reports, leaks and hangs are findings. Each target runs in a
// temporary folder of its own, where it writes the input under the file name the reader
// expects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Calls body(arg); returns false if it ended through a fatal-error exit or exit() instead of
// returning. The fatal exits with a message unwind (locals are destroyed); other exits leave
// the stack by longjmp, so body must not hold what only a destructor would release there.
bool fuzz_guard(void (*body)(void*), void* arg);

// Makes a fresh temporary folder "fuzz_<name>XXXXXX" (under $TMPDIR) the current directory,
// with the subfolders "material" and "data"; it is removed at exit.
void fuzz_enter_work_dir(const char* name);

// Writes size bytes to path (relative to the work folder); aborts on failure, which is a
// fault of the machine, not of the input.
void fuzz_write_file(const char* path, const uint8_t* data, size_t size);

// Brings up the platform with the null display and audio and no script, once.
void fuzz_headless_platform();

// A valid 800-byte HSI header and width x height pixels of a colour ramp.
std::string fuzz_hsi_image(unsigned width, unsigned height);
