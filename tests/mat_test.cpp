// Material files: each type loaded into the library, broken files refused, the replace
// question, missing textures, the library's growth, and add_material's file read back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "3d_mat.h"
#include "settings.h"
#include "mylib/platform.h"
#include "mylib/script.h"
#include "mylib/vgaio.h"
#include "failing_write.h"
#include "fixture_files.h"
#include "run_program.h"
#include "scene.h"

namespace {

using testing::HasSubstr;

// Each test gets a fresh temporary home with a material folder holding two textures, and an empty
// global library. TearDown frees every entry and removes the folder, so no entry or file carries
// over to the next test.
class Materials : public testing::Test {
protected:
    std::string dir;
    std::string home;

    void SetUp() override
    {
        // mkdtemp rewrites the trailing XXXXXX in place, so the template must be a writable array
        // rather than a string literal.
        char tmpl[] = "/tmp/mat_testXXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        std::filesystem::create_directory(dir + "/material");
        home = dir;
        // home_dir points into the buffer of the member string home, so home must not be
        // reassigned while that pointer is in use; TearDown clears the pointer before the fixture
        // is destroyed.
        home_dir = home.data();
        // In these tests 1 answers the replace question with Cancel and 0 with Ok, so by default a
        // second file with an existing name is refused.
        replace_material_answer = 1;
        // The texel values 20 for asphalt and 85 for gras are the values MaterialTypes and the
        // replacement test read back.
        write_file(dir + "/material/asphalt.raw", texture_file(256, 256, 20));
        write_file(dir + "/material/gras.raw", texture_file(300, 256, 85));
    }

    void TearDown() override
    {
        // Colour entries keep a null texture, and free of a null pointer does nothing, so every
        // entry can be freed the same way.
        for (int i = 0; i < material_count; i++)
            std::free(material_list[i].texture);
        std::free(material_list);
        material_list = nullptr;
        material_count = 0;
        home_dir = nullptr;
        std::filesystem::remove_all(dir);
    }

    // Writes material/NAME.mat with the given text and returns its path.
    std::string mat(const char* name, const std::string& text) const
    {
        std::string p = dir + "/material/" + name + ".mat";
        write_file(p, text);
        return p;
    }

