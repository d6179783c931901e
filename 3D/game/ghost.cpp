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
#include "game/ghostmesh.h"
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
static bool meshes_made = false; // see make_meshes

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
    meshes_made = false;
}

void ghost_swap_store(std::vector<GHOST_LAP>* other)
{
    ghost_laps.swap(*other);
    shown = nullptr;
    lap_poses.clear();
    meshes_made = false;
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

// The body's matrix at a pose, as the car builds its own.
static void body_matrix(const GHOST_POSE& p, MATRIX* body_m)
{
    MATRIX car;
    const VECTOR rw = {{p.x, p.y, 0}};
    const VECTOR sp = {{750, 256, 0}};
    calc_car_matrix(&car, rw, sp, ANGLE{{0, 0, p.heading}}, EVECTOR1);
    mul_matrix_matrix(body_m, car, world_total);
}

// Wheel i's matrix at a pose: turned about its centre by the roll (and the steering for the
// front wheels), then carried by the body, as the car builds its own.
static void wheel_matrix(const GHOST_POSE& p, const OBJECT& tire, int i, const MATRIX& body_m, MATRIX* out)
{
    MATRIX r, t, m1, m2;
    const VECTOR& c = tire.center;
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
    mul_matrix_matrix(out, m2, body_m);
}

// The compact meshes of the body (0) and the wheels (1..4), made from the race's parts at
// the first ghost frame after a race or replay begins (the scene may have been loaded anew).
static GHOST_MESH meshes[5];
static const OBJECT* mesh_source[5];

static OBJECT* ghost_part(int i)
{
    return i == 0 ? race_objects.car : race_objects.tire[i - 1];
}

static void make_meshes()
{
    for (int i = 0; i < 5; i++) {
        const OBJECT* part = ghost_part(i);
        if (part)
            make_ghost_mesh(&meshes[i], *part);
        mesh_source[i] = part;
    }
    meshes_made = true;
}

// The ghost's size on screen: the radius of the body's bounding sphere in pixels across, at
// the depth of its centre under m (0 when the centre is at or behind the eye).
static float body_pixels(const OBJECT& body, const MATRIX& m)
{
    const float* c = body.center.p;
    const float z = m.m[2][0] * c[0] + m.m[2][1] * c[1] + m.m[2][2] * c[2] + m.m[2][3] + 256.0f;
    return z > 0 ? body.radius * 256.0f * ZOOM_X / z : 0.0f;
}

// Detail by size on screen. Below GHOST_MIN_PIXELS the ghost would be a handful of pixels,
// half of them shown: it is left out. The wheels sit under the body and add about as much
// work again as the body itself; they are drawn only when the ghost is clearly larger on
// screen than the player's own car in the chase view (about 57 pixels), i.e. close to the
// camera, where they shape its outline. A ghost whose centre is at or behind the eye can still
// reach into the view right beside the camera: it is drawn whole when its body is in view.
constexpr float GHOST_MIN_PIXELS = 2.0f;
constexpr float GHOST_WHEELS_PIXELS = 80.0f;

// Whether the ghost is where the car is: the same place within a unit and the same heading
// within a degree. It then lies inside the car, which hides it but for stray pixels where the
// two meet; a car that drives its best lap's line again has it there at every lap start.
static bool inside_own_car(const GHOST_POSE& p)
{
    return std::fabs(p.x - rwheel.p[0]) < 1.0f && std::fabs(p.y - rwheel.p[1]) < 1.0f &&
           std::fabs(std::remainder(p.heading - a.p[2], 6.2831853f)) < 0.0175f;
}

// Transforms the parts at the pose into one clipper frame, so that the box of what they
// will draw is known before drawing; drawn[i] tells which parts have faces in view.
static void transform_parts(const GHOST_POSE& p, bool drawn[5])
{
    MATRIX m[5];
    body_matrix(p, &m[0]);
    const float size = body_pixels(*race_objects.car, m[0]);
    const bool behind = size <= 0;
    if (!behind && size < GHOST_MIN_PIXELS)
        return;
    const bool wheels = behind || size >= GHOST_WHEELS_PIXELS;
    init_3d_transformation();
    drawn[0] = transform_ghost_mesh(&meshes[0], m[0]);
    for (int i = 1; i < 5 && wheels && drawn[0]; i++)
        if (ghost_part(i)) {
            wheel_matrix(p, *ghost_part(i), i - 1, m[0], &m[i]);
            drawn[i] = transform_ghost_mesh(&meshes[i], m[i]);
        }
    finish_3d_transformation();
}

// Draws the transformed parts over the view and puts every other pixel of their box back:
// only the box is kept from under them.
static void draw_see_through(const bool drawn[5])
{
    const int w = int(GSCREEN_WIDTH), h = int(GSCREEN_HEIGHT);
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int i = 0; i < 5; i++)
        if (drawn[i])
            ghost_mesh_box(meshes[i], &x0, &y0, &x1, &y1);
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, w - 1);
    y1 = std::min(y1, h - 1);
    if (x0 > x1 || y0 > y1)
        return;
    static std::vector<uint8_t> under;
    under.resize(size_t(w) * size_t(h));
    for (int y = y0; y <= y1; y++)
        std::memcpy(&under[size_t(y) * size_t(w) + size_t(x0)], scr_buffer + size_t(y) * size_t(w) + x0,
                    size_t(x1 - x0 + 1));
    for (int i = 0; i < 5; i++)
        if (drawn[i])
            draw_ghost_mesh(meshes[i], ghost_part(i));
    ghost_blend(scr_buffer, under.data(), w, x0, y0, x1, y1);
}

void draw_ghost()
{
    const GHOST_POSE* p = ghost_pose();
    if (!p || !race_objects.car || !scr_buffer || inside_own_car(*p))
        return;
    bool fresh = meshes_made;
    for (int i = 0; i < 5; i++)
        fresh = fresh && mesh_source[i] == ghost_part(i);
    if (!fresh)
        make_meshes();
    bool drawn[5] = {};
    transform_parts(*p, drawn);
    draw_see_through(drawn);
}
