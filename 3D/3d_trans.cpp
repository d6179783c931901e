// 3d_trans: per-frame transformation, culling, clip space and projection (see 3d_trans.h).
#include "3d_trans.h"

#include <cmath>

#include "3d_clip.h"
#include "3d_vecs.h"
#include "frame.h"

void init_3d_transformation()
{
    cur_clip_buffer = 0;
    cur_clip_vertex = 0;
}

static bool object_selected(const OBJECT& obj, int index)
{
    if (obj.detail_level > static_cast<uint32_t>(detail_level))
        return false;
    return show_all_objects == 1 || selected_object == index;
}

// Depth culling with the bounding sphere; only Z is tested, not the sides of the view.
static bool object_in_depth_range(OBJECT* obj, const MATRIX& m)
{
    mul_vector_matrix(&obj->trans_center, &obj->center, m, 1);
    obj->trans_center.p[2] += 256.0f;
    const float z = obj->trans_center.p[2];
    return !(z - obj->radius > CLIP_H || z + obj->radius < CLIP_V);
}

// Camera-space normal into the face's plane, and whether the face turns towards the eye:
// the normal against the ray from the eye (z = -256) to the first corner must be negative.
static void classify_face(FACE* face)
{
    if (face->num < 3) {
        face->flags = 1;
        return;
    }
    const VERTEX& a = *face->vertices[0].v;
    normal_vector(&face->plane, a, *face->vertices[1].v, *face->vertices[2].v);
    const float* n = face->plane.normal.p;
    const float s = n[0] * a.p[0] + n[1] * a.p[1] + n[2] * (a.p[2] + 256.0f);
    face->flags = s < 0.0f ? 0 : 1;
}

static void transform_object(OBJECT* obj, const MATRIX& m)
{
    obj->flags &= ~1u;
    mul_vector_matrix(obj->vertices, obj->vectors, m, static_cast<int>(obj->num_points));
    for (uint32_t f = 0; f < obj->num_faces; f++)
        classify_face(&obj->faces[f]);
    prepare_for_clip(obj->vertices, static_cast<int>(obj->num_points));
    for (uint32_t f = 0; f < obj->num_faces; f++)
        if (obj->faces[f].flags != 1)
            clip_poly_3d(&obj->faces[f]);
    correct_and_project(obj->vertices, static_cast<int>(obj->num_points));
}

void do_3d_transformation(ANGLE a, VECTOR translate1, VECTOR translate2, VECTOR scale)
{
    MATRIX scene;
    create_rotation_matrix(&scene, a, scale, translate1, translate2);
    for (uint32_t o = 0; o < object_list.num_objects; o++) {
        OBJECT* obj = &object_list.objects[o];
        if (!object_selected(*obj, static_cast<int>(o))) {
            obj->flags |= 1;
            continue;
        }
        const MATRIX& m = obj->matrix ? *obj->matrix : scene;
        if (!object_in_depth_range(obj, m)) {
            obj->flags |= 1;
            continue;
        }
        transform_object(obj, m);
    }
}

void finish_3d_transformation()
{
    correct_and_project_clip_buffer(clip_buffer, cur_clip_buffer);
}

void prepare_for_clip(VERTEX* vertex, int n)
{
    const float kx = 256.0f / GSCREEN_CENTERX * ZOOM_X;
    const float ky = 256.0f / (GSCREEN_CENTERY * 1.2f) * ZOOM_Y;
    for (int i = 0; i < n; i++) {
        float* p = vertex[i].p;
        p[0] *= kx;
        p[1] *= ky;
        p[2] += 256.0f;
        uint32_t f = p[0] > p[2] ? OUT_RIGHT : (p[0] < -p[2] ? OUT_LEFT : 0);
        f |= p[1] > p[2] ? OUT_BOTTOM : (p[1] < -p[2] ? OUT_TOP : 0);
        f |= p[2] > CLIP_H ? OUT_FAR : (p[2] < CLIP_V ? OUT_NEAR : 0);
        vertex[i].flags = f;
    }
}

// Nearest integer (halves to even) of v limited to [lo, hi]. Inside the view volume every
// value is in range; the limits keep clipper rounding and degenerate input inside the frame
// and the depth format, and NaN becomes lo.
static int32_t to_fixed(double v, double lo, double hi)
{
    if (!(v >= lo))
        return static_cast<int32_t>(lo);
    if (v > hi)
        return static_cast<int32_t>(hi);
    return static_cast<int32_t>(round_even(v));
}

static void project(VERTEX* v)
{
    const double cx = GSCREEN_CENTERX;
    const double cy = GSCREEN_CENTERY;
    const double z = v->p[2];
    const double x = double(v->p[0]) * cx / z + (cx + 1.0);
    const double y = double(v->p[1]) * cy / z + (cy + 1.0);
    v->sx = to_fixed(x * 65536.0, 0.0, double(GSCREEN_WIDTH) * 65536.0 - 1.0);
    v->sy = to_fixed(y, 0.0, double(GSCREEN_HEIGHT));
    v->depth = to_fixed(16777216.0 / z, 0.0, double((1 << 21) - 1));
    v->p[2] = static_cast<float>(z - 256.0);
}

void correct_and_project(VERTEX* vec, int n)
{
    for (int i = 0; i < n; i++)
        if (vec[i].flags == 0)
            project(&vec[i]);
}

void correct_and_project_clip_buffer(VERTEX* vec, int n)
{
    for (int i = 0; i < n; i++)
        project(&vec[i]);
}

// The smallest divisor of the wireframe projection: one unit from the eye plane.
constexpr float EYE_PLANE_MIN_W = 1.0f / 256.0f;

void calc_rotation(ANGLE a, VECTOR t)
{
    MATRIX m;
    create_rotation_matrix(&m, a, EVECTOR1, EVECTOR, t);
    for (uint32_t o = 0; o < object_list.num_objects; o++) {
        OBJECT* obj = &object_list.objects[o];
        mul_vector_matrix(obj->vertices, obj->vectors, m, static_cast<int>(obj->num_points));
        for (uint32_t i = 0; i < obj->num_points; i++) {
            float* p = obj->vertices[i].p;
            p[3] = (p[2] + 256.0f) * (1.0f / 256.0f);
            // A point on the eye plane would divide by zero and one just beside it by almost
            // zero: within one unit of the plane the divisor keeps one unit's worth, so the
            // point lands far out (or flipped, behind the eye) but finite.
            if (!(std::fabs(p[3]) >= EYE_PLANE_MIN_W))
                p[3] = p[3] < 0.0f ? -EYE_PLANE_MIN_W : EYE_PLANE_MIN_W;
            p[0] /= p[3];
            p[1] /= p[3];
        }
    }
}
