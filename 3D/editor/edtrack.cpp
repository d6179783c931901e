// edtrack: Track Check and Test Drive of the editor (see edtrack.h).
#include "editor/edtrack.h"
#include "game/config.h"

#include <cstdio>

#include "3d_img.h"
#include "3d_scrn.h"
#include "editor/editor.h"
#include "editor/undo.h"
#include "editor/wireframe.h"
#include "frame.h"
#include "game/gameflow.h"
#include "mouselib.h"
#include "mylib/events.h"
#include "scene.h"
#include "settings.h"
#include "mylib/vgaio.h"

namespace {

// Cuts text into lines of at most width characters, at blanks where there are any.
std::vector<std::string> wrap(const std::string& text, int width)
{
    std::vector<std::string> out;
    std::string rest = text;
    while (int(rest.size()) > width) {
        size_t cut = rest.rfind(' ', size_t(width));
        if (cut == std::string::npos || cut == 0)
            cut = size_t(width);
        out.push_back(rest.substr(0, cut));
        rest = rest.substr(cut + (rest[cut] == ' ' ? 1 : 0));
        rest.insert(0, "  ");
    }
    out.push_back(rest);
    return out;
}

// The outline colour of a named element: the views' vertex colour, white on their dark lines.
constexpr int OUTLINE_COLOR = EDITOR_VERTEX_COLOR;

void outline_elements(const TRACK_REPORT& r)
{
    const OBJECT* road = find_object_by_name("Road");
    if (!road)
        return;
    for (const TRACK_FINDING& f : r.findings)
        if (f.element >= 0 && uint32_t(f.element) < road->num_faces && f.severity >= TRACK_WARNING)
            show_face(&road->faces[f.element], VIEW_ALL, OUTLINE_COLOR);
}

int test_drive_car = 0, test_drive_laps = 3;

// game_mode after Restart in the race's menu.
constexpr int GAME_RESTART = 3;

const SCENE_SNAPSHOT* drive_scene = nullptr; // the editor's scene while a test drive runs
void (*editor_quit)() = nullptr;

void quit_during_drive()
{
    if (drive_scene)
        restore_snapshot(*drive_scene);
    drive_scene = nullptr;
    if (editor_quit)
        editor_quit();
}

} // namespace

std::string track_report_text(const TRACK_REPORT& r, int width, int lines, int chars)
{
    char head[80];
    std::snprintf(head, sizeof head, "%s: %d error(s), %d warning(s)", r.errors ? "BROKEN" : "OK", r.errors,
                  r.warnings);
    std::string text = head;
    int used = 1, left_out = 0;
    for (const TRACK_FINDING& f : r.findings) {
        if (f.severity < TRACK_WARNING)
            continue;
        const std::vector<std::string> part = wrap(finding_line(f), width);
        size_t size = 0;
        for (const std::string& l : part)
            size += l.size() + 1;
        // One line stays free for the count of what is left out.
        if (left_out || used + int(part.size()) > lines - 1 || text.size() + size > size_t(chars - 16)) {
            left_out++;
            continue;
        }
        for (const std::string& l : part)
            text += "\n" + l;
        used += int(part.size());
    }
    if (left_out)
        text += "\n(" + std::to_string(left_out) + " more)";
    return text;
}

void track_check_action()
{
    const TRACK_REPORT r = check_track();
    show_message("Track Check", track_report_text(r).c_str(), " #Ok ");
    outline_elements(r);
}

void test_drive_action()
{
    const TRACK_REPORT r = check_track();
    if (!find_object_by_name("Road") || !find_object_by_name("Radar") || r.errors) {
        show_message("Test Drive", track_report_text(r).c_str(), " #Ok ");
        outline_elements(r);
        return;
    }
    undo_checkpoint();
    // The car and race length the player chose last in the game.
    config_last_race(&test_drive_car, &test_drive_laps);
    const SCENE_SNAPSHOT scene = take_snapshot();
    const float zoom = zoom_left;
    // A window closed during the race ends the program: the editor's scene goes back first,
    // so that what the editor keeps of it (its autosave) is not the race's scene.
    drive_scene = &scene;
    editor_quit = quit_handler;
    quit_handler = quit_during_drive;
    // Restart in the race's menu races the scene again; every other end comes back.
    while (race_scene(test_drive_car, test_drive_laps) == GAME_RESTART)
        restore_snapshot(scene);
    quit_handler = editor_quit;
    drive_scene = nullptr;
    // The race added its car, helicopter and skid marks and moved things: the scene comes back
    // whole from the snapshot, and the editor's screen is set up again.
    restore_snapshot(scene);
    zoom_left = zoom;
    display_mode = 0;
    set_screen_geometry(false);
    set_video_mode(MODE_640);
    load_editor_palette();
    initmouse(640, 480);
    setmouserect(640, 480);
    showmouse();
    show_main_screen();
}
