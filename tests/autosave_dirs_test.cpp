// Autosaves of an installed editor: they go to the user's data folder, never beside the
// scene, named after the scene's whole path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "editor/autosave.h"
#include "mylib/userdirs.h"
#include "run_program.h"

TEST(AutosaveHome, InstalledAutosavesLiveAmongTheUsersDataNamedByTheScenesPath)
{
    const std::string home = make_temp_dir("autosave_home");
    const std::string work = make_temp_dir("autosave_work");
    ASSERT_EQ(::chdir(work.c_str()), 0);
    ::setenv("ZORVEX_XDG", "1", 1);
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    init_user_dirs();
    ASSERT_FALSE(writes_in_current_folder());
    const std::string path = autosave_path("my track%1.asc");
    const std::string folder = home + "/zorvex/autosave/";
    ASSERT_EQ(path.rfind(folder, 0), 0u) << path;
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // The name holds the scene's whole path, so two scenes of one name in two folders differ.
    EXPECT_NE(path.find("my track%%1.asc.autosave"), std::string::npos) << path;
    EXPECT_NE(autosave_path("/elsewhere/my track%1.asc"), path);
    EXPECT_EQ(autosave_path(work + "/my track%1.asc"), path);
    ::unsetenv("ZORVEX_XDG");
    ::unsetenv("XDG_DATA_HOME");
    init_user_dirs();
}
