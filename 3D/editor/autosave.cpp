// autosave: writes, finds and recovers the autosaves of changed scenes.
#include "editor/autosave.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "3d_io.h"
#include "3d_scrn.h"
#include "editor/editor.h"
#include "editor/undo.h"
#include "mylib/clock.h"
#include "mylib/dosfile.h"
#include "mylib/userdirs.h"

std::string scene_file_name;
uint64_t autosave_interval = 60 * 70;

namespace {

const char SUFFIX[] = ".autosave";
uint64_t last_write = 0;

// Modification time in nanoseconds; -1 when the file does not exist.
int64_t modified(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return -1;
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// An installed editor keeps its autosaves among the user's data, one folder for all scenes:
// the scene's absolute path is the file name, '/' written as '%' (and '%' as "%%").
std::string autosave_folder()
{
    return std::string(user_data_dir()) + "/autosave";
}

std::string escape_path(const std::string& path)
{
    std::string out;
    for (char c : path)
        out += c == '/' ? std::string("%") : c == '%' ? std::string("%%") : std::string(1, c);
    return out;
}

std::string unescape_path(const std::string& name)
{
    std::string out;
    for (size_t i = 0; i < name.size(); i++) {
        if (name[i] == '%' && i + 1 < name.size() && name[i + 1] == '%') {
            out += '%';
            i++;
        } else {
            out += name[i] == '%' ? '/' : name[i];
        }
    }
    return out;
}

std::string absolute(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char* cwd = ::getcwd(nullptr, 0);
    std::string abs = std::string(cwd ? cwd : ".") + "/" + path;
    std::free(cwd);
    return abs;
}

// The scene names with an autosave in folder (escaped: the names are escaped paths).
std::vector<std::string> autosaved_scenes(const std::string& folder, bool escaped)
{
    std::vector<std::string> scenes;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            const size_t n = sizeof SUFFIX - 1;
            if (name.size() > n && name.compare(name.size() - n, n, SUFFIX) == 0) {
                const std::string base = name.substr(0, name.size() - n);
                scenes.push_back(escaped ? unescape_path(base) : base);
            }
        }
        ::closedir(d);
    }
    std::sort(scenes.begin(), scenes.end());
    return scenes;
}

} // namespace

std::string autosave_path(const std::string& scene)
{
    const std::string name = dos_path((scene.empty() ? std::string("untitled.asc") : scene).c_str());
    // A developer's build folder keeps them beside the scene, as the tests expect.
    if (writes_in_current_folder())
        return name + SUFFIX;
    make_folders(autosave_folder());
    return autosave_folder() + "/" + escape_path(absolute(name)) + SUFFIX;
}

bool autosave_now()
{
    if (!scene_changed())
        return false;
    last_write = clock_ticks();
    // The writer goes through a temporary file and a rename: a crash mid-write leaves the
    // previous autosave whole.
    return write_asc_file(autosave_path(scene_file_name).c_str());
}

void autosave_poll()
{
    if (clock_ticks() - last_write < autosave_interval)
        return;
    last_write = clock_ticks();
    autosave_now();
}

void autosave_remove()
{
    ::unlink(autosave_path(scene_file_name).c_str());
}

bool offer_recovery(const std::string& scene)
{
    const std::string save = autosave_path(scene);
    const int64_t t = modified(save);
    if (t < 0 || t <= modified(dos_path(scene.c_str())))
        return false;
    char text[400];
    std::snprintf(text, sizeof text, "Unsaved changes of\n<%s>\nwere kept: recover them?", scene.c_str());
    const bool take = show_message("Request", text, " #Yes \n  #No ") == 0;
    if (take) {
        editor_load(save.c_str());
        scene_file_name = scene;
        undo_reset();
        mark_unsaved();
    }
    ::unlink(save.c_str());
    return take;
}

void offer_recoveries_at_start()
{
    const bool beside = writes_in_current_folder();
    const std::vector<std::string> scenes =
        beside ? autosaved_scenes(".", false) : autosaved_scenes(autosave_folder(), true);
    for (const std::string& s : scenes)
        if (offer_recovery(s))
            return;
}
