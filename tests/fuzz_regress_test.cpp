// fuzz_regress: runs every fuzz target, built without libFuzzer, over the inputs a fuzzer
// once found to fail (tests/fuzz/regress/TARGET) and over its seeds from the game's own data
// and the fixtures, so that what was fixed once stays fixed and real data stays accepted.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/run_program.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> target_names()
{
    std::vector<std::string> names;
    std::stringstream s(ZV_FUZZ_TARGETS);
    std::string name;
    while (std::getline(s, name, ','))
        names.push_back(name);
    return names;
}

// What seeds each target from the game folder (made by mkassets) and the fixtures.
std::vector<std::string> seeds(const std::string& target)
{
    const std::string game = ZV_GAME_DIR, src = ZV_SOURCE_DIR;
    std::vector<std::string> paths;
    auto add_ext = [&](const std::string& dir, const std::string& ext) {
        if (!fs::is_directory(dir))
            return;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ext)
                paths.push_back(e.path().string());
    };
    if (target == "read_asc") {
        add_ext(game, ".asc");
        add_ext(src + "/tests/fixtures/asc", ".asc");
    } else if (target == "material") {
        add_ext(game + "/material", ".mat");
        add_ext(src + "/tests/fixtures/asc/material", ".mat");
    } else if (target == "hsi") {
        add_ext(game + "/material", ".raw");
        add_ext(game + "/data", ".raw");
    } else if (target == "raw") {
        add_ext(game + "/data", ".raw");
        add_ext(game + "/material", ".dat");
    } else if (target == "highscore") {
        add_ext(game + "/data", ".hi");
    } else if (target == "module") {
        add_ext(game + "/data", ".xm");
    }
    const std::string own = src + "/tests/fuzz/seeds/" + target;
    if (fs::is_directory(own))
        paths.push_back(own);
    return paths;
}

class FuzzRegress : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzRegress, KeptInputsAndSeedsRunClean)
{
    const std::string target = GetParam();
    std::vector<std::string> inputs = seeds(target);
    const std::string kept = std::string(ZV_SOURCE_DIR) + "/tests/fuzz/regress/" + target;
    if (fs::is_directory(kept))
        inputs.push_back(kept);
    ASSERT_FALSE(inputs.empty()) << "no inputs for " << target;
    const std::string dir = make_temp_dir("fuzzregress");
    RUN_RESULT r = run_program(std::string(ZV_BINARY_DIR) + "/fuzzrun_" + target, inputs, dir,
                               {"TMPDIR=" + dir});
    fs::remove_all(dir);
    // The last input named on standard error is the one that failed.
    EXPECT_EQ(r.code, 0) << r.err.substr(r.err.size() > 4000 ? r.err.size() - 4000 : 0);
    EXPECT_NE(r.out.find(" inputs ran"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegress, ::testing::ValuesIn(target_names()),
                         [](const auto& info) { return info.param; });

} // namespace
