// File requester: the sorted list of a temporary tree, navigation by double clicks, Ok,
// Cancel, Esc, paging, the Drives dialog, long names and paths that do not fit.
#include "gui_fixture.h"

#include <unistd.h>

#include <filesystem>

#include "3d_filereq.h"

namespace fs = std::filesystem;

// The tree: a.asc (6 bytes), B.ASC, c.txt, .hidden.asc, sub/{d.asc, averyveryverylongname.asc},
// zdir/, many/{f00.asc .. f29.asc} and a directory whose path is longer than 99 characters.
class FileRequest : public ::testing::Test {
protected:
    std::string root, start, long_dir;
    FILEREQUEST fr{};

    void SetUp() override
    {
        start = fs::current_path().string();
        root = fs::canonical(make_temp_dir("gui_files")).string();
        write_file(root + "/a.asc", "hello\n");
        write_file(root + "/B.ASC", "");
        write_file(root + "/c.txt", "");
        write_file(root + "/.hidden.asc", "");
        write_file(root + "/sub/d.asc", "");
        write_file(root + "/sub/averyveryverylongname.asc", "");
        fs::create_directories(root + "/zdir");
        char name[16];
        for (int i = 0; i < 30; i++) {
            std::snprintf(name, sizeof name, "/many/f%02d.asc", i);
            write_file(root + name, "");
        }
        long_dir = "long" + std::string(100, 'x');
        fs::create_directories(root + "/" + long_dir);
        ASSERT_EQ(::chdir(root.c_str()), 0);
        gui_screen();
        init_file_request(&fr, SCREEN_CENTERX - 38, SCREEN_CENTERY - 38, SCREEN_WIDTH - 78, SCREEN_HEIGHT - 78);
        std::snprintf(fr.file_name, sizeof fr.file_name, "keep");
        std::snprintf(fr.file_path, sizeof fr.file_path, "keep");
    }

    void TearDown() override
    {
        EXPECT_EQ(::chdir(start.c_str()), 0);
        fs::remove_all(root);
    }

    // Runs the requester under a script; the rows are 10 pixels apart from y 232.
    int run(const std::string& script)
    {
        gui_script(script);
        return file_request(&fr, "Load File", "*.asc");
    }
};

// Where the user clicks: row r of the list, and the three buttons.
static std::string row(int r)
{
    return "300 " + std::to_string(235 + 10 * r);
}
static const char* const OK = "500 235";
static const char* const CANCEL = "500 247";
static const char* const DRIVES = "500 262";

static std::string click(int tick, const std::string& where)
{
    return std::to_string(tick) + " click left " + where + "\n";
}

TEST_F(FileRequest, GeometryFromTheWindow)
{
    EXPECT_EQ(fr.x1, 281);
    EXPECT_EQ(fr.fx1, 291);
    EXPECT_EQ(fr.fy1, 231);
    EXPECT_EQ(fr.fx2, 482);
    EXPECT_EQ(fr.fy2, 382);
    EXPECT_EQ(fr.ok_x, 492);
    EXPECT_EQ(fr.ca_y, 243);
    EXPECT_EQ(fr.ty, 387);
    EXPECT_EQ(fr.tx2, 482);
    EXPECT_STREQ(fr.file_name, "keep"); // results untouched
}

