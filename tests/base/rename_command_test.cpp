/*
 * Drives RunRenameCommand with argument lists built as strings. RunWith turns each list into a
 * null-terminated argv; the result tells whether the arguments formed the command, whether the
 * rename happened and how many attempts were made. The tests check that only the exact lowercase
 * four-argument form is acted on. They also check that a read-only or free destination receives
 * the source, that every failure leaves both files as they were, and that naming the source as its
 * own destination keeps the file.
 */
#include "base/rename_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/file_util.h"
#include "temp_folder.h"

namespace ludora {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;
using test::WriteFile;

// The strings are taken by value so their c_str pointers stay valid until the call returns. The
// trailing nullptr mirrors main's argv, while argc counts only the real arguments.
RenameCommandResult RunWith(std::vector<std::string> args) {
    std::vector<const char*> argv;
    for (const auto& a : args) {
        argv.push_back(a.c_str());
    }
    argv.push_back(nullptr);
    return RunRenameCommand(static_cast<int>(args.size()), argv.data());
}

TEST(RenameCommand, OnlyTheExactFormIsACommand) {
    TempFolder folder;
    const std::string src = (folder / "new.bin").string();
    const std::string dst = (folder / "Ludora").string();
    const std::vector<std::vector<std::string>> ignored = {
        {"ludora"},
        {"ludora", "REN", src, dst},
        {"ludora", "Ren", src, dst},
        {"ludora", "ren", src},
        {"ludora", "ren", src, dst, "extra"},
        {"ludora", " ren", src, dst},
        {"ludora", src, dst, "ren"},
    };
    // The source is recreated each round so every case starts from the same file.
    for (const auto& args : ignored) {
        WriteFile(src, "new");
        const auto result = RunWith(args);
        // args[1 % args.size()] picks the second argument, or the only one when the list has a
        // single entry, without reading past the end.
        EXPECT_FALSE(result.recognised) << args.size() << " " << args[1 % args.size()];
        EXPECT_EQ(result.attempts, 0);
        EXPECT_TRUE(fs::exists(src));
        EXPECT_FALSE(fs::exists(dst));
    }
}

TEST(RenameCommand, ReplacesAReadOnlyDestination) {
    TempFolder folder;
    WriteFile(folder / "new.bin", "new version");
    WriteFile(folder / "Ludora", "old version");
    ASSERT_TRUE(SetReadOnly(folder / "Ludora", true));
    const auto result =
        RunWith({"ludora", "ren", (folder / "new.bin").string(), (folder / "Ludora").string()});
    EXPECT_TRUE(result.recognised);
    EXPECT_TRUE(result.renamed);
    // One attempt is enough even though the destination was read-only.
    EXPECT_EQ(result.attempts, 1);
    EXPECT_FALSE(fs::exists(folder / "new.bin"));
    EXPECT_EQ(ReadWholeFile(folder / "Ludora"), "new version");
}

TEST(RenameCommand, MovesToAFreeName) {
    TempFolder folder;
    WriteFile(folder / "new.bin", "payload");
    EXPECT_TRUE(
        RunWith({"ludora", "ren", (folder / "new.bin").string(), (folder / "lib.so").string()})
            .renamed);
    EXPECT_EQ(ReadWholeFile(folder / "lib.so"), "payload");
}

// Every failing command makes its four attempts, shows nothing and leaves the files alone.
TEST(RenameCommand, FailuresMakeFourAttemptsAndLoseNothing) {
    TempFolder folder;
    WriteFile(folder / "present", "source");
    WriteFile(folder / "dest", "destination");
    fs::create_directory(folder / "folder");
    const struct {
        std::string source;
        std::string destination;
    } cases[] = {
        {(folder / "absent").string(), (folder / "dest").string()},
        {"", (folder / "dest").string()},
        {(folder / "present").string(), ""},
        {(folder / "present").string(), (folder / "folder").string()},
        {(folder / "present").string(), (folder / "no-such-folder" / "x").string()},
    };
    for (const auto& c : cases) {
        const auto result = RunWith({"ludora", "ren", c.source, c.destination});
        EXPECT_TRUE(result.recognised) << c.source << " -> " << c.destination;
        EXPECT_FALSE(result.renamed) << c.source << " -> " << c.destination;
        // Every case, including the ones with an empty source or destination, takes all four
        // attempts before giving up.
        EXPECT_EQ(result.attempts, 4) << c.source << " -> " << c.destination;
    }
    EXPECT_EQ(ReadWholeFile(folder / "present"), "source");
    EXPECT_EQ(ReadWholeFile(folder / "dest"), "destination");
    EXPECT_TRUE(fs::is_directory(folder / "folder"));
}

// Deleting the destination first would delete the source itself here.
TEST(RenameCommand, SourceAndDestinationTheSameFileKeepsIt) {
    TempFolder folder;
    WriteFile(folder / "Ludora", "only copy");
    const std::string path = (folder / "Ludora").string();
    // The two strings differ but name the same file, so the command must recognise them as one
    // file rather than compare the text.
    const std::string samePath = (folder / "." / "Ludora").string();
    EXPECT_TRUE(RunWith({"ludora", "ren", path, samePath}).renamed);
    EXPECT_EQ(ReadWholeFile(folder / "Ludora"), "only copy");
}

}  // namespace
}  // namespace ludora
