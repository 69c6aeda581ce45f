/*
 * Tests the update check. It reads the local version from v.cnf and picks the first non-comment
 * line of the server's version file. It then decides whether to update and, on an update, writes
 * an instruction file and starts the updater. The fixture serves /pcupdate/version.txt from a
 * local server, runs in a temporary current directory, answers the user question from m_answer and
 * captures the exit request. A shell script stands in for Upgrader.exe and records the argument it
 * was started with.
 */
#include "net/update_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "base/text.h"
#include "net/post_recorder.h"
#include "net/temp_dir.h"
#include "net/test_server.h"

namespace ludora {
namespace {

using test::TempDir;
using test::TestServer;

// Encodes each unit low byte first, with no byte order mark.
std::string Utf16Le(std::u16string_view text) {
    std::string bytes;
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(UpdateCheckPartsTest, LocalVersionFromVcnf) {
    TempDir dir;
    const auto file = dir.Path() / "v.cnf";
    // A missing file gives version 0.
    EXPECT_EQ(LocalVersion(file), 0) << "missing";
    struct Case {
        std::string bytes;
        int expected;
    };
    const std::vector<Case> cases = {
        {"\xFF\xFE" + Utf16Le(u"12"), 12},
        {Utf16Le(u"13"), 13},
        {Utf16Le(u" 7x"), 7},
        {"1", 0},
        {"", 0},
        {Utf16Le(u"abc"), 0},
        // Only the first 127 bytes count: digits beyond them are not read.
        {Utf16Le(std::u16string(62, u'0') + u"99"), 9},
    };
    for (const Case& c : cases) {
        WriteFile(file, c.bytes);
        EXPECT_EQ(LocalVersion(file), c.expected) << c.bytes.size() << " bytes";
    }
}

TEST(UpdateCheckPartsTest, VersionLineSkipsCommentsButNotEmptyLines) {
    struct Case {
        std::u16string file;
        std::optional<std::u16string> line;
    };
    const std::vector<Case> cases = {
        {u"13|a|b|0\r\nmore", u"13|a|b|0"},
        {u"; comment\r\n  ;indented comment\r\n\t13|a|b|1\r\n", u"13|a|b|1"},
        {u";c1\r\n;c2\r\n\r\n13|a|b|0", u""},
        {u";only\n;comments", std::nullopt},
        {u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VersionLine(c.file), c.line) << Utf16ToUtf8(c.file);
    }
}

class UpdateCheckTest : public ::testing::Test {
protected:
    // m_dir is declared before m_cwd, so the directory exists before it becomes the current one;
    // m_cwd restores the previous directory when the fixture is destroyed.
    UpdateCheckTest() : m_server(Options()), m_cwd(m_dir.Path()) {
        test::PostRecorder::Install();
        // The question hook counts how often the user is asked and answers with m_answer.
        UpdateCheck::SetQuestion([this] {
            ++m_asked;
            return m_answer;
        });
    }
    ~UpdateCheckTest() override { UpdateCheck::SetQuestion(nullptr); }

    static TestServer::Options Options() {
        TestServer::Options options;
        options.port = 443;
        return options;
    }

    void InstallUpdater() {
        const auto program = m_dir.Path() / "Upgrader.exe";
        WriteFile(program,
                  "#!/bin/sh\nprintf '%s' \"$1\" > started.tmp && mv started.tmp started\n");
        chmod(program.c_str(), 0755);
    }

    // The updater's record of its argument, once it has run.
    std::string UpdaterArgument() {
        const auto file = m_dir.Path() / "started";
        // Waits up to 3000 × 10 ms, or 30 seconds, for the updater to run, since it is started
        // without being waited for.
        for (int i = 0; i < 3000 && !std::filesystem::exists(file); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return ReadFile(file);
    }

    // Runs the check; the exit code it asked for, or 0.
    int Run() {
        UpdateCheck check(Utf8ToUtf16(m_server.Address()));
        check.m_tempFolder = m_temp.Path();
        int code = 0;
        // The exit request is captured instead of ending the process; a code of 0 means no exit
        // was asked for.
        check.m_exit = [&](int c) { code = c; };
        check.Run();
        // Holds an empty path unless an instruction file was written.
        m_instructions = check.m_instructionFile;
        return code;
    }

    TempDir m_dir;
    TempDir m_temp;
    TestServer m_server;
    test::ScopedCurrentDir m_cwd;
    int m_asked = 0;
    bool m_answer = false;
    std::filesystem::path m_instructions;
};

TEST_F(UpdateCheckTest, Decisions) {
    struct Case {
        std::string name;
        std::string vcnf;  // empty: no v.cnf
        std::string version_file;
        bool answer;
        int asked;
        bool updates;
    };
    const std::vector<Case> cases = {
        {"same version", "\xFF\xFE" + Utf16Le(u"12"), "12|x|y|0\r\n", true, 0, false},
        {"newer, user declines", "\xFF\xFE" + Utf16Le(u"12"), "13|x|y|0\r\n", false, 1, false},
        {"three fields", "", "13|x|y\r\n", true, 0, false},
        {"comments then an empty line", "", ";c\r\n\r\n13|x|y|1\r\n", true, 0, false},
        {"older server version", Utf16Le(u"14"), "13|x|y|1", true, 0, false},
    };
    InstallUpdater();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(m_dir.Path() / "v.cnf");
        if (!c.vcnf.empty()) {
            WriteFile(m_dir.Path() / "v.cnf", c.vcnf);
        }
        m_server.Reply("/pcupdate/version.txt", 200, c.version_file);
        m_asked = 0;
        m_answer = c.answer;
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(m_asked, c.asked);
        EXPECT_TRUE(m_instructions.empty());
        // The instruction file is only written for an update, so the temporary folder stays empty.
        EXPECT_TRUE(std::filesystem::is_empty(m_temp.Path()));
    }
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path() / "started"));
}

TEST_F(UpdateCheckTest, AcceptedUpdateWritesTheInstructionFileAndEnds) {
    InstallUpdater();
    WriteFile(m_dir.Path() / "v.cnf", "\xFF\xFE" + Utf16Le(u"12"));
    const std::string version_file = "; 更新说明\r\n13|setup.zip|abc|0\r\n新版本\r\n";
    // The server sends the version file in GBK.
    m_server.Reply("/pcupdate/version.txt", 200, Utf16ToGbk(U16(version_file)));
    m_answer = true;
    EXPECT_EQ(Run(), kUpdateExitCode);
    EXPECT_EQ(m_asked, 1);
    ASSERT_FALSE(m_instructions.empty());
    EXPECT_EQ(m_instructions.parent_path(), m_temp.Path());
    EXPECT_EQ(m_instructions.filename().string().rfind("UP_", 0), 0u);
    const std::u16string expected =
        U16("1|" + m_server.Address() + "\r\n; 更新说明\n13|setup.zip|abc|0\n新版本\n");
    EXPECT_EQ(ReadFile(m_instructions), Utf16Le(expected));
    // The updater is started with the instruction file's path as its argument.
    EXPECT_EQ(UpdaterArgument(), m_instructions.string());
}

TEST_F(UpdateCheckTest, MandatoryUpdateAsksNothing) {
    InstallUpdater();
    m_server.Reply("/pcupdate/version.txt", 200, "13|x|y|1");
    // A mandatory update is applied without asking.
    EXPECT_EQ(Run(), kUpdateExitCode);  // no v.cnf: version 0
    EXPECT_EQ(m_asked, 0);
    EXPECT_EQ(UpdaterArgument(), m_instructions.string());
}

TEST_F(UpdateCheckTest, MissingUpdaterOrVersionFileGoesOnSilently) {
    m_server.Reply("/pcupdate/version.txt", 200, "13|x|y|1");
    // A mandatory update without the updater program neither exits nor fails.
    EXPECT_EQ(Run(), 0);  // no Upgrader.exe
    m_server.Reply("/pcupdate/version.txt", 404, "");
    InstallUpdater();
    // A 404 for the version file is passed over silently.
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(m_instructions.empty());
}

}  // namespace
}  // namespace ludora
