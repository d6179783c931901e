// Material preview and the new-material dialogs, driven by scripts in-process: the colour
// grid, the shininess field, the texture requester, the name prompt, Cancel and Esc, and the
// panel's texts and swatch frame.
#include "gui_fixture.h"

#include <unistd.h>

#include <filesystem>

#include "editor/matdlg.h"
#include "fixture_files.h"
#include "settings.h"

namespace fs = std::filesystem;

// True when the text drawn at (x, y) in colour is exactly text: the pixels of that colour in
// its cells are the set bits of the font.
static ::testing::AssertionResult text_at(int x, int y, const std::string& text, int color)
{
    for (size_t k = 0; k < text.size(); k++)
        for (int r = 0; r < 8; r++)
            for (int b = 0; b < 8; b++) {
                const bool set = font8x8[uint8_t(text[k])][r] & (0x80 >> b);
                const int px = x + 8 * int(k) + b;
                if ((pixel(px, y + r) == color) != set)
                    return ::testing::AssertionFailure()
                           << "character " << k << " of \"" << text << "\" differs at (" << px
                           << ", " << y + r << ")";
            }
    return ::testing::AssertionSuccess();
}

class MatDialog : public ::testing::Test {
protected:
    std::string start, home;

    void SetUp() override
    {
        start = fs::current_path().string();
        home = fs::canonical(make_temp_dir("matdlg")).string();
        write_file(home + "/material/BRICK.RAW", texture_file(256, 256, 20));
        home_dir = home.data();
        gui_screen();
        move_mouse(600, 20);
    }

    void TearDown() override
    {
        EXPECT_EQ(fs::current_path().string(), start); // the requester's folder changes are undone
        EXPECT_EQ(::chdir(start.c_str()), 0);
        home_dir = nullptr;
        fs::remove_all(home);
    }
};

// Dialog places (screen pixels inside the buttons and the grid).
static const char* const OK_BUTTON = "410 124";
static const char* const CANCEL_BUTTON = "410 136";
static std::string click(int tick, const std::string& where)
{
    return std::to_string(tick) + " click left " + where + "\n";
}
// Ok, then the name typed into the prompt and confirmed.
static std::string ok_named(int tick, const char* name)
{
    return click(tick, OK_BUTTON) + std::to_string(tick + 10) + " type " + name + "\n" +
           std::to_string(tick + 20) + " press Return\n";
}

TEST_F(MatDialog, FlatColorTakesTheGridColourTheShininessAndTheName)
{
    // Colour 37 is column 2, row 5: x 186..191, y 157..162.
    gui_script(click(5, "188 159") + click(10, "180 259") + "15 type 12\n20 press Return\n" +
               ok_named(30, "RED"));
    MATERIAL m{};
    const auto before = screen_without_pointer();
    ASSERT_TRUE(mat_flat_color(&m));
    EXPECT_EQ(m.flags, MAT_FLAT_COLOR);
    EXPECT_EQ(material_color_float(m.color), 37.0f);
    EXPECT_EQ(m.shininess, 12.0f);
    EXPECT_STREQ(m.material_name, "RED");
    EXPECT_STREQ(m.texture_name, "");
    EXPECT_EQ(m.texture, nullptr);
    EXPECT_EQ(screen_without_pointer(), before); // the window is closed
}

TEST_F(MatDialog, GridPickShowsTheColourInThePreview)
{
    const std::string shot = make_temp_dir("matdlg_shot") + "/grid.png";
    gui_script(click(5, "188 159") + "8 shot " + shot + "\n" + click(12, CANCEL_BUTTON));
    MATERIAL m{};
    EXPECT_FALSE(mat_constant_color(&m));
    uint32_t* px = nullptr;
    int w = 0, h = 0;
    ASSERT_TRUE(read_png_rgb(shot.c_str(), &px, &w, &h));
    // The preview box (172, 242)-(282, 248) has the swatch's colour.
    EXPECT_EQ(px[245 * w + 200], px[159 * w + 188]);
    EXPECT_EQ(px[242 * w + 172], px[248 * w + 282]);
    EXPECT_NE(px[245 * w + 200], px[230 * w + 280]); // not colour 255 of the grid's corner
    std::free(px);
}

