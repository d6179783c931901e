// userdirs: the data folder and the user's folders (see userdirs.h).
#include "mylib/userdirs.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "mylib/dosfile.h"

namespace fs = std::filesystem;

#ifndef ZV_INSTALL_DATADIR
#define ZV_INSTALL_DATADIR "/usr/local/share/zorvex"
#endif

static std::string data_dir;
static bool in_current = true;
static std::string data_home, config_home;
static bool data_home_made = false;

// The file that tells a folder holds the game's data.
static bool holds_game_data(const std::string& dir)
{
    const std::string probe = dir.empty() ? dos_path("material\\shadetab.dat")
                                          : dos_path((dir + "/material/shadetab.dat").c_str());
    struct stat st;
    return ::stat(probe.c_str(), &st) == 0;
}

static std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

static std::string home()
{
    std::string h = env("HOME");
    if (h.empty())
        if (const passwd* pw = ::getpwuid(::getuid()))
            h = pw->pw_dir ? pw->pw_dir : "";
    return h;
}

// An XDG variable's folder, or HOME/fallback when it is unset, empty or relative.
static std::string xdg(const char* var, const char* fallback)
{
    const std::string v = env(var);
    if (!v.empty() && v[0] == '/')
        return v + "/zorvex";
    return home() + "/" + fallback + "/zorvex";
}

// share/zorvex beside the program's bin/ folder, so an installed tree can be moved.
static std::string beside_program()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return "";
    return (exe.parent_path().parent_path() / "share" / "zorvex").string();
}

static std::string installed_data_dir()
{
    const std::string given = env("ZORVEX_DATA");
    if (!given.empty())
        return given;
    const std::string beside = beside_program();
    if (!beside.empty() && holds_game_data(beside))
        return beside;
    return ZV_INSTALL_DATADIR;
}

void init_user_dirs()
{
    const bool here = env("ZORVEX_DATA").empty() && holds_game_data("");
    data_dir = here ? "" : installed_data_dir();
    in_current = here && env("ZORVEX_XDG") != "1";
    data_home = in_current ? "." : xdg("XDG_DATA_HOME", ".local/share");
    config_home = in_current ? "." : xdg("XDG_CONFIG_HOME", ".config");
    data_home_made = false;
    dos_data_dir = data_dir;
    std::error_code ec;
    dos_start_dir = fs::current_path(ec).string();
}

const char* game_data_dir()
{
    return data_dir.c_str();
}

bool writes_in_current_folder()
{
    return in_current;
}

bool make_folders(const std::string& path)
{
    std::error_code ec;
    fs::create_directories(path, ec);
    return fs::is_directory(path, ec);
}

const char* user_data_dir()
{
    if (!data_home_made) {
        if (!make_folders(data_home))
            std::fprintf(stderr, "zorvex: cannot make the folder %s\n", data_home.c_str());
        data_home_made = true;
    }
    return data_home.c_str();
}

const char* user_config_dir()
{
    return config_home.c_str();
}

std::string user_copy_of(const char* shipped, const char* name)
{
    if (in_current)
        return shipped;
    const std::string mine = std::string(user_data_dir()) + "/" + name;
    std::error_code ec;
    if (!fs::exists(mine, ec)) {
        const std::string from = dos_read_path(shipped);
        fs::copy_file(from, mine, ec);
        // A copy keeps the read-only mode of an installed file; the table must be writable.
        fs::permissions(mine, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    }
    return mine;
}
