// asc_test: the ASC reader on 3D Studio files and the program's own form, the line rules,
// every message of a broken file, the writer's format and failure handling, the round trip,
// and ascinfo on every fixture.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "3d_io.h"
#include "3d_mat.h"
#include "mylib/errors.h"
#include "fixture_files.h"
#include "run_program.h"
#include "scene.h"

namespace {

using testing::HasSubstr;

const std::string FIXTURES = ZV_SOURCE_DIR "/tests/fixtures/asc";

// A fatal exit's message on standard error, where the death test can see it.
void print_message_at_exit()
{
    std::atexit([] {
        if (user_error)
            std::fprintf(stderr, "message: %s\n", user_string);
    });
}

// Files may grow to bytes; a write past that fails instead of ending the process.
void limit_file_size(rlim_t bytes)
{
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = {bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &lim);
}

uint32_t corner_index(const OBJECT* obj, uint32_t f, uint32_t k)
{
    return uint32_t(obj->faces[f].vertices[k].v - obj->vertices);
}

// Each test runs in its own folder holding the fixtures' materials and a textured one, with
// the default material loaded as entry 0.
class Asc : public testing::Test {
protected:
    std::string dir, old_cwd;

    void SetUp() override
    {
        dir = make_temp_dir("asc");
        ASSERT_FALSE(dir.empty());
        for (const char* m : {"grau", "rot", "blau"}) {
            std::string name = std::string("/material/") + m + ".mat";
            write_file(dir + name, read_text_file(FIXTURES + name));
        }
        write_file(dir + "/material/brick.mat", "Material brick\nConstant texture\nTexture name: brick\n");
        write_file(dir + "/material/brick.raw", texture_file(256, 256, 7));
        old_cwd = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        replace_material_answer = 1;
        ASSERT_EQ(load_material("material\\grau.mat"), 1);
    }

    void TearDown() override
    {
        release_scene_and_default_material();
        std::filesystem::current_path(old_cwd);
        std::filesystem::remove_all(dir);
    }

