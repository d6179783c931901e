// Model import and export: polygons kept or cut, safe names, palette fitting, a textured
// cube as OBJ + MTL + PNG and a quad as glTF with an embedded picture imported and checked,
// bad input refused with nothing changed, user files never overwritten, and exports read
// back to the same geometry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "3d_img.h"
#include "3d_mat.h"
#include "modelio.h"
#include "palfit.h"
#include "settings.h"
#include "fixture_files.h"
#include "run_program.h"
#include "scene.h"

namespace fs = std::filesystem;
using testing::HasSubstr;

namespace {

// ---- fixtures written by the tests ----

void png_to_string(void* ctx, void* data, int size)
{
    static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), size_t(size));
}

// A w x h RGBA picture: squares of 8 pixels alternating between a and b.
std::string checker_png(int w, int h, const uint8_t* a, const uint8_t* b)
{
    // Holds four bytes per pixel in RGBA order; widening w to size_t before the multiply keeps the
    // byte count out of int arithmetic.
    std::vector<uint8_t> px(size_t(w) * h * 4);
    // The square index (x / 8 + y / 8) picks a when odd and b when even: pixel (0, 0) gives 0 and
    // takes b, pixel (8, 0) gives 1 and takes a, so the top left square is always b.
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            std::copy(((x / 8 + y / 8) % 2 ? a : b), ((x / 8 + y / 8) % 2 ? a : b) + 4,
                      &px[(size_t(y) * w + x) * 4]);
    // stb hands the encoded PNG over in chunks through png_to_string, which appends each one to
    // this string.
    std::string out;
    // The row stride is w * 4 bytes because the pixels are packed with four channels and no
    // padding.
    stbi_write_png_to_func(png_to_string, &out, w, h, 4, px.data(), w * 4);
    return out;
}

// CLEAR has alpha 0, so pictures that use it give masked texels on import; RED and WHITE are fully
// opaque.
const uint8_t RED[4] = {255, 0, 0, 255}, WHITE[4] = {255, 255, 255, 255}, CLEAR[4] = {0, 0, 0, 0};

// A cube of side 2 around the origin, +y up, three faces textured, three red.
const char CUBE_OBJ[] = R"(mtllib cube.mtl
o Cube
v -1 -1 1
v 1 -1 1
v 1 1 1
v -1 1 1
v -1 -1 -1
v 1 -1 -1
v 1 1 -1
v -1 1 -1
vt 0 0
vt 1 0
vt 1 1
vt 0 1
usemtl checker
f 1/1 2/2 3/3 4/4
f 6/1 5/2 8/3 7/4
f 2/1 6/2 7/3 3/4
usemtl red
f 5/1 1/2 4/3 8/4
f 4/1 3/2 7/3 8/4
f 5/1 6/2 2/3 1/4
)";

// checker has a map_Kd and imports as a textured material; red has only Kd and imports as a flat
// colour, 0.9 and 0.1 scaling to 230 and 26 out of 255.
const char CUBE_MTL[] = R"(newmtl checker
Kd 1 1 1
map_Kd checker.png
newmtl red
Kd 0.9 0.1 0.1
)";

// Standard base64 with '=' padding, used to embed the picture and the binary buffer as data URIs
// in the glTF text.
std::string base64(const std::string& in)
{
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
        // Each group of up to three input bytes goes into the top 24 bits of n; the cast through
        // uint8_t keeps bytes of 128 and above from sign extending.
        uint32_t n = uint32_t(uint8_t(in[i])) << 16;
        if (i + 1 < in.size()) n |= uint32_t(uint8_t(in[i + 1])) << 8;
        if (i + 2 < in.size()) n |= uint32_t(uint8_t(in[i + 2]));
        out += t[n >> 18 & 63];
        out += t[n >> 12 & 63];
        // When the last group is short, the missing sextets become '=': one byte left gives two
        // characters and "==", two bytes give three characters and "=".
        out += i + 1 < in.size() ? t[n >> 6 & 63] : '=';
        out += i + 2 < in.size() ? t[n & 63] : '=';
    }
    return out;
}

// Appends the sizeof v bytes of v's object representation as they lie in memory, to build the glTF
// binary buffer.
template <typename T> void put(std::string* s, T v)
{
    s->append(reinterpret_cast<const char*>(&v), sizeof v);
}

