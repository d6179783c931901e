// matdlg: the material preview and the new-material dialogs of the face editor (see matdlg.h).
#include "matdlg.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "3d_filereq.h"
#include "3d_scrn.h"
#include "mouselib.h"
#include "settings.h"
#include "mylib/dosfile.h"
#include "mylib/errors.h"
#include "mylib/graph.h"
#include "mylib/keyboard.h"
#include "mylib/vgaio.h"

namespace {

constexpr int TEXT_COLOR = 247;  // the panel's texts
constexpr int FRAME_COLOR = 241; // the frame around the material's swatch
constexpr int TITLE_COLOR = 241; // dialog titles, white as the message boxes' titles
constexpr int TEXTURE_SIZE = 256;

// Swatches of the palette grids: colour 16i + j in column i, row j, 7 pixels apart.
void palette_grid(int x, int y)
{
    for (int i = 0; i < 16; i++)
        for (int j = 0; j < 16; j++)
            box(x + 7 * i, y + 7 * j, x + 5 + 7 * i, y + 5 + 7 * j, 16 * i + j);
}

// The texture through the image operation: a temporary copy with the image header.
void draw_texture(const uint8_t* texture, int x, int y)
{
    const size_t bytes = 6 + size_t(TEXTURE_SIZE) * TEXTURE_SIZE;
    uint8_t* image = static_cast<uint8_t*>(ZV_MALLOC(bytes));
    const uint8_t header[6] = {TEXTURE_SIZE & 0xFF, TEXTURE_SIZE >> 8, TEXTURE_SIZE & 0xFF,
                               TEXTURE_SIZE >> 8, 8, 0};
    std::memcpy(image, header, sizeof header);
    std::memcpy(image + 6, texture, bytes - 6);
    gr_setplotmode(PLOT_REPLACE);
    gr_putimage(x, y, image, PLOT_REPLACE);
    std::free(image);
}

void panel_text(const char* text, int y)
{
    gr_setcolor(TEXT_COLOR);
    textxy(text, 270, y);
}

} // namespace

const char* material_type_text(uint32_t type)
{
    switch (type) {
    case MAT_CONSTANT_COLOR: return "Constant Color  ";
    case MAT_CONSTANT_TEXTURE: return "Constant Texture";
    case MAT_FLAT_COLOR: return "Flat Color      ";
    case MAT_FLAT_TEXTURE: return "Flat Texture  ";
    default: return "";
    }
}

int material_preview_color(const MATERIAL& m)
{
    int c;
    if (m.flags == MAT_CONSTANT_COLOR || m.flags == MAT_CONSTANT_COLOR_NO_Z) {
        c = material_color_int(m.color);
    } else {
        const float f = material_color_float(m.color);
        // A float outside the palette (or not a number) would frame a swatch that is not there.
        c = (f >= 0.0f && f < 256.0f) ? int(f) : 0;
    }
    return c < 0 ? 0 : (c > 255 ? 255 : c);
}

void show_material(int index)
{
    if (index < 0 || index >= material_count)
        return;
    const MATERIAL& m = material_list[index];
    hidemouse();
    if (m.texture) {
        draw_texture(m.texture, 4, SCREEN_CENTERY - 38);
    } else {
        box_3d(1, SCREEN_CENTERY - 40, 261, 458);
        gr_setcolor(TEXT_COLOR);
        centerxy("No Texture", 131, 349);
    }
    box_3d(265, 245, 411, 458);
    box_3d(268, 338, 383, 452);
    palette_grid(270, 340);
    const int c = material_preview_color(m);
    const int i = c / 16, j = c % 16;
    gr_setcolor(FRAME_COLOR);
    gr_framerect(270 + 7 * i, 340 + 7 * j, 276 + 7 * i, 346 + 7 * j);
    panel_text(material_type_text(m.flags), 250);
    char line[40];
    std::snprintf(line, sizeof line, "%.8s", m.material_name);
    panel_text(line, 262);
    if (m.flags == MAT_CONSTANT_COLOR || m.flags == MAT_FLAT_COLOR) {
        std::snprintf(line, sizeof line, "Color:     %3d", c);
        panel_text(line, 280);
    }
    if (m.flags == MAT_FLAT_COLOR || m.flags == MAT_FLAT_TEXTURE) {
        std::snprintf(line, sizeof line, "Shininess: %3d", int(m.shininess));
        panel_text(line, 292);
    }
    showmouse();
}

