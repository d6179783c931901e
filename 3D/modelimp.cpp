// modelimp: model files into the scene through Assimp: node meshes to staged objects (shared
// points, polygons kept or cut, texture points in texels), then materials, then the objects
// appended in one go. Materials are modelmat's.
#include "modelio.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <unordered_map>

#include "3d_img.h"
#include "3d_scrn.h"
#include "modelmat.h"
#include "mylib/dosfile.h"
#include "mylib/errors.h"

namespace {

constexpr size_t OBJECT_NAME_MAX = sizeof(NAMELIST::name) - 1;
// Texture points further out than this would overflow the texture mappers' 16.16 steps;
// a model tiling its texture that often is cut back to it.
constexpr float UV_LIMIT = 8192.0f;

struct DVEC {
    double x, y, z;
};

DVEC sub(const VECTOR& a, const VECTOR& b)
{
    return {double(a.p[0]) - b.p[0], double(a.p[1]) - b.p[1], double(a.p[2]) - b.p[2]};
}

DVEC cross(const DVEC& a, const DVEC& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double dot(const DVEC& a, const DVEC& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Newell's normal: the polygon's area vector, sound for any corner count and shape.
DVEC newell(const std::vector<VECTOR>& pts, const std::vector<uint32_t>& c)
{
    DVEC n{0, 0, 0};
    for (size_t i = 0; i < c.size(); i++) {
        const VECTOR& a = pts[c[i]];
        const VECTOR& b = pts[c[(i + 1) % c.size()]];
        n.x += (double(a.p[1]) - b.p[1]) * (double(a.p[2]) + b.p[2]);
        n.y += (double(a.p[2]) - b.p[2]) * (double(a.p[0]) + b.p[0]);
        n.z += (double(a.p[0]) - b.p[0]) * (double(a.p[1]) + b.p[1]);
    }
    return n;
}

double extent(const std::vector<VECTOR>& pts, const std::vector<uint32_t>& c)
{
    double e = 0;
    for (size_t i = 1; i < c.size(); i++) {
        const DVEC d = sub(pts[c[i]], pts[c[0]]);
        e = std::max(e, std::sqrt(dot(d, d)));
    }
    return e;
}

// The turn at corner i along the normal: positive for a convex corner.
double turn(const std::vector<VECTOR>& pts, const std::vector<uint32_t>& c, size_t i, const DVEC& n)
{
    const size_t k = c.size();
    const VECTOR& a = pts[c[(i + k - 1) % k]];
    const VECTOR& b = pts[c[i]];
    const VECTOR& d = pts[c[(i + 1) % k]];
    return dot(cross(sub(b, a), sub(d, b)), n);
}

bool planar(const std::vector<VECTOR>& pts, const std::vector<uint32_t>& c, const DVEC& unit,
            double size)
{
    for (uint32_t p : c)
        if (std::fabs(dot(sub(pts[p], pts[c[0]]), unit)) > 1e-3 * size)
            return false;
    return true;
}

// Ear clipping in the plane of the normal; a polygon that crosses itself, where no ear is
// left, is finished as a fan.
std::vector<std::vector<uint32_t>> ear_clip(const std::vector<VECTOR>& pts,
                                            std::vector<uint32_t> c, const DVEC& n, double tiny)
{
    std::vector<std::vector<uint32_t>> tris;
    auto inside = [&](const VECTOR& p, const VECTOR& a, const VECTOR& b, const VECTOR& d) {
        return dot(cross(sub(b, a), sub(p, a)), n) >= 0 && dot(cross(sub(d, b), sub(p, b)), n) >= 0 &&
               dot(cross(sub(a, d), sub(p, d)), n) >= 0;
    };
    while (c.size() > 3) {
        bool cut = false;
        for (size_t i = 0; i < c.size() && !cut; i++) {
            if (turn(pts, c, i, n) <= tiny)
                continue;
            const size_t k = c.size(), ia = (i + k - 1) % k, ib = (i + 1) % k;
            bool ear = true;
            for (size_t j = 0; j < k && ear; j++)
                if (j != ia && j != i && j != ib && c[j] != c[ia] && c[j] != c[i] && c[j] != c[ib])
                    ear = !inside(pts[c[j]], pts[c[ia]], pts[c[i]], pts[c[ib]]);
            if (ear) {
                tris.push_back({c[ia], c[i], c[ib]});
                c.erase(c.begin() + long(i));
                cut = true;
            }
        }
        if (!cut)
            break;
    }
    for (size_t i = 1; i + 1 < c.size(); i++)
        tris.push_back({c[0], c[i], c[i + 1]});
    // Triangles of corners in a line have no plane to light or cull by.
    std::erase_if(tris, [&](const std::vector<uint32_t>& t) {
        return std::fabs(dot(cross(sub(pts[t[1]], pts[t[0]]), sub(pts[t[2]], pts[t[1]])), n)) <= tiny;
    });
    return tris;
}

// Every triangle of the fan from corner 0 turns the polygon's way: with all turns of one sign
// this rules out a polygon that winds round twice (a star drawn in one stroke).
bool fan_turns_one_way(const std::vector<VECTOR>& pts, const std::vector<uint32_t>& c, const DVEC& n,
                       double tiny)
{
    for (size_t i = 1; i + 1 < c.size(); i++)
        if (dot(cross(sub(pts[c[i]], pts[c[0]]), sub(pts[c[i + 1]], pts[c[i]])), n) < -tiny)
            return false;
    return true;
}

} // namespace

std::vector<std::vector<uint32_t>> split_polygon(const std::vector<VECTOR>& points,
                                                 const std::vector<uint32_t>& corners)
{
    // Repeated corners in a row add nothing but a zero-length edge.
    std::vector<uint32_t> c;
    for (uint32_t p : corners)
        if (c.empty() || c.back() != p)
            c.push_back(p);
    while (c.size() > 1 && c.front() == c.back())
        c.pop_back();
    if (c.size() < 3)
        return {};
    const DVEC n = newell(points, c);
    const double area2 = std::sqrt(dot(n, n)), size = extent(points, c);
    if (!(area2 > 1e-9 * size * size))
        return {};
    const DVEC unit{n.x / area2, n.y / area2, n.z / area2};
    // A corner counts as a turn only when it turns by more than a hair of the face's size.
    const double tiny = 1e-9 * size * size;
    std::vector<std::vector<uint32_t>> out;
    if (c.size() == 3) {
        out.push_back(c);
        return out;
    }
    bool convex = true;
    size_t strict = c.size();
    for (size_t j = 0; j < c.size(); j++) {
        const size_t i = (j + 1) % c.size(); // corner 1 first: no turn needed when it turns
        const double t = turn(points, c, i, unit);
        if (t < -tiny)
            convex = false;
        else if (t > tiny && strict == c.size())
            strict = i;
    }
    if (convex && fan_turns_one_way(points, c, unit, tiny) && planar(points, c, unit, size)) {
        // The renderer takes a face's plane from its first three corners: start so that the
        // second of them turns.
        std::rotate(c.begin(), c.begin() + long((strict + c.size() - 1) % c.size()), c.end());
        if (c.size() <= FACE_MAX_CORNERS) {
            out.push_back(c);
            return out;
        }
    }
    return ear_clip(points, c, unit, tiny);
}

std::string safe_unique_name(const std::string& wanted, size_t max_len,
                             const std::vector<std::string>& taken, const char* fallback)
{
    std::string base;
    for (char ch : wanted) {
        const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                        (ch >= '0' && ch <= '9') || ch == '_' || ch == '-' || ch == '.';
        base += ok ? ch : '_';
    }
    if (base.empty())
        base = fallback;
    base = base.substr(0, max_len);
    auto bad = [&](const std::string& s) {
        if (s.find("Page") != std::string::npos)
            return true;
        for (const std::string& t : taken)
            if (t == s)
                return true;
        return false;
    };
    for (size_t pos; (pos = base.find("Page")) != std::string::npos;)
        base[pos] = 'p';
    std::string name = base;
    for (int k = 2; bad(name); k++) {
        const std::string suffix = "_" + std::to_string(k);
        name = base.substr(0, max_len - std::min(max_len, suffix.size())) + suffix;
    }
    return name;
}

namespace {

struct POINT_KEY_HASH {
    size_t operator()(const std::array<uint32_t, 3>& k) const
    {
        return (size_t(k[0]) * 73856093u) ^ (size_t(k[1]) * 19349663u) ^ (size_t(k[2]) * 83492791u);
    }
};

// Builds one object of a node: the points of all its meshes, equal positions shared.
class OBJECT_BUILDER {
public:
    OBJECT_BUILDER(const MODEL_OPTIONS& opt, const aiMatrix4x4& m) : opt_(opt), m_(m) {}

    void add_mesh(const aiMesh* mesh)
    {
        std::vector<uint32_t> point_of(mesh->mNumVertices);
        for (unsigned i = 0; i < mesh->mNumVertices; i++)
            point_of[i] = point(mesh->mVertices[i]);
        for (unsigned f = 0; f < mesh->mNumFaces; f++)
            add_face(mesh, mesh->mFaces[f], point_of);
    }

    STAGED_OBJECT obj;

private:
    uint32_t point(const aiVector3D& v)
    {
        const aiVector3D w = m_ * v;
        VECTOR p;
        if (opt_.y_up)
            p = {{w.x * opt_.scale, -w.z * opt_.scale, w.y * opt_.scale}};
        else
            p = {{w.x * opt_.scale, w.y * opt_.scale, w.z * opt_.scale}};
        std::array<uint32_t, 3> key;
        for (int i = 0; i < 3; i++) {
            const float c = p.p[i] + 0.0f; // -0 and +0 are the same point
            std::memcpy(&key[size_t(i)], &c, 4);
        }
        auto [it, fresh] = index_.try_emplace(key, uint32_t(obj.points.size()));
        if (fresh)
            obj.points.push_back(p);
        return it->second;
    }

    void add_face(const aiMesh* mesh, const aiFace& face, const std::vector<uint32_t>& point_of)
    {
        if (face.mNumIndices < 3)
            return; // points and lines draw nothing
        corners_.clear();
        uv_.clear();
        for (unsigned k = 0; k < face.mNumIndices; k++) {
            const unsigned vi = face.mIndices[k];
            if (vi >= mesh->mNumVertices)
                return;
            corners_.push_back(point_of[vi]);
            TEXTURE_POINT t{{0, 0}};
            if (mesh->HasTextureCoords(0)) {
                const aiVector3D& uv = mesh->mTextureCoords[0][vi];
                // Texel 0 .. 255 across the picture; the picture's top row is v = 1.
                t.p[0] = std::clamp(uv.x * 255.0f, -UV_LIMIT, UV_LIMIT);
                t.p[1] = std::clamp((1.0f - uv.y) * 255.0f, -UV_LIMIT, UV_LIMIT);
            }
            uv_.push_back(t);
        }
        for (std::vector<uint32_t>& c : split_polygon(obj.points, corners_)) {
            STAGED_FACE sf;
            sf.material = mesh->mMaterialIndex;
            for (uint32_t p : c)
                sf.uv.push_back(uv_[size_t(std::find(corners_.begin(), corners_.end(), p) - corners_.begin())]);
            sf.corners = std::move(c);
            obj.faces.push_back(std::move(sf));
        }
    }

    const MODEL_OPTIONS& opt_;
    aiMatrix4x4 m_;
    std::vector<uint32_t> corners_;  // the face being added: its points
    std::vector<TEXTURE_POINT> uv_;  // and their texture points
    std::unordered_map<std::array<uint32_t, 3>, uint32_t, POINT_KEY_HASH> index_;
};

void stage_node(const aiScene* s, const aiNode* node, const aiMatrix4x4& parent,
                const MODEL_OPTIONS& opt, std::vector<STAGED_OBJECT>* out)
{
    const aiMatrix4x4 m = parent * node->mTransformation;
    if (node->mNumMeshes > 0) {
        OBJECT_BUILDER b(opt, m);
        for (unsigned i = 0; i < node->mNumMeshes; i++)
            if (node->mMeshes[i] < s->mNumMeshes)
                b.add_mesh(s->mMeshes[node->mMeshes[i]]);
        b.obj.name = node->mName.C_Str();
        if (b.obj.name.empty() || node == s->mRootNode)
            b.obj.name = s->mMeshes[node->mMeshes[0]]->mName.C_Str();
        if (!b.obj.faces.empty())
            out->push_back(std::move(b.obj));
    }
    for (unsigned i = 0; i < node->mNumChildren; i++)
        stage_node(s, node->mChildren[i], m, opt, out);
}

// Objects into the scene; face materials as library indices (index mode), switched back by
// the caller.
void append_object(const STAGED_OBJECT& so, const std::vector<int32_t>& library_index)
{
    if (!grow_object_list())
        FATAL_MSG("Not enough mem to load mesh.");
    const uint32_t at = object_list.num_objects - 1;
    std::memset(&object_list.names[at], 0, sizeof(NAMELIST));
    std::snprintf(object_list.names[at].name, sizeof(NAMELIST::name), "%s", so.name.c_str());
    OBJECT* o = &object_list.objects[at];
    std::memset(o, 0, sizeof *o);
    o->id = at;
    o->type = 2;
    o->num_points = uint32_t(so.points.size());
    o->num_faces = uint32_t(so.faces.size());
    o->vectors = static_cast<VECTOR*>(ZV_MALLOC(sizeof(VECTOR) * so.points.size()));
    o->vertices = static_cast<VERTEX*>(ZV_CALLOC(so.points.size(), sizeof(VERTEX)));
    o->faces = static_cast<FACE*>(ZV_CALLOC(so.faces.size(), sizeof(FACE)));
    std::copy(so.points.begin(), so.points.end(), o->vectors);
    for (size_t f = 0; f < so.faces.size(); f++) {
        const STAGED_FACE& sf = so.faces[f];
        FACE* face = &o->faces[f];
        face->num = uint32_t(sf.corners.size());
        face->vertices =
            static_cast<CLIPPED_VERTEX*>(ZV_MALLOC(sizeof(CLIPPED_VERTEX) * sf.corners.size()));
        for (size_t k = 0; k < sf.corners.size(); k++)
            face->vertices[k] = {&o->vertices[sf.corners[k]], sf.uv[k]};
        face->clipped_vertices = face->vertices;
        face->num_clipped = face->num;
        set_face_material_index(face, sf.material < library_index.size() ? library_index[sf.material] : 0);
    }
}

std::string folder_of(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

void report(const char* what, const char* path, const std::string& why)
{
    char msg[700];
    std::snprintf(msg, sizeof msg, "%s\n<%s>\n%.300s", what, path, why.c_str());
    show_error(msg);
}

// 3DS files are +z up, as the scene, and Assimp hands them over without turning them.
bool is_3ds(const std::string& file)
{
    return file.size() >= 4 && strcasecmp(file.c_str() + file.size() - 4, ".3ds") == 0;
}

} // namespace

bool import_model(const char* path, const MODEL_OPTIONS& options)
{
    const std::string file = dos_path(path);
    MODEL_OPTIONS opt = options;
    if (is_3ds(file))
        opt.y_up = false;
    Assimp::Importer importer;
    const aiScene* s = importer.ReadFile(file, aiProcess_ValidateDataStructure);
    if (!s || !s->mRootNode || (s->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
        report("Unable to import", path, importer.GetErrorString());
        return false;
    }
    std::vector<STAGED_OBJECT> staged;
    stage_node(s, s->mRootNode, aiMatrix4x4(), opt, &staged);
    if (staged.empty()) {
        report("Unable to import", path, "The model holds no faces.");
        return false;
    }
    std::vector<std::string> taken;
    for (uint32_t i = 0; i < object_list.num_objects; i++)
        taken.push_back(object_list.names[i].name);
    std::vector<bool> used(s->mNumMaterials, false);
    for (STAGED_OBJECT& so : staged) {
        so.name = safe_unique_name(so.name, OBJECT_NAME_MAX, taken, "object");
        taken.push_back(so.name);
        for (const STAGED_FACE& f : so.faces)
            if (f.material < used.size())
                used[f.material] = true;
    }
    std::vector<IMPORT_MATERIAL> mats;
    std::string why;
    if (!prepare_materials(s, folder_of(file), used, opt, &mats, &why)) {
        report("Unable to import", path, why);
        return false;
    }
    convert_material_to_num();
    std::vector<int32_t> library_index;
    if (!commit_materials(&mats, &library_index, &why)) {
        convert_num_to_material();
        report("Unable to import", path, why);
        return false;
    }
    const uint32_t first = object_list.num_objects;
    for (const STAGED_OBJECT& so : staged)
        append_object(so, library_index);
    convert_num_to_material();
    for (uint32_t i = first; i < object_list.num_objects; i++) {
        calculate_normal_lengths(&object_list.objects[i]);
        calc_object_radius(&object_list.objects[i]);
    }
    return true;
}
