// safefile_test: whole-file replacement: contents and modes, a write that fails half-way,
// symbolic links written through, read-only targets refused (for root as well).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "failing_write.h"
#include "mylib/safefile.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

class SafeFile : public testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        dir = make_temp_dir("safefile");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { fs::remove_all(dir); }

    bool save(const std::string& path, const std::string& text)
    {
        SAFE_FILE f;
        if (!safe_open(&f, path.c_str()))
            return false;
        safe_printf(&f, "%s", text.substr(0, text.size() / 2).c_str());
        safe_write(&f, text.data() + text.size() / 2, text.size() - text.size() / 2);
        return safe_commit(&f);
    }
    int entries() const
    {
        int n = 0;
        for ([[maybe_unused]] const auto& e : fs::recursive_directory_iterator(dir))
            n++;
        return n;
    }
};

mode_t mode_of(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST_F(SafeFile, NewAndReplacedFilesGetTheWholeTextAndTheirMode)
{
    const std::string path = dir + "/a.txt";
    const std::string big(100000, 'z'); // longer than one formatted piece
    ASSERT_TRUE(save(path, big));
    EXPECT_EQ(read_text_file(path), big);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(mode_of(path), 0666 & ~mask);
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(save(path, "second\n"));
    EXPECT_EQ(read_text_file(path), "second\n");
    EXPECT_EQ(mode_of(path), 0640u);
    EXPECT_EQ(entries(), 1); // no temporary file stays
}

TEST_F(SafeFile, AWriteThatRunsOutOfSpaceLeavesTheOldFileWhole)
{
    const std::string path = dir + "/a.txt";
    write_file(path, "old\n");
    const std::string text(5000, 'n');
    for (size_t fits : {size_t(0), size_t(1), size_t(2500), size_t(4999)}) {
        SCOPED_TRACE(fits);
        FailingWrite full(fits);
        errno = 0;
        EXPECT_FALSE(save(path, text));
        EXPECT_EQ(errno, ENOSPC);
        EXPECT_EQ(read_text_file(path), "old\n");
        EXPECT_EQ(entries(), 1);
    }
    FailingWrite room(5000); // exactly enough
    EXPECT_TRUE(save(path, text));
}

TEST_F(SafeFile, ALinkIsWrittenThroughToItsFile)
{
    fs::create_directory(dir + "/real");
    write_file(dir + "/real/a.txt", "old\n");
    fs::create_symlink("real/a.txt", dir + "/link.txt");
    fs::create_symlink("link.txt", dir + "/link2.txt"); // a chain of links
    ASSERT_TRUE(save(dir + "/link2.txt", "new\n"));
    EXPECT_TRUE(fs::is_symlink(dir + "/link.txt"));
    EXPECT_TRUE(fs::is_symlink(dir + "/link2.txt"));
    EXPECT_EQ(read_text_file(dir + "/real/a.txt"), "new\n");
    // A link to a file that does not exist yet creates that file.
    fs::create_symlink("real/b.txt", dir + "/dangling.txt");
    ASSERT_TRUE(save(dir + "/dangling.txt", "b\n"));
    EXPECT_TRUE(fs::is_symlink(dir + "/dangling.txt"));
    EXPECT_EQ(read_text_file(dir + "/real/b.txt"), "b\n");
}

TEST_F(SafeFile, ReadOnlyTargetsFoldersAndMissingFoldersAreRefused)
{
    const std::string path = dir + "/ro.txt";
    write_file(path, "keep\n");
    ::chmod(path.c_str(), 0444);
    fs::create_symlink("ro.txt", dir + "/ro_link.txt");
    for (const std::string& p : {path, dir + "/ro_link.txt"}) {
        errno = 0;
        EXPECT_FALSE(save(p, "new\n")) << p;
        EXPECT_EQ(errno, EACCES) << p;
    }
    EXPECT_EQ(read_text_file(path), "keep\n");
    fs::create_directory(dir + "/folder");
    EXPECT_FALSE(save(dir + "/folder", "x"));
    EXPECT_FALSE(save(dir + "/none/a.txt", "x"));
    EXPECT_EQ(entries(), 3);
}

} // namespace