    // load_material with standard error captured into err.
    int load(const std::string& path, std::string* err = nullptr)
    {
        // Standard error is captured even when the caller passes no err, which keeps the refusal
        // messages out of the test output.
        testing::internal::CaptureStderr();
        const int r = load_material(path.c_str());
        const std::string e = testing::internal::GetCapturedStderr();
        if (err)
            *err = e;
        return r;
    }
};

// One row per material type. type is the expected flags value; color_int is checked for every type
// except 3, and color_float only for type 3, whose colour is read as a float.
struct TypeCase {
    const char* text;
    uint32_t type;
    int color_int;     // types 1 and 5
    float color_float; // type 3
    float shininess;
    const char* texture_name; // null for colour types
    uint8_t texel;
};

class MaterialTypes : public Materials, public testing::WithParamInterface<TypeCase> {};

TEST_P(MaterialTypes, FileBecomesTheNextEntry)
{
    const TypeCase& c = GetParam();
    // The file is named m, but the entry's name must come from the "Material red" line inside it.
    ASSERT_EQ(load(mat("m", c.text)), 1);
    ASSERT_EQ(material_count, 1);
    const MATERIAL& m = material_list[0];
    EXPECT_STREQ(m.material_name, "red");
    EXPECT_EQ(m.flags, c.type);
    EXPECT_EQ(m.shininess, c.shininess);
    // The colour is read with the float reader only for MAT_FLAT_COLOR. For example, the
    // flat-colour row expects 200.0f, while the constant-colour row expects the integer 200.
    if (c.type == MAT_FLAT_COLOR)
        EXPECT_EQ(material_color_float(m.color), c.color_float);
    else
        EXPECT_EQ(material_color_int(m.color), c.color_int);
    // Colour types must leave texture null; the early return skips the texture-name and texel
    // checks that apply only to textured types.
    if (!c.texture_name) {
        EXPECT_EQ(m.texture, nullptr);
        return;
    }
    EXPECT_STREQ(m.texture_name, c.texture_name);
    ASSERT_NE(m.texture, nullptr);
    // Index 65535 is the last byte of a 256 by 256 texture, so both ends of the buffer are checked
    // for the file's fill value.
    EXPECT_EQ(m.texture[0], c.texel);
    EXPECT_EQ(m.texture[65535], c.texel);
}

// The last row uses CR LF line ends, has no final newline and gives a negative shininess; it must
// still load as type 8 with shininess -3.
INSTANTIATE_TEST_SUITE_P(
    Types, MaterialTypes,
    testing::Values(
        TypeCase{"Material red\nConstant color\nColor: 200\n", 1, 200, 0, 0, nullptr, 0},
        TypeCase{"Material red\nConstant color no z-buffer\nColor: 7\n", 5, 7, 0, 0, nullptr, 0},
        TypeCase{"Material red\nFlat color\nColor: 200\nShininess: 12\n", 3, 0, 200.0f, 12, nullptr, 0},
        TypeCase{"Material red\nConstant texture\nTexture name: asphalt\n", 2, 0, 0, 0, "asphalt", 20},
        TypeCase{"Material red\nConstant masked texture\nTexture name: gras\n", 7, 0, 0, 0, "gras", 85},
        TypeCase{"Material red\nFlat texture\nTexture name: asphalt\nShininess: 9\n", 4, 0, 0, 9, "asphalt", 20},
        TypeCase{"Material red\r\nFlat masked texture\r\nTexture name: gras\r\nShininess: -3", 8, 0, 0, -3, "gras", 85}));

TEST_F(Materials, NameComesFromTheFirstLine)
{
    ASSERT_EQ(load(mat("foo", "Material bar\nConstant color\nColor: 1\n")), 1);
    EXPECT_STREQ(material_list[0].material_name, "bar");
}

TEST_F(Materials, LongNamesAreCutToEightCharacters)
{
    write_file(dir + "/material/verylong.raw", texture_file(256, 256, 3));
    // Both names are cut to eight characters, "verylongname" to "verylong" and "verylongtex" to
    // "verylong", which is why the texture file is named verylong.raw.
    ASSERT_EQ(load(mat("l", "Material verylongname\nFlat texture\nTexture name: verylongtex\nShininess: 1\n")), 1);
    EXPECT_STREQ(material_list[0].material_name, "verylong");
    EXPECT_STREQ(material_list[0].texture_name, "verylong");
}

TEST_F(Materials, BrokenFilesAreRefusedWithoutAnEntry)
{
    // Each text breaks one rule: exact spelling and case of the type line and keywords, one space
    // after Material, a non-empty name, a numeric colour, the line each type needs, and a final
    // newline.
    const char* broken[] = {
        "Material red\nConstant color \nColor: 1\n", // trailing blank on the type line
        "Material red\nConstant Color\nColor: 1\n",
        "Material red\n Flat color\nColor: 1\nShininess: 2\n",
        "Material red\nGouraud color\nColor: 1\n",
        "Materialred\nConstant color\nColor: 1\n",
        "material red\nConstant color\nColor: 1\n",
        "Material \nConstant color\nColor: 1\n",
        "Material red\nFlat color\nColor: 1\n",        // shininess missing
        "Material red\nConstant color\nColour: 1\n",
        "Material red\nConstant color\nColor: x\n",
        "Material red\nConstant texture\n",
        "Material red\nConstant color",
        "",
    };
    // One good entry is loaded first, so a count that stays at 1 shows that a refused file neither
    // appends an entry nor clears the library.
    ASSERT_EQ(load(mat("good", "Material good\nConstant color\nColor: 1\n")), 1);
    for (const char* text : broken) {
        std::string err;
        const std::string p = mat("bad", text);
        EXPECT_EQ(load(p, &err), 0) << text;
        // The refusal names the file's path between angle brackets.
        EXPECT_THAT(err, HasSubstr(shown("<" + p + ">\nis not a material file"))) << text;
        EXPECT_EQ(material_count, 1) << text;
    }
}

TEST_F(Materials, MissingFileFailsSilently)
{
    std::string err;
    // A file that cannot be opened returns 0 with nothing on standard error, unlike a malformed
    // file.
    EXPECT_EQ(load(dir + "/material/none.mat", &err), 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(material_count, 0);
}

TEST_F(Materials, BadTextureIsReportedAndAddsNothing)
{
    // A height of 255 makes flat.raw one row short. Its refusal uses the same "not found" message
    // as a texture that does not exist.
    write_file(dir + "/material/flat.raw", texture_file(256, 255, 1));
    ASSERT_EQ(load(mat("c", "Material c\nConstant color\nColor: 1\n")), 1);
    for (const char* tex : {"none", "flat"}) {
        std::string err;
        const std::string text = std::string("Material t\nFlat texture\nTexture name: ") + tex + "\nShininess: 4\n";
        EXPECT_EQ(load(mat("t", text), &err), 0);
        // The message's path is built from home with backslash separators, not from the
        // forward-slash path the fixture wrote.
        EXPECT_THAT(err, HasSubstr(shown("File\n<" + home + "\\material\\" + tex + ".raw>\n not found")));
        EXPECT_EQ(material_count, 1);
    }
}

TEST_F(Materials, LibraryGrowsByOneInLoadOrder)
{
    const char* names[] = {"grau", "rot", "weg", "gras"};
    for (int i = 0; i < 4; i++) {
        ASSERT_EQ(load(mat(names[i], std::string("Material ") + names[i] + "\nConstant color\nColor: " +
                                         std::to_string(i) + "\n")),
                  1);
        EXPECT_EQ(material_count, i + 1);
    }
    for (int i = 0; i < 4; i++) {
        EXPECT_STREQ(material_list[i].material_name, names[i]);
        // Colour i at index i shows that entries are appended in load order and each keeps its own
        // values.
        EXPECT_EQ(material_color_int(material_list[i].color), i);
    }
}

TEST_F(Materials, SameNameAsksBeforeReplacing)
{
    ASSERT_EQ(load(mat("a", "Material a\nConstant color\nColor: 1\n")), 1);
    ASSERT_EQ(load(mat("road", "Material road\nFlat texture\nTexture name: asphalt\nShininess: 5\n")), 1);
    ASSERT_EQ(load(mat("b", "Material b\nConstant color\nColor: 2\n")), 1);
    // The third file reuses the name road, which sits in the middle of the library, so an in-place
    // replacement can be told apart from an append.
    const std::string again = mat("road2", "Material road\nFlat color\nColor: 40\nShininess: 12\n");

    replace_material_answer = 1; // Cancel
    EXPECT_EQ(load(again), 0);
    EXPECT_EQ(material_count, 3);
    // After Cancel, entry 1 is still the flat texture with its texture buffer.
    EXPECT_EQ(material_list[1].flags, MAT_FLAT_TEXTURE);
    EXPECT_NE(material_list[1].texture, nullptr);

    replace_material_answer = 0; // Ok
    // With Ok the entry is overwritten at index 1: the count stays 3, the texture is gone, the
    // colour is 40.0f, and b is still at index 2.
    EXPECT_EQ(load(again), 1);
    EXPECT_EQ(material_count, 3);
    EXPECT_STREQ(material_list[1].material_name, "road");
    EXPECT_EQ(material_list[1].flags, MAT_FLAT_COLOR);
    EXPECT_EQ(material_list[1].texture, nullptr);
    EXPECT_EQ(material_color_float(material_list[1].color), 40.0f);
    EXPECT_STREQ(material_list[2].material_name, "b");
}

TEST_F(Materials, ReplacementWithAMissingTextureKeepsTheOldEntry)
{
    ASSERT_EQ(load(mat("road", "Material road\nFlat texture\nTexture name: asphalt\nShininess: 5\n")), 1);
    replace_material_answer = 0;
    // Ok is given, but the new texture does not exist, so the load fails before the old entry is
    // touched; its asphalt texel 20 is still readable.
    EXPECT_EQ(load(mat("r2", "Material road\nConstant texture\nTexture name: none\n")), 0);
    ASSERT_EQ(material_count, 1);
    EXPECT_EQ(material_list[0].flags, MAT_FLAT_TEXTURE);
    EXPECT_STREQ(material_list[0].texture_name, "asphalt");
    ASSERT_NE(material_list[0].texture, nullptr);
    EXPECT_EQ(material_list[0].texture[100], 20);
}

// On a graphics screen the question is a message box; the user's key decides. Run in a
// child process so that the screen and the script's clock stay out of the other tests.
TEST_F(Materials, ReplaceQuestionIsAskedOnTheScreen)
{
    const std::string first = mat("a", "Material road\nConstant color\nColor: 1\n");
    const std::string second = mat("b", "Material road\nConstant color\nColor: 2\n");
    const std::string script = dir + "/keys.txt";
    for (const char* key : {"O", "C"}) {
        write_file(script, std::string("3 press ") + key + "\n");
        // O answers Ok, so the second file's colour 2 and a result of 1 are expected; C keeps
        // colour 1 and a result of 0.
        const int expected_color = key[0] == 'O' ? 2 : 1;
        // Inside the child, replace_material_answer is set to the answer opposite to the key, so a
        // pass shows that the key on screen decided. Exit code 2 means the key script failed to
        // load, and 1 means a wrong result.
        EXPECT_EXIT(
            {
                ::setenv("ZORVEX_VIDEO", "null", 1);
                ::setenv("ZORVEX_AUDIO", "null", 1);
                ::unsetenv("ZORVEX_SCRIPT");
                platform_init();
                set_video_mode(MODE_640);
                load_material(first.c_str());
                replace_material_answer = 1 - (expected_color == 2); // must not be used
                if (!script_load(script.c_str()))
                    std::exit(2);
                const int r = load_material(second.c_str());
                const bool ok = r == (expected_color == 2) && material_count == 1 &&
                                material_color_int(material_list[0].color) == expected_color;
                std::exit(ok ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << "key " << key;
    }
}

// file is the exact text add_material must write. The shininess and colour values that a type does
// not use, such as shininess 7 for type 1, must not appear in that text.
struct AddCase {
    unsigned type;
    const char* texture;
    int shininess, color;
    const char* file;
};

class AddMaterial : public Materials, public testing::WithParamInterface<AddCase> {};

TEST_P(AddMaterial, WritesAFileThatReadsBackTheSame)
{
    const AddCase& c = GetParam();
    // add_material both writes material/red.mat under home and appends the entry to the library.
    ASSERT_EQ(add_material(c.type, "red", c.texture, c.shininess, c.color), 1);
    ASSERT_EQ(material_count, 1);
    EXPECT_EQ(read_text_file(dir + "/material/red.mat"), c.file);

    // The entry is copied because reloading with Ok overwrites entry 0 in place. Only the texture
    // pointer's null-ness is compared afterwards.
    const MATERIAL added = material_list[0];
    replace_material_answer = 0;
    ASSERT_EQ(load(dir + "/material/red.mat"), 1);
    ASSERT_EQ(material_count, 1);
    const MATERIAL& read = material_list[0];
    EXPECT_STREQ(read.material_name, added.material_name);
    EXPECT_STREQ(read.texture_name, added.texture_name);
    EXPECT_EQ(read.flags, added.flags);
    EXPECT_EQ(read.shininess, added.shininess);
    // The colour is compared byte for byte because it is read as a float for type 3 and as an
    // integer for the other types.
    EXPECT_EQ(std::memcmp(&read.color, &added.color, sizeof read.color), 0);
    EXPECT_EQ(read.texture != nullptr, added.texture != nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Types, AddMaterial,
    testing::Values(AddCase{1, "", 7, 200, "Material red\nConstant color\nColor: 200\n"},
                    AddCase{2, "asphalt", 0, 0, "Material red\nConstant texture\nTexture name: asphalt\n"},
                    AddCase{3, "", 12, 40, "Material red\nFlat color\nColor: 40\nShininess: 12\n"},
                    AddCase{4, "gras", 3, 0, "Material red\nFlat texture\nTexture name: gras\nShininess: 3\n"}));

// Four failures: a missing texture, an empty name (whose path becomes "\material\.mat"), type 6,
// and a removed material folder. None of them may add an entry.
TEST_F(Materials, AddMaterialFailuresLeaveTheLibraryAsItWas)
{
    std::string err;
    testing::internal::CaptureStderr();
    EXPECT_EQ(add_material(2, "m", "none", 0, 0), 0);
    EXPECT_EQ(add_material(3, "", "", 1, 1), 0);
    EXPECT_EQ(add_material(6, "six", "", 1, 1), 0);
    std::filesystem::remove_all(dir + "/material");
    EXPECT_EQ(add_material(1, "nodir", "", 0, 5), 0);
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(material_count, 0);
    EXPECT_THAT(err, HasSubstr(shown("File\n<" + home + "\\material\\none.raw>\n not found")));
    EXPECT_THAT(err, HasSubstr(shown("File\n<" + home + "\\material\\.mat>\nunable to create")));
    EXPECT_THAT(err, HasSubstr(shown("File\n<" + home + "\\material\\nodir.mat>\nunable to create")));
    // The missing texture is detected before m.mat is created, so no file is left behind.
    EXPECT_FALSE(std::filesystem::exists(dir + "/material/m.mat"));
}

TEST_F(Materials, FailedRewriteKeepsTheOldFile)
{
    const std::string text = "Material red\nConstant color\nColor: 9\n";
    const std::string old = mat("red", text);
    const std::string link = mat("link", "");
    std::filesystem::remove(link);
    // The link's target is relative to its own folder, so link.mat resolves to red.mat beside it.
    std::filesystem::create_symlink("red.mat", link);
    struct Case {
        const char* what;
        const char* name;
        mode_t mode;
        // 10 bytes is fewer than the text, so the write stops part way; 100000 is enough for the
        // text, so only the file mode can make those cases fail.
        size_t fits; // bytes the disk takes
    } cases[] = {
        {"the disk fills half-way", "red", 0644, 10},
        {"the file is read-only", "red", 0444, 100000},
        {"a link to a read-only file", "link", 0444, 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::chmod(old.c_str(), c.mode);
        FailingWrite disk(c.fits);
        testing::internal::CaptureStderr();
        EXPECT_EQ(add_material(1, c.name, "", 0, 5), 0);
        // The whole of standard error must be this one message and its newline.
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  shown("File\n<" + home + "\\material\\" + c.name + ".mat>\nunable to create") + "\n");
        // After each failure the old file's text is unchanged, even when part of the new text was
        // written.
        EXPECT_EQ(read_text_file(old), text);
        EXPECT_EQ(material_count, 0);
    }
    ::chmod(old.c_str(), 0644);
    // Through the link the file it points at is replaced; the link stays a link.
    ASSERT_EQ(add_material(1, "link", "", 0, 5), 1);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(read_text_file(old), "Material link\nConstant color\nColor: 5\n");
    // Four entries means no temporary file is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir + "/material"),
                            std::filesystem::directory_iterator()),
              4); // the two textures, the file and the link: no temporary file stays
}

TEST_F(Materials, DefaultMaterialIsEntryZeroFromTheCurrentDirectory)
{
    mat("grau", "Material grau\nFlat color\nColor: 16\nShininess: 15\n");
    const std::string cwd = std::filesystem::current_path();
    // load_default_material reads material/grau.mat relative to the current directory, so the test
    // moves into the home folder and moves back at the end.
    ASSERT_EQ(::chdir(dir.c_str()), 0);
    load_default_material();
    EXPECT_EQ(material_count, 1);
    EXPECT_STREQ(material_list[0].material_name, "grau");
    std::filesystem::remove(dir + "/material/grau.mat");
    for (int i = 0; i < material_count; i++)
        std::free(material_list[i].texture);
    material_count = 0;
    // Once grau.mat is gone, loading the default material ends the process with exit code 255.
    // EXPECT_EXIT runs the call in a child process, so this test still reaches the chdir back.
    EXPECT_EXIT(load_default_material(), testing::ExitedWithCode(255), "");
    ASSERT_EQ(::chdir(cwd.c_str()), 0);
}

} // namespace