    // Writes text as a scene file in the test folder and returns its name.
    std::string scene(const std::string& text, const char* name = "t.asc")
    {
        write_file(dir + "/" + name, text);
        return name;
    }
};

std::string free_mesh(const std::string& faces, int nfaces, int npoints = 4)
{
    std::string s = "Named object: \"M\"\nFree-mesh, Vertices: " + std::to_string(npoints) +
                    " Faces: " + std::to_string(nfaces) + "\nVertex list:\n";
    for (int i = 0; i < npoints; i++)
        s += "Vertex " + std::to_string(i) + ": X:" + std::to_string(i) + " Y:" +
             std::to_string(i * i) + " Z:1\n";
    return s + "Face list:\n" + faces;
}

TEST_F(Asc, StudioFileWithCrLfFlagsMappingLightsAndCamera)
{
    read_asc((FIXTURES + "/studio_box.asc").c_str());
    ASSERT_EQ(object_list.num_objects, 2u);
    EXPECT_STREQ(object_list.names[0].name, "Bo"); // "Box 01": cut at the blank
    EXPECT_STREQ(object_list.names[1].name, "Pyramid");
    const OBJECT* box = &object_list.objects[0];
    EXPECT_EQ(box->id, 0u);
    EXPECT_EQ(box->type, 2u);
    EXPECT_EQ(box->num_points, 8u);
    ASSERT_EQ(box->num_faces, 12u);
    EXPECT_EQ(object_list.objects[1].id, 1u);
    EXPECT_EQ(box->vectors[7].p[2], 20.0f);
    EXPECT_EQ(box->vectors[1].p[0], 10.0f);
    EXPECT_EQ(corner_index(box, 0, 0), 0u);
    EXPECT_EQ(corner_index(box, 0, 1), 2u);
    EXPECT_EQ(corner_index(box, 0, 2), 3u);
    EXPECT_EQ(corner_index(box, 11, 0), 4u);
    for (uint32_t f = 0; f < box->num_faces; f++) {
        const FACE* face = &box->faces[f];
        EXPECT_EQ(face->num, 3u);
        EXPECT_EQ(face->material, &material_list[0]);
        EXPECT_EQ(face->clipped_vertices, face->vertices);
        EXPECT_EQ(face->num_clipped, 3u);
        EXPECT_EQ(face->vertices[1].t.p[0], 0.0f);
        EXPECT_GT(face->plane.normal_length, 0.0f);
    }
    EXPECT_EQ(material_count, 1); // tri-mesh material lines are not read
    EXPECT_FLOAT_EQ(box->center.p[2], 10.0f);
    EXPECT_NEAR(box->radius, std::sqrt(300.0), 1e-4);
    EXPECT_EQ(box->vertices[7].p[2], 20.0f); // working copies filled from the model points
    // Lights are passed over; the camera keeps (-X, -Z, 0).
    ASSERT_EQ(camera_count, 1);
    EXPECT_FLOAT_EQ(cameras[0].p[0], -120.5f);
    EXPECT_FLOAT_EQ(cameras[0].p[1], 80.9f);
    EXPECT_EQ(cameras[0].p[2], 0.0f);
}

TEST_F(Asc, OwnFormWithMaterialsTexturePointsAndDetailLevels)
{
    read_asc((FIXTURES + "/free_scene.asc").c_str());
    ASSERT_EQ(object_list.num_objects, 2u);
    const OBJECT* quad = &object_list.objects[0];
    EXPECT_EQ(quad->detail_level, 2u);
    ASSERT_EQ(quad->faces[0].num, 4u);
    EXPECT_EQ(corner_index(quad, 0, 3), 3u);
    EXPECT_STREQ(quad->faces[0].material->material_name, "rot");
    EXPECT_EQ(quad->faces[0].vertices[2].t.p[0], 255.0f);
    EXPECT_EQ(quad->faces[0].vertices[3].t.p[1], 255.0f);
    EXPECT_EQ(quad->faces[1].material, &material_list[0]);
    EXPECT_EQ(quad->faces[1].vertices[2].t.p[0], 0.0f); // no texture line
    const OBJECT* tri = &object_list.objects[1];
    EXPECT_EQ(tri->detail_level, 0u);
    EXPECT_EQ(corner_index(tri, 0, 0), 2u);
    EXPECT_EQ(corner_index(tri, 0, 2), 0u);
    EXPECT_STREQ(tri->faces[0].material->material_name, "blau");
    EXPECT_EQ(material_count, 3);
    ASSERT_EQ(camera_count, 1);
    EXPECT_EQ(cameras[0].p[0], 100.0f);
    EXPECT_EQ(cameras[0].p[1], -20.0f);
}

TEST_F(Asc, LineRulesNamesAndDetailLine)
{
    read_asc((FIXTURES + "/skipping.asc").c_str());
    ASSERT_EQ(object_list.num_objects, 4u);
    // "Pages" is skipped, "First" is followed by a header, and "Second" is passed over.
    EXPECT_STREQ(object_list.names[0].name, "Kept");
    EXPECT_EQ(object_list.objects[0].detail_level, 0u); // detail line not right after header
    EXPECT_EQ(object_list.objects[0].vectors[2].p[1], 1.0f);
    EXPECT_STREQ(object_list.names[1].name, "");
    EXPECT_EQ(object_list.objects[1].detail_level, 1u);
    EXPECT_STREQ(object_list.names[2].name, ""); // no quoted name
    EXPECT_STREQ(object_list.names[3].name, "ALongObjectNameOfMo");
    // The last face line has no line feed and is still read.
    EXPECT_EQ(corner_index(&object_list.objects[3], 0, 2), 2u);
}

TEST_F(Asc, FileWithoutObjectsOnlyRecomputesExistingObjects)
{
    read_asc((FIXTURES + "/free_scene.asc").c_str());
    OBJECT* quad = &object_list.objects[0];
    float radius = quad->radius;
    quad->radius = 0;
    quad->faces[0].plane.normal_length = 0;
    convert_material_to_num();
    read_asc((FIXTURES + "/comments_only.asc").c_str());
    EXPECT_EQ(object_list.num_objects, 2u);
    EXPECT_EQ(camera_count, 1);
    EXPECT_EQ(quad->radius, radius);
    EXPECT_GT(quad->faces[0].plane.normal_length, 0.0f);
    EXPECT_STREQ(quad->faces[0].material->material_name, "rot");
}

TEST_F(Asc, AppendsToSceneInIndexMode)
{
    read_asc((FIXTURES + "/studio_box.asc").c_str());
    convert_material_to_num();
    read_asc((FIXTURES + "/free_scene.asc").c_str());
    ASSERT_EQ(object_list.num_objects, 4u);
    EXPECT_EQ(object_list.objects[2].id, 2u);
    EXPECT_EQ(object_list.objects[0].faces[0].material, &material_list[0]);
    EXPECT_STREQ(object_list.objects[3].faces[0].material->material_name, "blau");
    EXPECT_EQ(camera_count, 2);
}

TEST_F(Asc, MaterialsLoadOnceAndNamesAreCut)
{
    write_file(dir + "/material/rotrotro.mat", "Material rotrotro\nConstant color\nColor: 3\n");
    read_asc(scene(free_mesh("Face 0: Num: 3 Vnum:0 :1 :2\nMaterial: rot\n"
                             "Face 1: Num: 3 Vnum:1 :2 :3 :0\nMaterial: rot\n"
                             "Face 2: Num: 3 Vnum:0 :2 :3\nMaterial: rotrotrotrot\n",
                             3))
                 .c_str());
    EXPECT_EQ(material_count, 3);
    const OBJECT* m = &object_list.objects[0];
    EXPECT_EQ(m->faces[0].material, m->faces[1].material);
    EXPECT_EQ(m->faces[1].num, 3u); // indices beyond Num are ignored
    EXPECT_STREQ(m->faces[2].material->material_name, "rotrotro");
}

TEST_F(Asc, MaterialFileWithOtherInternalNameFallsBackToDefault)
{
    write_file(dir + "/material/foo.mat", "Material bar\nConstant color\nColor: 3\n");
    replace_material_answer = 0; // the second load finds "bar" and replaces it in place
    read_asc(scene(free_mesh("Face 0: Num: 3 Vnum:0 :1 :2\nMaterial: foo\n"
                             "Face 1: Num: 3 Vnum:1 :2 :3\nMaterial: foo\n",
                             2))
                 .c_str());
    EXPECT_EQ(material_count, 2);
    EXPECT_STREQ(object_list.objects[0].faces[0].material->material_name, "bar");
    EXPECT_EQ(object_list.objects[0].faces[1].material, &material_list[0]);
}

TEST_F(Asc, UnopenableFileChangesNothing)
{
    read_asc((FIXTURES + "/free_scene.asc").c_str());
    testing::internal::CaptureStderr();
    read_asc("no_such_file.asc");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unable to open file <no_such_file.asc>\n");
    EXPECT_EQ(object_list.num_objects, 2u);
}

struct BrokenCase {
    const char* file; // a fixture, or null for text
    std::string text;
    const char* message;
};

TEST_F(Asc, BrokenFilesEndWithTheirMessage)
{
    const BrokenCase cases[] = {
        {"broken_bad_vertex_index.asc", "", "Vertices index failure in line 7"},
        {"broken_bad_face_index.asc", "", "Face index failure in line 9"},
        {"broken_vnum_short.asc", "", "Vnum - error"},
        {"broken_texture_short.asc", "", "Texture - error"},
        {"broken_eof_in_vertex_list.asc", "", "Unexpected end of file <"},
        {"broken_camera_without_position.asc", "", "camera_without_position.asc> in line 3"},
        {"broken_index_out_of_range.asc", "", "Point index out of range in line 8"},
        {"broken_negative_count.asc", "", "Bad vertex or face count in line 2"},
        {"broken_two_corners.asc", "", "Face with fewer than 3 corners in line 8"},
        {"broken_bad_number.asc", "", "Bad number in line 4"},
        {"broken_missing_material.asc", "",
         "broken_missing_material.asc, line: 9] Can't load Material <material\\nixda.mat>"},
        {nullptr, "Named object: \"x\"\nTri-mesh, Vertices: 99999 Faces: 1\n",
         "Bad vertex or face count in line 2"},
        {nullptr, "Named object: \"x\"\nFree-mesh, Vertices: 1 Faces: 1\n",
         "Unexpected end of file"},
        {nullptr, free_mesh("Face 0: Num: 3 :0 :1 :2\n", 1), "Vnum - error"},
        {nullptr, free_mesh("Face 0: Num: 3 Vnum:0 :1 :-1\n", 1),
         "Point index out of range in line 9"},
        {nullptr, free_mesh("Face 0: Num: 3 Vnum:0 :1 :2\nU:1 V:1 U:2 V:inf U:0 V:0\n", 1),
         "Bad number in line 10"},
        {nullptr, "Named object: \"x\"\nTri-mesh, Vertices: 3 Faces: 1\nVertex list:\n"
                  "Vertex 0: X:0 Y:0 Z:0\nVertex 1: X:0 Y:0 Z:0\nVertex 2: X:0 Y:0 Z:0\n"
                  "Face list:\nFace 0: A:0 B:1 C:3\n",
         "Point index out of range in line 8"},
    };
    for (const BrokenCase& c : cases) {
        std::string path = c.file ? FIXTURES + "/" + c.file : scene(c.text);
        EXPECT_EXIT(
            {
                print_message_at_exit();
                read_asc(path.c_str());
            },
            testing::ExitedWithCode(255), HasSubstr(c.message))
            << (c.file ? c.file : c.text.c_str());
    }
}

// Every field the writer keeps, for comparing a scene with its saved and re-read copy.
struct SAVED_FACE {
    std::vector<uint32_t> corners;
    std::vector<TEXTURE_POINT> uv;
    std::string material;
};

struct SAVED_OBJECT {
    std::string name;
    uint32_t detail_level;
    std::vector<VECTOR> points;
    std::vector<SAVED_FACE> faces;
};

std::vector<SAVED_OBJECT> snapshot()
{
    std::vector<SAVED_OBJECT> out;
    for (uint32_t i = 0; i < object_list.num_objects; i++) {
        const OBJECT* obj = &object_list.objects[i];
        SAVED_OBJECT s{object_list.names[i].name, obj->detail_level,
                       std::vector<VECTOR>(obj->vectors, obj->vectors + obj->num_points), {}};
        for (uint32_t f = 0; f < obj->num_faces; f++) {
            SAVED_FACE sf;
            sf.material = obj->faces[f].material->material_name;
            for (uint32_t k = 0; k < obj->faces[f].num; k++) {
                sf.corners.push_back(corner_index(obj, f, k));
                sf.uv.push_back(obj->faces[f].vertices[k].t);
            }
            s.faces.push_back(sf);
        }
        out.push_back(s);
    }
    return out;
}

// The re-read scene after has what before had: positions to six decimals, texture points
// to one (those of untextured faces come back as (0, 0)).
void expect_same_scene(const std::vector<SAVED_OBJECT>& before, const std::vector<SAVED_OBJECT>& after)
{
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); i++) {
        SCOPED_TRACE(before[i].name);
        EXPECT_EQ(after[i].name, before[i].name);
        EXPECT_EQ(after[i].detail_level, before[i].detail_level);
        ASSERT_EQ(after[i].points.size(), before[i].points.size());
        for (size_t k = 0; k < before[i].points.size(); k++)
            for (int c = 0; c < 3; c++) {
                float b = before[i].points[k].p[c];
                EXPECT_NEAR(after[i].points[k].p[c], b, 5e-7 + std::fabs(b) * 1e-7);
            }
        ASSERT_EQ(after[i].faces.size(), before[i].faces.size());
        for (size_t f = 0; f < before[i].faces.size(); f++) {
            const SAVED_FACE& bf = before[i].faces[f];
            EXPECT_EQ(after[i].faces[f].corners, bf.corners);
            EXPECT_EQ(after[i].faces[f].material, bf.material);
            bool textured = bf.material == "brick";
            for (size_t k = 0; k < bf.uv.size(); k++)
                for (int c = 0; c < 2; c++)
                    EXPECT_NEAR(after[i].faces[f].uv[k].p[c], textured ? bf.uv[k].p[c] : 0.0f,
                                textured ? 0.05 + 1e-4 : 0.0);
        }
    }
}

