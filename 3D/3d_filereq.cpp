// 3d_filereq: the file requester and its drive dialog.
#include "3d_filereq.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "3d_gadget.h"
#include "3d_scrn.h"
#include "settings.h"
#include "mouselib.h"
#include "mylib/errors.h"
#include "mylib/graph.h"
#include "mylib/keyboard.h"
#include "mylib/vgaio.h"

// Shared by the list drawing, paging and click code: max_lines is the number of list rows that
// fit, set by draw_requester, and num_of_files is the entry count that rebuild stores and
// file_request resets to 0.
int32_t max_lines = 0;
int32_t num_of_files = 0;

enum : int { COL_TEXT = 241, COL_FILE = 242, COL_FACE = 245, COL_DARK = 247 };
enum : uint32_t { ATTR_DIR = 16 };
// The size of the caller's path field, terminator included; path_fits accepts only paths strictly
// shorter so that the terminator still fits.
constexpr size_t PATH_FIELD = sizeof(FILEREQUEST::file_path);

// The directory the requester's Drives dialog calls the start directory: the program's
// start directory, or the current directory at the first use where no start-up ran.
static std::string start_dir;

static std::string current_dir()
{
    char* p = ::getcwd(nullptr, 0);
    std::string s = p ? p : "";
    std::free(p);
    return s;
}

// Runs once in effect: after the first call start_dir is non-empty and is kept. It is retried only
// if the first call produced an empty string, which happens when getcwd failed and home_dir was
// unset.
static void remember_start_dir()
{
    if (start_dir.empty())
        start_dir = home_dir ? home_dir : current_dir();
}

void init_file_request(FILEREQUEST* fr, int x1, int y1, int x2, int y2)
{
    fr->x1 = x1;
    fr->y1 = y1;
    fr->x2 = x2;
    fr->y2 = y2;
    fr->fx1 = x1 + 10;
    fr->fy1 = y1 + 30;
    fr->fx2 = x2 - 80;
    fr->fy2 = y2 - 20;
    fr->ok_x = x2 - 70;
    fr->ok_y = y1 + 30;
    fr->ca_x = x2 - 70;
    fr->ca_y = y1 + 42;
    fr->tx1 = x1 + 10;
    fr->ty = y2 - 15;
    fr->tx2 = x2 - 80;
}

// ---- the list ----

int file_compare(const void* a, const void* b)
{
    // qsort comparator: directories sort before files, then names compare byte by byte with
    // strcmp, so the order is case-sensitive.
    const FILE_ENTRY* fa = static_cast<const FILE_ENTRY*>(a);
    const FILE_ENTRY* fb = static_cast<const FILE_ENTRY*>(b);
    const bool da = (fa->flags & ATTR_DIR) != 0, db = (fb->flags & ATTR_DIR) != 0;
    if (da != db)
        return da ? -1 : 1;
    return std::strcmp(fa->real_name, fb->real_name);
}

static void append_entry(FILE_ENTRY** list, int* count, const char* name, uint64_t size, uint32_t flags)
{
    // The list grows by one entry per name; a failed growth goes to FATAL_MSG.
    void* grown = std::realloc(*list, sizeof(FILE_ENTRY) * size_t(*count + 1));
    if (!grown)
        FATAL_MSG("No Mem for dir ");
    *list = static_cast<FILE_ENTRY*>(grown);
    FILE_ENTRY* e = &(*list)[(*count)++];
    std::snprintf(e->real_name, sizeof e->real_name, "%s", name);
    // The list has room for 12 characters; a longer name ends in '~' to show it was cut.
    if (std::strlen(name) > 12)
        std::snprintf(e->fname, sizeof e->fname, "%.11s~", name);
    else
        std::snprintf(e->fname, sizeof e->fname, "%s", name);
    // Sizes that do not fit 32 bits are stored as 0xFFFFFFFF.
    e->fsize = size > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(size);
    e->flags = flags;
}

