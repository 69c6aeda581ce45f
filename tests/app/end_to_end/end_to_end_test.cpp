// The built client under Xvfb against a demo service process: the login window appears, the
// demo account is typed with xdotool, the main window "体育" follows and the service saw the
// login. Leaves a screenshot of the main window.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "base/text.h"
#include "client_process.h"
#include "net/http_task.h"
#include "net/saved_host.h"
#include "support/net/test_server.h"
#include "support/temp_folder.h"

namespace ludora {
namespace {

using namespace std::chrono_literals;
using e2e::Capture;
using e2e::Child;
using e2e::Eventually;
using e2e::OnPath;
using e2e::Sh;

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
        // sqlite3_finalize on a statement that was never prepared is a no-op, so this runs on
        // every path.
        sqlite3_finalize(st);
    }
    // Runs even when the open failed: sqlite3_open_v2 can still hand back a handle that must be
    // released, and closing a null handle does nothing.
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
    // The empty list means the service inherits this process's environment unchanged.
    Child server({LUDORA_DEMO_SERVER, "--address", address, "--data", data.string(), "--no-live"},
                 {});
    const std::string ca = (data / "ca.pem").string();
    // Set before the probe so HttpTask trusts the certificate the service writes into its data
    // folder; the path is known before the file exists.
    setenv("SSL_CERT_FILE", ca.c_str(), 1);
    // Polls every 100 ms for up to 20 s; the probe is skipped until ca.pem exists, since no TLS
    // check can pass before it.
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
    // The host is saved in the folder that becomes the client's working directory below.
    ASSERT_TRUE(SaveHost(Utf8ToUtf16(address), work));

    const std::string display = e2e::FreeDisplay();
    // posix_spawn does not search PATH, so the program is given as the absolute path the shell
    // resolves.
    Child xvfb(
        {Capture("command -v Xvfb"), display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"},
        {});
    const std::string x = "DISPLAY=" + display + " ";
    // getmouselocation succeeds only once the new display accepts connections.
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
    // Coordinates are relative to the login window; the click focuses the edit so the typing that
    // follows lands there.
    EXPECT_EQ(Sh(x + "xdotool mousemove" + w + "250 195 click 1"), 0);
    EXPECT_EQ(Sh(x + "xdotool type --delay 30 demo"), 0);
    EXPECT_EQ(Sh(x + "xdotool mousemove" + w + "250 241 click 1"), 0);
    EXPECT_EQ(Sh(x + "xdotool type --delay 30 demo123"), 0);
    // EXPECT rather than ASSERT: a failed keystroke still lets the window search below say what
    // went wrong.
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
    // LUDORA_TEST_OUT is joined to the file name with no separator, so it has to end in one.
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
    // Destruction runs in reverse order: client, then Xvfb, then the service. Each gets SIGTERM
    // and up to 5 s (50 polls of 100 ms) before SIGKILL.
    EXPECT_TRUE(client.Running());
}

}  // namespace
}  // namespace ludora