TEST_F(Asc, RoundTripKeepsTheScene)
{
    read_asc((FIXTURES + "/studio_box.asc").c_str());
    convert_material_to_num();
    read_asc((FIXTURES + "/free_scene.asc").c_str());
    convert_material_to_num();
    read_asc(scene(free_mesh("Face 0: Num: 3 Vnum:0 :1 :2\nMaterial: brick\n"
                             "U:12.34 V:0.04 U:200.06 V:255 U:-3.25 V:99.99\n"
                             "Face 1: Num: 4 Vnum:3 :2 :1 :0\nMaterial: brick\n"
                             "U:1 V:2 U:3 V:4 U:5 V:6 U:7 V:8\n",
                             2, 4) +
                   "Named object: \"Cam\"\nCamera\nPosition: X:-7.9 Y:3 Z:0.5\n")
                 .c_str());
    std::strcpy(object_list.names[4].name, "Box_01");
    object_list.objects[4].detail_level = 3;
    object_list.objects[0].vectors[0].p[0] = 1.2345678f;
    object_list.objects[0].vectors[0].p[1] = -98765.4321f;
    std::vector<SAVED_OBJECT> before = snapshot();
    std::vector<VECTOR> cams(cameras, cameras + camera_count);

    write_asc("out.asc");
    std::string text = read_text_file(dir + "/out.asc");
    EXPECT_THAT(text, HasSubstr("#\n# 3D-File V1.0\n#\n#\n# Statistics:\n#\n# Objects: 8\n"
                                "# Total Faces: 21\n# Total Vertices: 25\n#\n\n\n\n"
                                "Named object: \"Camera 000\"\nCamera\n"
                                "Position: X: 120 Y: 0 Z: -80\n"));
    EXPECT_THAT(text, HasSubstr("Named object: \"Camera 002\"\nCamera\nPosition: X: -7 Y: 0 Z: 0\n"));
    EXPECT_THAT(text, HasSubstr("\n\n\nNamed object: \"Box_01\"\nFree-mesh, Vertices: 4      "
                                "Faces: 2\nDetail Level: 3\nVertex list:\n"
                                "Vertex 0:  X: 0.000000     Y: 0.000000     Z: 1.000000\n"));
    EXPECT_THAT(text, HasSubstr("Face 0: Num: 3   Vnum:0 :1 :2 \nMaterial: brick\n"
                                "U:12.3 V:0.0 U:200.1 V:255.0 U:-3.2 V:100.0 \n"));
    EXPECT_THAT(text, HasSubstr("Face 1: Num: 3   Vnum:0 :1 :4 \nMaterial: grau\n\n"));

    free_object_mem();
    read_asc("out.asc");
    expect_same_scene(before, snapshot());
    ASSERT_EQ(camera_count, int(cams.size()));
    for (size_t k = 0; k < cams.size(); k++) {
        EXPECT_EQ(cameras[k].p[0], std::trunc(cams[k].p[0]));
        EXPECT_EQ(cameras[k].p[1], std::trunc(cams[k].p[1]));
        EXPECT_EQ(cameras[k].p[2], 0.0f);
    }
}

