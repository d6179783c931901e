// Ghost meshes: the compact copy shares the corners of equal places, and the ghost's own pass
// (faces turned away dropped before clipping and projection) draws exactly the pixels and
// depths the frame's own pass draws of the same object at the same matrix: in view, cut by
// a side of the view, cut by the near plane, beside the view and beyond the far plane.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "3d_clip.h"
#include "3d_draw.h"
#include "3d_trans.h"
#include "3d_vecs.h"
#include "game/ghostmesh.h"
#include "render_frame.h"
#include "render_scene.h"

namespace {

using namespace render_test;

constexpr int W = 320, H = 150;

// Appends the six sides of a box (centre c, half sizes h) to points, four corners of its
// own for every side as the car files give them; sides[] gets each side's first point.
void box_points(std::vector<VECTOR>* points, std::vector<int>* sides, VECTOR c, VECTOR h)
{
    const int corner[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (const auto& side : corner) {
        sides->push_back(int(points->size()));
        for (int i : side)
            points->push_back(vec(c.p[0] + (i & 1 ? h.p[0] : -h.p[0]), c.p[1] + (i & 2 ? h.p[1] : -h.p[1]),
                                  c.p[2] + (i & 4 ? h.p[2] : -h.p[2])));
    }
}

class GhostMesh : public testing::Test {
protected:
    std::vector<uint8_t> texture = checker_texture(48, 112);
    MATERIAL paint = material(MAT_FLAT_TEXTURE, texture.data(), 10.0f);
    MATERIAL glass = lit_color_material(124.0f, 3.0f);
    OBJECT* car = nullptr;

    void SetUp() override
    {
        make_frame(W, H);
        CLIP_V = 10;
        CLIP_H = 1000;
        init_clip_vol();
        frames = 5;
        // A body with a cabin on it: not convex, so its faces also hide each other.
        std::vector<VECTOR> p;
        std::vector<int> body, cabin;
        box_points(&p, &body, vec(0, 0, 0), vec(40, 10, 20));
        box_points(&p, &cabin, vec(-5, -16, 0), vec(18, 6, 16));
        add_object("ground", {vec(0, 0, 0)}); // the car is not the list's first object
        car = add_object("car", p);
        for (int s : body)
            add_outward_quad(car, s, s + 1, s + 2, s + 3, vec(0, 0, 0), &paint, 200.0f);
        for (int s : cabin)
            add_outward_quad(car, s, s + 1, s + 2, s + 3, vec(-5, -16, 0), &glass, 0.0f);
        finish_object(car);
    }
    void TearDown() override
    {
        clear_scene();
        show_all_objects = 1;
        selected_object = 0;
    }

    void clear_frame()
    {
        std::memset(scr_buffer, 0, size_t(frame_size()));
        std::memset(z_buffer, 0, size_t(frame_size()) * sizeof(uint32_t));
    }
};

struct POSE {
    const char* what;
    ANGLE a;
    VECTOR to; // camera-space place of the model origin
    bool seen;
};

TEST_F(GhostMesh, FacesShareTheCornersOfEqualPlacesAndKeepTheirTexturePoints)
{
    GHOST_MESH m;
    make_ghost_mesh(&m, *car);
    EXPECT_EQ(car->num_points, 48u);
    EXPECT_EQ(m.obj.num_points, 16u); // two boxes of eight places
    ASSERT_EQ(m.obj.num_faces, car->num_faces);
    for (uint32_t f = 0; f < car->num_faces; f++) {
        EXPECT_EQ(m.obj.faces[f].material, car->faces[f].material);
        for (uint32_t k = 0; k < car->faces[f].num; k++) {
            const VERTEX* v = m.obj.faces[f].vertices[k].v;
            ASSERT_TRUE(v >= m.obj.vertices && v < m.obj.vertices + m.obj.num_points);
            const size_t own = size_t(car->faces[f].vertices[k].v - car->vertices);
            EXPECT_EQ(std::memcmp(&m.obj.vectors[v - m.obj.vertices], &car->vectors[own], sizeof(VECTOR)), 0);
            EXPECT_EQ(m.obj.faces[f].vertices[k].t.p[0], car->faces[f].vertices[k].t.p[0]);
            EXPECT_EQ(m.obj.faces[f].vertices[k].t.p[1], car->faces[f].vertices[k].t.p[1]);
        }
    }
}

TEST_F(GhostMesh, DrawsWhatTheFramesOwnPassDrawsOfTheObject)
{
    const POSE poses[] = {
        {"in view, turned", {{0.3f, 0.7f, 0.1f}}, vec(10, 15, 150), true},
        {"from behind and above", {{-0.5f, 3.0f, 0}}, vec(-20, 30, 80), true},
        {"cut by the left side", {{0, 0.4f, 0}}, vec(-235, 0, 120), true},
        {"cut by the near plane", {{0, 1.2f, 0}}, vec(5, 5, -236), true},
        {"beside the view", {{0, 0, 0}}, vec(-2000, 0, 100), false},
        {"beyond the far plane", {{0, 0, 0}}, vec(0, 0, 1200), false},
    };
    const int index = int(car - object_list.objects);
    GHOST_MESH m;
    make_ghost_mesh(&m, *car);
    for (const POSE& p : poses) {
        SCOPED_TRACE(p.what);
        // The frame's own pass, as the race draws a scene object.
        clear_frame();
        show_all_objects = 0;
        selected_object = index;
        init_3d_transformation();
        do_3d_transformation(p.a, EVECTOR, p.to, EVECTOR1);
        finish_3d_transformation();
        draw_world();
        const std::vector<uint8_t> pixels(scr_buffer, scr_buffer + frame_size());
        const std::vector<uint32_t> depths(z_buffer, z_buffer + frame_size());

        // The ghost's pass at the same matrix, with the scene's selection as the race leaves it.
        clear_frame();
        show_all_objects = 1;
        selected_object = 0;
        const OBJECT before = *car;
        MATRIX matrix;
        create_rotation_matrix(&matrix, p.a, EVECTOR1, EVECTOR, p.to);
        init_3d_transformation();
        EXPECT_EQ(transform_ghost_mesh(&m, matrix), p.seen);
        finish_3d_transformation();
        int x0 = W, y0 = H, x1 = -1, y1 = -1;
        ghost_mesh_box(m, &x0, &y0, &x1, &y1);
        draw_ghost_mesh(m, car);
        EXPECT_EQ(std::memcmp(&before, car, sizeof before), 0) << "the slot is lent, not changed";
        EXPECT_EQ(show_all_objects, 1);
        EXPECT_EQ(selected_object, 0);

        int drawn = 0, outside_box = 0, differ = 0;
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) {
                const int i = y * W + x;
                differ += scr_buffer[i] != pixels[i] || z_buffer[i] != depths[i];
                if (z_buffer[i] != 0) {
                    drawn++;
                    outside_box += x < x0 || x > x1 || y < y0 || y > y1;
                }
            }
        EXPECT_EQ(differ, 0);
        EXPECT_EQ(outside_box, 0);
        if (p.seen)
            EXPECT_GT(drawn, 300);
        else
            EXPECT_EQ(drawn, 0);
    }
}

} // namespace
