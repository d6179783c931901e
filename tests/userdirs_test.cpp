// Where the program reads its data and writes its files: the build-folder rule, the XDG
// rules, the shipped table copied on the first run, and an installed tree raced in from an
// empty folder with an empty home.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "mylib/dosfile.h"
#include "mylib/userdirs.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

// Runs f in dir with the given variables set (the others of the list unset), then restores.
struct ENV_SCOPE {
    std::string cwd = fs::current_path().string();
    std::vector<std::pair<std::string, std::string>> saved;
    ENV_SCOPE(const std::string& dir, const std::vector<std::pair<const char*, const char*>>& vars)
    {
        for (const char* n : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "ZORVEX_XDG", "ZORVEX_DATA"}) {
            const char* v = std::getenv(n);
            saved.emplace_back(n, v ? v : std::string("\x01"));
            ::unsetenv(n);
        }
        for (auto& [n, v] : vars)
            ::setenv(n, v, 1);
        EXPECT_EQ(::chdir(dir.c_str()), 0);
        init_user_dirs();
    }
    ~ENV_SCOPE()
    {
        for (auto& [n, v] : saved)
            v == "\x01" ? ::unsetenv(n.c_str()) : ::setenv(n.c_str(), v.c_str(), 1);
        EXPECT_EQ(::chdir(cwd.c_str()), 0);
        init_user_dirs();
    }
};

struct DirCase {
    bool in_game_folder;
    std::vector<std::pair<const char*, const char*>> vars;
    const char* data_dir;   // expected user_data_dir, "H" standing for the home folder
    const char* config_dir; // expected user_config_dir
};

class Folders : public testing::TestWithParam<DirCase> {};

TEST_P(Folders, FollowTheBuildFolderAndXdgRules)
{
    const DirCase& c = GetParam();
    const std::string home = make_temp_dir("ud_home"), empty = make_temp_dir("ud_empty");
    std::vector<std::pair<const char*, const char*>> vars = c.vars;
    vars.emplace_back("HOME", home.c_str());
    ENV_SCOPE scope(c.in_game_folder ? ZV_GAME_DIR : empty, vars);
    auto expand = [&](std::string s) { return s[0] == 'H' ? home + s.substr(1) : s; };
    EXPECT_EQ(user_data_dir(), expand(c.data_dir));
    EXPECT_EQ(user_config_dir(), expand(c.config_dir));
    EXPECT_TRUE(fs::is_directory(user_data_dir())) << "made on first use";
    EXPECT_EQ(writes_in_current_folder(), std::string(c.data_dir) == ".");
}

INSTANTIATE_TEST_SUITE_P(
    Table, Folders,
    testing::Values(
        DirCase{true, {}, ".", "."},
        DirCase{true, {{"ZORVEX_XDG", "1"}}, "H/.local/share/zorvex", "H/.config/zorvex"},
        DirCase{false, {}, "H/.local/share/zorvex", "H/.config/zorvex"},
        DirCase{false, {{"XDG_DATA_HOME", "/tmp/zv_xdg_d"}, {"XDG_CONFIG_HOME", "/tmp/zv_xdg_c"}},
                "/tmp/zv_xdg_d/zorvex", "/tmp/zv_xdg_c/zorvex"},
        // Relative values are not XDG folders: the defaults hold.
        DirCase{false, {{"XDG_DATA_HOME", "rel/data"}, {"XDG_CONFIG_HOME", ""}},
                "H/.local/share/zorvex", "H/.config/zorvex"}));

TEST(Folders, DataFoundInTheDataFolderAndTheShippedTableCopiedOnce)
{
    const std::string home = make_temp_dir("ud_home"), empty = make_temp_dir("ud_empty");
    ENV_SCOPE scope(empty, {{"HOME", home.c_str()}, {"ZORVEX_DATA", ZV_GAME_DIR}});
    EXPECT_STREQ(game_data_dir(), ZV_GAME_DIR);
    EXPECT_EQ(dos_read_path("DATA\\Highscor.raw"), dos_path(ZV_GAME_DIR "/data/highscor.raw"));
    // A file to be written stays in the current folder.
    EXPECT_EQ(dos_path("circuit.asc"), "circuit.asc");
    const std::string table = user_copy_of("data\\highscor.hi", "highscor.hi");
    EXPECT_EQ(table, home + "/.local/share/zorvex/highscor.hi");
    EXPECT_EQ(read_text_file(table), read_text_file(ZV_GAME_DIR "/data/highscor.hi"));
    write_file(table, "mine");
    EXPECT_EQ(read_text_file(user_copy_of("data\\highscor.hi", "highscor.hi")), "mine")
        << "the player's table is never replaced by the shipped one again";
}

TEST(Install, RacesFromAnEmptyFolderAndWritesOnlyToTheUsersFolders)
{
    const std::string prefix = make_temp_dir("inst_prefix"), home = make_temp_dir("inst_home");
    const std::string run = make_temp_dir("inst_run");
    const RUN_RESULT inst = run_program("cmake", {"--install", ZV_BINARY_DIR, "--prefix", prefix}, run);
    ASSERT_EQ(inst.code, 0) << inst.err;
    for (const char* f : {"bin/zorvex", "share/zorvex/circuit.asc", "share/zorvex/material/shadetab.dat",
                          "share/zorvex/data/highscor.hi", "share/applications/zorvex.desktop",
                          "share/icons/hicolor/64x64/apps/zorvex.png"})
        EXPECT_TRUE(fs::exists(prefix + "/" + f)) << f;
    auto listing = [&] {
        std::vector<std::string> all;
        for (const auto& e : fs::recursive_directory_iterator(prefix))
            all.push_back(e.path().string() + " " + std::to_string(e.is_regular_file() ? fs::file_size(e) : 0));
        return all;
    };
    const std::vector<std::string> before = listing();
    write_file(run + "/race.script", "10 press Space\n35 press 3\n40 press Return\n"
                                     "6000 shot prompt.png\n6005 type Ann\n6010 press Return\n"
                                     "6020 press Escape\n6050 press Q\n6060 press Return\n");
    const RUN_RESULT r = run_program(prefix + "/bin/zorvex", {"circuit.asc"}, run,
                                     {"HOME=" + home, "XDG_DATA_HOME=", "XDG_CONFIG_HOME=", "ZORVEX_VIDEO=null",
                                      "ZORVEX_AUDIO=null", "ZORVEX_PROCESSOR=5", "ZORVEX_AUTOPILOT=1",
                                      "ZORVEX_SCRIPT=" + run + "/race.script"});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    const std::string table = read_text_file(home + "/.local/share/zorvex/highscor.hi");
    ASSERT_EQ(table.size(), 264u);
    EXPECT_NE(table.find("Ann"), std::string::npos) << "the race's result is in the player's table";
    EXPECT_EQ(read_text_file(prefix + "/share/zorvex/data/highscor.hi"),
              read_text_file(ZV_GAME_DIR "/data/highscor.hi"));
    EXPECT_EQ(listing(), before) << "nothing is written into the installed tree";
    EXPECT_TRUE(fs::exists(run + "/prompt.png"));
    EXPECT_FALSE(fs::exists(run + "/data")) << "nothing but the script's shots in the current folder";
}

TEST(Install, DesktopEntryIsValid)
{
    if (std::system("command -v desktop-file-validate >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "desktop-file-validate is not installed (deps.sh installs it)";
    const RUN_RESULT r = run_program("desktop-file-validate", {ZV_GAME_DIR "/desktop/zorvex.desktop"}, ".");
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(r.out + r.err, "");
}

} // namespace