// A free mesh with one face over all its points (textured when corners > 3) and a last
// untextured face, so that the next object's header directly follows a face without texture.
std::string long_face_mesh(const std::string& name, int corners)
{
    std::string s = "Named object: \"" + name + "\"\nFree-mesh, Vertices: " +
                    std::to_string(corners) + " Faces: 2\nVertex list:\n";
    for (int i = 0; i < corners; i++)
        s += "Vertex " + std::to_string(i) + ": X:" + std::to_string(i) + " Y:-" +
             std::to_string(i) + ".125 Z:1\n";
    s += "Face list:\nFace 0: Num: " + std::to_string(corners) + " Vnum";
    for (int i = 0; i < corners; i++)
        s += ":" + std::to_string(corners - 1 - i) + " ";
    s += "\nMaterial: brick\n";
    for (int i = 0; i < corners; i++)
        s += "U:" + std::to_string(200 + i % 50) + ".5 V:-" + std::to_string(100 + i) + ".3 ";
    return s + "\nFace 1: Num: 3 Vnum:0 :1 :2\nMaterial: grau\n";
}

TEST_F(Asc, AwkwardNamesAndLongFacesComeBackAsSaved)
{
    // Names holding the reader's keywords, quotes, and the longest name; faces whose lines
    // are far longer than 500 bytes (a textured face of 40 corners, one of 400).
    const char* names[] = {"U:", "u:1", "U:0V:0", "Material:", "Face", "Vnum:", "Detail",
                           "Vertex", "Named", "Camera", "Tri-mesh", "Gradient", "a\"b", "\"",
                           "", "ALongObjectNameOfMo", "x:1,5"};
    std::string text;
    int i = 0;
    for (const char* n : names) {
        (void)n;
        text += long_face_mesh("N" + std::to_string(i), i == 1 ? 400 : i % 2 ? 3 : 40);
        i++;
    }
    read_asc(scene(text).c_str());
    ASSERT_EQ(object_list.num_objects, std::size(names));
    i = 0;
    for (const char* n : names)
        std::strcpy(object_list.names[i++].name, n);
    const std::vector<SAVED_OBJECT> before = snapshot();
    ASSERT_EQ(before[1].faces[0].corners.size(), 400u);

    write_asc("out.asc");
    free_object_mem();
    read_asc("out.asc");
    expect_same_scene(before, snapshot());
}

