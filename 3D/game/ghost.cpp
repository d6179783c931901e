// ghost: the best lap as a see-through car (see ghost.h).
#include "game/ghost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "3d_clip.h"
#include "3d_draw.h"
#include "3d_trans.h"
#include "3d_vecs.h"
#include "frame.h"
#include "game/camera.h"
#include "game/car.h"
#include "game/race.h"
#include "game/racestate.h"
#include "game/replay.h"
#include "game/timing.h"

std::vector<GHOST_LAP> ghost_laps;
bool ghost_on = true;
bool ghost_files = false;

static GHOST_LAP* shown = nullptr;      // the ghost of this race's track and car, or null
static uint64_t race_track = 0;
static int race_car = 0;
static std::vector<GHOST_POSE> lap_poses; // the lap under way
static float wheel_roll = 0;

static constexpr char GHOST_MAGIC[4] = {'Z', 'V', 'G', 'H'};
static constexpr size_t GHOST_HEAD = 32, POSE_BYTES = 20;

std::string ghost_path(uint64_t track_hash, int car)
{
    char name[40];
    std::snprintf(name, sizeof name, "gh%016llx_%d.gst", static_cast<unsigned long long>(track_hash), car);
    return replay_path(name);
}

static void put32(std::vector<uint8_t>* out, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        out->push_back(uint8_t(v >> (8 * i)));
}

static uint32_t get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::vector<uint8_t> encode_ghost(const GHOST_LAP& g)
{
    std::vector<uint8_t> out(GHOST_MAGIC, GHOST_MAGIC + 4);
    put32(&out, 1);
    put32(&out, uint32_t(g.track_hash));
    put32(&out, uint32_t(g.track_hash >> 32));
    put32(&out, uint32_t(g.car));
    put32(&out, g.time);
    put32(&out, uint32_t(g.poses.size()));
    put32(&out, 0);
    for (const GHOST_POSE& p : g.poses)
        for (float f : {p.x, p.y, p.heading, p.steer, p.roll}) {
            uint32_t v;
            std::memcpy(&v, &f, 4);
            put32(&out, v);
        }
    put32(&out, crc32_of(out.data(), out.size()));
    return out;
}

bool decode_ghost(const uint8_t* data, size_t n, GHOST_LAP* g)
{
    if (n < GHOST_HEAD + 4 || std::memcmp(data, GHOST_MAGIC, 4) != 0 || get32(data + 4) != 1)
        return false;
    const uint32_t count = get32(data + 24);
    if (count > REPLAY_MAX_STEPS || n != GHOST_HEAD + POSE_BYTES * count + 4 ||
        get32(data + n - 4) != crc32_of(data, n - 4) || get32(data + 16) > 2)
        return false;
    g->track_hash = uint64_t(get32(data + 8)) | uint64_t(get32(data + 12)) << 32;
    g->car = int(get32(data + 16));
    g->time = get32(data + 20);
    g->poses.resize(count);
    for (uint32_t i = 0; i < count; i++) {
        float f[5];
        for (int k = 0; k < 5; k++) {
            const uint32_t v = get32(data + GHOST_HEAD + POSE_BYTES * i + 4 * k);
            std::memcpy(&f[k], &v, 4);
            if (!std::isfinite(f[k]))
                return false;
        }
        g->poses[i] = GHOST_POSE{f[0], f[1], f[2], f[3], f[4]};
    }
    return true;
}

// The ghost file of the track and car, when there is a sound one.
static bool load_ghost(uint64_t track_hash, int car, GHOST_LAP* g)
{
    FILE* f = std::fopen(ghost_path(track_hash, car).c_str(), "rb");
    if (!f)
        return false;
    std::vector<uint8_t> data;
    uint8_t buf[8192];
    size_t got;
    const size_t limit = GHOST_HEAD + POSE_BYTES * REPLAY_MAX_STEPS + 4;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0 && data.size() <= limit)
        data.insert(data.end(), buf, buf + got);
    std::fclose(f);
    return decode_ghost(data.data(), data.size(), g) && g->track_hash == track_hash && g->car == car;
}

void ghost_race_begin(uint64_t track_hash, int car)
{
    race_track = track_hash;
    race_car = car;
    shown = nullptr;
    for (GHOST_LAP& g : ghost_laps)
        if (g.track_hash == track_hash && g.car == car)
            shown = &g;
    // A replay makes its ghost from its own laps only, neither reading nor writing files.
    GHOST_LAP from_file;
    if (!shown && ghost_files && !replay_playing && load_ghost(track_hash, car, &from_file)) {
        ghost_laps.push_back(std::move(from_file));
        shown = &ghost_laps.back();
    }
    lap_poses.clear();
    wheel_roll = 0;
}

void ghost_swap_store(std::vector<GHOST_LAP>* other)
{
    ghost_laps.swap(*other);
    shown = nullptr;
    lap_poses.clear();
}

static void keep_lap(uint32_t time)
{
    if (shown && shown->time <= time)
        return;
    if (!shown) {
        ghost_laps.push_back(GHOST_LAP{race_track, race_car, time, {}});
        shown = &ghost_laps.back();
    }
    shown->time = time;
    shown->poses = lap_poses;
    std::string msg;
    // A ghost that cannot be kept on disk still shows in this run.
    if (ghost_files && !replay_playing && !write_file_atomically(ghost_path(race_track, race_car).c_str(), encode_ghost(*shown), &msg))
        std::fprintf(stderr, "%s\n", msg.c_str());
}