// A glTF quad in the ground plane (y = 0, +y up), two triangles, with its picture embedded
// as a data URI; the corner with texture point (0, 0) is at x = -1, z = -1.
std::string quad_gltf(const std::string& png)
{
    // The buffer layout matches the JSON below: 4 positions of 3 floats make 48 bytes at offset 0,
    // 4 texture points of 2 floats make 32 bytes at offset 48, and 6 uint16 indices make 12 bytes
    // at offset 80, 92 bytes in all.
    std::string bin;
    // Corner 0 at (-1, 0, -1) pairs with texture point (0, 0) in uv, the corner the glTF test
    // looks for after import.
    const float pos[4][3] = {{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}};
    const float uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (auto& p : pos) for (float c : p) put(&bin, c);
    for (auto& t : uv) for (float c : t) put(&bin, c);
    // Two triangles, 0-1-2 and 0-2-3, share the diagonal from corner 0 to corner 2.
    for (uint16_t i : {0, 1, 2, 0, 2, 3}) put(&bin, i);
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],
"nodes":[{"name":"Quad","mesh":0}],
"meshes":[{"name":"Quad","primitives":[{"attributes":{"POSITION":0,"TEXCOORD_0":1},"indices":2,"material":0}]}],
"materials":[{"name":"tiles","pbrMetallicRoughness":{"baseColorTexture":{"index":0}}}],
"textures":[{"source":0}],
"images":[{"uri":"data:image/png;base64,)" + base64(png) + R"("}],
"buffers":[{"byteLength":92,"uri":"data:application/octet-stream;base64,)" + base64(bin) + R"("}],
"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":48},{"buffer":0,"byteOffset":48,"byteLength":32},
{"buffer":0,"byteOffset":80,"byteLength":12}],
"accessors":[{"bufferView":0,"componentType":5126,"count":4,"type":"VEC3","min":[-1,0,-1],"max":[1,0,1]},
{"bufferView":1,"componentType":5126,"count":4,"type":"VEC2"},
{"bufferView":2,"componentType":5123,"count":6,"type":"SCALAR"}]})";
}

// ---- the scene around each test ----

class ModelIo : public testing::Test {
protected:
    // A fresh temporary folder per test; home_dir points into this string, so it must outlive
    // every import and export of the test.
    std::string dir;

    void SetUp() override
    {
        dir = make_temp_dir("modelio");
        // Imports write their .mat and .raw files into this material folder, which material_files
        // inspects.
        fs::create_directory(dir + "/material");
        // home_dir borrows dir's buffer rather than copying it; TearDown sets it back to nullptr
        // before dir is removed.
        home_dir = dir.data();
        // The default material as the start-up has it.
        material_list = static_cast<MATERIAL*>(std::calloc(1, sizeof(MATERIAL)));
        std::strcpy(material_list[0].material_name, "grau");
        material_list[0].flags = MAT_CONSTANT_COLOR;
        // With one entry, imported materials start at index 1; the tests that count materials rely
        // on this start.
        material_count = 1;
        write_file(dir + "/cube.obj", CUBE_OBJ);
        write_file(dir + "/cube.mtl", CUBE_MTL);
        // A 64 x 64 picture of 8-pixel squares whose top left square is WHITE, the b argument.
        write_file(dir + "/checker.png", checker_png(64, 64, RED, WHITE));
    }

    void TearDown() override
    {
        // Frees the imported objects and materials and then the default one, so the next test
        // starts from its own calloc.
        release_scene_and_default_material();
        home_dir = nullptr;
        fs::remove_all(dir);
    }

    std::string path(const char* name) const { return dir + "/" + name; }

    // The file names in the material folder, compared before and after an import to see which
    // files it created or left alone.
    std::set<std::string> material_files() const
    {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir + "/material"))
            names.insert(e.path().filename().string());
        return names;
    }

    // Releases the objects and the imported materials, keeping the default material.
    void clear_scene() { free_object_mem(); }
};

// Corner positions of every face, each face as a set, for comparing geometry across files.
std::multiset<std::set<std::tuple<float, float, float>>> face_shapes(const OBJECT& o)
{
    // A multiset because two faces may share the same corners; each face is a set so its corner
    // order and starting corner do not matter.
    std::multiset<std::set<std::tuple<float, float, float>>> all;
    for (uint32_t f = 0; f < o.num_faces; f++) {
        std::set<std::tuple<float, float, float>> corners;
        for (uint32_t k = 0; k < o.faces[f].num; k++) {
            // The face's vertex points into o.vertices; the pointer difference is the index of its
            // position in o.vectors.
            const VECTOR& p = o.vectors[o.faces[f].vertices[k].v - o.vertices];
            // Rounding to thousandths absorbs the small float drift of writing the numbers out as
            // text and reading them back.
            corners.insert({std::round(p.p[0] * 1000) / 1000, std::round(p.p[1] * 1000) / 1000,
                            std::round(p.p[2] * 1000) / 1000});
        }
        all.insert(corners);
    }
    return all;
}

} // namespace