TEST_F(Asc, NamesThatWouldNotReadBackAreNotSaved)
{
    read_asc((FIXTURES + "/free_scene.asc").c_str());
    write_file(dir + "/old.asc", "old\n");
    for (const char* name : {"Pages", "MyPage", "Car#1", "Box 01", "tab\there", "line\nfeed"}) {
        std::strcpy(object_list.names[1].name, name);
        testing::internal::CaptureStderr();
        write_asc("old.asc");
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  shown(std::string("Object name <") + name +
                        "> cannot be saved:\nno blanks, no \"#\" and no \"Page\"") + "\n");
        EXPECT_EQ(read_text_file(dir + "/old.asc"), "old\n") << name;
    }
}

TEST_F(Asc, OtherToolsFilesEmptyMeshesCapitalisationAndDecimalCommas)
{
    read_asc(scene("Named Object: \"Box\"\nTRI-MESH, VERTICES: 3 FACES: 1\nvertex list:\n"
                   "VERTEX 0: x: 1,5 y: -2,25 z: 3\nVertex 1: X: 0,0 Y: 1e1 Z: 7,\n"
                   "Vertex 2: X:2.5 Y:0 Z:1,0\nFACE LIST:\nface 0: a:2 b:1 c:0\n"
                   "Named object: \"Surfaces\"\nFree-Mesh, Vertices: 3 Faces: 1\n"
                   "detail level: 2\nVertex List:\nVertex 0: X:0 Y:0 Z:0\n"
                   "Vertex 1: X:1 Y:0 Z:0\nVertex 2: X:0 Y:1 Z:0\nFace List:\n"
                   "FACE 0: NUM: 3 VNUM:0 :2 :1\nMATERIAL: brick\nu:1,5 v:2 U:3 V:4,75 U:0 V:0\n"
                   "Named object: \"Empty\"\nTri-mesh, Vertices: 0     Faces: 0\n"
                   "Named object: \"Cam\"\nCAMERA\nPOSITION: X: -7,5 Y: 3 Z: 0,5\n"
                   "Named object: \"Lists\"\nTri-mesh, Vertices: 0     Faces: 0\n"
                   "Vertex list:\nFace list:\n"
                   "Named object: \"Last\"\nFree-mesh, Vertices: 0     Faces: 0\n")
                 .c_str());
    ASSERT_EQ(object_list.num_objects, 5u);
    const char* names[] = {"Box", "Surfaces", "Empty", "Lists", "Last"};
    for (int i = 0; i < 5; i++)
        EXPECT_STREQ(object_list.names[i].name, names[i]);
    const OBJECT* box = &object_list.objects[0];
    EXPECT_FLOAT_EQ(box->vectors[0].p[0], 1.5f);
    EXPECT_FLOAT_EQ(box->vectors[0].p[1], -2.25f);
    EXPECT_FLOAT_EQ(box->vectors[1].p[1], 10.0f);
    EXPECT_FLOAT_EQ(box->vectors[1].p[2], 7.0f); // a comma with no digits after it ends the number
    EXPECT_FLOAT_EQ(box->vectors[2].p[0], 2.5f);
    EXPECT_EQ(corner_index(box, 0, 0), 2u);
    const OBJECT* free = &object_list.objects[1];
    EXPECT_EQ(free->detail_level, 2u);
    EXPECT_STREQ(free->faces[0].material->material_name, "brick");
    EXPECT_EQ(corner_index(free, 0, 1), 2u);
    EXPECT_FLOAT_EQ(free->faces[0].vertices[0].t.p[0], 1.5f);
    EXPECT_FLOAT_EQ(free->faces[0].vertices[1].t.p[1], 4.75f);
    for (int i = 2; i < 5; i++) {
        EXPECT_EQ(object_list.objects[i].num_points, 0u);
        EXPECT_EQ(object_list.objects[i].num_faces, 0u);
    }
    ASSERT_EQ(camera_count, 1);
    EXPECT_FLOAT_EQ(cameras[0].p[0], 7.5f);
    EXPECT_FLOAT_EQ(cameras[0].p[1], -0.5f);
}

