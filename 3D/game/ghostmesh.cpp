// ghostmesh: compact copies of the car's parts and the ghost's pass (see ghostmesh.h).
#include "game/ghostmesh.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

#include "3d_clip.h"
#include "3d_draw.h"
#include "3d_trans.h"
#include "3d_vecs.h"

void make_ghost_mesh(GHOST_MESH* m, const OBJECT& part)
{
    m->vectors.clear();
    m->faces.assign(part.faces, part.faces + part.num_faces);
    // Places are shared only when their bits are the same, so a shared corner is transformed
    // exactly as each of the corners it stands for would be.
    std::map<std::array<uint32_t, 3>, uint32_t> place_of;
    std::vector<uint32_t> place(part.num_points);
    for (uint32_t i = 0; i < part.num_points; i++) {
        std::array<uint32_t, 3> bits;
        std::memcpy(bits.data(), part.vectors[i].p, sizeof bits);
        const auto [it, fresh] = place_of.emplace(bits, uint32_t(m->vectors.size()));
        if (fresh)
            m->vectors.push_back(part.vectors[i]);
        place[i] = it->second;
    }
    m->vertices.assign(m->vectors.size(), VERTEX{});
    size_t corners = 0;
    for (const FACE& f : m->faces)
        corners += f.num;
    m->corners.resize(corners);
    size_t at = 0;
    for (FACE& f : m->faces) {
        CLIPPED_VERTEX* own = m->corners.data() + at;
        for (uint32_t k = 0; k < f.num; k++) {
            own[k].t = f.vertices[k].t;
            own[k].v = &m->vertices[place[size_t(f.vertices[k].v - part.vertices)]];
        }
        f.vertices = own;
        f.clipped_vertices = own;
        f.num_clipped = f.num;
        f.flags = 1;
        at += f.num;
    }
    m->used.assign(m->vectors.size(), 0);
    m->obj = part;
    m->obj.num_points = uint32_t(m->vectors.size());
    m->obj.vectors = m->vectors.data();
    m->obj.vertices = m->vertices.data();
    m->obj.faces = m->faces.data();
    m->obj.matrix = nullptr;
    m->obj.flags = 1;
}

// Whether a face turns towards the eye (z = -256), judged from its camera-space corners as
// the frame's own transformation judges it; leaves the face's camera-space normal in its
// plane for the lighting.
static bool faces_eye(FACE* face)
{
    if (face->num < 3)
        return false;
    const VERTEX& a = *face->vertices[0].v;
    normal_vector(&face->plane, a, *face->vertices[1].v, *face->vertices[2].v);
    const float* n = face->plane.normal.p;
    return n[0] * a.p[0] + n[1] * a.p[1] + n[2] * (a.p[2] + 256.0f) < 0.0f;
}

// Whether the bounding sphere under m reaches into the view volume (the frame's own
// transformation culls whole objects the same way).
static bool sphere_in_view(const OBJECT& obj, const MATRIX& m)
{
    const float* c = obj.center.p;
    const float z = m.m[2][0] * c[0] + m.m[2][1] * c[1] + m.m[2][2] * c[2] + m.m[2][3] + 256.0f;
    if (z - obj.radius > CLIP_H || z + obj.radius < CLIP_V)
        return false;
    return !object_beside_view(obj, m);
}

// Calls f(first, count) for every run of used places.
template <class F>
static void for_used_runs(const std::vector<uint8_t>& used, VERTEX* v, F f)
{
    const size_t n = used.size();
    for (size_t i = 0; i < n;) {
        if (!used[i]) {
            i++;
            continue;
        }
        size_t j = i;
        while (j < n && used[j])
            j++;
        f(v + i, int(j - i));
        i = j;
    }
}

// Marks the faces turned away from the eye not drawn and the places of the others used;
// false when no face is turned towards it.
static bool mark_front_faces(GHOST_MESH* m)
{
    std::fill(m->used.begin(), m->used.end(), uint8_t(0));
    bool any = false;
    for (FACE& face : m->faces) {
        face.flags = faces_eye(&face) ? 0 : 1;
        if (face.flags)
            continue;
        any = true;
        for (uint32_t k = 0; k < face.num; k++)
            m->used[size_t(face.vertices[k].v - m->vertices.data())] = 1;
    }
    return any;
}

bool transform_ghost_mesh(GHOST_MESH* m, const MATRIX& matrix)
{
    OBJECT& obj = m->obj;
    obj.flags |= 1;
    if (!sphere_in_view(obj, matrix))
        return false;
    mul_vector_matrix(obj.vertices, obj.vectors, matrix, int(obj.num_points));
    if (!mark_front_faces(m))
        return false;
    for_used_runs(m->used, obj.vertices, prepare_for_clip);
    for (FACE& face : m->faces) {
        if (face.flags)
            continue;
        if (face_outside(face))
            face.flags = 1;
        else
            clip_poly_3d(&face);
    }
    for_used_runs(m->used, obj.vertices, correct_and_project);
    obj.flags &= ~1u;
    return true;
}

void ghost_mesh_box(const GHOST_MESH& m, int* x0, int* y0, int* x1, int* y1)
{
    if (m.obj.flags & 1)
        return;
    for (const FACE& face : m.faces) {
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

void draw_ghost_mesh(const GHOST_MESH& m, OBJECT* slot)
{
    if (m.obj.flags & 1)
        return;
    const OBJECT own = *slot;
    const signed char all = show_all_objects;
    const int32_t selected = selected_object;
    *slot = m.obj;
    show_all_objects = 0;
    selected_object = int32_t(slot - object_list.objects);
    draw_world();
    *slot = own;
    show_all_objects = all;
    selected_object = selected;
}
