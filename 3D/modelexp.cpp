// modelexp: the scene out as OBJ + MTL or glTF 2.0 through Assimp's exporters. Every object
// becomes a node with one mesh per run of faces of one material (so that the faces keep their
// order, which the race's road relies on); textures go out as PNG pictures of the
// palette colours beside the model file. Everything is written into a temporary folder
// first and moved into place only when all of it was written.
#include "modelio.h"

#include <assimp/Exporter.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <stb_image_write.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>

#include "3d_img.h"
#include "3d_scrn.h"
#include "palfit.h"
#include "mylib/dosfile.h"

namespace {

constexpr uint32_t ABSORBED = 2; // FACE.flags of a face coplanar merging took into another

// Scene axes (+z up) to the file's (+y up): the inverse of the import's turn.
aiVector3D to_file(const VECTOR& p)
{
    return {p.p[0], p.p[2], -p.p[1]};
}

// A vertex of the file: a point with one texture point and its face's normal.
struct CORNER_KEY {
    uint32_t point;
    float u, v;
    float nx, ny, nz;
    bool operator<(const CORNER_KEY& o) const
    {
        return std::tie(point, u, v, nx, ny, nz) < std::tie(o.point, o.u, o.v, o.nx, o.ny, o.nz);
    }
};

// The face's unit normal in file axes (Newell's, from the model positions), so that the
// modeller shades it flat as the game does.
aiVector3D face_normal(const OBJECT& o, const FACE& face)
{
    double n[3] = {0, 0, 0};
    for (uint32_t k = 0; k < face.num; k++) {
        const float* a = o.vectors[face.vertices[k].v - o.vertices].p;
        const float* b = o.vectors[face.vertices[(k + 1) % face.num].v - o.vertices].p;
        n[0] += (double(a[1]) - b[1]) * (double(a[2]) + b[2]);
        n[1] += (double(a[2]) - b[2]) * (double(a[0]) + b[0]);
        n[2] += (double(a[0]) - b[0]) * (double(a[1]) + b[1]);
    }
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len == 0)
        return {0, 1, 0};
    return to_file({{float(n[0] / len), float(n[1] / len), float(n[2] / len)}});
}

CORNER_KEY corner_key(const OBJECT& o, const FACE& face, uint32_t k, const aiVector3D& n)
{
    return {uint32_t(face.vertices[k].v - o.vertices), face.vertices[k].t.p[0], face.vertices[k].t.p[1],
            n.x, n.y, n.z};
}

// Faces first .. last - 1 of an object (one material) as one mesh; a corner with its own
// texture point or face normal is a vertex of its own.
aiMesh* make_mesh(const OBJECT& o, const char* name, uint32_t first, uint32_t last,
                  unsigned material_index)
{
    std::map<CORNER_KEY, unsigned> vertex_of;
    std::vector<CORNER_KEY> keys;
    unsigned faces = 0;
    for (uint32_t f = first; f < last; f++) {
        const FACE& face = o.faces[f];
        if (face.flags == ABSORBED)
            continue;
        faces++;
        const aiVector3D n = face_normal(o, face);
        for (uint32_t k = 0; k < face.num; k++) {
            const CORNER_KEY key = corner_key(o, face, k, n);
            if (vertex_of.emplace(key, unsigned(keys.size())).second)
                keys.push_back(key);
        }
    }
    aiMesh* mesh = new aiMesh();
    mesh->mName = name; // the OBJ group, which brings the object's name back
    mesh->mMaterialIndex = material_index;
    mesh->mNumVertices = unsigned(keys.size());
    mesh->mVertices = new aiVector3D[keys.size()];
    mesh->mTextureCoords[0] = new aiVector3D[keys.size()];
    mesh->mNumUVComponents[0] = 2;
    mesh->mNormals = new aiVector3D[keys.size()];
    for (size_t i = 0; i < keys.size(); i++) {
        mesh->mVertices[i] = to_file(o.vectors[keys[i].point]);
        mesh->mNormals[i] = aiVector3D(keys[i].nx, keys[i].ny, keys[i].nz);
        mesh->mTextureCoords[0][i] = aiVector3D(keys[i].u / 255.0f, 1.0f - keys[i].v / 255.0f, 0);
    }
    mesh->mNumFaces = faces;
    mesh->mFaces = new aiFace[faces];
    unsigned n = 0;
    for (uint32_t f = first; f < last; f++) {
        const FACE& face = o.faces[f];
        if (face.flags == ABSORBED)
            continue;
        const aiVector3D normal = face_normal(o, face);
        aiFace& out = mesh->mFaces[n++];
        out.mNumIndices = face.num;
        out.mIndices = new unsigned[face.num];
        for (uint32_t k = 0; k < face.num; k++)
            out.mIndices[k] = vertex_of[corner_key(o, face, k, normal)];
        mesh->mPrimitiveTypes |= face.num == 3 ? aiPrimitiveType_TRIANGLE : aiPrimitiveType_POLYGON;
    }
    return mesh;
}

