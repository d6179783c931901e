// 3d_draw: background, world drawing, TV capture and frame presentation (see 3d_draw.h).
#include "3d_draw.h"

#include <cmath>
#include <cstring>

#include "3d_clip.h"
#include "3d_img.h"
#include "3d_trace.h"
#include "frame.h"
#include "mouselib.h"
#include "mylib/graph.h"
#include "mylib/vgaio.h"

int frames = 0;
int total_frames = 0;
int low_res = 0;
signed char show_tv = 1;
int game_hgr_rot = 0;
uint8_t* hintergr = nullptr;
uint8_t* tv_monitor_picture = nullptr;

constexpr int FRAME_TAG_WRAP = 2047;

static int frame_width()
{
    return static_cast<int>(GSCREEN_WIDTH);
}

static int frame_height()
{
    return static_cast<int>(GSCREEN_HEIGHT);
}

void clear_screen()
{
    std::memset(scr_buffer, 0, size_t(frame_width()) * frame_height());
}

void copy_screen()
{
    if (!VRAM)
        return;
    size_t n = size_t(frame_width()) * frame_height();
    if (n > 320 * 200)
        n = 320 * 200;
    std::memcpy(VRAM, scr_buffer, n);
}

void init_screen_background()
{
    if (display_mode != 2 || !hintergr) {
        clear_screen();
        return;
    }
    const int w = frame_width();
    const int h = frame_height();
    const int column = game_hgr_rot < 0 ? 0 : (game_hgr_rot > 511 ? 511 : game_hgr_rot);
    const int first_row = static_cast<int>(152.0f - GSCREEN_CENTERY / ZOOM_Y - 20.0f);
    const int step = low_res == 1 ? 2 : 1;
    for (int r = 0; r < h; r++) {
        const int src_row = first_row + r * step;
        uint8_t* dest = scr_buffer + size_t(r) * w;
        if (src_row < 0 || src_row >= HINTERGR_ROWS || column + w > HINTERGR_WIDTH)
            std::memset(dest, 0, size_t(w));
        else
            std::memcpy(dest, hintergr + size_t(src_row) * HINTERGR_WIDTH + column, size_t(w));
    }
}

// Nearest integer, halves to even; NaN and values beyond +-2^30 are limited so that the
// conversion is always defined.
static int nearest_level(double v)
{
    if (!(v > -1073741824.0))
        return v != v ? 0 : -1073741824;
    if (v > 1073741824.0)
        return 1073741824;
    return static_cast<int>(std::nearbyint(v));
}

double face_light(const FACE& face)
{
    const double light_len = std::sqrt(LIGHT_X * LIGHT_X + LIGHT_Y * LIGHT_Y + LIGHT_Z * LIGHT_Z);
    const float* n = face.plane.normal.p;
    const double dot = n[0] * LIGHT_X + n[1] * LIGHT_Y + n[2] * LIGHT_Z;
    return dot / (light_len * face.plane.normal_length);
}

int flat_color(double cos, float shininess, float color)
{
    return nearest_level(cos * shininess + color);
}

int shade_level_of(double cos, float shininess)
{
    const int level = nearest_level(16.0 - cos * shininess);
    return level < 0 ? 0 : (level > 31 ? 31 : level);
}

int default_color(double cos)
{
    return nearest_level(16.0 + 15.0 * cos);
}

static void draw_face(FACE* face)
{
    const MATERIAL* m = face->material;
    const uint32_t type = m ? m->flags : 0;
    // Texture types without a texture (a material whose image failed to load) draw nothing.
    if (is_texture_type(type) && !m->texture)
        return;
    switch (type) {
    case MAT_CONSTANT_COLOR:
        trace(face, material_color_int(m->color), frames);
        break;
    case MAT_CONSTANT_TEXTURE:
        map_constant(face, m->texture, frames);
        break;
    case MAT_FLAT_COLOR:
        trace(face, flat_color(face_light(*face), m->shininess, material_color_float(m->color)),
              frames);
        break;
    case MAT_FLAT_TEXTURE:
        map_flat(face, m->texture, frames,
                 static_cast<unsigned char>(shade_level_of(face_light(*face), m->shininess)));
        break;
    case MAT_CONSTANT_COLOR_NO_Z:
        trace_noz(face, material_color_int(m->color));
        break;
    case MAT_CONSTANT_MASKED_TEXTURE:
        map_constant_masked(face, m->texture, frames);
        break;
    case MAT_FLAT_MASKED_TEXTURE:
        map_flat_masked(face, m->texture, frames,
                        static_cast<unsigned char>(shade_level_of(face_light(*face), m->shininess)));
        break;
    default:
        trace(face, default_color(face_light(*face)), frames);
        break;
    }
}

void draw_world()
{
    // Drawing changes neither the list nor the selection.
    OBJECT* const objects = object_list.objects;
    const uint32_t count = object_list.num_objects;
    const bool all = show_all_objects == 1;
    const int selected = selected_object;
    for (uint32_t o = 0; o < count; o++) {
        OBJECT* obj = &objects[o];
        if ((obj->flags & 1) || !(all || selected == static_cast<int>(o)))
            continue;
        FACE* const faces = obj->faces;
        const uint32_t num_faces = obj->num_faces;
        for (uint32_t f = 0; f < num_faces; f++) {
            FACE* face = &faces[f];
            if ((face->flags & 1) || face->num_clipped < 3 || face->num_clipped == FACE_REJECTED)
                continue;
            preprocess_face(face);
            draw_face(face);
        }
    }
}

void get_tv_screen()
{
    if (show_tv != 1 || !tv_monitor_picture)
        return;
    const int w = frame_width();
    const int h = frame_height() < 256 ? frame_height() : 256;
    if (w < 32 + 256)
        return;
    for (int r = 0; r < h; r++)
        std::memcpy(tv_monitor_picture + r * 256, scr_buffer + size_t(r) * w + 32, 256);
}

// Entries of the depth buffer as allocated. The whole buffer is cleared on a wrap, also the
// part below a half-height view, whose old tags would otherwise outrank the new frames once
// the full height is back.
static size_t depth_entries()
{
    if (put_scr_buffer) {
        uint16_t header[2];
        std::memcpy(header, put_scr_buffer, sizeof header);
        return size_t(header[0]) * header[1];
    }
    return size_t(frame_width()) * frame_height();
}

void update_screen(int view_x, int view_y)
{
    if (display_mode == 1 || display_mode == 2)
        copy_screen();
    else if (put_scr_buffer) {
        // The image must not overwrite a visible pointer (its XOR cross would be lost).
        hidemouse();
        gr_putimage(view_x, view_y, put_scr_buffer, PLOT_REPLACE);
        showmouse();
    }
    frames++;
    total_frames++;
    if (frames >= FRAME_TAG_WRAP) {
        frames = 0;
        std::memset(z_buffer, 0, depth_entries() * sizeof(uint32_t));
    }
}