// ---- polygons ----

TEST(SplitPolygon, KeepsPlanarConvexPolygonsAndCutsTheRest)
{
    // Index 7 is declared but used by no case below.
    const std::vector<VECTOR> pts = {
        {{0, 0, 0}}, {{2, 0, 0}}, {{2, 2, 0}}, {{0, 2, 0}},  // 0-3 square
        {{1, 1, 1}},                                       // 4 above the square's middle
        {{1, 0, 0}},                                       // 5 on the square's first edge
        {{1, 1, 0}},                                       // 6 the middle: a notch
        {{4, 0, 0}},                                       // 7 in line with 0 and 2... of x
    };
    // Each case gives the corner indices to pass, how many polygons must come out and the corner
    // count of the first of them.
    struct CASE {
        std::vector<uint32_t> corners;
        size_t faces;      // what comes out
        size_t first_size; // corners of the first face
    } cases[] = {
        {{0, 1, 2}, 1, 3},           // a triangle stays
        {{0, 1, 2, 3}, 1, 4},        // a flat convex square stays
        {{0, 1, 4, 3}, 2, 3},        // bent out of its plane: two triangles
        {{0, 5, 1, 2, 6, 3}, 4, 3},  // a notch makes it concave: four triangles
        {{0, 1, 1, 2, 2}, 1, 3},     // repeated corners dropped
        {{0, 5, 1}, 0, 0},           // no area at all
        {{0, 1, 0}, 0, 0},
    };
    for (const CASE& c : cases) {
        const auto out = split_polygon(pts, c.corners);
        // Only the count is checked for every case; the first polygon's size is looked at only
        // when something came out, since out[0] would not exist otherwise.
        ASSERT_EQ(out.size(), c.faces) << testing::PrintToString(c.corners);
        if (c.faces) {
            EXPECT_EQ(out[0].size(), c.first_size) << testing::PrintToString(c.corners);
        }
    }
}

TEST(SplitPolygon, StartsSoThatTheFirstThreeCornersSpanThePlane)
{
    // 0, 5, 1 lie on one line: the renderer would find no plane in them.
    const std::vector<VECTOR> pts = {{{0, 0, 0}}, {{2, 0, 0}}, {{2, 2, 0}}, {{0, 2, 0}}, {{0, 0, 0}},
                                     {{1, 0, 0}}};
    // Corners 0, 5 and 1 lie on one line, yet the pentagon must stay whole as 5 corners, only
    // reordered so that it starts elsewhere.
    const auto out = split_polygon(pts, {0, 5, 1, 2, 3});
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].size(), 5u);
    const VECTOR &a = pts[out[0][0]], &b = pts[out[0][1]], &c = pts[out[0][2]];
    // The z of the cross product of b - a and c - b is positive for a counter-clockwise turn, the
    // direction of the square 0-1-2-3 in the xy plane.
    const double cross_z = double(b.p[0] - a.p[0]) * (c.p[1] - b.p[1]) - double(b.p[1] - a.p[1]) * (c.p[0] - b.p[0]);
    EXPECT_GT(cross_z, 0) << "same turn as the polygon, and not zero";
}

TEST(SplitPolygon, AStarDrawnInOneStrokeIsCut)
{
    // Every corner of a pentagram turns the same way, yet it winds round twice.
    std::vector<VECTOR> pts;
    // Five points on the unit circle 72 degrees apart; visiting them as 0, 2, 4, 1, 3 traces the
    // star.
    for (int i = 0; i < 5; i++) {
        const double a = 2 * M_PI * i / 5;
        pts.push_back({{float(std::cos(a)), float(std::sin(a)), 0}});
    }
    const auto out = split_polygon(pts, {0, 2, 4, 1, 3});
    // The result must be nonempty and made of triangles only, so the star cannot pass as one
    // convex polygon.
    ASSERT_FALSE(out.empty());
    for (const auto& t : out)
        EXPECT_EQ(t.size(), 3u);
}