TEST_F(Asc, SceneWithoutCamerasCountsObjectsOnly)
{
    read_asc((FIXTURES + "/skipping.asc").c_str());
    write_asc("out.asc");
    std::string text = read_text_file(dir + "/out.asc");
    EXPECT_THAT(text, HasSubstr("# Objects: 4\n"));
    EXPECT_THAT(text, testing::Not(HasSubstr("Camera")));
}

TEST_F(Asc, FailedSaveKeepsTheOldFile)
{
    read_asc((FIXTURES + "/free_scene.asc").c_str());
    // Replacing fails: the target is a folder.
    std::filesystem::create_directory(dir + "/taken.asc");
    testing::internal::CaptureStderr();
    write_asc("taken.asc");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unable to write file <taken.asc>\n");
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/taken.asc"));
    // Creating fails: no such folder.
    testing::internal::CaptureStderr();
    write_asc("nowhere/x.asc");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unable to write file <nowhere/x.asc>\n");
    // Writing fails part way: the file size limit stops the output; the old file stays.
    write_file(dir + "/old.asc", "old contents\n");
    EXPECT_EXIT(
        {
            limit_file_size(100);
            write_asc("old.asc");
            std::exit(0);
        },
        testing::ExitedWithCode(0), HasSubstr("Unable to write file <old.asc>"));
    EXPECT_EQ(read_text_file(dir + "/old.asc"), "old contents\n");
    for (const auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_THAT(e.path().filename().string(), testing::Not(HasSubstr(".asc.")));
}

TEST_F(Asc, SavingGoesThroughALinkAndNeverOverAReadOnlyFile)
{
    read_asc((FIXTURES + "/free_scene.asc").c_str());
    std::filesystem::create_directory(dir + "/scenes");
    write_file(dir + "/scenes/real.asc", "old\n");
    std::filesystem::create_symlink("scenes/real.asc", dir + "/link.asc");
    write_asc("link.asc");
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "/link.asc"));
    EXPECT_THAT(read_text_file(dir + "/scenes/real.asc"), HasSubstr("Named object: "));
    // Read-only, even for root: refused with the writer's message, the file untouched.
    write_file(dir + "/ro.asc", "keep\n");
    std::filesystem::permissions(dir + "/ro.asc", std::filesystem::perms::owner_read |
                                                      std::filesystem::perms::group_read);
    testing::internal::CaptureStderr();
    write_asc("ro.asc");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unable to write file <ro.asc>\n");
    EXPECT_EQ(read_text_file(dir + "/ro.asc"), "keep\n");
}

