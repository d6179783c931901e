// editor: the scene editor's shell: start, main loop, sub-menus and their actions.
#include "editor.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "3d_filereq.h"
#include "3d_img.h"
#include "3d_io.h"
#include "3d_scrn.h"
#include "3d_unite.h"
#include "editor/autosave.h"
#include "editor/editmenus.h"
#include "editor/edtrack.h"
#include "editor/facedit.h"
#include "editor/info.h"
#include "editor/undo.h"
#include "editor/viewer.h"
#include "editor/wireframe.h"
#include "frame.h"
#include "modelio.h"
#include "mouselib.h"
#include "scene.h"
#include "settings.h"
#include "mylib/events.h"
#include "mylib/fataltrap.h"
#include "mylib/keyboard.h"
#include "mylib/vgaio.h"

MENU main_menu, buttons, file_menu, edit_menu, material_menu, material_buttons, display_menu;

float zoom_in(float zoom)
{
    return float(double(zoom) * 1.3);
}

float zoom_out(float zoom)
{
    return float(double(zoom) * 0.7692307692307693);
}

void format_speed(char* text, int size, int fps)
{
    std::snprintf(text, size_t(size), "%d.%d frames/s ", fps / 10, fps % 10);
}

void format_unite(char* text, int size, int before, int after)
{
    std::snprintf(text, size_t(size), "Before:   %6d\nAfter:    %6d", before, after);
}

void format_about(char* text, int size)
{
    std::snprintf(text, size_t(size), "Kalmend\nScene editor by the Zorvex team\n \nVERSION:\n%s\n%s",
                  __DATE__, __TIME__);
}

int scene_face_count()
{
    int n = 0;
    for (uint32_t i = 0; i < object_list.num_objects; i++)
        n += int(object_list.objects[i].num_faces);
    return n;
}

std::string status_text()
{
    return scene_changed() ? scene_file_name + " *" : scene_file_name;
}

// What the status bar shows now, so that the main loop redraws it only when it changes.
static std::string status_shown;

