// Meshes for the face-merging tests and benchmark: objects built from point and corner-index
// lists (standalone, not in the scene), deep copies, and random meshes of the kinds merging
// meets: grids with random diagonals on terraces and ramps, fans, strips, T-junctions, faces
// turned the wrong way, shuffled face order and lists starting at any corner.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "mylib/errors.h"
#include "scene.h"

namespace unite_test {

struct MESH {
    std::vector<VECTOR> points;
    std::vector<std::vector<int>> faces; // corner lists, indices into points
};

// Texture point of corner k of face f: distinct for every corner of every face, so that a
// comparison sees which face a merged corner came from.
inline TEXTURE_POINT corner_texture(size_t f, size_t k, int point)
{
    return TEXTURE_POINT{{float(f), float(k * 1000 + size_t(point))}};
}

// An object owning its arrays (release with release_object); planes are left zero.
inline OBJECT build_object(const MESH& mesh, MATERIAL* material = nullptr)
{
    OBJECT obj = {};
    obj.type = 2;
    obj.num_points = uint32_t(mesh.points.size());
    obj.num_faces = uint32_t(mesh.faces.size());
    obj.vectors = static_cast<VECTOR*>(ZV_MALLOC(mesh.points.size() * sizeof(VECTOR)));
    obj.vertices = static_cast<VERTEX*>(ZV_CALLOC(mesh.points.size(), sizeof(VERTEX)));
    obj.faces = static_cast<FACE*>(ZV_CALLOC(mesh.faces.size(), sizeof(FACE)));
    if (!mesh.points.empty())
        std::memcpy(obj.vectors, mesh.points.data(), mesh.points.size() * sizeof(VECTOR));
    for (size_t f = 0; f < mesh.faces.size(); f++) {
        FACE* face = &obj.faces[f];
        const std::vector<int>& corners = mesh.faces[f];
        face->num = uint32_t(corners.size());
        face->vertices =
            static_cast<CLIPPED_VERTEX*>(ZV_MALLOC(corners.size() * sizeof(CLIPPED_VERTEX)));
        for (size_t k = 0; k < corners.size(); k++)
            face->vertices[k] = {&obj.vertices[corners[k]], corner_texture(f, k, corners[k])};
        face->clipped_vertices = face->vertices;
        face->num_clipped = face->num;
        face->material = material;
    }
    return obj;
}

// A deep copy whose corners point into the copy's own vertices.
inline OBJECT clone_object(const OBJECT& src)
{
    OBJECT obj = src;
    obj.vectors = static_cast<VECTOR*>(ZV_MALLOC(src.num_points * sizeof(VECTOR)));
    obj.vertices = static_cast<VERTEX*>(ZV_MALLOC(src.num_points * sizeof(VERTEX)));
    obj.faces = static_cast<FACE*>(ZV_MALLOC(src.num_faces * sizeof(FACE)));
    if (src.num_points) {
        std::memcpy(obj.vectors, src.vectors, src.num_points * sizeof(VECTOR));
        std::memcpy(obj.vertices, src.vertices, src.num_points * sizeof(VERTEX));
    }
    for (uint32_t f = 0; f < src.num_faces; f++) {
        FACE* face = &obj.faces[f];
        *face = src.faces[f];
        face->vertices = static_cast<CLIPPED_VERTEX*>(ZV_MALLOC(face->num * sizeof(CLIPPED_VERTEX)));
        for (uint32_t k = 0; k < face->num; k++)
            face->vertices[k] = {obj.vertices + (src.faces[f].vertices[k].v - src.vertices),
                                 src.faces[f].vertices[k].t};
        face->clipped_vertices = face->vertices;
    }
    return obj;
}

inline void release_object(OBJECT* obj)
{
    for (uint32_t f = 0; f < obj->num_faces; f++)
        std::free(obj->faces[f].vertices);
    std::free(obj->faces);
    std::free(obj->vectors);
    std::free(obj->vertices);
    *obj = OBJECT{};
}

// ---- random meshes ---------------------------------------------------------------------------

using RNG = std::mt19937;

inline bool chance(RNG& rng, double p)
{
    return std::uniform_real_distribution<double>(0, 1)(rng) < p;
}

inline int below(RNG& rng, int n)
{
    return std::uniform_int_distribution<int>(0, n - 1)(rng);
}

// Two triangles per cell, diagonal chosen at random, counter-clockwise seen from +z. Heights:
// flat terraces joined by ramps of slope 1 along x (so faces on a terrace or a ramp are
// exactly coplanar), and a few random bumps that break the planes.
inline MESH grid_mesh(RNG& rng, int w, int h)
{
    MESH m;
    const int ramp_from = w / 3, ramp_to = w / 3 + w / 4;
    for (int y = 0; y <= h; y++)
        for (int x = 0; x <= w; x++) {
            float z = float(std::clamp(x, ramp_from, ramp_to) - ramp_from);
            if (chance(rng, 0.02))
                z += 0.5f;
            m.points.push_back(VECTOR{{float(x), float(y), z}});
        }
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int a = y * (w + 1) + x, b = a + 1, c = a + w + 1, d = c + 1;
            if (chance(rng, 0.5)) {
                m.faces.push_back({a, b, d});
                m.faces.push_back({a, d, c});
            } else {
                m.faces.push_back({a, b, c});
                m.faces.push_back({b, d, c});
            }
        }
    return m;
}