void ghost_step(bool lap_done, uint32_t lap_time)
{
    if (own_vb_count <= GREEN_LIGHT)
        return;
    if (lap_done) {
        keep_lap(lap_time);
        lap_poses.clear();
    }
    // The wheels turn by the speed, as the car's own do once per frame.
    wheel_roll -= speed / 13;
    lap_poses.push_back(GHOST_POSE{rwheel.p[0], rwheel.p[1], a.p[2], -8 * direction, wheel_roll});
}

const GHOST_POSE* ghost_pose()
{
    if (!ghost_on || !shown || laps_to_drive <= 0 || lap_poses.empty())
        return nullptr;
    const size_t i = lap_poses.size() - 1;
    return i < shown->poses.size() ? &shown->poses[i] : nullptr;
}

void ghost_blend(uint8_t* view, const uint8_t* under, int width, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y <= y1; y++) {
        const size_t row = size_t(y) * size_t(width);
        for (int x = x0 + ((x0 + y + 1) & 1); x <= x1; x += 2)
            view[row + size_t(x)] = under[row + size_t(x)];
    }
}

// The body's and wheels' matrices at a pose, as the car builds its own.
static void pose_matrices(const GHOST_POSE& p, OBJECT* body, OBJECT* const tires[4], MATRIX* body_m,
                          MATRIX wheel_m[4])
{
    MATRIX car, r, t, m1, m2;
    const VECTOR rw = {{p.x, p.y, 0}};
    const VECTOR sp = {{750, 256, 0}};
    calc_car_matrix(&car, rw, sp, ANGLE{{0, 0, p.heading}}, EVECTOR1);
    mul_matrix_matrix(body_m, car, world_total);
    (void)body;
    for (int i = 0; i < 4; i++) {
        if (!tires[i])
            continue;
        const VECTOR& c = tires[i]->center;
        create_translation_matrix(&t, VECTOR{{-c.p[0], -c.p[1], -c.p[2]}});
        create_x_rotation_matrix(&r, p.roll);
        mul_matrix_matrix(&m1, t, r);
        if (i >= 2) {
            create_z_rotation_matrix(&r, p.steer);
            mul_matrix_matrix(&m2, m1, r);
            m1 = m2;
        }
        create_translation_matrix(&t, c);
        mul_matrix_matrix(&m2, m1, t);
        mul_matrix_matrix(&wheel_m[i], m2, *body_m);
    }
}

// Transforms one object alone (the others are marked culled by it; the caller keeps the
// flags of the ones it transformed before).
static void transform_alone(OBJECT* obj)
{
    show_all_objects = 0;
    selected_object = int32_t(obj - object_list.objects);
    do_3d_transformation(a1, trans1, translate, EVECTOR1);
}

// Widens the box by the corners of the faces obj will draw.
static void face_box(const OBJECT* obj, int* x0, int* y0, int* x1, int* y1)
{
    if (obj->flags & 1)
        return;
    for (uint32_t f = 0; f < obj->num_faces; f++) {
        const FACE& face = obj->faces[f];
        if ((face.flags & 1) || face.num_clipped < 3 || face.num_clipped == FACE_REJECTED)
            continue;
        for (uint32_t k = 0; k < face.num_clipped; k++) {
            const VERTEX* v = face.clipped_vertices[k].v;
            const int x = v->sx >> 16;
            *x0 = std::min(*x0, x);
            *x1 = std::max(*x1, x + 1);
            *y0 = std::min(*y0, int(v->sy));
            *y1 = std::max(*y1, int(v->sy));
        }
    }
}

void draw_ghost()
{
    const GHOST_POSE* p = ghost_pose();
    OBJECT* body = race_objects.car;
    if (!p || !body || !scr_buffer)
        return;
    static MATRIX body_m, wheel_m[4];
    pose_matrices(*p, body, race_objects.tire, &body_m, wheel_m);
    OBJECT* parts[5] = {body, race_objects.tire[0], race_objects.tire[1], race_objects.tire[2],
                        race_objects.tire[3]};
    MATRIX* ghost_m[5] = {&body_m, &wheel_m[0], &wheel_m[1], &wheel_m[2], &wheel_m[3]};
    MATRIX* own_m[5] = {};
    uint32_t flags[5] = {};
    // All five parts go through one clipper frame, so the box of what they will draw is known
    // before drawing and only that part of the view is kept for the see-through pattern.
    init_3d_transformation();
    for (int i = 0; i < 5; i++) {
        if (!parts[i])
            continue;
        own_m[i] = parts[i]->matrix;
        parts[i]->matrix = ghost_m[i];
        transform_alone(parts[i]);
        flags[i] = parts[i]->flags;
    }
    finish_3d_transformation();
    const int w = int(GSCREEN_WIDTH), h = int(GSCREEN_HEIGHT);
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int i = 0; i < 5; i++)
        if (parts[i]) {
            parts[i]->flags = flags[i];
            face_box(parts[i], &x0, &y0, &x1, &y1);
        }
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, w - 1);
    y1 = std::min(y1, h - 1);
    if (x0 <= x1 && y0 <= y1) {
        static std::vector<uint8_t> under;
        under.resize(size_t(w) * size_t(h));
        for (int y = y0; y <= y1; y++)
            std::memcpy(&under[size_t(y) * size_t(w) + size_t(x0)], scr_buffer + size_t(y) * size_t(w) + x0,
                        size_t(x1 - x0 + 1));
        show_all_objects = 0;
        for (int i = 0; i < 5; i++)
            if (parts[i] && !(parts[i]->flags & 1)) {
                selected_object = int32_t(parts[i] - object_list.objects);
                draw_world();
            }
        ghost_blend(scr_buffer, under.data(), w, x0, y0, x1, y1);
    }
    for (int i = 0; i < 5; i++)
        if (parts[i])
            parts[i]->matrix = own_m[i];
    show_all_objects = 1;
    selected_object = 0;
}