void show_status_bar()
{
    box_3d(0, SCREEN_HEIGHT - 10, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
    status_shown = status_text();
    textxy(status_shown.c_str(), 4, SCREEN_HEIGHT - 9);
}

static void update_status_bar()
{
    if (status_text() != status_shown)
        show_status_bar();
}

static void show_views()
{
    show_objects(VIEW_ALL, EDITOR_LINE_COLOR, EDITOR_VERTEX_COLOR);
}

void show_main_screen()
{
    box(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0);
    show_status_bar();
    show_views();
    show_menu(&main_menu);
    show_menu(&buttons);
    wait_vbl();
    set_border_color(0);
}

static void editor_palette()
{
    load_palette(0, 256, pal);
    load_palette(240, 9, menu_pal);
}

// ---- Files ---------------------------------------------------------------------------

static void read_scene(const char* name)
{
    read_asc(name);
}

void editor_load(const char* name)
{
    free_object_mem();
    selected_object = 0;
    selected_face = 0;
    selected_material = 0;
    // A folder opens as a file on Linux and reads as an empty one: report it as the reader
    // reports a file it cannot open.
    struct stat st;
    if (::stat(name, &st) == 0 && S_ISDIR(st.st_mode)) {
        char msg[600];
        std::snprintf(msg, sizeof msg, "Unable to open file\n<%s>", name);
        show_error(msg);
        return;
    }
    char msg[512];
    scene_file_name = name;
    if (!run_trapped(read_scene, name, msg, sizeof msg)) {
        // Nothing half-read stays: the views and the viewer only ever see whole objects.
        free_object_mem();
        scene_file_name.clear();
        show_error(msg);
    }
    undo_reset();
}

// Saves under a typed name (pre-filled with prefill); true when the file was written, which
// makes the scene the saved one under that name.
static bool save_as(const char* prefill)
{
    char name[30] = "";
    std::snprintf(name, sizeof name, "%s", prefill);
    const signed char ok = input_text("Save ASC-file", name, 30);
    show_status_bar();
    if (ok != 1)
        return false;
    if (!write_asc_file(name)) {
        char msg[600];
        std::snprintf(msg, sizeof msg, "Unable to write file\n<%s>", name);
        show_error(msg);
        return false;
    }
    autosave_remove();
    scene_file_name = name;
    autosave_remove();
    undo_checkpoint();
    mark_saved();
    show_status_bar();
    return true;
}

bool settle_unsaved_changes()
{
    undo_checkpoint();
    if (!scene_changed())
        return true;
    switch (show_message("Request", "Unsaved changes: save them?", " #Save \n #Discard \n #Cancel ")) {
    case 0: return save_as(scene_file_name.c_str());
    case 1: autosave_remove(); return true;
    default: return false;
    }
}

// Load: a typed name, or the requester when the name is left empty. True when the sub-menu
// is done (the dialog was confirmed).
// The file a Load or Import works on: a typed name, or, when the name is left empty, one
// chosen in the requester on wildcard. 1 with the name in out; 0 when the name dialog was
// cancelled; -1 when the requester was (the views are redrawn then, as the requester covered
// them).
static int ask_file(const char* prompt, const char* title, const char* wildcard, std::string* out)
{
    char name[30] = "";
    const signed char ok = input_text(prompt, name, 30);
    show_status_bar();
    if (ok != 1)
        return 0;
    if (name[0] != 0) {
        *out = name;
        return 1;
    }
    FILEREQUEST fr;
    init_file_request(&fr, SCREEN_CENTERX - 38, SCREEN_CENTERY - 38, SCREEN_WIDTH - 78,
                      SCREEN_HEIGHT - 78);
    if (!file_request(&fr, title, wildcard)) {
        show_views();
        return -1;
    }
    *out = fr.file_name;
    return 1;
}

static bool load_action()
{
    if (!settle_unsaved_changes())
        return false;
    std::string name;
    if (ask_file("Load ASC-file", "Load File", "*.asc", &name) != 1)
        return false;
    editor_load(name.c_str());
    offer_recovery(name);
    show_views();
    show_status_bar();
    return true;
}

static void save_action()
{
    save_as("");
}

// The import's scale, asked with 1 filled in: modellers work in metres, the scene's units
// are far smaller. False when cancelled or not a number above 0.
static bool ask_scale(MODEL_OPTIONS* opt)
{
    char text[16] = "1";
    const signed char ok = input_text("Import scale", text, 16);
    show_status_bar();
    if (ok != 1)
        return false;
    char* end = nullptr;
    const float scale = std::strtof(text, &end);
    if (end == text || *end != 0 || !(scale > 0) || !std::isfinite(scale)) {
        show_error("Scale\nmust be a number above 0");
        return false;
    }
    opt->scale = scale;
    return true;
}

static void import_file(const char* name)
{
    MODEL_OPTIONS opt;
    if (ask_scale(&opt))
        import_model(name, opt);
}

// Import: a typed name, or the requester on the model formats when the name is left empty,
// then the scale. The model's objects join the scene. True when the sub-menu is done.
static bool import_action()
{
    std::string name;
    const int asked = ask_file("Import model", "Import Model", MODEL_WILDCARD, &name);
    if (asked != 1)
        return false;
    import_file(name.c_str());
    show_views();
    return true;
}

static void export_action()
{
    char name[30] = "";
    const signed char ok = input_text("Export model", name, 30);
    show_status_bar();
    if (ok == 1)
        export_model(name);
}

// ---- Edit ----------------------------------------------------------------------------

void editor_unite(int* before, int* after)
{
    *before = scene_face_count();
    for (uint32_t i = 0; i < object_list.num_objects; i++)
        unite_faces(&object_list.objects[i]);
    *after = scene_face_count();
}

static void unite_action()
{
    int before, after;
    editor_unite(&before, &after);
    show_views();
    char text[64];
    format_unite(text, sizeof text, before, after);
    show_message("Face Info", text, " #Ok ");
}

// ---- Show ----------------------------------------------------------------------------

static void speed_report(int fps)
{
    char text[40];
    format_speed(text, sizeof text, fps);
    show_message("Speed Info", text, " #Ok ");
}

static void full_screen_action()
{
    display_mode = 1;
    const int fps = show_mode(0, 0);
    set_video_mode(MODE_640);
    editor_palette();
    setmouserect(640, 480);
    copy_vertex_vector();
    show_main_screen();
    speed_report(fps);
}

static void windowed_action()
{
    display_mode = 0;
    box_3d(281, 200, 604, 404);
    const int fps = show_mode(283, 202);
    editor_palette();
    copy_vertex_vector();
    box(281, 200, 604, 404, 0);
    speed_report(fps);
}

// ---- sub-menu loops ------------------------------------------------------------------

// Acts on one result of a sub-menu; true when the sub-menu is done.
typedef bool (*SUB_ACTION)(int r);

static bool files_result(int r)
{
    switch (r) {
    case 0: return load_action();
    case 1: save_action(); return true;
    case 2: case 5: return true;
    case 3: return import_action();
    case 4: export_action(); return true;
    default: return false;
    }
}

// Undo or redo from the menu or the keys: the views and the status bar show the new state.
static void undo_action(bool forward)
{
    if (forward ? redo_step() : undo_step()) {
        box(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT - 21, 0);
        show_views();
        show_menu(&buttons);
        show_status_bar();
    }
}

static bool edit_result(int r)
{
    switch (r) {
    case EDIT_UNITE: unite_action(); return true;
    case EDIT_UNDO: undo_action(false); return true;
    case EDIT_REDO: undo_action(true); return true;
    case EDIT_TRACK_CHECK: track_check_action(); return true;
    case EDIT_MAIN_MENU: case EDIT_COUNT: return true;
    default: return false;
    }
}

static bool show_result(int r)
{
    switch (r) {
    case SHOW_FULL_SCREEN: full_screen_action(); return true;
    case SHOW_WINDOWED: windowed_action(); return true;
    case SHOW_TEST_DRIVE: test_drive_action(); return true;
    case SHOW_MAIN_MENU: case SHOW_COUNT: return true;
    default: return false;
    }
}

static void sub_menu_loop(MENU* sub, SUB_ACTION act)
{
    show_menu(sub);
    bool done = false;
    while (!done) {
        wait_vbl();
        KEY key;
        readkey(&key);
        done = act(check_menu(sub, key));
        if (getmousebuttons() == 2)
            done = true;
    }
    hide_menu(sub);
    show_menu(&main_menu);
    show_menu(&buttons);
}

// ---- main menu -----------------------------------------------------------------------

// A scene with unsaved changes asks to save them instead; without changes the plain question.
static bool ask_quit()
{
    undo_checkpoint();
    if (scene_changed())
        return settle_unsaved_changes();
    return show_message("Request", "Really quit?", " #Yes \n  #No ") == 0;
}

static void about_action()
{
    char text[200];
    format_about(text, sizeof text);
    show_message("Program Info", text, " #Ok ");
}

// The main menu's result r; true when the editor is to end.
static bool main_result(int r)
{
    switch (r) {
    case 0: sub_menu_loop(&file_menu, files_result); break;
    case 1: sub_menu_loop(&edit_menu, edit_result); break;
    case 2:
        material_mode();
        hide_menu(&material_menu);
        show_main_screen();
        break;
    case 3: sub_menu_loop(&display_menu, show_result); break;
    case 4: show_objects_info(); break;
    case 5: about_action(); break;
    case 6: case 7: return ask_quit();
    default: break;
    }
    return false;
}

static void zoom_result(int b)
{
    if (b == 0)
        zoom_left = zoom_in(zoom_left);
    else if (b == 1)
        zoom_left = zoom_out(zoom_left);
    else
        return;
    show_views();
}

static void start_screen()
{
    set_video_mode(MODE_640);
    init_mouse_pointer();
    zoom_left = 0.4f;
    initmouse(640, 480);
    init_mouse_handler(1);
    std::atexit(uninstall_mouse_handler);
    showmouse();
    editor_palette();
    wait_vbl();
    set_border_color(0);
    show_views();
    show_status_bar();
}

// A closed window keeps the unsaved changes in the autosave before the program ends.
static void (*program_quit)() = nullptr;

static void quit_with_autosave()
{
    undo_checkpoint();
    autosave_now();
    if (program_quit)
        program_quit();
}

void editor_main()
{
    start_screen();
    build_editor_menus();
    show_menu(&main_menu);
    show_menu(&buttons);
    undo_reset();
    program_quit = quit_handler;
    quit_handler = quit_with_autosave;
    offer_recoveries_at_start();
    show_views();
    show_status_bar();
    bool end = false;
    while (!end) {
        wait_vbl();
        KEY key;
        readkey(&key);
        if (key.main == KEY_CTRL_Z || key.main == KEY_CTRL_Y)
            undo_action(key.main == KEY_CTRL_Y);
        const int r = check_menu(&main_menu, key);
        end = main_result(r);
        if (!end)
            zoom_result(check_menu(&buttons, key));
        if (r >= 0 && !end)
            undo_checkpoint();
        autosave_poll();
        update_status_bar();
    }
    quit_handler = program_quit;
}