// Hidden entries (a leading '.') are left out, as DOS left out hidden files; "." and ".."
// stay so that the user can move up.
static bool listed(const char* name)
{
    return name[0] != '.' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// A wildcard may list several patterns separated by ';' ("*.obj;*.gltf").
static bool wildcard_match(const char* wildcard, const char* name)
{
    const std::string all(wildcard);
    // Splits at each ';'. When no ';' remains, end is npos and substr takes the rest. For
    // "*.obj;*.gltf" it tries "*.obj", then "*.gltf" from index 6. FNM_CASEFOLD makes the match
    // ignore case.
    for (size_t start = 0;;) {
        const size_t end = all.find(';', start);
        const std::string one = all.substr(start, end - start);
        if (::fnmatch(one.c_str(), name, FNM_CASEFOLD) == 0)
            return true;
        if (end == std::string::npos)
            return false;
        start = end + 1;
    }
}

// Frees the previous list first. An unopenable directory returns 0 with *list null. Directories
// are listed whatever the wildcard; only plain entries are filtered. stat follows links, so a link
// to a directory lists as a directory.
int read_files(const char* path, FILE_ENTRY** list, const char* wildcard)
{
    std::free(*list);
    *list = nullptr;
    int count = 0;
    DIR* d = ::opendir(path);
    if (!d)
        return 0;
    while (const dirent* de = ::readdir(d)) {
        if (!listed(de->d_name))
            continue;
        const std::string full = std::string(path) + "/" + de->d_name;
        struct stat st;
        if (::stat(full.c_str(), &st) != 0)
            continue; // a dangling link
        if (S_ISDIR(st.st_mode))
            append_entry(list, &count, de->d_name, 0, ATTR_DIR);
        else if (wildcard_match(wildcard, de->d_name))
            append_entry(list, &count, de->d_name, uint64_t(st.st_size), 0);
    }
    ::closedir(d);
    if (count > 1)
        std::qsort(*list, size_t(count), sizeof(FILE_ENTRY), file_compare);
    return count;
}

// ---- drawing ----

void show_input_line(int x1, int x2, int y, const char* text)
{
    box(x1, y, x2, y + 9, COL_DARK);
    // Characters are 8 pixels wide. When the text is longer than room, its tail is shown so the
    // end of a long path stays visible. For x1 = 10 and x2 = 220, room is 25, and a 40-character
    // path is drawn from its 16th character.
    const int room = (x2 - x1 - 3) / 8;
    const int len = int(std::strlen(text));
    gr_setplotmode(PLOT_REPLACE);
    gr_setcolor(COL_TEXT);
    textxy(text + (len > room && room >= 0 ? len - room : 0), x1 + 2, y + 1);
}

static void row_background(const FILEREQUEST* fr, int y, int color)
{
    // y is the row's pixel offset in the list. The right edge stops 12 short of fx2, clear of the
    // prop gadget drawn from fx2 - 9.
    box(fr->fx1 + 2, fr->fy1 + y + 1, fr->fx2 - 12, fr->fy1 + y + 8, color);
}

void show_file_name(const FILE_ENTRY* entry, int y, const FILEREQUEST* fr, int normal)
{
    // normal 0 draws the row highlighted on the dark background, as flash_row does while the mouse
    // button is held.
    row_background(fr, y, normal == 0 ? COL_DARK : COL_FACE);
    char row[40];
    if (entry->flags & ATTR_DIR) {
        std::snprintf(row, sizeof row, "%-12s    <DIR>", entry->fname);
        gr_setcolor(COL_TEXT);
    } else {
        std::snprintf(row, sizeof row, "%-12s %8lu", entry->fname, static_cast<unsigned long>(entry->fsize));
        gr_setcolor(COL_FILE);
    }
    gr_setplotmode(PLOT_REPLACE);
    textxy(row, fr->fx1 + 2, fr->fy1 + y + 1);
}

void show_files(const FILE_ENTRY* list, int first, const FILEREQUEST* fr)
{
    // Rows are 10 pixels apart; rows past the last entry are cleared to the list background.
    for (int i = 0; i < max_lines; i++) {
        if (first + i < num_of_files)
            show_file_name(&list[first + i], 10 * i, fr, 1);
        else
            row_background(fr, 10 * i, COL_FACE);
    }
}

// ---- the drive dialog ----

static bool is_directory(const std::string& path)
{
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void select_drive()
{
    remember_start_dir();
    const char* home = std::getenv("HOME");
    // Only places that exist as directories get a button. Button i therefore matches dirs[i], n is
    // at most 3, and the window's width follows the last button placed.
    const struct { const char* label; std::string dir; } places[] = {
        {" #Start ", start_dir}, {" #Home ", home ? home : ""}, {" #Root ", "/"}};
    std::string dirs[3];
    MENU buttons;
    new_menu(&buttons, 0);
    int n = 0, x = 15;
    for (const auto& p : places) {
        if (!is_directory(p.dir))
            continue;
        add_button(&buttons, p.label, x, 20);
        x = buttons.menu_entry[n].x2 + 6;
        dirs[n++] = p.dir;
    }
    WINDOW w;
    open_window(&w, 10, 10, x + 4, 33, 0);
    show_menu(&buttons);
    int chosen;
    // Loops until check_menu returns a button index or n; other values keep the dialog open.
    do {
        wait_vbl();
        KEY key;
        readkey(&key);
        chosen = check_menu(&buttons, key);
    } while (chosen < 0 || chosen > n);
    close_window(&w);
    free_menu(&buttons);
    // Esc (chosen == n) keeps the current directory.
    if (chosen < n && ::chdir(dirs[chosen].c_str()) != 0)
        show_error("Unable to change directory");
}

// ---- the requester ----

struct REQUEST_STATE {
    // lastpos is the index of the first list row shown, kept as a float to compare with the prop
    // gadget's position. timer is advanced by poll_requester, which drops a pending click after 20
    // passes.
    FILEREQUEST* fr;
    const char* wildcard;
    FILE_ENTRY* list = nullptr;
    GADGET prop{};
    float lastpos = 0.0f;
    std::string chosen;  // the real name in the file-name line
    bool pending = false; // a first click waits for its second
    int timer = 0;       // polls since the first click
    int pending_row = -1;
};

// The directory must fit the caller's path field; a longer one is refused, never cut.
static bool path_fits(const std::string& dir)
{
    if (dir.size() < PATH_FIELD)
        return true;
    show_error("The directory's path is too long\nfor the file requester");
    return false;
}

static void show_directory(REQUEST_STATE* s)
{
    const FILEREQUEST* fr = s->fr;
    show_input_line(fr->fx1, fr->fx2, fr->fy1 - 10, current_dir().c_str());
}

// Reads the current directory and shows it from the top.
static void rebuild(REQUEST_STATE* s)
{
    // Resets the prop gadget to num_of_files entries with max_lines visible at position 0, and
    // cancels any half-made double click. max_lines must already be set by draw_requester.
    num_of_files = read_files(current_dir().c_str(), &s->list, s->wildcard);
    modify_ver_prop_gadget(&s->prop, float(num_of_files), float(max_lines), 0.0f);
    s->lastpos = 0.0f;
    s->pending = false;
    show_directory(s);
    show_files(s->list, 0, s->fr);
}

static void set_chosen(REQUEST_STATE* s, const char* name)
{
    s->chosen = name;
    show_input_line(s->fr->tx1, s->fr->tx2, s->fr->ty, name);
}

// Ok: the name in the file-name line and the directory shown. False when the path is refused.
static bool accept(REQUEST_STATE* s)
{
    // Copies whatever the file-name line holds; Ok with nothing chosen gives an empty name.
    const std::string dir = current_dir();
    if (!path_fits(dir))
        return false;
    std::snprintf(s->fr->file_name, sizeof s->fr->file_name, "%s", s->chosen.c_str());
    std::snprintf(s->fr->file_path, sizeof s->fr->file_path, "%s", dir.c_str());
    return true;
}

// When the new directory's path is too long for the caller's field, the previous directory is
// restored and the list is left as it was. Only a successful entry rebuilds.
static void enter_directory(REQUEST_STATE* s, const char* name)
{
    const std::string before = current_dir();
    if (::chdir(name) != 0) {
        show_error("Unable to change directory");
        return;
    }
    if (!path_fits(current_dir())) {
        if (::chdir(before.c_str()) != 0)
            show_error("Unable to change directory");
        return;
    }
    rebuild(s);
}

static void flash_row(REQUEST_STATE* s, const FILE_ENTRY* e, int row)
{
    show_file_name(e, 10 * row, s->fr, 0);
    // Keeps the row highlighted until the button is released, so the timer for a second click
    // starts only after the first press ends.
    while (getmousebuttons() == 1)
        wait_vbl();
    show_file_name(e, 10 * row, s->fr, 1);
}

// A press in the list: first click selects, a second one on the same row within 18 polls
// opens. Returns 1 when a file was chosen by double click.
static int list_click(REQUEST_STATE* s)
{
    const FILEREQUEST* fr = s->fr;
    const int mx = getmousex(), my = getmousey();
    // The hit area excludes the list's border and the prop gadget on the right.
    if (mouse_in_use || getmousebuttons() != 1 || !(mx > fr->fx1 + 1 && mx < fr->fx2 - 11) ||
        !(my > fr->fy1 + 1 && my < fr->fy2 - 1))
        return -1;
    // For fy1 = 30 and my = 57, row is 2; with lastpos 5 the entry is index 7.
    const int row = (my - fr->fy1) / 10;
    const int index = int(s->lastpos) + row;
    if (row >= max_lines || index >= num_of_files)
        return -1;
    // A copy, so the entry stays valid even after enter_directory's rebuild frees and replaces
    // s->list.
    const FILE_ENTRY e = s->list[index];
    if (!s->pending) {
        s->pending = true;
        s->timer = 0;
        s->pending_row = row;
        flash_row(s, &e, row);
        set_chosen(s, e.real_name);
        return -1;
    }
    // A second press on another row, or one after 18 passes, does nothing. It neither reselects
    // nor restarts the wait; the pending click lapses in poll_requester.
    if (row != s->pending_row || s->timer >= 19)
        return -1;
    s->pending = false;
    flash_row(s, &e, row);
    if (e.flags & ATTR_DIR) {
        enter_directory(s, e.real_name);
        return -1;
    }
    set_chosen(s, e.real_name);
    return accept(s) ? 1 : -1;
}

static void page(REQUEST_STATE* s, int direction)
{
    // Moves one page and clamps the upper bound before the lower one, so a list shorter than a
    // page stays at 0. With 5 files and 14 lines, the first clamp gives -9 and the second gives 0.
    float pos = s->prop.data2 + float(direction * max_lines);
    if (pos > float(num_of_files - max_lines))
        pos = float(num_of_files - max_lines);
    if (pos < 0.0f)
        pos = 0.0f;
    modify_ver_prop_gadget(&s->prop, s->prop.data1, s->prop.data3, pos);
    s->lastpos = pos;
    show_files(s->list, int(pos), s->fr);
}

static void draw_requester(REQUEST_STATE* s, const char* text, MENU* buttons)
{
    const FILEREQUEST* fr = s->fr;
    box_3d(fr->x1, fr->y1, fr->x2, fr->y1 + 9);
    gr_setcolor(COL_TEXT);
    centerxy(text, (fr->x1 + fr->x2) / 2, fr->y1 + 1);
    box_3d(fr->x1, fr->y1 + 10, fr->x2, fr->y2);
    box_3d(fr->fx1, fr->fy1, fr->fx2 - 10, fr->fy2);
    // The gadget starts with placeholder values; rebuild sets the real range.
    add_ver_prop_gadget(&s->prop, fr->fx2 - 9, fr->fy1, fr->fx2, fr->fy2, 1.0f, 1.0f, 0.0f);
    new_menu(buttons, 0);
    // The buttons are added in the order Ok, Cancel, Drives, which fixes the indices 0, 1 and 2
    // that poll_requester switches on.
    add_button(buttons, "   $Ok   ", fr->ok_x, fr->ok_y);
    add_button(buttons, " $Cancel ", fr->ca_x, fr->ca_y);
    add_button(buttons, " $Drives ", fr->ca_x, fr->ca_y + 15);
    show_menu(buttons);
    show_input_line(fr->tx1, fr->tx2, fr->ty, "");
    // The rows that fit in the list box. For fy1 = 30 and fy2 = 180 this is 139 / 10 + 1 = 14.
    max_lines = (fr->fy2 - 10 - (fr->fy1 + 1)) / 10 + 1;
}

// One pass of the requester's loop: -1 while undecided, else the result.
static int poll_requester(REQUEST_STATE* s, MENU* buttons)
{
    wait_vbl();
    if (++s->timer > 20)
        s->pending = false;
    KEY key;
    readkey(&key);
    switch (check_menu(buttons, key)) {
    case 0: return accept(s) ? 1 : -1;
    case 1: return 0;
    case 2:
        select_drive();
        rebuild(s);
        return -1;
    case 3: return 0; // Esc cancels, as Cancel does
    default: break;
    }
    check_ver_prop_gadget(&s->prop);
    // Extra key codes 73 and 81 page up and down.
    if (key.extra == 73)
        page(s, -1);
    else if (key.extra == 81)
        page(s, 1);
    // Redraws when the gadget's position changed, by dragging or paging. After page, lastpos
    // already matches, so the list is not drawn twice.
    if (s->prop.data2 != s->lastpos) {
        s->lastpos = s->prop.data2;
        show_files(s->list, int(s->lastpos), s->fr);
    }
    return list_click(s);
}

// Returns 1 when a file was chosen, with file_name and file_path filled, and 0 on Cancel or Esc.
// draw_requester must run before rebuild because rebuild uses max_lines.
int file_request(FILEREQUEST* fr, const char* text, const char* wildcard)
{
    remember_start_dir();
    REQUEST_STATE s;
    s.fr = fr;
    s.wildcard = wildcard;
    WINDOW w;
    MENU buttons;
    open_window(&w, fr->x1, fr->y1, fr->x2, fr->y2, WIN_NOFRAME);
    draw_requester(&s, text, &buttons);
    rebuild(&s);
    int result;
    do
        result = poll_requester(&s, &buttons);
    while (result < 0);
    free_menu(&buttons);
    close_window(&w);
    std::free(s.list);
    s.list = nullptr;
    num_of_files = 0;
    return result;
}
