// errors: error table, report printing and the fatal-error exits (exit code 255).
#include "mylib/errors.h"
#include "mylib/fataltrap.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

int my_error = 0;
int error_line = 0;
const char* error_file = "Unknown";
int user_error = 0;
const char* user_string = "";
char DUMMY_ERROR_STRING[80];

const char* my_error_strings[] = {
    "0: No Error.",
    "7: Memory control block destroyed.",
    "8: Not enough low memory.",
    "9: Invalid segment specified.",
    "500: Out of high memory.",
    "501: Free of a NULL pointer.",
    "600: Unknown error.",
    "1000: Interrupt 08 installed already.",
    "1007: (Timing) Memory control block destroyed.",
    "1008: (Timing) Not enough low memory.",
    "1009: (Timing) Invalid segment specified.",
    "2000: Interrupt 09 installed already.",
    "2007: (Keys) Memory control block destroyed.",
    "2008: (Keys) Not enough low memory.",
    "2009: (Keys) Invalid segment specified.",
    "3000: (Vesa) Function failed.",
    "3007: (Vesa) Memory control block destroyed.",
    "3008: (Vesa) Not enough low memory.",
    "3009: (Vesa) Invalid segment specified.",
    "3500: (Vesa) Vesa not initialized.",
    "3501: (Vesa) ModeInfo failed.",
    "3502: (Vesa) Set Mode failed.",
    "3505: (Vesa) Set Window failed.",
    "3600: (Vesa) Incompatible Vesa attributes.",
    "3999: (Vesa) No Vesa BIOS installed.",
    "4000: No Mousedriver found.",
    "5000: No SPACE file.",
    "5001: No open SPACE file.",
    "5002: Duplicate SPACE filename.",
    "5003: SPACE filename not found.",
    nullptr,
};

const char* my_strerror(int n)
{
    for (const char** e = my_error_strings; *e; e++) {
        if (std::atoi(*e) == n) {
            std::snprintf(DUMMY_ERROR_STRING, sizeof DUMMY_ERROR_STRING, "%s %s", "Error", *e);
            return DUMMY_ERROR_STRING;
        }
    }
    std::snprintf(DUMMY_ERROR_STRING, sizeof DUMMY_ERROR_STRING, "%s %d: %s", "Error", n,
                  "Unknown Error.");
    return DUMMY_ERROR_STRING;
}

void print_fault()
{
    if (my_error != 0)
        std::printf("%s, Line %d: %s\n", error_file, error_line, my_strerror(my_error));
    if (errno != 0)
        std::printf("%s, Line %d (raised via errno) Error %d: %s\n", error_file, error_line, errno,
                    std::strerror(errno));
    if (user_error != 0)
        std::printf("%s, Line %d: %s\n", error_file, error_line, user_string);
    std::fflush(stdout);
}

void prog_fault(const char* s)
{
    my_error = 0;
    errno = 0;
    user_error = 1;
    user_string = s;
}

const char* module_name(const char* path)
{
    // A handful of distinct modules ever report; keep their names for the life of the process.
    static std::string names[64];
    static int count = 0;
    const char* base = std::strrchr(path, '/');
    base = base ? base + 1 : path;
    const char* dot = std::strrchr(base, '.');
    std::string name(base, dot ? static_cast<size_t>(dot - base) : std::strlen(base));
    for (int i = 0; i < count; i++)
        if (names[i] == name)
            return names[i].c_str();
    if (count == 64)
        count = 63; // reuse the last slot rather than fail while failing
    names[count] = name;
    return names[count++].c_str();
}

static void record_place(const char* file, int line)
{
    error_line = line;
    error_file = module_name(file);
}

void fatal_alloc(const char* file, int line)
{
    my_error = 500;
    record_place(file, line);
    std::exit(255);
}

void fatal_message(const char* file, int line, const char* message)
{
    record_place(file, line);
    if (my_error == 0 && errno == 0)
        my_error = 600;
    // The message must outlive the caller's buffer: keep a copy.
    static char kept[512];
    std::snprintf(kept, sizeof kept, "%s", message);
    if (fatal_trap_depth > 0)
        fatal_trapped(kept);
    prog_fault(kept);
    std::exit(255);
}

void fatal_nomessage(const char* file, int line)
{
    record_place(file, line);
    if (fatal_trap_depth > 0)
        fatal_trapped(my_error ? my_strerror(my_error) : "Unknown error.");
    if (my_error == 0 && errno == 0)
        my_error = 600;
    std::exit(255);
}

void* checked_malloc(size_t n, const char* file, int line)
{
    void* p = std::malloc(n ? n : 1);
    if (!p)
        fatal_alloc(file, line);
    return p;
}

void* checked_calloc(size_t n, size_t size, const char* file, int line)
{
    void* p = std::calloc(n ? n : 1, size ? size : 1);
    if (!p)
        fatal_alloc(file, line);
    return p;
}

void* checked_realloc(void* p, size_t n, const char* file, int line)
{
    void* q = std::realloc(p, n ? n : 1);
    if (!q)
        fatal_alloc(file, line);
    return q;
}

static void new_failed()
{
    fatal_alloc("operator new", 0);
}

void install_alloc_failure_handler()
{
    std::set_new_handler(new_failed);
}

double my_sqrt(double x)
{
    return std::sqrt(x < 0 ? -x : x);
}