TEST(SplitPolygon, ALargeConvexPolygonBecomesTriangles)
{
    std::vector<VECTOR> pts;
    std::vector<uint32_t> corners;
    // A regular polygon with four corners more than a face may hold; although it is planar and
    // convex, it has to be cut.
    for (uint32_t i = 0; i < FACE_MAX_CORNERS + 4; i++) {
        const double a = 2 * M_PI * i / (FACE_MAX_CORNERS + 4);
        pts.push_back({{float(std::cos(a)), float(std::sin(a)), 0}});
        corners.push_back(i);
    }
    const auto out = split_polygon(pts, corners);
    // A polygon of n corners cut into triangles gives n - 2 of them, here FACE_MAX_CORNERS + 2.
    EXPECT_EQ(out.size(), FACE_MAX_CORNERS + 2);
    for (const auto& t : out)
        EXPECT_EQ(t.size(), 3u);
}

// Spaces, '#' and '"' become '_'; a name too long is cut to max characters; a taken name gets _2,
// then _3; the suffix fits by cutting the base: "abcdefgh" with max 8 becomes "abcdef_2".
TEST(SafeNames, MadeSafeForSceneFilesCutAndUnique)
{
    struct CASE {
        const char* wanted;
        size_t max;
        std::vector<std::string> taken;
        const char* name;
    } cases[] = {
        {"Box 01", 19, {}, "Box_01"},
        {"Pages", 19, {}, "pages"},
        {"road#1\"x", 19, {}, "road_1_x"},
        {"", 19, {}, "object"},
        {"a_very_long_object_name_indeed", 19, {}, "a_very_long_object_"},
        {"Road", 19, {"Road"}, "Road_2"},
        {"Road", 19, {"Road", "Road_2"}, "Road_3"},
        {"abcdefgh", 8, {"abcdefgh"}, "abcdef_2"},
    };
    // The last argument is the name used when the wanted one is empty.
    for (const CASE& c : cases)
        EXPECT_EQ(safe_unique_name(c.wanted, c.max, c.taken, "object"), c.name) << c.wanted;
}

// ---- palette fitting ----

TEST(PaletteFit, PaletteColoursMapToThemselvesAndAlphaToTheMask)
{
    // Every palette entry in the fitted range, turned to RGB and back, must map to an entry of
    // exactly the same colour.
    for (int i = FIT_FIRST; i <= FIT_LAST; i++) {
        uint8_t rgb[3], got[3];
        palette_rgb(i, rgb);
        palette_rgb(nearest_palette_color(rgb[0], rgb[1], rgb[2]), got);
        EXPECT_TRUE(std::equal(rgb, rgb + 3, got)) << "entry " << i;
    }
    // A 2 x 2 picture: transparent, red, white, half transparent.
    const uint8_t px[16] = {0, 0, 0, 0, 255, 0, 0, 255, 255, 255, 255, 255, 9, 9, 9, 100};
    uint8_t tex[TEXTURE_BYTES];
    // Expected true for this picture with transparent pixels; the dithering test below expects
    // false for a fully opaque one.
    EXPECT_TRUE(fit_texture(px, 2, 2, false, tex));
    // The 2 x 2 picture fills the 256 x 256 texture, texel index y * 256 + x, with the picture's
    // top row at texel row 0: pixel (0, 1) lands at row 255, column 0.
    EXPECT_EQ(tex[0], MASK_TEXEL);
    EXPECT_EQ(tex[255 * 256 + 0], nearest_palette_color(255, 255, 255)) << "bottom left";
    // Alpha 100 out of 255 still counts as transparent and gives the mask texel.
    EXPECT_EQ(tex[255 * 256 + 255], MASK_TEXEL) << "alpha 100 is transparent";
    EXPECT_EQ(tex[0 * 256 + 255], nearest_palette_color(255, 0, 0)) << "top right";
}

TEST(PaletteFit, DitheringMixesNeighboursAroundAnInBetweenColour)
{
    // Half way between two neighbours of the green ramp.
    uint8_t a[3], b[3];
    // Entries 84 and 85 are, as the comment above says, neighbours on the green ramp; their
    // integer average per channel lies between them.
    palette_rgb(84, a);
    palette_rgb(85, b);
    std::vector<uint8_t> px(16 * 16 * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        for (int c = 0; c < 3; c++)
            px[i + size_t(c)] = uint8_t((a[c] + b[c]) / 2);
        px[i + 3] = 255;
    }
    uint8_t plain[TEXTURE_BYTES], dithered[TEXTURE_BYTES];
    EXPECT_FALSE(fit_texture(px.data(), 16, 16, false, plain));
    fit_texture(px.data(), 16, 16, true, dithered);
    // Without dithering every texel takes the one nearest entry; with it, more than one entry
    // appears.
    EXPECT_EQ(std::set<uint8_t>(plain, plain + TEXTURE_BYTES).size(), 1u);
    EXPECT_GT(std::set<uint8_t>(dithered, dithered + TEXTURE_BYTES).size(), 1u);
}