// The colour a material shows unlit: its palette entry; white under a texture.
aiColor4D material_color(const MATERIAL& m)
{
    if (is_texture_type(m.flags))
        return {1, 1, 1, 1}; // the picture as it is
    int index = 31;
    if (m.flags == MAT_CONSTANT_COLOR || m.flags == MAT_CONSTANT_COLOR_NO_Z)
        index = material_color_int(m.color);
    else if (m.flags == MAT_FLAT_COLOR)
        index = int(material_color_float(m.color));
    index = std::clamp(index, 0, 255);
    uint8_t rgb[3];
    palette_rgb(index, rgb);
    return {rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1.0f};
}

// The texture as an RGBA PNG; the masked types' texel 0 is transparent.
bool write_texture_png(const std::string& path, const MATERIAL& m)
{
    const bool masked = m.flags == MAT_CONSTANT_MASKED_TEXTURE || m.flags == MAT_FLAT_MASKED_TEXTURE;
    std::vector<uint8_t> rgba(size_t(TEXTURE_BYTES) * 4);
    for (long i = 0; i < TEXTURE_BYTES; i++) {
        palette_rgb(m.texture[i], &rgba[size_t(i) * 4]);
        rgba[size_t(i) * 4 + 3] = masked && m.texture[i] == MASK_TEXEL ? 0 : 255;
    }
    return stbi_write_png(path.c_str(), TEXTURE_SIZE, TEXTURE_SIZE, 4, rgba.data(), TEXTURE_SIZE * 4) != 0;
}

aiMaterial* make_material(const MATERIAL& m, const std::string& dir, bool* ok)
{
    aiMaterial* out = new aiMaterial();
    const aiString name(m.material_name);
    out->AddProperty(&name, AI_MATKEY_NAME);
    const aiColor4D c = material_color(m);
    out->AddProperty(&c, 1, AI_MATKEY_COLOR_DIFFUSE);
    out->AddProperty(&c, 1, AI_MATKEY_BASE_COLOR);
    if (m.texture && is_texture_type(m.flags)) {
        const std::string png = std::string(m.material_name) + ".png";
        *ok = *ok && write_texture_png(dir + "/" + png, m);
        const aiString ref(png);
        out->AddProperty(&ref, AI_MATKEY_TEXTURE_DIFFUSE(0));
        out->AddProperty(&ref, AI_MATKEY_TEXTURE(aiTextureType_BASE_COLOR, 0));
    }
    return out;
}