// ---- the dialogs ---------------------------------------------------------------------

int grid_color_at(int x, int y)
{
    if (x < 172 || x > 283 || y < 122 || y > 233)
        return -1;
    return (x - 172) / 7 * 16 + (y - 122) / 7;
}

void texture_base_name(const char* file_name, char (&name)[10])
{
    std::snprintf(name, sizeof name, "%.9s", file_name);
    if (char* dot = std::strchr(name, '.'))
        *dot = 0;
}

int shininess_value(const char* text)
{
    return std::atoi(text);
}

namespace {

// What one dialog shows and asks for.
struct DIALOG_DEF {
    uint32_t type;
    int y2;            // the window's bottom edge
    const char* title;
    bool color;        // colour grid and preview
    bool shininess;    // the Shininess button and its field
    int shin_x, shin_y; // the Shininess button; its field 15 pixels below, 50 wide, 10 high
    bool texture;      // the Texture button at (270, 120), its field (270, 132)-(370, 142)
};

constexpr DIALOG_DEF constant_color_def{MAT_CONSTANT_COLOR, 260, "Constan Color", true, false, 0, 0, false};
constexpr DIALOG_DEF flat_color_def{MAT_FLAT_COLOR, 300, "Flat Color", true, true, 170, 255, false};
constexpr DIALOG_DEF constant_texture_def{MAT_CONSTANT_TEXTURE, 150, "Constant Texture", false, false, 0, 0, true};
constexpr DIALOG_DEF flat_texture_def{MAT_FLAT_TEXTURE, 150, "Flat Texture", false, true, 170, 120, true};

// The values of one dialog run.
struct DIALOG_STATE {
    int color;
    char shininess[4];  // the field's text: at most 3 characters
    char texture[10];   // the chosen texture's name, empty before one is chosen
};

enum : int { DLG_OK = 0, DLG_CANCEL = 1 };

void color_preview(int color)
{
    box(172, 242, 282, 248, color);
}

void draw_controls(const DIALOG_DEF& d, const DIALOG_STATE& s)
{
    box_3d(250, 105, 390, 115);
    gr_setcolor(TITLE_COLOR);
    centerxy(d.title, 320, 107);
    if (d.color) {
        box_3d(170, 120, 284, 234);
        palette_grid(172, 122);
        box_3d(170, 240, 284, 250);
        color_preview(s.color);
    }
    if (d.shininess)
        box_3d(d.shin_x, d.shin_y + 15, d.shin_x + 50, d.shin_y + 25);
    if (d.texture)
        box_3d(270, 132, 370, 142);
}

// The texture requester in the material folder; the working folder is the same afterwards.
void choose_texture(DIALOG_STATE* s)
{
    char* before = ::getcwd(nullptr, 0);
    const std::string folder = dos_path((std::string(home_dir ? home_dir : ".") + "\\material").c_str());
    if (::chdir(folder.c_str()) == 0) {
        FILEREQUEST fr;
        init_file_request(&fr, SCREEN_CENTERX - 38, SCREEN_CENTERY - 38, SCREEN_WIDTH - 78,
                          SCREEN_HEIGHT - 78);
        if (file_request(&fr, "Load Texture", "*.raw")) {
            texture_base_name(fr.file_name, s->texture);
            box_3d(270, 132, 370, 142);
            gr_setcolor(TEXT_COLOR);
            textxy(s->texture, 272, 134);
        }
    } else {
        char msg[400];
        std::snprintf(msg, sizeof msg, "Unable to open folder\n<%s>", folder.c_str());
        show_error(msg);
    }
    if (before && ::chdir(before) != 0)
        show_error("Unable to return to the working folder");
    std::free(before);
}

void fill_record(const DIALOG_DEF& d, const DIALOG_STATE& s, MATERIAL* m)
{
    // The record keeps 8 characters: a ninth (a long name without a dot) is cut, as the
    // library cuts every texture name.
    std::snprintf(m->texture_name, sizeof m->texture_name, "%.8s", d.texture ? s.texture : "");
    m->texture = nullptr;
    m->flags = d.type;
    m->shininess = d.shininess ? float(shininess_value(s.shininess)) : 0.0f;
    m->color.f = d.color ? float(s.color) : 0.0f;
}

// The name prompt after Ok. A material without a name would be written as ".mat", which no
// loader reads back, and saved scenes could not name it: an empty name creates nothing.
bool ask_name(MATERIAL* m)
{
    char name[9] = "";
    if (input_text("Enter material-name", name, 9) != 1)
        return false;
    if (name[0] == 0) {
        show_error("A material needs a name");
        return false;
    }
    std::memcpy(m->material_name, name, sizeof name);
    return true;
}

// Picks the colour under the pointer while the left button is down inside the grid.
void track_grid(DIALOG_STATE* s)
{
    if (getmousebuttons() != 1)
        return;
    const int c = grid_color_at(getmousex(), getmousey());
    if (c < 0 || c == s->color)
        return;
    s->color = c;
    color_preview(c);
}

// The dialog's buttons: Ok 0, Cancel 1, then Shininess and Texture as the type has them.
void add_buttons(MENU* menu, const DIALOG_DEF& d, int* shin_button, int* tex_button)
{
    new_menu(menu, 0);
    add_button(menu, "   $Ok   ", 400, 120);
    add_button(menu, " $Cancel ", 400, 132);
    *shin_button = *tex_button = -2;
    if (d.shininess) {
        *shin_button = menu->menu_entries;
        add_button(menu, " $Shininess ", d.shin_x, d.shin_y);
    }
    if (d.texture) {
        *tex_button = menu->menu_entries;
        add_button(menu, " $Texture ", 270, 120);
    }
    show_menu(menu);
}

bool run_dialog(const DIALOG_DEF& d, MATERIAL* m)
{
    WINDOW window;
    open_window(&window, 150, 100, 490, d.y2, 0);
    DIALOG_STATE s{};
    MENU menu;
    int shin_button, tex_button;
    add_buttons(&menu, d, &shin_button, &tex_button);
    draw_controls(d, s);
    bool confirmed = false;
    for (;;) {
        wait_vbl();
        KEY key;
        readkey(&key);
        const int r = check_menu(&menu, key);
        if (r == DLG_OK) {
            MATERIAL work = *m;
            fill_record(d, s, &work);
            confirmed = ask_name(&work);
            if (confirmed)
                *m = work;
            break;
        }
        // Esc leaves like Cancel: nothing else would close the dialog from the keyboard.
        if (r == DLG_CANCEL || r == menu.menu_entries)
            break;
        if (r == shin_button)
            input(s.shininess, 4, d.shin_x + 2, d.shin_y + 16);
        else if (r == tex_button)
            choose_texture(&s);
        if (d.color)
            track_grid(&s);
    }
    free_menu(&menu);
    close_window(&window);
    return confirmed;
}

} // namespace

bool mat_constant_color(MATERIAL* m)
{
    return run_dialog(constant_color_def, m);
}

bool mat_flat_color(MATERIAL* m)
{
    return run_dialog(flat_color_def, m);
}

bool mat_constant_texture(MATERIAL* m)
{
    return run_dialog(constant_texture_def, m);
}

bool mat_flat_texture(MATERIAL* m)
{
    return run_dialog(flat_texture_def, m);
}

bool material_dialog(int k, MATERIAL* m)
{
    switch (k) {
    case 0: return mat_constant_color(m);
    case 1: return mat_flat_color(m);
    case 2: return mat_constant_texture(m);
    case 3: return mat_flat_texture(m);
    default: return false;
    }
}
