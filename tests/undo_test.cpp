// The editor's undo history on a scene built in code: random sequences of every kind of edit
// undone to the start and redone to the end, compared with what the scene was (its saved
// file, its library with the textures, its planes and settings); the bound on the history's
// memory; the unsaved-changes state that follows the history.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

#include "3d_io.h"
#include "3d_unite.h"
#include "editor/facedit.h"
#include "editor/undo.h"
#include "fixture_files.h"
#include "render_scene.h"
#include "run_program.h"

namespace {

using render_test::add_box;
using render_test::add_ground;
using render_test::vec;

uint8_t* texture_of(uint8_t value)
{
    uint8_t* t = static_cast<uint8_t*>(std::malloc(65536));
    for (int i = 0; i < 65536; i++)
        t[i] = uint8_t(value + i / 256);
    return t;
}

MATERIAL entry(const char* name, uint32_t type, uint8_t* texture)
{
    MATERIAL m{};
    std::snprintf(m.material_name, sizeof m.material_name, "%s", name);
    m.flags = type;
    m.texture = texture;
    if (texture)
        std::snprintf(m.texture_name, sizeof m.texture_name, "T%s", name);
    else
        m.color.i = 40;
    return m;
}

// Appends a library entry as the material dialogs do: the faces hold indices meanwhile.
void append_material(const MATERIAL& m)
{
    convert_material_to_num();
    material_list = static_cast<MATERIAL*>(std::realloc(material_list, sizeof(MATERIAL) * size_t(material_count + 1)));
    material_list[material_count++] = m;
    convert_num_to_material();
}

// Everything a user could tell apart: the saved file, the planes and flags of the faces, the
// library with its textures, the settings and the selection.
std::string scene_state()
{
    copy_vertex_vector(); // the planes as the editor keeps them between frames
    const std::string file = make_temp_file("undo_asc");
    EXPECT_TRUE(write_asc_file(file.c_str()));
    std::string s = read_text_file(file);
    ::unlink(file.c_str());
    char line[200];
    for (uint32_t i = 0; i < object_list.num_objects; i++) {
        const OBJECT& o = object_list.objects[i];
        for (uint32_t f = 0; f < o.num_faces; f++) {
            const FACE& face = o.faces[f];
            std::snprintf(line, sizeof line, "%u %u %a %a %a %a %u %td\n", i, f, face.plane.normal.p[0],
                          face.plane.normal.p[1], face.plane.constant, face.plane.normal_length, face.flags,
                          face.material - material_list);
            s += line;
        }
        s += std::to_string(o.detail_level) + "\n";
    }
    for (int32_t k = 0; k < material_count; k++) {
        const MATERIAL& m = material_list[k];
        s += std::string(m.material_name) + " " + m.texture_name + " " + std::to_string(m.flags) + " " +
             std::to_string(material_color_int(m.color)) + "\n";
        if (m.texture)
            s += std::string(reinterpret_cast<const char*>(m.texture), 65536);
    }
    std::snprintf(line, sizeof line, "%d %d %d %d %d\n", detail_level, int(show_all_objects), selected_object,
                  selected_face, selected_material);
    return s + line;
}

class Undo : public ::testing::Test {
protected:
    std::mt19937 rng{17};

    void SetUp() override
    {
        material_count = 0;
        material_list = nullptr;
        append_material(entry("GREY", MAT_CONSTANT_COLOR, nullptr));
        append_material(entry("WALL", MAT_CONSTANT_TEXTURE, texture_of(32)));
        append_material(entry("RED", MAT_FLAT_COLOR, nullptr));
        add_ground("ground", -200, -200, 4, 4, 100, 0, &material_list[0], 255);
        add_box("box", vec(0, -50, 0), vec(30, 40, 50), &material_list[1]);
        add_box("crate", vec(90, -50, 0), vec(20, 20, 20), &material_list[2]);
        detail_level = 3;
        show_all_objects = 1;
        selected_object = selected_face = selected_material = 0;
        undo_limit_bytes = size_t(64) << 20;
        undo_reset();
    }

    void TearDown() override { release_scene_and_default_material(); }

    int pick(int n) { return int(rng() % uint32_t(n)); }