TEST_F(MatDialog, EmptyShininessIsZeroAndNothingPickedIsColourZero)
{
    gui_script(ok_named(5, "PLAIN"));
    MATERIAL m{};
    ASSERT_TRUE(mat_flat_color(&m));
    EXPECT_EQ(m.shininess, 0.0f);
    EXPECT_EQ(material_color_float(m.color), 0.0f);
}

TEST_F(MatDialog, TextureFromTheRequesterIsCutAtTheDot)
{
    // In the material folder the list is ".", "..", "BRICK.RAW": the file is row 2.
    gui_script(click(5, "280 124") + click(15, "300 255") + click(18, "300 255") +
               ok_named(30, "WALL"));
    MATERIAL m{};
    ASSERT_TRUE(mat_constant_texture(&m));
    EXPECT_STREQ(m.texture_name, "BRICK");
    EXPECT_EQ(m.flags, MAT_CONSTANT_TEXTURE);
    EXPECT_EQ(material_color_float(m.color), 0.0f);
    EXPECT_EQ(m.shininess, 0.0f);
}

TEST(MatDialogNames, TextureBaseName)
{
    struct { const char* file; const char* name; } cases[] = {
        {"BRICK.RAW", "BRICK"}, {"a.b.raw", "a"}, {"NODOT", "NODOT"},
        {"LONGNAME12.RAW", "LONGNAME1"}, // the first nine characters, no dot among them
        {"EIGHTCHR.RAW", "EIGHTCHR"},
    };
    for (const auto& c : cases) {
        char name[10];
        texture_base_name(c.file, name);
        EXPECT_STREQ(name, c.name) << c.file;
    }
}

TEST(MatDialogNames, GridColourAtTheGridsEdges)
{
    EXPECT_EQ(grid_color_at(172, 122), 0);
    EXPECT_EQ(grid_color_at(283, 233), 255);
    EXPECT_EQ(grid_color_at(188, 159), 37);
    EXPECT_EQ(grid_color_at(171, 122), -1);
    EXPECT_EQ(grid_color_at(284, 200), -1);
    EXPECT_EQ(grid_color_at(200, 234), -1);
    EXPECT_EQ(shininess_value(""), 0);
    EXPECT_EQ(shininess_value("x7"), 0);
    EXPECT_EQ(shininess_value("12"), 12);
}

// Cancel, Esc and a cancelled or empty name leave the record as it was.
struct CANCEL_CASE {
    int dialog;
    const char* script;
};

class MatDialogCancel : public MatDialog, public ::testing::WithParamInterface<CANCEL_CASE> {};

TEST_P(MatDialogCancel, LeavesTheRecordAlone)
{
    gui_script(GetParam().script);
    MATERIAL m;
    std::memset(&m, 0x5A, sizeof m);
    const MATERIAL before = m;
    EXPECT_FALSE(material_dialog(GetParam().dialog, &m));
    EXPECT_EQ(std::memcmp(&m, &before, sizeof m), 0);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, MatDialogCancel, ::testing::Values(
    CANCEL_CASE{0, "5 click left 410 136\n"},
    CANCEL_CASE{1, "5 click left 188 159\n10 click left 410 136\n"},
    CANCEL_CASE{2, "5 press Escape\n"},
    CANCEL_CASE{3, "5 key Left Alt down\n6 press c\n7 key Left Alt up\n"},
    // Ok, then Esc in the name prompt.
    CANCEL_CASE{1, "5 click left 410 124\n15 press Escape\n"},
    // Ok with an empty name: the error box, then nothing.
    CANCEL_CASE{0, "5 click left 410 124\n15 press Return\n25 press Return\n"}));

