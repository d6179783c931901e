// scene: the scene records (objects, faces, vertices, materials, cameras) and the global scene
// state, plus the small operations on whole objects. Reading and writing files is 3d_io's,
// the material library's loading is 3d_mat's, the per-frame pipeline is 3d_trans's.
#pragma once

#include <cstdint>
#include <cstring>

struct VECTOR {
    float p[3]; // x, y, z
};

struct ANGLE {
    float p[3]; // rotation about x, y and z in radians
};

struct MATRIX {
    float m[4][4]; // m[row][col]; points are column vectors, column 3 is the translation
};

// A corner point as the pipeline works on it. p holds camera or clip space floats; once the
// point is projected, the rasterizer reads the integer members only (they are separate
// fields so that nothing reads a float as an integer).
struct VERTEX {
    float p[4];     // x, y, z, w
    uint32_t flags; // outcode bits of the clipper
    int32_t sx;     // projected screen x, signed 16.16 fixed point
    int32_t sy;     // projected screen row, integer
    int32_t depth;  // projected depth 256 / Z, 16.16 fixed point (2^24 / Z); larger is nearer
};

struct TEXTURE_POINT {
    float p[2]; // u, v in texels of the 256 x 256 texture
};

struct CLIPPED_VERTEX {
    VERTEX* v;       // borrowed: a point of the face's own object or of the clipper's store
    TEXTURE_POINT t; // this corner's place on the texture
};

struct PLANE {
    VECTOR normal;
    float constant;
    float normal_length; // length of normal in model space
};

struct MATERIAL;

struct FACE {
    uint32_t num;             // corners
    CLIPPED_VERTEX* vertices; // owned, num entries
    PLANE plane;
    uint32_t flags; // bit 0: not drawn this frame; 2: absorbed by coplanar merging
    int32_t xmin, ymin, xmax, ymax; // screen bounding box of the drawn polygon
    uint32_t ymin_index;            // topmost corner of the drawn polygon
    CLIPPED_VERTEX* clipped_vertices; // borrowed: vertices, or a run in the clipper's buffer
    uint32_t num_clipped;
    // An entry of material_list; while files load it holds the entry's index instead
    // (face_material_index / set_face_material_index below).
    MATERIAL* material;
};

// The 32 bits of MATERIAL.color: an integer palette index for types 1 and 5, a float base
// index for type 3. The loaders write the member the type reads; readers that do not know
// which member was written last use material_color_int / material_color_float.
union MATERIAL_COLOR {
    int32_t i;
    float f;
};

struct MATERIAL {
    char material_name[9]; // at most 8 characters, also the base name of its file
    char texture_name[9];  // base name of the texture image (texture types)
    uint8_t* texture;      // owned, 256 x 256 palette indices; null for colour types
    uint32_t flags;        // material type, MAT_*
    float shininess;       // weight of the lighting term for types 3, 4 and 8
    MATERIAL_COLOR color;
};

// Material types (MATERIAL.flags).
constexpr uint32_t MAT_CONSTANT_COLOR = 1;
constexpr uint32_t MAT_CONSTANT_TEXTURE = 2;
constexpr uint32_t MAT_FLAT_COLOR = 3;
constexpr uint32_t MAT_FLAT_TEXTURE = 4;
constexpr uint32_t MAT_CONSTANT_COLOR_NO_Z = 5;
constexpr uint32_t MAT_CONSTANT_MASKED_TEXTURE = 7;
constexpr uint32_t MAT_FLAT_MASKED_TEXTURE = 8;

inline bool is_texture_type(uint32_t type)
{
    return type == MAT_CONSTANT_TEXTURE || type == MAT_FLAT_TEXTURE ||
           type == MAT_CONSTANT_MASKED_TEXTURE || type == MAT_FLAT_MASKED_TEXTURE;
}

inline int32_t material_color_int(const MATERIAL_COLOR& c)
{
    int32_t v;
    std::memcpy(&v, &c, sizeof v);
    return v;
}

inline float material_color_float(const MATERIAL_COLOR& c)
{
    float v;
    std::memcpy(&v, &c, sizeof v);
    return v;
}

struct OBJECT {
    uint32_t id;   // index in the list when it was created
    uint32_t type; // 2: polygon mesh
    uint32_t num_points;
    uint32_t num_faces;
    VECTOR* vectors;  // owned, model-space positions: the master geometry
    VERTEX* vertices; // owned, per-frame working copies; face corners point here
    FACE* faces;      // owned
    MATRIX* matrix;   // borrowed; null: the scene transformation applies
    VECTOR center;    // centre of the bounding box of vectors
    VERTEX trans_center; // centre in camera space, Z + 256; set each frame for objects in depth range
    float radius; // half the bounding box diagonal
    uint32_t detail_level;
    uint32_t flags; // bit 0: culled this frame
};

struct NAMELIST {
    char name[20]; // at most 19 characters
};

struct OBJECTLIST {
    OBJECT* objects;
    NAMELIST* names; // parallel to objects
    uint32_t num_objects;
};

// Index-mode material references live in FACE.material itself: the index is stored as a
// pointer-sized integer, so no stored index can be mistaken for an entry's address.
inline intptr_t face_material_index(const FACE* f)
{
    return reinterpret_cast<intptr_t>(f->material);
}

inline void set_face_material_index(FACE* f, intptr_t index)
{
    f->material = reinterpret_cast<MATERIAL*>(index);
}

// Scene state, owned by scene.cpp. Arrays grow by exactly one entry per addition, so
// pointers into them are invalid after any addition.
extern OBJECTLIST object_list;     // all objects of the scene
extern MATERIAL* material_list;    // material library; entry 0 is the default material
extern int32_t material_count;     // entries in material_list
extern VECTOR* cameras;            // track-side camera positions
extern int32_t camera_count;       // entries in cameras
extern int32_t selected_object;    // editor's current object index
extern int32_t selected_face;      // editor's current face index within that object
extern int32_t selected_material;  // editor's current material index
extern int32_t detail_level;       // objects with a higher detail level are not drawn
extern signed char show_all_objects; // 1: all objects drawn, else only selected_object

// The first object named exactly name (lowest index), or null.
OBJECT* find_object_by_name(const char* name);

// The model-space point of corner k of face f of o (a corner of one of o's own points).
inline const VECTOR& model_corner(const OBJECT* o, uint32_t f, uint32_t k)
{
    return o->vectors[o->faces[f].vertices[k].v - o->vertices];
}
// Scales the model positions per axis, then recomputes planes, centre and radius.
void scale_object(OBJECT* obj, VECTOR scale);
// Centre of the bounding box of vectors and the distance to its maximum corner.
void calc_object_radius(OBJECT* obj);
// Grows objects and names by one uninitialised entry each (num_objects counts it); false if
// memory ran out, the lists then keep their entries and count.
bool grow_object_list();
// Appends a deep copy of obj named "new_obj"; obj may be invalid afterwards.
void copy_object(const OBJECT* obj);
// Empties the scene down to the default material (entry 0 and the array stay).
void free_object_mem();
// Releases the objects from index first on; the objects before it stay as they are.
void free_objects_from(uint32_t first);
// Switches every face's material reference to index mode.
void convert_material_to_num();
// Switches every face back to pointer mode; invalid indices become the default material.
void convert_num_to_material();
// Model points into vertices, model-space face normals and their lengths: for one object,
// or for every object when object is null.
void calculate_normal_lengths(OBJECT* object);
// The same for every object of the scene.
void copy_vertex_vector();
