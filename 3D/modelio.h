// modelio: models of today's modelling tools in and out of the scene. Import reads whatever
// Assimp reads (OBJ with MTL, glTF 2.0, 3DS, PLY, ...) and appends it as objects, with the
// textures fitted to the palette and written as material files; export writes the scene as
// OBJ + MTL or glTF 2.0 with PNG textures. The scene records are scene.h's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene.h"

struct MODEL_OPTIONS {
    float scale = 1.0f; // scene units per model unit
    // The file's up axis is +y (OBJ, glTF, PLY); false: +z, as the scene's. 3DS files come
    // out of the reader +z up whatever this says.
    bool y_up = true;
    bool dither = false; // ordered dithering when textures are fitted to the palette
};

// The file requester's pattern for the formats offered in the editor.
constexpr const char* MODEL_WILDCARD = "*.obj;*.gltf;*.glb;*.3ds;*.ply";

// Appends the meshes of a model file to the scene, each node with meshes as one object, and
// creates the materials its faces use. True on success; false after one message through
// show_error, with the scene, the library and the material folder as they were.
bool import_model(const char* path, const MODEL_OPTIONS& opt);

// Writes the scene as a model file, the format by the extension (.obj: OBJ + MTL, .gltf or
// .glb: glTF 2.0), with each texture as NAME.png beside it. True on success; false after a
// message, with no file of that name changed.
bool export_model(const char* path);

// ---- the parts, for the tests and the tool ----

// Corners a face keeps as one polygon; a larger one is cut into triangles. With its texture
// points such a face still fits one line of the scene reader.
constexpr uint32_t FACE_MAX_CORNERS = 20;

struct STAGED_FACE {
    std::vector<uint32_t> corners;  // point indices
    std::vector<TEXTURE_POINT> uv;  // one per corner, texels
    uint32_t material;              // index of the file's material
};

struct STAGED_OBJECT {
    std::string name;
    std::vector<VECTOR> points;
    std::vector<STAGED_FACE> faces;
};

// A polygon given by point positions: the corner lists it becomes (itself when it is planar
// and convex with at most FACE_MAX_CORNERS corners, else triangles). Corners of no area are
// dropped; a polygon of no area gives nothing.
std::vector<std::vector<uint32_t>> split_polygon(const std::vector<VECTOR>& points,
                                                 const std::vector<uint32_t>& corners);

// A name the ASC files carry safely: letters, digits, '_', '-' and '.', never "Page" (a line
// holding it is skipped), at most max_len characters, not in taken (compared exactly);
// a clash gets a number at the end.
std::string safe_unique_name(const std::string& wanted, size_t max_len,
                             const std::vector<std::string>& taken, const char* fallback);
