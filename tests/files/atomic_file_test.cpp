/*
 * Checks that a file written through AtomicFile replaces an older one at the commit and not
 * before. The fixture puts an older file in a temporary folder; its tests write over it with and
 * without a commit, then look at the contents and for a leftover ".part" file. The last test
 * covers the messages raised when the file cannot be created or the disk is full.
 */
#include "files/atomic_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "files/errors.h"
#include "temporary_folder.h"

namespace vantimor {
namespace {

// A file that is missing reads as "", the same as an empty one.
std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// An older file of the same name, which only a commit replaces.
class OverAnOlderFile : public ::testing::Test {
protected:
    OverAnOlderFile() { std::ofstream(path) << "older"; }
    bool partLeft() const { return std::filesystem::exists(folder.path() / "out.txt.part"); }

    // Must stay declared before path, which is built from it: members are initialised in order of
    // declaration.
    testing::TemporaryFolder folder;
    const std::filesystem::path path = folder.path() / "out.txt";
};

TEST_F(OverAnOlderFile, Commit) {
    {
        // The inner block ends the object's life before the checks, so they also cover what its
        // destructor leaves behind.
        AtomicFile file(path, "the test file");
        file.stream() << "newer";
        EXPECT_EQ(contents(path), "older") << "replaced before the commit";
        file.commit();
    }
    EXPECT_EQ(contents(path), "newer");
    EXPECT_FALSE(partLeft());
}

TEST_F(OverAnOlderFile, Uncommitted) {
    { AtomicFile(path, "the test file").stream() << "half"; }
    // The temporary object was destroyed at the end of its statement without a commit, so the
    // half-written text must be gone.
    EXPECT_EQ(contents(path), "older");
    EXPECT_FALSE(partLeft());
}

TEST(AtomicFile, FailureMessages) {
    testing::TemporaryFolder folder;
    try {
        AtomicFile file(folder.path() / "missing" / "out.txt", "the test file");
        FAIL() << "created in a missing folder";
    } catch (const OutputError& e) {
        EXPECT_NE(e.message.find("for the test file: No such file or directory"), std::string::npos) << e.message;
    }
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    try {
        // Writing to /dev/full fails for want of space, which tests a full disk without filling
        // one.
        writeAtomically("/dev/full", std::string(1 << 16, 'x'), "the full disk");
        FAIL() << "written to a full disk";
    } catch (const OutputError& e) {
        EXPECT_EQ(e.message, "cannot write the full disk: No space left on device");
    }
}

}  // namespace
}  // namespace vantimor