// ---- import ----

TEST_F(ModelIo, TexturedCubeFromObjMtlPng)
{
    // Default options: scale 1 and the file's +y turned to the scene's +z.
    ASSERT_TRUE(import_model(path("cube.obj").c_str(), MODEL_OPTIONS{}));
    ASSERT_EQ(object_list.num_objects, 1u);
    EXPECT_STREQ(object_list.names[0].name, "Cube");
    const OBJECT& o = object_list.objects[0];
    // Eight corners for six faces of two materials: the import reuses each position instead of
    // adding one per face.
    EXPECT_EQ(o.num_points, 8u) << "corners shared across faces and materials";
    ASSERT_EQ(o.num_faces, 6u);
    // The radius is the distance from the origin to a corner such as (1, 1, 1): sqrt(1 + 1 + 1).
    EXPECT_FLOAT_EQ(o.radius, std::sqrt(3.0f));

    // The +y face of the file (its 5th) is the scene's top, +z.
    int top = -1;
    // Finds the face whose four corners all have scene z = 1; with +y turned to +z it is the
    // file's fifth face.
    for (uint32_t f = 0; f < 6; f++) {
        bool all_up = o.faces[f].num == 4;
        for (uint32_t k = 0; k < o.faces[f].num; k++)
            all_up = all_up && o.vectors[o.faces[f].vertices[k].v - o.vertices].p[2] == 1.0f;
        if (all_up)
            top = int(f);
    }
    ASSERT_GE(top, 0);
    EXPECT_GT(o.faces[top].plane.normal.p[2], 0) << "the top faces up: the winding survived";

    const MATERIAL* checker = o.faces[0].material;
    EXPECT_STREQ(checker->material_name, "checker");
    // Exactly the flat texture flag: the checker picture is fully opaque, so no mask flag is set.
    EXPECT_EQ(checker->flags, MAT_FLAT_TEXTURE);
    ASSERT_NE(checker->texture, nullptr);
    // 64 pixels to 256 texels: each 8-pixel square is 32 texels; the top left one is white.
    const int red = nearest_palette_color(255, 0, 0), white = nearest_palette_color(255, 255, 255);
    EXPECT_EQ(checker->texture[0], white);
    EXPECT_EQ(checker->texture[40], red);
    EXPECT_EQ(checker->texture[40 * 256 + 40], white);
    // Texture points: the file's (0, 0) is the bottom left texel (0, 255), (1, 1) is (255, 0).
    std::set<std::pair<float, float>> uv;
    for (uint32_t k = 0; k < 4; k++)
        uv.insert({o.faces[0].vertices[k].t.p[0], o.faces[0].vertices[k].t.p[1]});
    EXPECT_EQ(uv, (std::set<std::pair<float, float>>{{0, 255}, {255, 255}, {255, 0}, {0, 0}}));

    const MATERIAL* flat = o.faces[5].material;
    EXPECT_STREQ(flat->material_name, "red");
    EXPECT_EQ(flat->flags, MAT_FLAT_COLOR);
    // Kd 0.9 0.1 0.1 times 255 rounds to 230, 26, 26, and the stored colour must be the palette
    // entry nearest to that.
    EXPECT_EQ(int(material_color_float(flat->color)), nearest_palette_color(230, 26, 26));
    // The textured material writes a .mat and a .raw, the flat one only a .mat.
    EXPECT_EQ(material_files(), (std::set<std::string>{"checker.mat", "checker.raw", "red.mat"}));
}

TEST_F(ModelIo, GltfQuadWithEmbeddedPictureAndScale)
{
    // 16 x 16 squares of RED and CLEAR; the top left square is CLEAR, so texel 0 must be the mask
    // texel.
    write_file(path("quad.gltf"), quad_gltf(checker_png(16, 16, RED, CLEAR)));
    MODEL_OPTIONS opt;
    opt.scale = 10;
    ASSERT_TRUE(import_model(path("quad.gltf").c_str(), opt));
    ASSERT_EQ(object_list.num_objects, 1u);
    const OBJECT& o = object_list.objects[0];
    EXPECT_STREQ(object_list.names[0].name, "Quad");
    // Four positions from the indexed glTF, shared by both triangles.
    EXPECT_EQ(o.num_points, 4u);
    ASSERT_EQ(o.num_faces, 2u);
    const MATERIAL* m = o.faces[0].material;
    EXPECT_STREQ(m->material_name, "tiles");
    EXPECT_EQ(m->flags, MAT_FLAT_MASKED_TEXTURE) << "transparent texels";
    EXPECT_EQ(m->texture[0], MASK_TEXEL);
    // The corner at texture point (0, 0) lies at file x = -1, z = -1: scene (-10, 10, 0).
    bool found = false;
    for (uint32_t f = 0; f < 2; f++)
        for (uint32_t k = 0; k < 3; k++) {
            const VECTOR& p = o.vectors[o.faces[f].vertices[k].v - o.vertices];
            if (o.faces[f].vertices[k].t.p[0] == 0 && o.faces[f].vertices[k].t.p[1] == 0) {
                EXPECT_FLOAT_EQ(p.p[0], -10);
                EXPECT_FLOAT_EQ(p.p[1], 10);
                EXPECT_FLOAT_EQ(p.p[2], 0);
                found = true;
            }
        }
    EXPECT_TRUE(found);
    EXPECT_GT(o.faces[0].plane.normal.p[2], 0) << "the ground faces up";
}

