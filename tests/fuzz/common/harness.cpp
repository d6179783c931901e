// harness: the fatal-exit catch, the work folder and the small helpers of the fuzz targets.
#include "tests/fuzz/common/harness.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mylib/errors.h"
#include "mylib/fataltrap.h"
#include "mylib/platform.h"

namespace {

std::jmp_buf back;
bool in_run = false;
std::string work_dir;

// Removes the work folder and what the targets left in it (one level of subfolders).
void remove_tree(const std::string& dir)
{
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
                continue;
            std::string p = dir + "/" + e->d_name;
            struct stat st;
            if (::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                remove_tree(p);
            else
                ::unlink(p.c_str());
        }
        ::closedir(d);
    }
    ::rmdir(dir.c_str());
}

void remove_work_dir()
{
    if (!work_dir.empty())
        remove_tree(work_dir);
}

} // namespace

// The fatal-error exits call exit(); while an input runs, return to fuzz_guard instead.
extern "C" void exit(int code) noexcept
{
    if (in_run) {
        in_run = false;
        std::longjmp(back, 1);
    }
    using exit_fn = void (*)(int);
    auto real_exit = reinterpret_cast<exit_fn>(::dlsym(RTLD_NEXT, "exit"));
    real_exit(code);
    __builtin_unreachable();
}

namespace {

void (*trapped_body)(void*) = nullptr;
void* trapped_arg = nullptr;

void call_trapped(const char*)
{
    trapped_body(trapped_arg);
}

} // namespace

bool fuzz_guard(void (*body)(void*), void* arg)
{
    bool finished = false;
    // The fatal exits with a message unwind through the program's own trap, so that what the
    // reader holds in locals is released as it is when the editor loads a file. Every other
    // exit (allocation failure, a run's end) comes back through the exit() above.
    if (setjmp(back) == 0) {
        in_run = true;
        trapped_body = body;
        trapped_arg = arg;
        char msg[512];
        finished = run_trapped(call_trapped, nullptr, msg, sizeof msg);
        in_run = false;
    } else {
        fatal_trap_depth = 0; // the trap's frame was left by longjmp
    }
    // The error state a fatal exit left must not leak into the next input.
    my_error = 0;
    user_error = 0;
    return finished;
}

void fuzz_enter_work_dir(const char* name)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_" + name + "XXXXXX";
    if (!::mkdtemp(templ.data()) || ::chdir(templ.c_str()) != 0)
        std::abort();
    work_dir = templ;
    ::mkdir("material", 0755);
    ::mkdir("data", 0755);
    std::atexit(remove_work_dir);
}

void fuzz_write_file(const char* path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path, "wb");
    if (!f)
        std::abort();
    if (size && std::fwrite(data, 1, size, f) != size)
        std::abort();
    if (std::fclose(f) != 0)
        std::abort();
}

void fuzz_headless_platform()
{
    static bool done = false;
    if (done)
        return;
    ::setenv("ZORVEX_VIDEO", "null", 1);
    ::setenv("ZORVEX_AUDIO", "null", 1);
    ::unsetenv("ZORVEX_AUDIO_OUT");
    ::unsetenv("ZORVEX_SCRIPT");
    ::unsetenv("ZORVEX_AUTOPILOT");
    platform_init();
    done = true;
}

std::string fuzz_hsi_image(unsigned width, unsigned height)
{
    std::string s(800, '\0');
    s[8] = char(width >> 8);
    s[9] = char(width & 255);
    s[10] = char(height >> 8);
    s[11] = char(height & 255);
    for (unsigned i = 0; i < width * height; i++)
        s += char(1 + i % 200);
    return s;
}