    // One edit of a kind the editor makes, chosen at random, then the checkpoint after it.
    void random_edit()
    {
        selected_object = pick(int(object_list.num_objects));
        OBJECT* o = &object_list.objects[selected_object];
        selected_face = pick(int(o->num_faces));
        FACE* f = &o->faces[selected_face];
        switch (pick(10)) {
        case 0: // a material with its texture points
            f->material = &material_list[pick(material_count)];
            for (uint32_t c = 0; c < f->num; c++)
                f->vertices[c].t = TEXTURE_POINT{{float(pick(256)), float(pick(256))}};
            break;
        case 1: if (o->num_faces > 1) delete_selected_face(); break;
        case 2: if (object_list.num_objects > 1) delete_selected_object(); break;
        case 3: unite_faces(o); break;
        case 4: std::snprintf(object_list.names[selected_object].name, 20, "obj%d", pick(1000)); break;
        case 5: o->detail_level = uint32_t(pick(4)); break;
        case 6: detail_level = pick(4); break;
        case 7: show_all_objects = show_all_objects == 1 ? 0 : 1; break;
        case 8: append_material(entry("NEW", MAT_FLAT_TEXTURE, texture_of(uint8_t(pick(200))))); break;
        default: { // a loaded material replacing the entry of its name, texture and all
            const int k = pick(material_count);
            std::free(material_list[k].texture);
            material_list[k].texture = texture_of(uint8_t(pick(200)));
            material_list[k].flags = MAT_CONSTANT_TEXTURE;
        }
        }
        undo_checkpoint();
    }
};

TEST_F(Undo, RandomEditsUndoneToTheStartAndRedoneToTheEnd)
{
    for (int run = 0; run < 4; run++) {
        undo_reset();
        const std::string start = scene_state();
        int steps = 0;
        for (int i = 0; i < 40; i++) {
            random_edit();
            steps = undo_depth();
        }
        const std::string edited = scene_state();
        ASSERT_FALSE(edited == start);
        EXPECT_TRUE(scene_changed());
        while (undo_step())
            ;
        EXPECT_TRUE(scene_state() == start) << "run " << run;
        EXPECT_FALSE(scene_changed());
        EXPECT_EQ(redo_depth(), steps);
        while (redo_step())
            ;
        EXPECT_TRUE(scene_state() == edited) << "run " << run;
        EXPECT_TRUE(scene_changed());
    }
}

TEST_F(Undo, UndoneScenesDrawAndEditLikeLoadedOnes)
{
    for (int i = 0; i < 10; i++)
        random_edit();
    while (undo_step())
        ;
    // Corners point into their own objects again and the library pointers are live: a
    // further edit and its undo behave as on the scene as it was built.
    const std::string start = scene_state();
    copy_vertex_vector();
    selected_object = 1;
    selected_face = 2;
    ASSERT_TRUE(delete_selected_face());
    object_list.objects[1].faces[0].material = &material_list[2];
    undo_checkpoint();
    EXPECT_FALSE(scene_state() == start);
    ASSERT_TRUE(undo_step());
    EXPECT_TRUE(scene_state() == start);
}

TEST_F(Undo, ANewEditDropsTheRedoStepsAndASelectionAloneIsNoStep)
{
    show_all_objects = 0;
    EXPECT_TRUE(undo_checkpoint());
    selected_object = 2;
    EXPECT_FALSE(undo_checkpoint());
    EXPECT_EQ(undo_depth(), 1);
    ASSERT_TRUE(undo_step());
    EXPECT_EQ(show_all_objects, 1);
    EXPECT_EQ(redo_depth(), 1);
    detail_level = 1;
    EXPECT_TRUE(undo_checkpoint());
    EXPECT_EQ(redo_depth(), 0);
    EXPECT_FALSE(redo_step());
}

TEST_F(Undo, SavingMarksTheSceneUnchangedAndUndoingPastItChangesItAgain)
{
    EXPECT_FALSE(scene_changed());
    object_list.objects[0].detail_level = 2;
    undo_checkpoint();
    mark_saved();
    EXPECT_FALSE(scene_changed());
    ASSERT_TRUE(undo_step());
    EXPECT_TRUE(scene_changed());
    ASSERT_TRUE(redo_step());
    EXPECT_FALSE(scene_changed());
}

TEST_F(Undo, TheHistoryStaysWithinItsBoundDroppingTheOldestSteps)
{
    // Each step replaces a texture: the image it replaced is held by the history alone.
    undo_limit_bytes = 600 * 1024;
    std::vector<std::string> states{scene_state()};
    for (int i = 0; i < 30; i++) {
        std::free(material_list[1].texture);
        material_list[1].texture = texture_of(uint8_t(i + 100));
        undo_checkpoint();
        states.push_back(scene_state());
        EXPECT_LE(undo_bytes(), undo_limit_bytes);
    }
    const int depth = undo_depth();
    EXPECT_GT(depth, 3);
    EXPECT_LT(depth, 30);
    // The newest steps are kept whole; the oldest reachable state is the one just after the
    // dropped steps.
    for (int i = 0; i < depth; i++)
        ASSERT_TRUE(undo_step());
    EXPECT_FALSE(undo_step());
    EXPECT_TRUE(scene_state() == states[states.size() - 1 - size_t(depth)]);
    // Redo steps count too: back at the end, the history is still within the bound.
    while (redo_step())
        ;
    EXPECT_TRUE(scene_state() == states.back());
    EXPECT_LE(undo_bytes(), undo_limit_bytes);
    EXPECT_EQ(undo_depth(), depth);
}

TEST_F(Undo, AnUnchangedLibraryAddsNoTextureBytesToAStep)
{
    for (int i = 0; i < 20; i++)
        append_material(entry("BIG", MAT_FLAT_TEXTURE, texture_of(uint8_t(i))));
    undo_reset();
    show_all_objects = 0;
    undo_checkpoint();
    // Twenty textures are 1.3 MB; a step that changed a flag costs the geometry alone.
    EXPECT_GT(undo_bytes(), size_t(0));
    EXPECT_LT(undo_bytes(), size_t(16 * 1024));
}

} // namespace