TEST_F(ModelIo, JpegTextureFoundBesideTheModelUnderAForeignPath)
{
    std::vector<uint8_t> px(32 * 32 * 3);
    for (size_t i = 0; i < px.size(); i += 3)
        px[i] = 20, px[i + 1] = 40, px[i + 2] = 230;
    // A uniform blue JPEG at quality 95; JPEG is lossy, so the texel below is checked against
    // ranges, not an exact colour.
    ASSERT_TRUE(stbi_write_jpg(path("blue.jpg").c_str(), 32, 32, 3, px.data(), 95));
    write_file(path("j.obj"), "mtllib j.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl j\nf 1 2 3\n");
    // The texture path is an absolute Windows path that does not exist here; the import must find
    // blue.jpg by its name beside the model.
    write_file(path("j.mtl"), "newmtl j\nmap_Kd C:\\Users\\someone\\Pictures\\blue.jpg\n");
    ASSERT_TRUE(import_model(path("j.obj").c_str(), MODEL_OPTIONS{}));
    const MATERIAL* m = object_list.objects[0].faces[0].material;
    ASSERT_TRUE(m->texture);
    uint8_t rgb[3];
    // The centre texel, row 128, column 128, of the fitted texture.
    palette_rgb(m->texture[128 * 256 + 128], rgb);
    EXPECT_GT(rgb[2], 150);
    EXPECT_LT(rgb[0], 100);
}

TEST_F(ModelIo, ImportAppendsToTheSceneWithUniqueNames)
{
    ASSERT_TRUE(import_model(path("cube.obj").c_str(), MODEL_OPTIONS{}));
    // The same file twice: the second object must get a new name and reuse the materials from the
    // first.
    ASSERT_TRUE(import_model(path("cube.obj").c_str(), MODEL_OPTIONS{}));
    ASSERT_EQ(object_list.num_objects, 2u);
    EXPECT_STREQ(object_list.names[1].name, "Cube_2");
    // Three entries: the default one plus checker and red, each added once.
    EXPECT_EQ(material_count, 3) << "the same materials again: the entries are shared";
    EXPECT_EQ(object_list.objects[1].faces[0].material, object_list.objects[0].faces[0].material);
    EXPECT_EQ(material_files().size(), 3u) << "and no new files";
}

TEST_F(ModelIo, AUserFileOfTheSameNameIsNeverOverwritten)
{
    // A user's own checker.mat; the import must leave it as it is and store its material under
    // another name.
    const std::string mine = "Material checker\nConstant color\nColor: 5\n";
    write_file(dir + "/material/checker.mat", mine);
    ASSERT_TRUE(import_model(path("cube.obj").c_str(), MODEL_OPTIONS{}));
    EXPECT_EQ(read_text_file(dir + "/material/checker.mat"), mine);
    EXPECT_STREQ(object_list.objects[0].faces[0].material->material_name, "checker1");
    EXPECT_TRUE(fs::exists(dir + "/material/checker1.raw"));
}