// Columns of cells, each column with its own row step (1, 2 or 4) over points at every row:
// where a coarse column meets a fine one, the coarse cell's side passes points it does not
// hold (T-junctions). Flat, so only the junctions and convexity stop merges.
inline MESH tjunction_mesh(RNG& rng, int columns, int rows)
{
    MESH m;
    for (int y = 0; y <= rows; y++)
        for (int x = 0; x <= columns; x++)
            m.points.push_back(VECTOR{{float(x) * 3.0f, float(y), 0.0f}});
    auto at = [&](int x, int y) { return y * (columns + 1) + x; };
    for (int x = 0; x < columns; x++) {
        const int step = 1 << below(rng, 3);
        for (int y = 0; y + step <= rows; y += step) {
            int a = at(x, y), b = at(x + 1, y), c = at(x, y + step), d = at(x + 1, y + step);
            if (chance(rng, 0.5)) {
                m.faces.push_back({a, b, d});
                m.faces.push_back({a, d, c});
            } else {
                m.faces.push_back({a, b, c});
                m.faces.push_back({b, d, c});
            }
        }
    }
    return m;
}

// n triangles around point 0: either a convex fan (a circular rim of under 180 degrees,
// whose merges run into the corner limit) or one with reflex corners (a rough rim of up to
// 270 degrees).
inline MESH fan_mesh(RNG& rng, int n)
{
    MESH m;
    m.points.push_back(VECTOR{{0, 0, 0}});
    const bool convex = chance(rng, 0.5);
    const double arc = std::uniform_real_distribution<double>(1.0, convex ? 3.1 : 4.7)(rng);
    const double jitter = convex ? 0.0 : 0.3;
    for (int i = 0; i <= n; i++) {
        double t = arc * i / n;
        double r = 10.0 * (1.0 + jitter * std::uniform_real_distribution<double>(-1, 1)(rng));
        m.points.push_back(VECTOR{{float(r * std::cos(t)), float(r * std::sin(t)), 0.0f}});
    }
    for (int i = 0; i < n; i++)
        m.faces.push_back({0, i + 1, i + 2});
    return m;
}

// A strip of triangles between two rows of points with random spacing.
inline MESH strip_mesh(RNG& rng, int n)
{
    MESH m;
    float xl = 0, xr = 0;
    for (int i = 0; i <= n; i++) {
        xl += std::uniform_real_distribution<float>(0.5f, 2.0f)(rng);
        xr += std::uniform_real_distribution<float>(0.5f, 2.0f)(rng);
        m.points.push_back(VECTOR{{xl, 0.0f, 0.0f}});
        m.points.push_back(VECTOR{{xr, 1.0f, 0.0f}});
    }
    for (int i = 0; i < n; i++) {
        int l0 = 2 * i, r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
        m.faces.push_back({l0, r0, l1});
        m.faces.push_back({l1, r0, r1});
    }
    return m;
}

// What a loaded scene does to a clean mesh: some faces turned the wrong way, lists starting
// at any corner, faces in any order.
inline void scramble(RNG& rng, MESH* m, double flip)
{
    for (auto& f : m->faces) {
        if (chance(rng, flip))
            std::reverse(f.begin(), f.end());
        std::rotate(f.begin(), f.begin() + below(rng, int(f.size())), f.end());
    }
    std::shuffle(m->faces.begin(), m->faces.end(), rng);
}

// One random mesh of a kind chosen by the seed, of roughly `size` faces.
inline MESH random_mesh(uint32_t seed, int size)
{
    RNG rng(seed);
    MESH m;
    switch (seed % 4) {
    case 0: {
        int w = 4 + below(rng, 30);
        m = grid_mesh(rng, w, std::max(1, size / (2 * w)));
        break;
    }
    case 1:
        m = tjunction_mesh(rng, 2 + below(rng, 12), 4 + below(rng, 40));
        break;
    case 2:
        m = fan_mesh(rng, 2 + below(rng, 40));
        break;
    default:
        m = strip_mesh(rng, 2 + below(rng, size / 2));
        break;
    }
    scramble(rng, &m, chance(rng, 0.5) ? 0.0 : 0.1);
    return m;
}

} // namespace unite_test