TEST_F(FileRequest, ListHasDirectoriesFirstThenMatchingFilesBytewise)
{
    FILE_ENTRY* list = nullptr;
    const int n = read_files(root.c_str(), &list, "*.asc");
    std::vector<std::string> names;
    for (int i = 0; i < n; i++)
        names.push_back(list[i].fname);
    const std::vector<std::string> expected = {".", "..", "longxxxxxxx~", "many", "sub", "zdir", "B.ASC", "a.asc"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(list[2].real_name, long_dir);
    EXPECT_EQ(list[0].flags & 16, 16u);
    EXPECT_EQ(list[7].flags & 16, 0u);
    EXPECT_EQ(list[7].fsize, 6u);
    EXPECT_EQ(read_files((root + "/nothing").c_str(), &list, "*.asc"), 0);
    EXPECT_EQ(list, nullptr);
}

TEST_F(FileRequest, AWildcardMayListSeveralPatterns)
{
    FILE_ENTRY* list = nullptr;
    const int n = read_files(root.c_str(), &list, "*.txt;*.asc");
    std::vector<std::string> files;
    for (int i = 0; i < n; i++)
        if (!(list[i].flags & 16))
            files.push_back(list[i].fname);
    EXPECT_EQ(files, (std::vector<std::string>{"B.ASC", "a.asc", "c.txt"}));
    std::free(list);
}

TEST_F(FileRequest, ClickAndOkReturnTheFileAndItsDirectory)
{
    EXPECT_EQ(run(click(5, row(7)) + click(10, OK)), 1);
    EXPECT_STREQ(fr.file_name, "a.asc");
    EXPECT_EQ(fr.file_path, root);
}

TEST_F(FileRequest, DoubleClicksEnterADirectoryAndChooseALongNamedFile)
{
    // sub is row 4; in it the long name is row 2, shown cut, given back whole.
    EXPECT_EQ(run(click(5, row(4)) + click(10, row(4)) + click(20, row(2)) + click(25, row(2))), 1);
    EXPECT_STREQ(fr.file_name, "averyveryverylongname.asc");
    EXPECT_EQ(fr.file_path, root + "/sub");
    EXPECT_EQ(fs::current_path().string(), root + "/sub");
    EXPECT_EQ(clock_ticks(), 26u);
}

TEST_F(FileRequest, DoubleClickOnDotDotShowsTheParent)
{
    ASSERT_EQ(::chdir("sub"), 0);
    EXPECT_EQ(run(click(5, row(1)) + click(10, row(1)) + click(20, row(7)) + click(25, row(7))), 1);
    EXPECT_STREQ(fr.file_name, "a.asc"); // row 7 of the parent's list, from the top
    EXPECT_EQ(fr.file_path, root);
}

TEST_F(FileRequest, ClickOnAnotherRowWithinTheDoubleClickTimeIsIgnored)
{
    EXPECT_EQ(run(click(5, row(6)) + click(10, row(7)) + click(15, OK)), 1);
    EXPECT_STREQ(fr.file_name, "B.ASC");
}

TEST_F(FileRequest, SlowSecondClickDoesNotOpen)
{
    // 25 polls after the first click the directory stays closed; the click then selects.
    EXPECT_EQ(run(click(5, row(4)) + click(30, row(4)) + click(40, OK)), 1);
    EXPECT_STREQ(fr.file_name, "sub");
    EXPECT_EQ(fr.file_path, root);
}

TEST_F(FileRequest, CancelKeepsTheResultsButNotTheDirectory)
{
    EXPECT_EQ(run(click(5, row(4)) + click(10, row(4)) + click(20, row(3)) + click(30, CANCEL)), 0);
    EXPECT_STREQ(fr.file_name, "keep");
    EXPECT_STREQ(fr.file_path, "keep");
    EXPECT_EQ(fs::current_path().string(), root + "/sub");
}

TEST_F(FileRequest, EscapeCancels)
{
    EXPECT_EQ(run("5 press Escape\n"), 0);
    EXPECT_STREQ(fr.file_name, "keep");
}

TEST_F(FileRequest, OkWithoutAChoiceGivesAnEmptyName)
{
    EXPECT_EQ(run(click(5, OK)), 1);
    EXPECT_STREQ(fr.file_name, "");
}

TEST_F(FileRequest, PagingAndEmptyRows)
{
    ASSERT_EQ(::chdir("many"), 0);
    // 32 entries (".", "..", f00 .. f29) in 15 rows: Page Down 15, 17 (not beyond), Page Up 2.
    std::string s = "3 press Page Down\n6 press Page Down\n9 press Page Down\n" + click(12, row(0)) +
                    click(40, OK);
    EXPECT_EQ(run(s), 1);
    EXPECT_STREQ(fr.file_name, "f15.asc");
    s = "3 press Page Down\n6 press Page Down\n9 press Page Up\n" + click(12, row(14)) + click(40, OK);
    EXPECT_EQ(run(s), 1);
    EXPECT_STREQ(fr.file_name, "f14.asc");
    ASSERT_EQ(::chdir(".."), 0);
    // 8 entries: Page Down stays at the top, clicks below the last entry do nothing.
    std::snprintf(fr.file_name, sizeof fr.file_name, "keep");
    EXPECT_EQ(run("3 press Page Down\n" + click(6, row(0)) + click(30, row(10)) + click(40, OK)), 1);
    EXPECT_STREQ(fr.file_name, ".");
}

TEST_F(FileRequest, TooLongPathIsRefusedWithAMessage)
{
    // The long directory is row 2; entering it shows a message box, closed with Return.
    EXPECT_EQ(run(click(5, row(2)) + click(10, row(2)) + "20 press Return\n" + click(30, CANCEL)), 0);
    EXPECT_EQ(fs::current_path().string(), root);
    EXPECT_EQ(clock_ticks(), 31u);
}

TEST_F(FileRequest, DrivesOffersTheRoot)
{
    EXPECT_EQ(run(click(5, DRIVES) + "10 press r\n" + click(20, row(0)) + click(30, OK)), 1);
    EXPECT_EQ(fs::current_path().string(), "/");
    EXPECT_STREQ(fr.file_path, "/");
    EXPECT_STREQ(fr.file_name, ".");
}

TEST(FileRequestDrawing, PathLineShowsTheTail)
{
    gui_screen();
    move_mouse(600, 400);
    show_input_line(0, 50, 0, "abcdefghij"); // room for (50 - 3) / 8 = 5 characters
    gr_setcolor(241);
    textxy("fghij", 2, 101);
    hidemouse();
    for (int y = 1; y <= 8; y++)
        for (int x = 2; x < 42; x++)
            EXPECT_EQ(pixel(x, y) == 241, pixel(x, y + 100) == 241) << x << "," << y;
    showmouse();
}
