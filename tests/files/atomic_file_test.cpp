#include "files/atomic_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "files/errors.h"
#include "temporary_folder.h"

namespace vantimor {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// An older file of the same name, which only a commit replaces.
class OverAnOlderFile : public ::testing::Test {
protected:
    OverAnOlderFile() { std::ofstream(path) << "older"; }
    std::vector<std::string> names() const { return namesIn(folder.path()); }

    testing::TemporaryFolder folder;
    const fs::path path = folder.path() / "out.txt";
};

TEST_F(OverAnOlderFile, Commit) {
    {
        AtomicFile file(path, "the test file");
        file.stream() << "newer";
        EXPECT_EQ(contents(path), "older") << "replaced before the commit";
        ASSERT_EQ(names().size(), 2u);
        EXPECT_EQ(names()[1].substr(0, 8), "out.txt.");
        EXPECT_EQ(names()[1].substr(names()[1].size() - 5), ".part");
        file.commit();
    }
    EXPECT_EQ(contents(path), "newer");
    EXPECT_EQ(names(), std::vector<std::string>{"out.txt"});
}

TEST_F(OverAnOlderFile, Uncommitted) {
    { AtomicFile(path, "the test file").stream() << "half"; }
    EXPECT_EQ(contents(path), "older");
    EXPECT_EQ(names(), std::vector<std::string>{"out.txt"});
}

// Two writers of one name each have a temporary of their own: each commit
// leaves one whole file, the last one's.
TEST_F(OverAnOlderFile, TwoWritersOfOneName) {
    AtomicFile first(path, "the first");
    AtomicFile second(path, "the second");
    first.stream() << "first's";
    second.stream() << "second's";
    first.commit();
    EXPECT_EQ(contents(path), "first's");
    second.commit();
    EXPECT_EQ(contents(path), "second's");
    EXPECT_EQ(names(), std::vector<std::string>{"out.txt"});
}

TEST_F(OverAnOlderFile, KeepsTheModeOfTheFileReplaced) {
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    writeAtomically(path, "newer", "the test file");
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(AtomicFile, NewFileModeFollowsTheMask) {
    testing::TemporaryFolder folder;
    const ::mode_t mask = ::umask(027);
    writeAtomically(folder.path() / "new.txt", "x", "the test file");
    ::umask(mask);
    EXPECT_EQ(fs::status(folder.path() / "new.txt").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Through links, relative or absolute, in a chain or dangling: the file they
// lead to is written, on its own folder's file system, and the links stay.
TEST(AtomicFile, FollowsLinks) {
    testing::TemporaryFolder folder;
    const fs::path there = folder.path() / "there";
    fs::create_directory(there);
    std::ofstream(there / "target") << "older";
    fs::create_symlink("there/target", folder.path() / "relative");
    fs::create_symlink(folder.path() / "relative", folder.path() / "chain");
    fs::create_symlink("there/new", folder.path() / "dangling");

    writeAtomically(folder.path() / "relative", "one", "the test file");
    EXPECT_EQ(contents(there / "target"), "one");
    writeAtomically(folder.path() / "chain", "two", "the test file");
    EXPECT_EQ(contents(there / "target"), "two");
    writeAtomically(folder.path() / "dangling", "three", "the test file");
    EXPECT_EQ(contents(there / "new"), "three");

    for (const char* link : {"relative", "chain", "dangling"}) EXPECT_TRUE(fs::is_symlink(folder.path() / link)) << link;
    EXPECT_EQ(namesIn(there), (std::vector<std::string>{"new", "target"}));
    EXPECT_EQ(fileBehind(folder.path() / "chain"), there / "target");
}

TEST(AtomicFile, RefusesLoopsAndFolders) {
    testing::TemporaryFolder folder;
    fs::create_symlink("b", folder.path() / "a");
    fs::create_symlink("a", folder.path() / "b");
    fs::create_directory(folder.path() / "dir");
    const struct {
        fs::path path;
        std::string message;
    } cases[] = {{folder.path() / "a", "cannot write the loop: Too many levels of symbolic links"},
                 {folder.path() / "dir", "cannot write the loop: Is a directory"}};
    for (const auto& c : cases) {
        try {
            AtomicFile file(c.path, "the loop");
            ADD_FAILURE() << "opened " << c.path;
        } catch (const OutputError& e) {
            EXPECT_EQ(e.message, c.message);
        }
    }
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"a", "b", "dir"}));
}

// A device, and a name that leads through /proc, are written straight: no
// temporary beside them, and the name is not resolved to the text of the link.
TEST(AtomicFile, WritesDevicesStraight) {
    testing::TemporaryFolder folder;
    fs::create_symlink("/dev/null", folder.path() / "null");
    writeAtomically(folder.path() / "null", "gone", "the null device");
    EXPECT_TRUE(fs::is_symlink(folder.path() / "null"));
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"null"});

    if (!fs::exists("/proc/self/fd")) GTEST_SKIP() << "no /proc";
    const fs::path file = folder.path() / "opened.txt";
    std::ofstream(file) << "older";
    const int fd = ::open(file.c_str(), O_WRONLY);
    const fs::path throughProc = "/proc/self/fd/" + std::to_string(fd);
    EXPECT_EQ(fileBehind(throughProc), throughProc);
    writeAtomically(throughProc, "straight", "the file through /proc");
    ::close(fd);
    EXPECT_EQ(contents(file), "olderstraight") << "not written on at its end";
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"null", "opened.txt"}));
}

TEST(AtomicFile, FailureMessages) {
    testing::TemporaryFolder folder;
    try {
        AtomicFile file(folder.path() / "missing" / "out.txt", "the test file");
        FAIL() << "created in a missing folder";
    } catch (const OutputError& e) {
        EXPECT_NE(e.message.find("for the test file: No such file or directory"), std::string::npos) << e.message;
    }
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    try {
        writeAtomically("/dev/full", std::string(1 << 16, 'x'), "the full disk");
        FAIL() << "written to a full disk";
    } catch (const OutputError& e) {
        EXPECT_EQ(e.message, "cannot write the full disk: No space left on device");
    }
}

}  // namespace
}  // namespace vantimor