// ---- show_material ----

class MatPreview : public MatDialog {
protected:
    void SetUp() override
    {
        MatDialog::SetUp();
        material_list = static_cast<MATERIAL*>(std::calloc(3, sizeof(MATERIAL)));
        material_count = 3;
        MATERIAL& flat = material_list[0];
        std::strcpy(flat.material_name, "REDFLAT");
        flat.flags = MAT_FLAT_COLOR;
        flat.color.f = 40.0f;
        flat.shininess = 12.9f;
        MATERIAL& tex = material_list[1];
        std::strcpy(tex.material_name, "WALL");
        std::strcpy(tex.texture_name, "BRICK");
        tex.flags = MAT_FLAT_TEXTURE;
        tex.shininess = 3.0f;
        tex.texture = static_cast<uint8_t*>(std::malloc(65536));
        for (int i = 0; i < 65536; i++)
            tex.texture[i] = uint8_t(i & 255); // texel (u, v) has colour u
        MATERIAL& plain = material_list[2];
        std::strcpy(plain.material_name, "GREY");
        plain.flags = MAT_CONSTANT_COLOR;
        plain.color.i = 255;
    }

    void TearDown() override
    {
        std::free(material_list[1].texture);
        std::free(material_list);
        material_list = nullptr;
        material_count = 0;
        MatDialog::TearDown();
    }
};

TEST_F(MatPreview, FlatColourShowsItsLinesAndFramesSwatch40)
{
    show_material(0);
    hidemouse();
    EXPECT_TRUE(text_at(270, 250, "Flat Color      ", 247));
    EXPECT_TRUE(text_at(270, 262, "REDFLAT", 247));
    EXPECT_TRUE(text_at(270, 280, "Color:      40", 247));
    EXPECT_TRUE(text_at(270, 292, "Shininess:  12", 247));
    // Swatch 40 is column 2, row 8: framed from (284, 396) to (290, 402) in white.
    for (int d = 0; d <= 6; d++) {
        EXPECT_EQ(pixel(284 + d, 396), 241);
        EXPECT_EQ(pixel(284 + d, 402), 241);
        EXPECT_EQ(pixel(284, 396 + d), 241);
        EXPECT_EQ(pixel(290, 396 + d), 241);
    }
    EXPECT_EQ(pixel(287, 399), 40);
    EXPECT_EQ(pixel(293, 399), 56); // the next column's swatch (48 + 8), unframed
    // No texture: the raised box with its label.
    EXPECT_TRUE(text_at(131 - 40, 349, "No Texture", 247));
    showmouse();
}

TEST_F(MatPreview, TextureIsDrawnWholeAtItsPlaceAndColourTypesShowNoShininess)
{
    show_material(1);
    hidemouse();
    EXPECT_EQ(pixel(4, 201), 0);
    EXPECT_EQ(pixel(259, 201), 255);
    EXPECT_EQ(pixel(4 + 100, 456), 100);
    EXPECT_TRUE(text_at(270, 250, "Flat Texture  ", 247));
    EXPECT_TRUE(text_at(270, 292, "Shininess:   3", 247));
    EXPECT_TRUE(text_at(270, 280, "        ", 247)); // no colour line for a texture
    show_material(2);
    hidemouse();
    EXPECT_TRUE(text_at(270, 250, "Constant Color  ", 247));
    EXPECT_TRUE(text_at(270, 280, "Color:     255", 247));
    EXPECT_TRUE(text_at(270, 292, "              ", 247));
    EXPECT_EQ(pixel(377, 447), 255);
    EXPECT_EQ(pixel(375 + 6, 445 + 6), 241); // the frame's far corner
    showmouse();
    showmouse();
}

TEST_F(MatPreview, IndexOutsideTheLibraryDrawsNothing)
{
    const auto before = screen_copy();
    show_material(3);
    show_material(-1);
    EXPECT_EQ(screen_copy(), before);
}
