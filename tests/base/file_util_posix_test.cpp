// The file helpers' Linux side: permission bits, links, and a write cut off by the system.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "base/file_util.h"
#include "file_test_util.h"
#include "temp_folder.h"

namespace ludora {
namespace {

namespace fs = std::filesystem;
using test::Others;
using test::Pattern;
using test::TempFolder;
using test::WriteFile;

mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

TEST(FileDelete, ALinkGoesButItsTargetStays) {
    TempFolder folder;
    WriteFile(folder / "target", "keep");
    ASSERT_TRUE(SetReadOnly(folder / "target", true));
    fs::create_symlink(folder / "target", folder / "link");
    EXPECT_TRUE(DeleteFileForce(folder / "link"));
    EXPECT_FALSE(fs::is_symlink(folder / "link"));
    EXPECT_EQ(ReadWholeFile(folder / "target"), "keep");
    EXPECT_TRUE(IsReadOnly(folder / "target"));
}

TEST(FileWrite, KeepsThePermissionsOfTheFileItReplaces) {
    TempFolder folder;
    const fs::path file = folder / "d.cnf";
    WriteFile(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_TRUE(WriteFileAtomically(file, "new"));
    EXPECT_EQ(ModeOf(file), 0640u);
}

// A write that fails half way (here: the file size limit, which binds even root) must leave
// the previous file whole, and no partial temporary file.
TEST(FileWrite, AWriteFailingHalfWayKeepsTheOldFile) {
    TempFolder folder;
    const fs::path file = folder / "p.cnf";
    WriteFile(file, "previous contents");

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool written = WriteFileAtomically(file, Pattern(1540), &error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
    EXPECT_EQ(ReadWholeFile(file), "previous contents");
    EXPECT_TRUE(Others(folder.Path(), {"p.cnf"}).empty());
}

}  // namespace
}  // namespace ludora
