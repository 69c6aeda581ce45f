/*
 * Exercises the shared file helpers inside a temporary folder: reading a whole file or only its
 * head, deleting with the read-only attribute cleared, atomic writes that create or replace a
 * file, renames over an existing file, unique file creation, and paths built from UTF-16 or UTF-8
 * names. Each test writes its inputs with WriteFile, calls one helper, and checks the returned
 * value and, where asked, the error text. Through Others, the tests that write also check that no
 * stray file is left in the folder.
 */
#include "base/file_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "file_test_util.h"
#include "temp_folder.h"

namespace ludora {
namespace {

namespace fs = std::filesystem;
using test::Others;
using test::Pattern;
using test::TempFolder;
using test::WriteFile;

// With a limit of 272, files of 271 and 272 bytes come back whole and a 300-byte file is cut to
// its first 272 bytes. An empty file gives a result that is present but empty.
TEST(FileRead, HeadReportsShortReadsAndIgnoresTheRest) {
    TempFolder folder;
    const struct {
        std::size_t fileSize;
        std::size_t expected;
    } cases[] = {{271, 271}, {272, 272}, {300, 272}, {0, 0}};
    for (const auto& c : cases) {
        // The same name is rewritten each round, so every case reads only its own bytes.
        const fs::path file = folder / "d.cnf";
        WriteFile(file, Pattern(c.fileSize));
        const auto head = ReadFileHead(file, 272);
        ASSERT_TRUE(head.has_value()) << c.fileSize;
        EXPECT_EQ(*head, Pattern(c.fileSize).substr(0, c.expected)) << c.fileSize;
    }
}

TEST(FileRead, WholeFileIncludingZerosAndLargeSizes) {
    TempFolder folder;
    // The larger sizes are long enough for Pattern's bytes to wrap round and include zeros, so the
    // read must not stop at a zero byte.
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
    // The error text names the file and carries the system's reason.
    EXPECT_FALSE(ReadWholeFile(folder / "p.cnf", &error).has_value());
    EXPECT_NE(error.find("p.cnf"), std::string::npos) << error;
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    error.clear();
    // Reading the head of a folder is refused too; here only a non-empty reason is required.
    EXPECT_FALSE(ReadFileHead(folder.Path(), 16, &error).has_value());
    EXPECT_FALSE(error.empty());
}

TEST(FileDelete, ClearsTheReadOnlyAttributeFirst) {
    TempFolder folder;
    const fs::path file = folder / "d.cnf";
    WriteFile(file, "x");
    // The file is marked read-only first, so the delete succeeds only if it clears that attribute
    // itself.
    ASSERT_TRUE(SetReadOnly(file, true));
    EXPECT_TRUE(IsReadOnly(file));
    EXPECT_TRUE(DeleteFileForce(file));
    EXPECT_FALSE(fs::exists(file));
}

TEST(FileDelete, NothingToDeleteIsFineButAFolderIsNeverRemoved) {
    TempFolder folder;
    // A missing file counts as already deleted and returns true.
    EXPECT_TRUE(DeleteFileForce(folder / "absent"));
    fs::create_directory(folder / "sub");
    std::string error;
    // A folder is refused with an error mentioning "directory", and the folder stays in place.
    EXPECT_FALSE(DeleteFileForce(folder / "sub", &error));
    EXPECT_TRUE(fs::is_directory(folder / "sub"));
    EXPECT_NE(error.find("directory"), std::string::npos) << error;
}

TEST(FileWrite, CreatesAndReplacesWithoutLeavingTemporaryFiles) {
    TempFolder folder;
    const fs::path file = folder / "p.cnf";
    // Writing 1540 bytes, then a shorter text, then nothing checks that each replace leaves
    // exactly the new length and no tail of the old contents.
    ASSERT_TRUE(WriteFileAtomically(file, Pattern(1540)));
    EXPECT_EQ(ReadWholeFile(file), Pattern(1540));
    ASSERT_TRUE(WriteFileAtomically(file, "short"));
    EXPECT_EQ(ReadWholeFile(file), "short");
    ASSERT_TRUE(WriteFileAtomically(file, ""));
    EXPECT_EQ(ReadWholeFile(file), "");
    // After the three writes, no other name is left in the folder.
    EXPECT_TRUE(Others(folder.Path(), {"p.cnf"}).empty());
}

TEST(FileWrite, ANameWithoutFolderGoesToTheCurrentFolder) {
    TempFolder folder;
    const fs::path before = fs::current_path();
    // The working folder is process-wide, so it is restored right after the write and before any
    // check runs.
    fs::current_path(folder.Path());
    // A bare name has no parent path, yet the write must land in the current folder.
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
    // Three refusals follow: a read-only file, a folder in the file's place and a missing parent
    // folder. Each must keep what was there and give a reason.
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

    // None of the refused writes may leave a file behind.
    EXPECT_TRUE(Others(folder.Path(), {"ro.cnf", "sub"}).empty());
}

// On Windows a path made from a narrow string is read in the ANSI code page: names from our
// UTF-16 text must reach the system whole, in every helper.
TEST(FilePaths, ChineseFolderAndFileNamesWorkInEveryHelper) {
    TempFolder folder;
    const std::u16string folderName = u"用户 张三";
    // The name is built with PathFromUtf16, and the next checks round-trip it through both UTF-16
    // and UTF-8.
    const fs::path sub = folder.Path() / PathFromUtf16(folderName);
    ASSERT_TRUE(fs::create_directory(sub));
    EXPECT_EQ(PathToUtf16(sub.filename()), folderName);
    EXPECT_EQ(PathToUtf8(sub.filename()), "用户 张三");
    EXPECT_EQ(PathFromUtf8("用户 张三"), sub.filename());

    const fs::path settings = sub / PathFromUtf16(u"设置.cnf");
    ASSERT_TRUE(WriteFileAtomically(settings, "first"));
    ASSERT_TRUE(WriteFileAtomically(settings, "second"));  // replaces an existing file
    EXPECT_EQ(ReadWholeFile(settings), "second");
    // The head of three bytes is "sec", read through the same Chinese path.
    EXPECT_EQ(ReadFileHead(settings, 3), "sec");

    const fs::path kept = sub / PathFromUtf16(u"旧版本.cnf");
    WriteFile(kept, "old");
    ASSERT_TRUE(SetReadOnly(kept, true));
    EXPECT_TRUE(IsReadOnly(kept));
    // The rename must replace a read-only destination, and the source name then disappears.
    ASSERT_TRUE(RenameReplacing(settings, kept));
    EXPECT_EQ(ReadWholeFile(kept), "second");
    EXPECT_FALSE(fs::exists(settings));

    // The unique file is made inside the Chinese-named folder and starts empty.
    const std::optional<fs::path> unique = CreateUniqueFile(sub, "UP_");
    ASSERT_TRUE(unique.has_value());
    EXPECT_EQ(unique->parent_path(), sub);
    EXPECT_EQ(ReadWholeFile(*unique), "");

    EXPECT_TRUE(DeleteFileForce(kept));
    EXPECT_TRUE(DeleteFileForce(*unique));
    // Both deletes must leave the folder empty, so neither the writes nor the rename left anything
    // behind.
    EXPECT_TRUE(fs::is_empty(sub));
}

TEST(FileRename, ReplacesButNeverAFolderAndNeedsASource) {
    TempFolder folder;
    WriteFile(folder / "new", "new");
    fs::create_directory(folder / "dir");
    std::string error;
    // A folder as the destination is refused, and the source keeps its contents.
    EXPECT_FALSE(RenameReplacing(folder / "new", folder / "dir", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadWholeFile(folder / "new"), "new");
    // A missing source fails without creating the destination.
    EXPECT_FALSE(RenameReplacing(folder / "absent", folder / "target"));
    EXPECT_FALSE(fs::exists(folder / "target"));
}

TEST(FileCreate, UniqueFilesAreNewAndDistinct) {
    TempFolder folder;
    std::vector<fs::path> made;
    for (int i = 0; i < 20; ++i) {
        const std::optional<fs::path> file = CreateUniqueFile(folder.Path(), "UP_");
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ(file->filename().string().rfind("UP_", 0), 0u);
        // Each new path must differ from every earlier one.
        EXPECT_EQ(std::count(made.begin(), made.end(), *file), 0);
        made.push_back(*file);
    }
    // Exactly twenty entries show that each call created a real file, not just a name.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 20);
    // A missing parent folder yields no path.
    EXPECT_FALSE(CreateUniqueFile(folder / "missing", "UP_").has_value());
}

}  // namespace
}  // namespace ludora