TEST_F(ModelIo, BadInputIsRefusedWithOneMessageAndNothingChanged)
{
    // Truncated JSON, so the glTF cannot be parsed.
    write_file(path("broken.gltf"), "{\"asset\": {\"version\": \"2.0\"}, \"nodes\": [");
    // Only an 'l' line element and no 'f': points without faces.
    write_file(path("lines.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nl 1 2 3\n");
    write_file(path("nopic.obj"), "mtllib nopic.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl a\nf 1 2 3\n");
    write_file(path("nopic.mtl"), "newmtl a\nmap_Kd missing.png\n");
    write_file(path("badpic.obj"), "mtllib badpic.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl a\nf 1 2 3\n");
    write_file(path("badpic.mtl"), "newmtl a\nmap_Kd bad.png\n");
    // A valid PNG signature followed by junk, so the picture is found but cannot be decoded.
    write_file(path("bad.png"), "\x89PNG\r\n\x1a\nnot a picture");
    // A successful import first, so that there is state for the failing imports to leave
    // untouched.
    ASSERT_TRUE(import_model(path("cube.obj").c_str(), MODEL_OPTIONS{}));
    const std::set<std::string> files = material_files();
    const int32_t materials = material_count;
    struct CASE {
        const char* file;
        const char* says;
    } cases[] = {
        {"none.obj", "Unable to import"},
        {"broken.gltf", "Unable to import"},
        {"lines.obj", "holds no faces"},
        {"nopic.obj", "Texture <missing.png> not found."},
        {"badpic.obj", "Texture <bad.png> is broken."},
    };
    for (const CASE& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(import_model(path(c.file).c_str(), MODEL_OPTIONS{})) << c.file;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_THAT(err, HasSubstr(c.says)) << c.file;
        // Each failure writes exactly one line to stderr.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line: " << err;
        // A refused import adds no object, no material entry and no file.
        EXPECT_EQ(object_list.num_objects, 1u) << c.file;
        EXPECT_EQ(material_count, materials) << c.file;
        EXPECT_EQ(material_files(), files) << c.file;
    }
}

TEST_F(ModelIo, AConcaveFaceIsCutAndPlanarOnesStay)
{
    // An L-shaped floor (concave hexagon) and a square wall.
    write_file(path("l.obj"), "v 0 0 0\nv 2 0 0\nv 2 0 -1\nv 1 0 -1\nv 1 0 -2\nv 0 0 -2\n"
                              "v 0 1 0\nv 0 1 -2\nf 6 5 4 3 2 1\nf 1 2 7\no wall\nf 1 7 8 6\n");
    ASSERT_TRUE(import_model(path("l.obj").c_str(), MODEL_OPTIONS{}));
    uint32_t faces = 0, quads = 0;
    for (uint32_t i = 0; i < object_list.num_objects; i++)
        for (uint32_t f = 0; f < object_list.objects[i].num_faces; f++) {
            faces++;
            quads += object_list.objects[i].faces[f].num == 4;
        }
    // The concave hexagon is cut into 6 - 2 = 4 triangles; the triangle and the flat quad stay as
    // they are.
    EXPECT_EQ(faces, 4u + 1u + 1u) << "L in 4 triangles, a triangle, the wall";
    EXPECT_EQ(quads, 1u);
    // Without an mtllib every face takes material_list[0], the default material made in SetUp.
    for (uint32_t i = 0; i < object_list.num_objects; i++)
        EXPECT_EQ(object_list.objects[i].faces[0].material, &material_list[0])
            << "no material in the file: the default one";
}

// ---- export ----

TEST_F(ModelIo, ExportedObjAndGltfReadBackToTheSameGeometry)
{
    ASSERT_TRUE(import_model(path("cube.obj").c_str(), MODEL_OPTIONS{}));
    const auto shapes = face_shapes(object_list.objects[0]);
    std::vector<float> uv;
    // Each texture point becomes u + 1000 * v, one sortable number; with u and v in 0..255 no two
    // pairs collide.
    for (uint32_t f = 0; f < 6; f++)
        for (uint32_t k = 0; k < object_list.objects[0].faces[f].num; k++)
            uv.push_back(object_list.objects[0].faces[f].vertices[k].t.p[0] +
                         1000 * object_list.objects[0].faces[f].vertices[k].t.p[1]);
    fs::create_directory(dir + "/out");
    ASSERT_TRUE(export_model((dir + "/out/scene.obj").c_str()));
    ASSERT_TRUE(export_model((dir + "/out/scene.gltf").c_str()));
    // The OBJ export writes an MTL of the same base name and the texture as a PNG named after its
    // material.
    for (const char* f : {"scene.obj", "scene.mtl", "checker.png", "scene.gltf"})
        EXPECT_TRUE(fs::exists(dir + "/out/" + f)) << f;
    // No entry whose name starts with '.' may remain in the output folder after both exports.
    EXPECT_EQ(std::count_if(fs::directory_iterator(dir + "/out"), fs::directory_iterator{},
                            [](const fs::directory_entry& e) { return e.path().filename().string()[0] == '.'; }),
              0) << "no temporary folder left";

    // Drops the objects and imported materials but keeps the default one, so the re-import starts
    // as a fresh import would.
    clear_scene();
    ASSERT_TRUE(import_model((dir + "/out/scene.obj").c_str(), MODEL_OPTIONS{}));
    ASSERT_EQ(object_list.num_objects, 1u);
    EXPECT_STREQ(object_list.names[0].name, "Cube");
    EXPECT_EQ(object_list.objects[0].num_points, 8u);
    EXPECT_EQ(face_shapes(object_list.objects[0]), shapes);
    std::vector<float> uv2;
    for (uint32_t f = 0; f < 6; f++)
        for (uint32_t k = 0; k < object_list.objects[0].faces[f].num; k++)
            uv2.push_back(std::round(object_list.objects[0].faces[f].vertices[k].t.p[0]) +
                          1000 * std::round(object_list.objects[0].faces[f].vertices[k].t.p[1]));
    // Both lists are sorted, since faces and corners may come back in another order.
    std::sort(uv.begin(), uv.end());
    std::sort(uv2.begin(), uv2.end());
    EXPECT_EQ(uv2, uv);
    // The texture went out as its palette colours and comes back as the same texels.
    const MATERIAL* m = object_list.objects[0].faces[0].material;
    ASSERT_TRUE(m->texture);
    const MATERIAL* first = nullptr;
    // Without a break, the loop keeps the last entry named "checker" in material_list.
    for (int i = 0; i < material_count; i++)
        if (std::strcmp(material_list[i].material_name, "checker") == 0)
            first = &material_list[i];
    ASSERT_TRUE(first);
    EXPECT_EQ(std::memcmp(m->texture, first->texture, TEXTURE_BYTES), 0);

    clear_scene();
    ASSERT_TRUE(import_model((dir + "/out/scene.gltf").c_str(), MODEL_OPTIONS{}));
    ASSERT_EQ(object_list.num_objects, 1u);
    EXPECT_EQ(object_list.objects[0].num_points, 8u);
    // Eight shared corners again, but each of the six quads comes back as two triangles.
    EXPECT_EQ(object_list.objects[0].num_faces, 12u) << "glTF holds triangles";
}

namespace {

// Where each face of the scene faces, and whether it is textured: turned or mirrored
// geometry, or reversed corners, change it.
std::set<std::tuple<bool, int, int, int>> facing()
{
    std::set<std::tuple<bool, int, int, int>> out;
    for (uint32_t i = 0; i < object_list.num_objects; i++) {
        const OBJECT& o = object_list.objects[i];
        for (uint32_t f = 0; f < o.num_faces; f++) {
            const float* n = o.faces[f].plane.normal.p;
            // The plane normal is divided by its length before rounding, so its scale does not
            // matter.
            const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            // lround of each unit component gives -1, 0 or 1 for axis-aligned faces; the cube's
            // six faces give six distinct entries.
            out.insert({o.faces[f].material->texture != nullptr, int(std::lround(n[0] / len)),
                        int(std::lround(n[1] / len)), int(std::lround(n[2] / len))});
        }
    }
    return out;
}

} // namespace

TEST_F(ModelIo, EveryExportFormatKeepsWhereFacesFace)
{
    ASSERT_TRUE(import_model(path("cube.obj").c_str(), MODEL_OPTIONS{}));
    const auto before = facing();
    ASSERT_EQ(before.size(), 6u);
    // Each format round trip exports the scene, clears it and imports the export again, so
    // facing() must not change across formats.
    for (const char* name : {"/c.obj", "/c.gltf", "/c.glb", "/c.3ds"}) {
        ASSERT_TRUE(export_model((dir + name).c_str())) << name;
        clear_scene();
        ASSERT_TRUE(import_model((dir + name).c_str(), MODEL_OPTIONS{})) << name;
        EXPECT_EQ(facing(), before) << name;
    }
}

TEST_F(ModelIo, ExportRefusesAnEmptySceneAndUnknownTypes)
{
    // Nothing has been imported yet, so the scene holds no faces and the export must fail without
    // touching the existing file.
    write_file(path("keep.obj"), "old");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(export_model(path("keep.obj").c_str()));
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("holds no faces"));
    EXPECT_EQ(read_text_file(path("keep.obj")), "old");
    ASSERT_TRUE(import_model(path("cube.obj").c_str(), MODEL_OPTIONS{}));
    testing::internal::CaptureStderr();
    // An unknown extension is refused, and the message lists the four known ones.
    EXPECT_FALSE(export_model(path("scene.fbx").c_str()));
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr(".obj, .gltf, .glb or .3ds"));
    EXPECT_FALSE(fs::exists(path("scene.fbx")));
}
