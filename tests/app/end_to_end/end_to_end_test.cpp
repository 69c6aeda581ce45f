// The built client under Xvfb against a demo service process: the login window appears, the
// demo account is typed with xdotool, the main window "体育" follows and the service saw the
// login. Leaves a screenshot of the main window.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/text.h"
#include "net/http_task.h"
#include "net/saved_host.h"
#include "support/net/test_server.h"
#include "support/temp_folder.h"

extern char** environ;

namespace ludora {
namespace {

using namespace std::chrono_literals;

bool OnPath(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

int Sh(const std::string& command) {
    return std::system(command.c_str());
}

// Output of a shell command, trailing line breaks removed.
std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p) != nullptr) {
            out += buf;
        }
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
        out.pop_back();
    }
    return out;
}

// A child process we started, stopped when the test ends.
class Child {
public:
    Child(std::vector<std::string> argv, const std::vector<std::string>& extraEnv,
          const std::filesystem::path& cwd = {}) {
        // The child inherits this process's environment, except the variables given here:
        // the test itself may run with QT_QPA_PLATFORM=offscreen or another DISPLAY.
        auto nameOf = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
        std::vector<std::string> env(extraEnv.begin(), extraEnv.end());
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string_view inherited(*e);
            const bool overridden = std::any_of(extraEnv.begin(), extraEnv.end(), [&](auto& x) {
                return nameOf(x) == nameOf(inherited);
            });
            if (!overridden) {
                env.emplace_back(inherited);
            }
        }
        std::vector<char*> args, envp;
        for (auto& a : argv) {
            args.push_back(a.data());
        }
        args.push_back(nullptr);
        for (auto& e : env) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!cwd.empty()) {
            posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
        }
        if (posix_spawn(&m_pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            for (int i = 0; i < 50 && waitpid(m_pid, &status, WNOHANG) == 0; ++i) {
                std::this_thread::sleep_for(100ms);
            }
            if (waitpid(m_pid, &status, WNOHANG) == 0) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
            }
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    bool Running() const { return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0; }

private:
    pid_t m_pid = -1;
};

template <class F>
bool Eventually(F done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(100ms);
    }
    return done();
}

std::string VendorOfDemo(const std::filesystem::path& database) {
    sqlite3* db = nullptr;
    std::string vendor = "<none>";
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT vendor FROM accounts WHERE name = 'demo'", -1, &st,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            vendor = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return vendor;
}

TEST(EndToEnd, DemoAccountLogsInUnderXvfb) {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) {
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    }
    test::TempFolder folder;
    const std::filesystem::path data = folder / "demo";
    const std::string address = test::FreshLoopbackAddress();
    Child server({LUDORA_DEMO_SERVER, "--address", address, "--data", data.string(), "--no-live"},
                 {});
    const std::string ca = (data / "ca.pem").string();
    setenv("SSL_CERT_FILE", ca.c_str(), 1);
    ASSERT_TRUE(Eventually(
        [&] {
            if (!std::filesystem::exists(ca)) {
                return false;
            }
            HttpTask probe(0, 0);
            probe.m_host = Utf8ToUtf16(address);
            probe.m_path =
                u"/betengine/ZOReroro220.dll?DATA_ACQUIRE&txtLanguage=1&txtSubjectID=1002";
            probe.m_secure = 1;
            probe.m_port = 443;
            return RunAndWait(probe) == kWaitCompleted && probe.ReplyText().starts_with(u"1|");
        },
        20s))
        << "the demo service did not answer on " << address;

    // The client finds the service through the host saved by an earlier run.
    const std::filesystem::path work = folder / "client";
    std::filesystem::create_directories(work);
    ASSERT_TRUE(SaveHost(Utf8ToUtf16(address), work));

    std::mt19937 random(std::random_device{}());
    int displayNumber = 0;
    do {
        displayNumber = 200 + static_cast<int>(random() % 600);
    } while (std::filesystem::exists(std::filesystem::path("/tmp") /
                                     (".X" + std::to_string(displayNumber) + "-lock")));
    const std::string display = ":" + std::to_string(displayNumber);
    Child xvfb(
        {Capture("command -v Xvfb"), display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"},
        {});
    const std::string x = "DISPLAY=" + display + " ";
    ASSERT_TRUE(Eventually(
        [&] { return std::system((x + "xdotool getmouselocation >/dev/null 2>&1").c_str()) == 0; },
        10s));

    Child client({LUDORA_CLIENT},
                 {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "SSL_CERT_FILE=" + ca,
                  "ASAN_OPTIONS=detect_leaks=0"},
                 work);
    std::string login;
    ASSERT_TRUE(Eventually(
        [&] {
            login =
                Capture(x + "xdotool search --onlyvisible --name '^登陆$' 2>/dev/null | head -n1");
            return !login.empty();
        },
        60s))
        << "no login window";
    std::this_thread::sleep_for(500ms);
    // The edits of UILogin.xml at 96 DPI: user name, then password; Enter in it logs in.
    const std::string w = " --window " + login + " ";
    EXPECT_EQ(Sh(x + "xdotool mousemove" + w + "250 195 click 1"), 0);
    EXPECT_EQ(Sh(x + "xdotool type --delay 30 demo"), 0);
    EXPECT_EQ(Sh(x + "xdotool mousemove" + w + "250 241 click 1"), 0);
    EXPECT_EQ(Sh(x + "xdotool type --delay 30 demo123"), 0);
    EXPECT_EQ(Sh(x + "xdotool key Return"), 0);

    // The demo account's login asks for its private messages first; 确定 closes them.
    std::string messages;
    ASSERT_TRUE(Eventually(
        [&] {
            messages = Capture(
                x + "xdotool search --onlyvisible --name '^私人消息$' 2>/dev/null | head -n1");
            return !messages.empty();
        },
        60s))
        << "no private messages after the demo account's login";
    std::this_thread::sleep_for(1500ms);
    std::filesystem::create_directories(LUDORA_TEST_OUT);
    EXPECT_EQ(
        std::system((x + "import -window " + messages + " " + LUDORA_TEST_OUT + "e2e-messages.png")
                        .c_str()),
        0);
    // 确定 at the bottom right of UIPrivateMsg.xml (560 x 420 at 96 DPI).
    EXPECT_EQ(Sh(x + "xdotool mousemove --window " + messages + " 500 392 click 1"), 0);

    std::string mainWindow;
    ASSERT_TRUE(Eventually(
        [&] {
            mainWindow =
                Capture(x + "xdotool search --onlyvisible --name '^体育$' 2>/dev/null | head -n1");
            return !mainWindow.empty();
        },
        60s))
        << "no main window after typing the demo account";
    EXPECT_EQ(VendorOfDemo(data / "ludora-demo.sqlite"), "0") << "the service saw no login";

    std::this_thread::sleep_for(1500ms);
    const std::string shot = std::string(LUDORA_TEST_OUT) + "e2e-main.png";
    EXPECT_EQ(std::system((x + "import -window " + mainWindow + " " + shot).c_str()), 0);
    EXPECT_TRUE(client.Running());
}

}  // namespace
}  // namespace ludora
