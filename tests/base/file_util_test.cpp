#include "base/file_util.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "temp_folder.h"

namespace ludora {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;
using test::WriteFile;

std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i * 7 + 3);
    }
    return bytes;
}

// Everything in the folder but the named files: leftovers such as temporary files.
std::vector<std::string> Others(const fs::path& folder,
                                std::initializer_list<std::string_view> known) {
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            others.push_back(name);
        }
    }
    return others;
}

mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

TEST(FileRead, HeadReportsShortReadsAndIgnoresTheRest) {
    TempFolder folder;
    const struct {
        std::size_t fileSize;
        std::size_t expected;
    } cases[] = {{271, 271}, {272, 272}, {300, 272}, {0, 0}};
    for (const auto& c : cases) {
        const fs::path file = folder / "d.cnf";
        WriteFile(file, Pattern(c.fileSize));
        const auto head = ReadFileHead(file, 272);
        ASSERT_TRUE(head.has_value()) << c.fileSize;
        EXPECT_EQ(*head, Pattern(c.fileSize).substr(0, c.expected)) << c.fileSize;
    }
}

TEST(FileRead, WholeFileIncludingZerosAndLargeSizes) {
    TempFolder folder;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1540}, std::size_t{200000}}) {
        WriteFile(folder / "f", Pattern(size));
        const auto bytes = ReadWholeFile(folder / "f");
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(*bytes, Pattern(size));
    }
}

TEST(FileRead, MissingFileOrFolderIsAnErrorWithItsReason) {
    TempFolder folder;
    std::string error;
    EXPECT_FALSE(ReadWholeFile(folder / "p.cnf", &error).has_value());
    EXPECT_NE(error.find("p.cnf"), std::string::npos) << error;
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(ReadFileHead(folder.Path(), 16, &error).has_value());
    EXPECT_FALSE(error.empty());
}

TEST(FileDelete, ClearsTheReadOnlyAttributeFirst) {
    TempFolder folder;
    const fs::path file = folder / "d.cnf";
    WriteFile(file, "x");
    ASSERT_TRUE(SetReadOnly(file, true));
    EXPECT_TRUE(IsReadOnly(file));
    EXPECT_TRUE(DeleteFileForce(file));
    EXPECT_FALSE(fs::exists(file));
}

TEST(FileDelete, NothingToDeleteIsFineButAFolderIsNeverRemoved) {
    TempFolder folder;
    EXPECT_TRUE(DeleteFileForce(folder / "absent"));
    fs::create_directory(folder / "sub");
    std::string error;
    EXPECT_FALSE(DeleteFileForce(folder / "sub", &error));
    EXPECT_TRUE(fs::is_directory(folder / "sub"));
    EXPECT_NE(error.find("directory"), std::string::npos) << error;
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

TEST(FileWrite, CreatesAndReplacesWithoutLeavingTemporaryFiles) {
    TempFolder folder;
    const fs::path file = folder / "p.cnf";
    ASSERT_TRUE(WriteFileAtomically(file, Pattern(1540)));
    EXPECT_EQ(ReadWholeFile(file), Pattern(1540));
    ASSERT_TRUE(WriteFileAtomically(file, "short"));
    EXPECT_EQ(ReadWholeFile(file), "short");
    ASSERT_TRUE(WriteFileAtomically(file, ""));
    EXPECT_EQ(ReadWholeFile(file), "");
    EXPECT_TRUE(Others(folder.Path(), {"p.cnf"}).empty());
}

TEST(FileWrite, KeepsThePermissionsOfTheFileItReplaces) {
    TempFolder folder;
    const fs::path file = folder / "d.cnf";
    WriteFile(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_TRUE(WriteFileAtomically(file, "new"));
    EXPECT_EQ(ModeOf(file), 0640u);
}

TEST(FileWrite, ANameWithoutFolderGoesToTheCurrentFolder) {
    TempFolder folder;
    const fs::path before = fs::current_path();
    fs::current_path(folder.Path());
    const bool written = WriteFileAtomically("d.cnf", "here");
    fs::current_path(before);
    EXPECT_TRUE(written);
    EXPECT_EQ(ReadWholeFile(folder / "d.cnf"), "here");
    EXPECT_TRUE(Others(folder.Path(), {"d.cnf"}).empty());
}

TEST(FileWrite, RefusalsLeaveTheOldContentsAndReportWhy) {
    TempFolder folder;
    std::string error;

    const fs::path readOnly = folder / "ro.cnf";
    WriteFile(readOnly, "old");
    ASSERT_TRUE(SetReadOnly(readOnly, true));
    EXPECT_FALSE(WriteFileAtomically(readOnly, "new", &error));
    EXPECT_EQ(ReadWholeFile(readOnly), "old");
    EXPECT_NE(error.find("read-only"), std::string::npos) << error;

    fs::create_directory(folder / "sub");
    error.clear();
    EXPECT_FALSE(WriteFileAtomically(folder / "sub", "new", &error));
    EXPECT_TRUE(fs::is_directory(folder / "sub"));
    EXPECT_FALSE(error.empty());

    error.clear();
    EXPECT_FALSE(WriteFileAtomically(folder / "missing" / "p.cnf", "new", &error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;

    EXPECT_TRUE(Others(folder.Path(), {"ro.cnf", "sub"}).empty());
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