struct InfoCase {
    const char* file;
    int code;
    const char* out; // expected standard output, or the text standard error must contain
};

TEST(AscInfo, EveryFixture)
{
    const InfoCase cases[] = {
        {"studio_box.asc", 0,
         "studio_box.asc\n"
         "  object \"Bo\"  points 8  faces 12  detail 0  materials 1\n"
         "  object \"Pyramid\"  points 4  faces 4  detail 0  materials 1\n"
         "  camera 0  -120.5 80.9 0.0\n"
         "  total  objects 2  points 12  faces 16  cameras 1\n"},
        {"free_scene.asc", 0,
         "free_scene.asc\n"
         "  object \"Quad\"  points 5  faces 2  detail 2  materials 2\n"
         "  object \"Tri\"  points 4  faces 1  detail 0  materials 1\n"
         "  camera 0  100.0 -20.0 0.0\n"
         "  total  objects 2  points 9  faces 3  cameras 1\n"},
        {"skipping.asc", 0,
         "skipping.asc\n"
         "  object \"Kept\"  points 3  faces 1  detail 0  materials 1\n"
         "  object \"\"  points 3  faces 1  detail 1  materials 1\n"
         "  object \"\"  points 3  faces 1  detail 0  materials 1\n"
         "  object \"ALongObjectNameOfMo\"  points 3  faces 1  detail 0  materials 1\n"
         "  total  objects 4  points 12  faces 4  cameras 0\n"},
        {"comments_only.asc", 0,
         "comments_only.asc\n  total  objects 0  points 0  faces 0  cameras 0\n"},
        {"broken_bad_vertex_index.asc", 255, "Vertices index failure in line 7"},
        {"broken_bad_face_index.asc", 255, "Face index failure in line 9"},
        {"broken_vnum_short.asc", 255, "Vnum - error"},
        {"broken_texture_short.asc", 255, "Texture - error"},
        {"broken_eof_in_vertex_list.asc", 255,
         "Unexpected end of file <broken_eof_in_vertex_list.asc> in line 5"},
        {"broken_camera_without_position.asc", 255, "Unexpected end of file"},
        {"broken_index_out_of_range.asc", 255, "Point index out of range in line 8"},
        {"broken_negative_count.asc", 255, "Bad vertex or face count in line 2"},
        {"broken_two_corners.asc", 255, "Face with fewer than 3 corners in line 8"},
        {"broken_bad_number.asc", 255, "Bad number in line 4"},
        {"broken_missing_material.asc", 255, "Can't load Material <material\\nixda.mat>"},
        {"missing.asc", 1, "Unable to open file <missing.asc>"},
    };
    // A copy of the fixtures, so that the run leaves nothing in the source tree.
    std::string tmp = make_temp_dir("ascinfo");
    std::filesystem::copy(FIXTURES, tmp, std::filesystem::copy_options::recursive);
    for (const InfoCase& c : cases) {
        SCOPED_TRACE(c.file);
        RUN_RESULT r = run_program(ZV_BINARY_DIR "/ascinfo", {c.file}, tmp);
        EXPECT_EQ(r.code, c.code);
        if (c.code == 0)
            EXPECT_EQ(r.out, c.out);
        else
            EXPECT_THAT(r.err, HasSubstr(c.out));
    }
    std::filesystem::remove_all(tmp);
}

TEST(AscInfo, SeveralFilesAndNoArguments)
{
    std::string tmp = make_temp_dir("ascinfo");
    RUN_RESULT r = run_program(ZV_BINARY_DIR "/ascinfo",
                               {FIXTURES + "/comments_only.asc", FIXTURES + "/skipping.asc"}, tmp);
    EXPECT_EQ(r.code, 0);
    EXPECT_THAT(r.out, HasSubstr("comments_only.asc\n  total  objects 0"));
    EXPECT_THAT(r.out, HasSubstr("skipping.asc\n  object \"Kept\""));
    r = run_program(ZV_BINARY_DIR "/ascinfo", {}, tmp);
    EXPECT_EQ(r.code, 2);
    std::filesystem::remove_all(tmp);
}

} // namespace