// The scene as Assimp's record; false when a texture could not be written into dir.
bool build_scene(aiScene* s, const std::string& dir)
{
    bool ok = true;
    std::vector<int> used_index(size_t(material_count), -1);
    std::vector<aiMaterial*> mats;
    std::vector<aiMesh*> meshes;
    std::vector<aiNode*> nodes;
    for (uint32_t i = 0; i < object_list.num_objects; i++) {
        const OBJECT& o = object_list.objects[i];
        aiNode* node = new aiNode(object_list.names[i].name);
        std::vector<unsigned> node_meshes;
        for (uint32_t first = 0, last; first < o.num_faces; first = last) {
            const MATERIAL* m = o.faces[first].material;
            for (last = first + 1; last < o.num_faces && o.faces[last].material == m; last++) {
            }
            const size_t k = size_t(m - material_list);
            if (used_index[k] < 0) {
                used_index[k] = int(mats.size());
                mats.push_back(make_material(*m, dir, &ok));
            }
            aiMesh* mesh = make_mesh(o, object_list.names[i].name, first, last, unsigned(used_index[k]));
            if (mesh->mNumFaces == 0) {
                delete mesh;
                continue;
            }
            node_meshes.push_back(unsigned(meshes.size()));
            meshes.push_back(mesh);
        }
        node->mNumMeshes = unsigned(node_meshes.size());
        node->mMeshes = new unsigned[node_meshes.size()];
        std::copy(node_meshes.begin(), node_meshes.end(), node->mMeshes);
        nodes.push_back(node);
    }
    s->mRootNode = new aiNode("scene");
    s->mRootNode->addChildren(unsigned(nodes.size()), nodes.data());
    s->mNumMaterials = unsigned(mats.size());
    s->mMaterials = new aiMaterial*[mats.size()];
    std::copy(mats.begin(), mats.end(), s->mMaterials);
    s->mNumMeshes = unsigned(meshes.size());
    s->mMeshes = new aiMesh*[meshes.size()];
    std::copy(meshes.begin(), meshes.end(), s->mMeshes);
    return ok;
}

const char* format_of(const std::string& path)
{
    const size_t dot = path.find_last_of('.');
    std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
    for (char& ch : ext)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    if (ext == "obj")
        return "obj";
    if (ext == "gltf")
        return "gltf2";
    if (ext == "glb")
        return "glb2";
    if (ext == "3ds")
        return "3ds";
    return nullptr;
}

void report(const char* path, const std::string& why)
{
    char msg[700];
    std::snprintf(msg, sizeof msg, "Unable to export\n<%s>\n%.300s", path, why.c_str());
    show_error(msg);
}

void remove_folder(const std::string& dir)
{
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                std::remove((dir + "/" + e->d_name).c_str());
        ::closedir(d);
    }
    ::rmdir(dir.c_str());
}

// Moves every file of the temporary folder into dir.
bool move_all(const std::string& temp, const std::string& dir)
{
    bool ok = true;
    if (DIR* d = ::opendir(temp.c_str())) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.')
                ok = std::rename((temp + "/" + e->d_name).c_str(), (dir + "/" + e->d_name).c_str()) == 0 && ok;
        ::closedir(d);
    }
    return ok;
}

bool scene_has_faces()
{
    for (uint32_t i = 0; i < object_list.num_objects; i++)
        if (object_list.objects[i].num_faces > 0)
            return true;
    return false;
}

} // namespace

bool export_model(const char* path)
{
    const std::string file = dos_path(path);
    const char* format = format_of(file);
    if (!format) {
        report(path, "Name it .obj, .gltf, .glb or .3ds.");
        return false;
    }
    if (!scene_has_faces()) {
        report(path, "The scene holds no faces.");
        return false;
    }
    const size_t slash = file.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : file.substr(0, slash);
    const std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    std::string temp = dir + "/.export-XXXXXX";
    if (!::mkdtemp(temp.data())) {
        report(path, "The folder cannot be written.");
        return false;
    }
    auto s = std::make_unique<aiScene>();
    bool ok = build_scene(s.get(), temp);
    Assimp::Exporter exporter;
    // glTF and 3DS hold triangles only.
    const unsigned steps = std::strcmp(format, "obj") == 0 ? 0u : unsigned(aiProcess_Triangulate);
    if (ok && exporter.Export(s.get(), format, temp + "/" + base, steps) != AI_SUCCESS) {
        remove_folder(temp);
        report(path, exporter.GetErrorString());
        return false;
    }
    if (!ok || !move_all(temp, dir)) {
        remove_folder(temp);
        report(path, "The files cannot be written.");
        return false;
    }
    remove_folder(temp);
    return true;
}
