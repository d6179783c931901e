// 3d_scrn: GUI drawing helpers, menus and buttons, windows, message boxes, text input.
#include "3d_scrn.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "frame.h"
#include "settings.h"
#include "mouselib.h"
#include "mylib/errors.h"
#include "mylib/graph.h"
#include "mylib/vgaio.h"

const int32_t alt_key[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                             49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// GUI colours.
enum : int {
    COL_WHITE = 241, COL_BAR = 242, COL_LIT = 243, COL_FACE = 245, COL_SHADE = 247,
};

// ---- drawing helpers ----

void textxy(const char* text, int x, int y)
{
    hidemouse();
    gr_moveto(x, y);
    gr_outtext(text);
    showmouse();
}

void centerxy(const char* text, int x, int y)
{
    textxy(text, x - int(8.0 * double(std::strlen(text)) / 2.0), y);
}

// A fill, whatever plot mode the caller has set; the mode is left as it was.
void box(int x1, int y1, int x2, int y2, int color)
{
    hidemouse();
    const int mode = gr_getplotmode();
    gr_setplotmode(PLOT_REPLACE);
    gr_setcolor(color);
    gr_fillrect(x1, y1, x2, y2);
    gr_setplotmode(mode);
    showmouse();
}

static void polyline3(int x1, int y1, int x2, int y2, int x3, int y3, int color)
{
    gr_setcolor(color);
    gr_moveto(x1, y1);
    gr_lineto(x2, y2);
    gr_lineto(x3, y3);
}

// Top and right edge in one colour, left and bottom edge in the other (drawn second).
static void bevel(int x1, int y1, int x2, int y2, int top_right, int left_bottom)
{
    polyline3(x1, y1, x2, y1, x2, y2, top_right);
    polyline3(x1, y1, x1, y2, x2, y2, left_bottom);
}

void box_3d(int x1, int y1, int x2, int y2)
{
    if (y1 + 2 >= y2)
        return;
    hidemouse();
    gr_setplotmode(PLOT_REPLACE);
    gr_setlinestyle(0xFFFF);
    gr_setcolor(COL_FACE);
    gr_fillrect(x1, y1, x2, y2);
    bevel(x1, y1, x2, y2, COL_LIT, COL_SHADE);
    showmouse();
}

void line_nm(int x1, int y1, int x2, int y2, int color)
{
    gr_setcolor(color);
    gr_moveto(x1, y1);
    gr_lineto(x2, y2);
}

void line(int x1, int y1, int x2, int y2, int color)
{
    hidemouse();
    line_nm(x1, y1, x2, y2, color);
    showmouse();
}

// ---- menus and buttons ----

void new_menu(MENU* menu, int y)
{
    menu->menu_entry = nullptr;
    menu->y1 = y - 10;
    menu->y2 = y - 1;
    menu->x = 0;
    menu->menu_entries = 0;
    menu->last_active_menu_entry = 0;
}

static void remove_chars(char* s, size_t at, size_t n)
{
    std::memmove(s + at, s + at + n, std::strlen(s + at + n) + 1);
}

// Applies the hotkey markup to the label in e->text. Only the first occurrence of each
// marker counts; '#', '$' and '&' are handled in that order, a later one taking the mark.
// A marker without what must follow it (a '#' at the end, '$' before a non-letter, '&'
// before fewer than three digits) is plain text.
static void apply_markup(MENU_ENTRY* e)
{
    char* s = e->text;
    if (char* p = std::strchr(s, '#'); p && p[1]) {
        int c = static_cast<unsigned char>(p[1]);
        e->wildcard = (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
        e->wc_xpos = int32_t(p - s);
        remove_chars(s, size_t(p - s), 1);
    }
    if (char* p = std::strchr(s, '$'); p && std::isalpha(static_cast<unsigned char>(p[1]))) {
        e->wildcard_extra = alt_key[std::tolower(static_cast<unsigned char>(p[1])) - 'a'];
        e->wc_xpos = int32_t(p - s);
        remove_chars(s, size_t(p - s), 1);
    }
    char* p = std::strchr(s, '&');
    if (p && std::isdigit(static_cast<unsigned char>(p[1])) &&
        std::isdigit(static_cast<unsigned char>(p[2])) && std::isdigit(static_cast<unsigned char>(p[3]))) {
        e->wildcard_extra = (p[1] - '0') * 100 + (p[2] - '0') * 10 + (p[3] - '0');
        e->wc_xpos = int32_t(p - s);
        remove_chars(s, size_t(p - s), 4);
    }
}

// A label as an entry would hold it (markup applied), for measuring.
static MENU_ENTRY parse_label(const char* text)
{
    MENU_ENTRY e{};
    std::snprintf(e.text, sizeof e.text, "%s", text);
    e.wildcard = -2;
    e.wildcard_extra = -2;
    e.wc_xpos = 0;
    apply_markup(&e);
    return e;
}

static MENU_ENTRY* append_entry(MENU* menu, const char* text, const char* no_mem)
{
    void* grown = std::realloc(menu->menu_entry, sizeof(MENU_ENTRY) * size_t(menu->menu_entries + 1));
    if (!grown)
        FATAL_MSG(no_mem);
    menu->menu_entry = static_cast<MENU_ENTRY*>(grown);
    MENU_ENTRY* e = &menu->menu_entry[menu->menu_entries++];
    *e = parse_label(text);
    return e;
}

void add_menu_entry(MENU* menu, const char* text)
{
    MENU_ENTRY* e = append_entry(menu, text, "No mem for menus ");
    const int w = 8 * int(std::strlen(e->text)) + 2;
    if (menu->x + w > SCREEN_WIDTH) {
        menu->x = 0;
        menu->y1 -= 10; // rows stack upward
    }
    e->x1 = menu->x;
    e->y1 = menu->y1;
    e->x2 = menu->x + w;
    e->y2 = menu->y1 + 9;
    menu->x += w + 1;
}

void add_button(MENU* menu, const char* text, int x1, int y1)
{
    MENU_ENTRY* e = append_entry(menu, text, "No mem for buttons ");
    const int w = 8 * int(std::strlen(e->text)) + 2;
    e->x1 = x1;
    e->y1 = y1;
    e->x2 = x1 + w;
    e->y2 = y1 + 9;
    menu->y1 = menu->y2 = menu->x = 0;
}

void show_menu_text(const MENU_ENTRY* e, int color)
{
    hidemouse();
    gr_setplotmode(PLOT_REPLACE);
    gr_setcolor(color);
    textxy(e->text, e->x1 + 2, e->y1 + 1);
    if (e->wildcard != 0 && e->wc_xpos >= 0 && size_t(e->wc_xpos) < std::strlen(e->text)) {
        const char mark[2] = {e->text[e->wc_xpos], 0};
        gr_setcolor(COL_WHITE);
        textxy(mark, e->x1 + 2 + 8 * e->wc_xpos, e->y1 + 1);
    }
    showmouse();
}

void show_menu(MENU* menu)
{
    box_3d(0, menu->y1, SCREEN_WIDTH - 1, menu->y2);
    for (int i = 0; i < menu->menu_entries; i++) {
        const MENU_ENTRY* e = &menu->menu_entry[i];
        box_3d(e->x1, e->y1, e->x2, e->y2);
        show_menu_text(e, COL_SHADE);
    }
}

static bool has_active(const MENU* menu)
{
    return menu->last_active_menu_entry >= 0 && menu->last_active_menu_entry < menu->menu_entries;
}

// Moves the highlight to entry i (redrawing the old one plain), or removes it for i = -1.
static void highlight(MENU* menu, int i)
{
    if (has_active(menu))
        show_menu_text(&menu->menu_entry[menu->last_active_menu_entry], COL_SHADE);
    if (i >= 0)
        show_menu_text(&menu->menu_entry[i], COL_WHITE);
    menu->last_active_menu_entry = i;
}

static bool key_matches(const MENU_ENTRY* e, KEY key)
{
    return e->wildcard == key.main || e->wildcard_extra == key.extra;
}

static bool contains(const MENU_ENTRY* e, int x, int y)
{
    return x >= e->x1 && x <= e->x2 && y >= e->y1 && y <= e->y2;
}

// The press feedback: the bevel drawn pressed until the left button is up, then raised.
static void press_entry(const MENU_ENTRY* e)
{
    hidemouse();
    bevel(e->x1, e->y1, e->x2, e->y2, COL_SHADE, COL_LIT);
    while (getmousebuttons() == 1)
        wait_vbl();
    bevel(e->x1, e->y1, e->x2, e->y2, COL_LIT, COL_SHADE);
    showmouse();
}

int check_menu(MENU* menu, KEY key)
{
    if (mouse_in_use)
        return -1;
    const int mx = getmousex(), my = getmousey();
    bool by_key = false, by_pointer = false;
    if (key.main != -1 || key.extra != -1) {
        if (key.main == 27)
            return menu->menu_entries;
        if (key.main == 13 && menu->menu_entries == 1)
            return 0;
        for (int i = 0; i < menu->menu_entries; i++) {
            if (key_matches(&menu->menu_entry[i], key)) {
                by_key = true;
                highlight(menu, i);
            }
        }
    }
    if (!by_key) {
        for (int i = 0; i < menu->menu_entries; i++) {
            if (!contains(&menu->menu_entry[i], mx, my))
                continue;
            by_pointer = true;
            if (i != menu->last_active_menu_entry)
                highlight(menu, i);
        }
    }
    if (!by_key && !by_pointer) {
        highlight(menu, -1);
        return -1;
    }
    if (!by_key && getmousebuttons() != 1)
        return -1;
    press_entry(&menu->menu_entry[menu->last_active_menu_entry]);
    return menu->last_active_menu_entry;
}

void hide_menu(const MENU* menu)
{
    box(0, menu->y1, SCREEN_WIDTH - 1, menu->y2, 0);
}

void free_menu(MENU* menu)
{
    std::free(menu->menu_entry);
    menu->menu_entry = nullptr;
    menu->menu_entries = 0;
    menu->last_active_menu_entry = -1;
}

void clear_menu(MENU* menu)
{
    free_menu(menu);
    box(0, menu->y1, SCREEN_WIDTH - 1, menu->y2, 0);
}

// ---- saved rectangles and windows ----

void save_screen(RECT* r, int x1, int y1, int x2, int y2)
{
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // Only what lies on the screen is kept: nothing is drawn outside it either.
    r->x1 = x1 < 0 ? 0 : x1;
    r->y1 = y1 < 0 ? 0 : y1;
    r->x2 = x2 >= screen_w ? screen_w - 1 : x2;
    r->y2 = y2 >= screen_h ? screen_h - 1 : y2;
    r->backg = nullptr;
    if (r->x1 > r->x2 || r->y1 > r->y2)
        return;
    r->backg = static_cast<uint8_t*>(ZV_MALLOC(size_t(gr_imagesize(r->x1, r->y1, r->x2, r->y2))));
    hidemouse();
    gr_getimage(r->x1, r->y1, r->x2, r->y2, r->backg);
    showmouse();
}

void restore_screen(RECT* r)
{
    if (!r->backg)
        return;
    hidemouse();
    gr_putimage(r->x1, r->y1, r->backg, PLOT_REPLACE);
    showmouse();
    std::free(r->backg);
    r->backg = nullptr;
}

void open_window(WINDOW* w, int x1, int y1, int x2, int y2, uint32_t flags)
{
    w->backg = nullptr;
    if (!(flags & WIN_NOBACKG)) {
        w->backg = static_cast<RECT*>(ZV_MALLOC(sizeof(RECT)));
        save_screen(w->backg, x1, y1, x2, y2);
    }
    if (!(flags & WIN_NOFRAME))
        box_3d(x1, y1, x2, y2);
    w->menu = nullptr;
    w->gadget = nullptr;
    w->flags = flags;
}

void close_window(WINDOW* w)
{
    if ((w->flags & WIN_NOBACKG) || !w->backg)
        return;
    restore_screen(w->backg);
    std::free(w->backg);
    w->backg = nullptr;
}

// ---- message boxes ----

enum { MSG_MAX_LINES = 10, MSG_BUFFER = 200 };

// Splits a copy of s (cut to 199 characters) at each '\n' into at most MSG_MAX_LINES lines.
static int split_lines(const char* s, char* buf, const char* lines[MSG_MAX_LINES])
{
    std::snprintf(buf, MSG_BUFFER, "%s", s);
    int n = 0;
    char* p = buf;
    while (n < MSG_MAX_LINES) {
        lines[n++] = p;
        char* nl = std::strchr(p, '\n');
        if (!nl)
            break;
        *nl = 0;
        p = nl + 1;
    }
    return n;
}

static int floor_half(int v)
{
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

static int max_int(int a, int b)
{
    return a > b ? a : b;
}

int show_message(const char* titel, const char* text, const char* buttons)
{
    char text_buf[MSG_BUFFER], button_buf[MSG_BUFFER];
    const char* lines[MSG_MAX_LINES];
    const char* labels[MSG_MAX_LINES];
    const int n_lines = split_lines(text, text_buf, lines);
    const int n_buttons = split_lines(buttons, button_buf, labels);

    int shown[MSG_MAX_LINES];
    int biggest_text = 10, biggest_button = 10;
    for (int i = 0; i < n_lines; i++)
        biggest_text = max_int(biggest_text, int(std::strlen(lines[i])));
    for (int i = 0; i < n_buttons; i++) {
        shown[i] = int(std::strlen(parse_label(labels[i]).text));
        biggest_button = max_int(biggest_button, shown[i]);
    }
    const int biggest_line = biggest_text + 2 + biggest_button;
    const int n = max_int(n_lines, n_buttons);
    const int left = SCREEN_CENTERX - 4 * biggest_line - 5;
    const int right = SCREEN_CENTERX + 4 * biggest_line + 5;
    const int top = floor_half(SCREEN_CENTERY - 20 - 10 * n);
    const int bottom = floor_half(SCREEN_CENTERY + 30 + 10 * n);

    // The lines and buttons are 12 pixels apart while the box grows by 10 per line, so from
    // 7 buttons or 8 lines on they reach below the box: the saved area covers them too, as it
    // covers a title wider than the box.
    const int title_len = int(std::strlen(titel));
    const int title_x = SCREEN_CENTERX - int(8.0 * title_len / 2.0);
    const int save_bottom = max_int(bottom, max_int(top + 23 + 12 * (n_lines - 1), top + 24 + 12 * (n_buttons - 1)));
    RECT saved;
    save_screen(&saved, left < title_x ? left : title_x, top, max_int(right, title_x + 8 * title_len - 1), save_bottom);

    box_3d(left, top + 10, right, bottom);
    box_3d(left, top, right, top + 9);
    hidemouse();
    gr_setcolor(COL_WHITE);
    textxy(titel, title_x, top + 1);
    for (int i = 0; i < n_lines; i++) {
        gr_setcolor(COL_WHITE);
        textxy(lines[i], left + 5, top + 16 + 12 * i);
    }
    showmouse();

    MENU menu;
    new_menu(&menu, 0);
    for (int i = 0; i < n_buttons; i++)
        add_button(&menu, labels[i], right - 5 - 8 * shown[i], top + 15 + 12 * i);
    show_menu(&menu);

    int chosen;
    int cursor = -1; // the button the arrow keys chose (game controllers have no pointer)
    int mx = getmousex(), my = getmousey();
    do {
        wait_vbl();
        KEY key;
        readkey(&key);
        if (getmousex() != mx || getmousey() != my) {
            cursor = -1; // the pointer takes over again
            mx = getmousex();
            my = getmousey();
        }
        chosen = -1;
        if (key.main == 0 && (key.extra == 72 || key.extra == 80)) {
            cursor = key.extra == 80 ? (cursor + 1) % n_buttons : (cursor <= 0 ? n_buttons : cursor) - 1;
            hidemouse();
            highlight(&menu, cursor);
            showmouse();
        } else if (key.main == 13 && cursor >= 0) {
            chosen = cursor;
        } else if (cursor < 0 || key.main != -1 || key.extra != -1) {
            chosen = check_menu(&menu, key);
        }
    } while (chosen < 0 || chosen >= n_buttons);

    free_menu(&menu);
    restore_screen(&saved);
    errno = 0;
    return chosen;
}

void show_error(const char* text)
{
    if (display_mode == 2)
        FATAL_MSG(text);
    if (active_mode != MODE_TEXT) {
        show_message("ERROR", text, " #Ok ");
        return;
    }
    // Line breaks of a message box become blanks on the one line of standard error.
    std::string line(text);
    for (char& c : line)
        if (c == '\n')
            c = ' ';
    std::fprintf(stderr, "%s\n", line.c_str());
}

// ---- text input ----

static void draw_field(const char* text, int len, int x, int y, int fg, int bg)
{
    const int c = x + 8 * int(std::strlen(text));
    hidemouse();
    gr_setplotmode(PLOT_REPLACE);
    gr_setcolor(bg);
    gr_fillrect(x, y + 1, x + 8 * len, y + 8);
    gr_setcolor(fg);
    gr_moveto(x, y + 1);
    gr_outtext(text);
    line_nm(c, y + 8, c + 7, y + 8, fg);
    showmouse();
}

KEY input_char(char* text, int len, int x, int y, int fg, int bg, const KEY* key)
{
    KEY k;
    if (key) {
        k = *key;
    } else if (!readkey(&k)) {
        return KEY{7, -1};
    }
    if (k.main == -1 || k.main == -2)
        return k;
    const size_t l = std::strlen(text);
    if (k.main == 8) {
        if (l > 0)
            text[l - 1] = 0;
    } else if (k.main >= 32 && int(l) < len - 1) {
        // Control codes (Ctrl+letter) are not characters of a name or number.
        text[l] = char(k.main);
        text[l + 1] = 0;
    }
    draw_field(text, len, x, y, fg, bg);
    return k;
}

signed char input_text(const char* titel, char* text, int len)
{
    // Laid out around the screen's middle: on the 640 x 480 screen the window spans
    // (80, 250) to (560, 310); a smaller screen gets a narrower window, 10 rows below its middle.
    const int cx = SCREEN_WIDTH / 2, y = SCREEN_HEIGHT / 2 + 10;
    const int half = cx - 1 < 240 ? cx - 1 : 240;
    WINDOW w;
    open_window(&w, cx - half, y, cx + half, y + 60, WIN_NOFRAME);
    box_3d(cx - half, y, cx + half, y + 10);
    box_3d(cx - half, y + 11, cx + half, y + 60);
    gr_setcolor(COL_SHADE);
    textxy(titel, cx - int(8.0 * double(std::strlen(titel)) / 2.0), y + 2);
    box_3d(cx - 4 * len - 7, y + 20, cx + 4 * len + 7, y + 30);
    const int f = cx - 4 * len - 3;

    MENU buttons;
    new_menu(&buttons, 0);
    add_button(&buttons, "   $Ok   ", cx - 80, y + 45);
    add_button(&buttons, " $Cancel ", cx + 16, y + 45);
    show_menu(&buttons);

    KEY key{0, -1};
    input_char(text, len, f, y + 21, COL_WHITE, COL_FACE, &key);
    do {
        wait_vbl();
        readkey(&key);
        input_char(text, len, f, y + 21, COL_WHITE, COL_FACE, &key);
        const int r = check_menu(&buttons, key);
        if (r == 0)
            key.main = 13;
        else if (r == 1 || r == 2)
            key.main = 27;
    } while (key.main != 13 && key.main != 27);

    close_window(&w);
    free_menu(&buttons);
    return key.main == 13 ? 1 : 0;
}

int input(char* text, int len, int x, int y)
{
    hidemouse();
    draw_field(text, len, x, y, COL_WHITE, COL_FACE);
    KEY key;
    do {
        wait_vbl();
        key = input_char(text, len, x, y, COL_WHITE, COL_FACE, nullptr);
    } while (key.main != 13 && key.main != 27);
    showmouse();
    box(x, y + 1, x + 8 * len, y + 8, COL_FACE);
    gr_setcolor(COL_SHADE);
    textxy(text, x, y + 1);
    return 1;
}

// ---- status line ----

static void status_bar()
{
    box_3d(0, SCREEN_HEIGHT - 10, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
}

void progress_bar(float perc)
{
    if (!(perc >= 0.0f))
        perc = 0.0f;
    if (perc > 100.0f)
        perc = 100.0f;
    status_bar();
    box(2, SCREEN_HEIGHT - 8, int(2.0f + float(SCREEN_WIDTH - 4) * perc / 100.0f), SCREEN_HEIGHT - 3, COL_BAR);
}

int message(const char* text)
{
    status_bar();
    gr_setcolor(COL_WHITE);
    textxy(text, 2, SCREEN_HEIGHT - 9);
    KEY key;
    bool have_key = false;
    for (;;) {
        wait_vbl();
        if (readkey(&key)) {
            have_key = true;
            break;
        }
        if (getmousebuttons() == 1)
            break;
    }
    status_bar();
    while (getmousebuttons() == 1)
        wait_vbl();
    while (!have_key) {
        wait_vbl();
        have_key = readkey(&key) != 0;
    }
    return key.main;
}
