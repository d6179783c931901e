// scene: the scene's global state and the operations on whole objects (lookup, scaling,
// bounding sphere, copying, releasing, material reference modes, model-space normals).
#include "scene.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "3d_clip.h"
#include "3d_vecs.h"
#include "mylib/errors.h"

OBJECTLIST object_list = {nullptr, nullptr, 0};
MATERIAL* material_list = nullptr;
int32_t material_count = 0;
VECTOR* cameras = nullptr;
int32_t camera_count = 0;
int32_t selected_object = 0;
int32_t selected_face = 0;
int32_t selected_material = 0;
int32_t detail_level = 0;
signed char show_all_objects = 1;

OBJECT* find_object_by_name(const char* name)
{
    for (uint32_t i = 0; i < object_list.num_objects; i++)
        if (std::strcmp(object_list.names[i].name, name) == 0)
            return &object_list.objects[i];
    return nullptr;
}

void scale_object(OBJECT* obj, VECTOR scale)
{
    for (uint32_t i = 0; i < obj->num_points; i++)
        for (int k = 0; k < 3; k++)
            obj->vectors[i].p[k] *= scale.p[k];
    calculate_normal_lengths(obj);
    calc_object_radius(obj);
}

void calc_object_radius(OBJECT* obj)
{
    float mn[3] = {1e20f, 1e20f, 1e20f};
    float mx[3] = {-1e20f, -1e20f, -1e20f};
    for (uint32_t i = 0; i < obj->num_points; i++)
        for (int k = 0; k < 3; k++) {
            float c = obj->vectors[i].p[k];
            if (c > mx[k])
                mx[k] = c;
            if (c < mn[k])
                mn[k] = c;
        }
    // The sum runs in double: an object without points has a box of +-1e20, whose squared
    // half-diagonal does not fit a float.
    double sum = 0;
    for (int k = 0; k < 3; k++) {
        obj->center.p[k] = 0.5f * (mx[k] + mn[k]);
        double d = double(obj->center.p[k]) - mx[k];
        sum += d * d;
    }
    obj->radius = float(std::sqrt(sum));
}

bool grow_object_list()
{
    uint32_t n = object_list.num_objects + 1;
    void* objects = std::realloc(object_list.objects, n * sizeof(OBJECT));
    if (!objects)
        return false;
    object_list.objects = static_cast<OBJECT*>(objects);
    void* names = std::realloc(object_list.names, n * sizeof(NAMELIST));
    if (!names)
        return false;
    object_list.names = static_cast<NAMELIST*>(names);
    object_list.num_objects = n;
    return true;
}

void copy_object(const OBJECT* obj)
{
    // obj lies in objects, which the growth below may move.
    OBJECT src = *obj;
    if (!grow_object_list())
        FATAL_MSG("Not enough mem to load mesh.");
    uint32_t index = object_list.num_objects - 1;
    std::memset(object_list.names[index].name, 0, sizeof(NAMELIST));
    std::strcpy(object_list.names[index].name, "new_obj");

    OBJECT* dst = &object_list.objects[index];
    *dst = src;
    dst->id = index;
    dst->faces = static_cast<FACE*>(ZV_MALLOC(src.num_faces * sizeof(FACE)));
    dst->vectors = static_cast<VECTOR*>(ZV_MALLOC(src.num_points * sizeof(VECTOR)));
    dst->vertices = static_cast<VERTEX*>(ZV_CALLOC(src.num_points, sizeof(VERTEX)));
    if (src.num_faces)
        std::memcpy(dst->faces, src.faces, src.num_faces * sizeof(FACE));
    if (src.num_points)
        std::memcpy(dst->vectors, src.vectors, src.num_points * sizeof(VECTOR));

    for (uint32_t f = 0; f < src.num_faces; f++) {
        FACE* face = &dst->faces[f];
        const FACE* from = &src.faces[f];
        face->vertices = static_cast<CLIPPED_VERTEX*>(ZV_MALLOC(from->num * sizeof(CLIPPED_VERTEX)));
        face->clipped_vertices = face->vertices;
        for (uint32_t k = 0; k < from->num; k++) {
            // Corners point into the copy's own points, at the source corner's index.
            face->vertices[k].v = dst->vertices + (from->vertices[k].v - src.vertices);
            face->vertices[k].t = from->vertices[k].t;
        }
    }
}

static void free_one_object(OBJECT* obj)
{
    std::free(obj->vectors);
    std::free(obj->vertices);
    for (uint32_t f = 0; f < obj->num_faces; f++)
        std::free(obj->faces[f].vertices);
    std::free(obj->faces);
}

void free_objects_from(uint32_t first)
{
    // The lists keep their size; the next growth reuses the space.
    for (uint32_t i = first; i < object_list.num_objects; i++)
        free_one_object(&object_list.objects[i]);
    if (first < object_list.num_objects)
        object_list.num_objects = first;
}

void free_object_mem()
{
    if (object_list.num_objects) {
        for (uint32_t i = 0; i < object_list.num_objects; i++)
            free_one_object(&object_list.objects[i]);
        // Clipped lists of the released faces may lie in the clipper's stores.
        cur_clip_buffer = 0;
        cur_clip_vertex = 0;
        std::free(object_list.objects);
        std::free(object_list.names);
        object_list.objects = nullptr;
        object_list.names = nullptr;
        object_list.num_objects = 0;
    }
    for (int32_t m = 1; m < material_count; m++) {
        std::free(material_list[m].texture);
        material_list[m].texture = nullptr;
    }
    if (material_count > 1)
        material_count = 1;
    std::free(cameras);
    cameras = nullptr;
    camera_count = 0;
}

void convert_material_to_num()
{
    for (uint32_t i = 0; i < object_list.num_objects; i++) {
        OBJECT* obj = &object_list.objects[i];
        for (uint32_t f = 0; f < obj->num_faces; f++) {
            FACE* face = &obj->faces[f];
            for (int32_t k = 0; k < material_count; k++)
                if (face->material == material_list + k) {
                    set_face_material_index(face, k);
                    break;
                }
        }
    }
}

void convert_num_to_material()
{
    for (uint32_t i = 0; i < object_list.num_objects; i++) {
        OBJECT* obj = &object_list.objects[i];
        for (uint32_t f = 0; f < obj->num_faces; f++) {
            FACE* face = &obj->faces[f];
            intptr_t k = face_material_index(face);
            face->material = material_list + (k >= 0 && k < material_count ? k : 0);
        }
    }
}

static void object_normal_lengths(OBJECT* obj)
{
    for (uint32_t i = 0; i < obj->num_points; i++)
        for (int k = 0; k < 3; k++)
            obj->vertices[i].p[k] = obj->vectors[i].p[k];
    for (uint32_t f = 0; f < obj->num_faces; f++) {
        FACE* face = &obj->faces[f];
        PLANE* plane = &face->plane;
        if (face->num < 3) {
            // Not a polygon (the reader never makes one): no normal to speak of.
            plane->normal = EVECTOR;
            plane->normal_length = 0.0f;
            continue;
        }
        normal_vector(plane, *face->vertices[0].v, *face->vertices[1].v, *face->vertices[2].v);
        const float* n = plane->normal.p;
        plane->normal_length =
            float(std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]));
    }
}

void calculate_normal_lengths(OBJECT* object)
{
    if (object) {
        object_normal_lengths(object);
        return;
    }
    for (uint32_t i = 0; i < object_list.num_objects; i++)
        object_normal_lengths(&object_list.objects[i]);
}

void copy_vertex_vector()
{
    calculate_normal_lengths(nullptr);
}
