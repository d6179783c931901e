// errors: the program-wide error state, the error table and the three fatal-error exits.
// Every module reports an unrecoverable failure through FATAL_ALLOC, FATAL_MSG or FATAL;
// print_fault (an exit handler) prints the report once the display is back in text mode.
#pragma once

#include <cstddef>

extern int my_error;            // code from my_error_strings to report, 0 = none
extern int error_line;          // source line of the failing check
extern const char* error_file;  // source module without extension, "Unknown" at start
extern int user_error;          // non-zero: user_string is to be reported
extern const char* user_string; // the one free-text message
extern char DUMMY_ERROR_STRING[80];    // my_strerror's result; each call overwrites it
extern const char* my_error_strings[]; // "code: text" entries, null-terminated

const char* my_strerror(int n);
void print_fault();
void prog_fault(const char* s);

// The module name of a source path: "/x/3D/3d_io.cpp" -> "3d_io". Returns a pointer into a
// static table so that error_file stays valid until the process ends.
const char* module_name(const char* path);

[[noreturn]] void fatal_alloc(const char* file, int line);
[[noreturn]] void fatal_message(const char* file, int line, const char* message);
[[noreturn]] void fatal_nomessage(const char* file, int line);

// Ends the program after the caller has printed its own one-line message (no display, a
// broken script, a script time-out): the exit report then has nothing to add, whatever
// errno the failure left behind.
[[noreturn]] void exit_after_message(int code);

#define FATAL_ALLOC() fatal_alloc(__FILE__, __LINE__)
#define FATAL_MSG(m) fatal_message(__FILE__, __LINE__, (m))
#define FATAL() fatal_nomessage(__FILE__, __LINE__)

// Allocation that ends through the allocation-failure exit instead of returning null.
void* checked_malloc(size_t n, const char* file, int line);
void* checked_calloc(size_t n, size_t size, const char* file, int line);
void* checked_realloc(void* p, size_t n, const char* file, int line);
#define ZV_MALLOC(n) checked_malloc((n), __FILE__, __LINE__)
#define ZV_CALLOC(n, s) checked_calloc((n), (s), __FILE__, __LINE__)
#define ZV_REALLOC(p, n) checked_realloc((p), (n), __FILE__, __LINE__)

// Installs a new-handler so that a failed operator new also takes the allocation-failure exit.
void install_alloc_failure_handler();

// The square root the program uses wherever the argument may be negative: the root of the
// magnitude, silently (the DOS run-time's math-error hook did the same for sqrt).
double my_sqrt(double x);
