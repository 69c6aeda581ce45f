// A soak of the built client under Xvfb against a demo service process whose fault switches
// cycle through dropped connections, garbage replies, HTTP 500, a slow trickle and a stall past
// the client's time-out. A driver logged in as the demo account switches boards and refreshes
// about every second through the keyboard, and opens and closes the records and results
// windows. It passes when the client never ends, its window always answers a ping within a
// second, at most one message box is open at a time (the driver answers each), the resident
// memory after the last cycle is within a few MiB of the first, and once the faults stop every
// board fills again. The figures are printed for the note.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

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
using e2e::Sh;
using Clock = std::chrono::steady_clock;

// The captions of the program's message boxes.
constexpr std::array<const char*, 5> kBoxCaptions = {"提示", "网络连接失败", "确认", "确认信息",
                                                     "获取信息失败，请联系客服"};
// The keys of the eleven pages, in the order of the board table.
constexpr std::array<const char*, 11> kPageKeys = {"ctrl+1", "ctrl+2", "ctrl+3",    "ctrl+4",
                                                   "ctrl+5", "ctrl+6", "ctrl+7",    "ctrl+8",
                                                   "ctrl+9", "ctrl+0", "ctrl+minus"};
// Centres of the link bar's 投注记录 and 赛事查询 in the main window (UILudora.xml, 96 DPI).
constexpr int kLinkBarY = 73;
constexpr int kRecordsX = 491;
constexpr int kResultsX = 615;
// The board area below the tabs and the position bar, above the ticker, and the share of it a
// filled board covers at least.
constexpr const char* kBoardArea = "1180x460+10+175";
constexpr double kFilled = 0.01;

struct Phase {
    const char* name;
    const char* faults;  // the fault file's text
    std::chrono::seconds length;
};

// A picture of part of a window as RGB bytes (binary PPM from ImageMagick's import).
std::vector<unsigned char> Grab(const std::string& x, const std::string& window, const char* area) {
    const std::string ppm = Capture(x + "timeout 10 import -window " + window + " -crop " + area +
                                    " +repage ppm:- 2>/dev/null");
    // "P6\n<w> <h>\n255\n" then the pixels.
    std::size_t at = 0;
    for (int fields = 0; fields < 4 && at < ppm.size(); ++fields) {
        while (at < ppm.size() && std::isspace(static_cast<unsigned char>(ppm[at])) != 0) {
            ++at;
        }
        while (at < ppm.size() && std::isspace(static_cast<unsigned char>(ppm[at])) == 0) {
            ++at;
        }
    }
    if (at + 1 >= ppm.size()) {
        return {};
    }
    return {ppm.begin() + static_cast<std::ptrdiff_t>(at + 1), ppm.end()};
}

// The share of pixels that differ clearly from the picture's most common colour: text, lines
// and odds on a filled board, next to nothing on an empty one.
double Ink(const std::vector<unsigned char>& rgb) {
    if (rgb.size() < 3) {
        return 0;
    }
    std::map<std::uint32_t, std::size_t> counts;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        ++counts[(rgb[i] << 16) | (rgb[i + 1] << 8) | rgb[i + 2]];
    }
    std::uint32_t background = 0;
    std::size_t most = 0;
    for (const auto& [colour, n] : counts) {
        if (n > most) {
            most = n;
            background = colour;
        }
    }
    std::size_t inked = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        const int d = std::abs(rgb[i] - static_cast<int>((background >> 16) & 0xFF)) +
                      std::abs(rgb[i + 1] - static_cast<int>((background >> 8) & 0xFF)) +
                      std::abs(rgb[i + 2] - static_cast<int>(background & 0xFF));
        inked += d > 96 ? 1 : 0;
    }
    return static_cast<double>(inked) / static_cast<double>(rgb.size() / 3);
}

class Soak {
public:
    Soak(std::string display, std::uint32_t main, Child& client)
        : m_x("DISPLAY=" + display + " "), m_pinger(display), m_main(main), m_client(client) {}

    bool PingerReady() const { return m_pinger.Connected(); }

    // One look at the client: alive, answering, its boxes counted and answered. False once it
    // has ended.
    bool Look() {
        if (!m_client.Running()) {
            ADD_FAILURE() << "the client ended, wait status " << m_client.Status();
            return false;
        }
        const auto answer = m_pinger.Ping(m_main, 1s);
        ++pings;
        if (answer < 0ms) {
            ++unanswered;
            ADD_FAILURE() << "the main window did not answer a ping within a second";
        } else {
            slowest = std::max(slowest, answer);
        }
        const std::vector<std::pair<std::string, std::string>> boxes = Boxes();
        mostBoxes = std::max(mostBoxes, boxes.size());
        EXPECT_LE(boxes.size(), 1u) << "message boxes open at once";
        for (const auto& [window, caption] : boxes) {
            ++boxesAnswered[caption];
            Sh(m_x + "timeout 5 xdotool windowfocus --sync " + window +
               " key --clearmodifiers Return");
        }
        m_boxOpen = !boxes.empty();
        return true;
    }

    // The next action of the driver, about one a second; nothing while a box waits.
    void Act() {
        if (m_boxOpen) {
            return;
        }
        if (const std::string open = Find("^(投注记录|赛事查询)$"); !open.empty()) {
            Sh(m_x + "timeout 5 xdotool windowfocus --sync " + open + " key Escape");
            ++windowsClosed;
            return;
        }
        const int step = m_step++;
        if (step % 12 == 5) {
            Click(kRecordsX);
            ++recordsOpened;
        } else if (step % 12 == 11) {
            Click(kResultsX);
            ++resultsOpened;
        } else if (step % 2 == 0) {
            Key(kPageKeys[m_page++ % kPageKeys.size()]);
            ++boardSwitches;
        } else {
            Key("F5");
            ++refreshes;
        }
    }

    void Key(const char* key) {
        Sh(m_x + "timeout 5 xdotool windowfocus --sync " + std::to_string(m_main) +
           " key --clearmodifiers " + key);
    }

    // Runs looks and actions for `length`.
    bool Drive(std::chrono::seconds length) {
        const auto end = Clock::now() + length;
        while (Clock::now() < end) {
            const auto next = Clock::now() + 1s;
            if (!Look()) {
                return false;
            }
            Act();
            std::this_thread::sleep_until(next);
        }
        return true;
    }

    // Looks (and answers boxes) without acting for `length`: the requests in flight end.
    bool Settle(std::chrono::seconds length) {
        const auto end = Clock::now() + length;
        while (Clock::now() < end) {
            if (!Look()) {
                return false;
            }
            std::this_thread::sleep_for(500ms);
        }
        return Look();
    }

    // Every board in turn, refreshed, and how much it shows once it shows something (or after
    // a few seconds).
    std::vector<double> BoardInk() {
        std::vector<double> ink;
        for (const char* key : kPageKeys) {
            Key(key);
            Key("F5");
            double shown = 0;
            const auto end = Clock::now() + 6s;
            do {
                Settle(1s);
                shown = Ink(Grab(m_x, std::to_string(m_main), kBoardArea));
            } while (shown < kFilled && Clock::now() < end);
            ink.push_back(shown);
        }
        return ink;
    }

    std::string Find(const std::string& pattern) {
        return Capture(m_x + "timeout 5 xdotool search --onlyvisible --name '" + pattern +
                       "' 2>/dev/null | head -n1");
    }

    int pings = 0;
    int unanswered = 0;
    std::chrono::milliseconds slowest{0};
    std::size_t mostBoxes = 0;
    std::map<std::string, int> boxesAnswered;
    int refreshes = 0;
    int boardSwitches = 0;
    int recordsOpened = 0;
    int resultsOpened = 0;
    int windowsClosed = 0;

private:
    // The visible message boxes: window id and caption.
    std::vector<std::pair<std::string, std::string>> Boxes() {
        std::vector<std::pair<std::string, std::string>> boxes;
        for (const char* caption : kBoxCaptions) {
            const std::string ids =
                Capture(m_x + "timeout 5 xdotool search --onlyvisible --name '^" + caption +
                        "$' 2>/dev/null");
            std::size_t start = 0;
            while (start < ids.size()) {
                std::size_t end = ids.find('\n', start);
                end = end == std::string::npos ? ids.size() : end;
                if (end > start) {
                    boxes.emplace_back(ids.substr(start, end - start), caption);
                }
                start = end + 1;
            }
        }
        return boxes;
    }

    void Click(int x) {
        Sh(m_x + "timeout 5 xdotool mousemove --window " + std::to_string(m_main) + " " +
           std::to_string(x) + " " + std::to_string(kLinkBarY) + " click 1");
    }

    std::string m_x;
    e2e::Pinger m_pinger;
    std::uint32_t m_main;
    Child& m_client;
    bool m_boxOpen = false;
    int m_step = 0;
    std::size_t m_page = 0;
};

TEST(Soak, ClientOutlastsAFailingService) {
    if (!e2e::OnPath("Xvfb") || !e2e::OnPath("xdotool") || !e2e::OnPath("import")) {
        GTEST_SKIP() << "Xvfb, xdotool or ImageMagick is not installed";
    }
    test::TempFolder folder;
    const std::filesystem::path data = folder / "demo";
    const std::filesystem::path faults = folder / "faults";
    const auto setFaults = [&](const char* text) {
        std::ofstream(faults, std::ios::trunc) << text;
    };
    setFaults("");
    const std::string address = test::FreshLoopbackAddress();
    Child server({LUDORA_DEMO_SERVER, "--address", address, "--data", data.string(), "--no-live",
                  "--fault-file", faults.string()},
                 {"ASAN_OPTIONS=detect_leaks=0"});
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

    const std::filesystem::path work = folder / "client";
    std::filesystem::create_directories(work);
    ASSERT_TRUE(SaveHost(Utf8ToUtf16(address), work));

    const std::string display = e2e::FreeDisplay();
    Child xvfb(
        {Capture("command -v Xvfb"), display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"},
        {});
    const std::string x = "DISPLAY=" + display + " ";
    ASSERT_TRUE(
        Eventually([&] { return Sh(x + "xdotool getmouselocation >/dev/null 2>&1") == 0; }, 10s));

    // A small quarantine: freed memory is used again rather than held back, so that the
    // resident memory shows what the program keeps.
    Child client({LUDORA_CLIENT},
                 {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "SSL_CERT_FILE=" + ca,
                  "ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=4:abort_on_error=1"},
                 work);
    const auto find = [&](const std::string& pattern) {
        return Capture(x + "timeout 5 xdotool search --onlyvisible --name '" + pattern +
                       "' 2>/dev/null | head -n1");
    };
    std::string login;
    ASSERT_TRUE(Eventually([&] { return !(login = find("^登陆$")).empty(); }, 60s))
        << "no login window";
    std::this_thread::sleep_for(500ms);
    const std::string w = " --window " + login + " ";
    Sh(x + "xdotool mousemove" + w + "250 195 click 1");
    Sh(x + "xdotool type --delay 30 demo");
    Sh(x + "xdotool mousemove" + w + "250 241 click 1");
    Sh(x + "xdotool type --delay 30 demo123");
    Sh(x + "xdotool key Return");
    std::string messages;
    ASSERT_TRUE(Eventually([&] { return !(messages = find("^私人消息$")).empty(); }, 60s))
        << "no private messages after the demo account's login";
    std::this_thread::sleep_for(1s);
    Sh(x + "xdotool mousemove --window " + messages + " 500 392 click 1");
    std::string mainWindow;
    ASSERT_TRUE(Eventually([&] { return !(mainWindow = find("^体育$")).empty(); }, 60s))
        << "no main window";
    std::this_thread::sleep_for(2s);

    Soak soak(display, static_cast<std::uint32_t>(std::stoul(mainWindow)), client);
    ASSERT_TRUE(soak.PingerReady());
    // Every board once while the service works: what a filled board shows.
    const std::vector<double> before = soak.BoardInk();

    const std::vector<Phase> cycle = {
        {"dropped connections", "*:drop\n", 8s},
        {"garbage replies", "*:garbage\n", 8s},
        {"HTTP 500", "*:status=500\n", 8s},
        {"slow trickle", "*:trickle=4000\n", 8s},
        {"no fault", "", 8s},
    };
    long firstKiB = 0;
    long lastKiB = 0;
    int faultsSwitched = 0;
    constexpr int kCycles = 2;
    for (int round = 0; round < kCycles && !HasFailure(); ++round) {
        for (const Phase& phase : cycle) {
            setFaults(phase.faults);
            faultsSwitched += *phase.faults != '\0' ? 1 : 0;
            std::printf("soak: cycle %d, %s\n", round + 1, phase.name);
            std::fflush(stdout);
            ASSERT_TRUE(soak.Drive(phase.length));
        }
        if (round == 0) {
            // A stall past the client's time-out of 30 seconds, once.
            setFaults("*:delay=32000\n");
            ++faultsSwitched;
            std::printf("soak: cycle 1, stall past the time-out\n");
            std::fflush(stdout);
            ASSERT_TRUE(soak.Drive(33s));
            setFaults("");
            ASSERT_TRUE(soak.Drive(3s));
        }
        ASSERT_TRUE(soak.Settle(3s));
        (round == 0 ? firstKiB : lastKiB) = e2e::ResidentKiB(client.Pid());
    }
    setFaults("");
    ASSERT_TRUE(soak.Settle(3s));
    const std::vector<double> after = soak.BoardInk();

    std::printf(
        "soak: %d refreshes (F5), %d board switches, records window opened %d times, "
        "results window %d times, %d windows closed\n",
        soak.refreshes, soak.boardSwitches, soak.recordsOpened, soak.resultsOpened,
        soak.windowsClosed);
    std::printf("soak: %d fault switches; message boxes answered:", faultsSwitched);
    int boxes = 0;
    for (const auto& [caption, n] : soak.boxesAnswered) {
        std::printf(" %s %d,", caption.c_str(), n);
        boxes += n;
    }
    std::printf(" %d in all; at most %zu open at once\n", boxes, soak.mostBoxes);
    std::printf("soak: %d pings, %d unanswered, slowest answer %lld ms\n", soak.pings,
                soak.unanswered, static_cast<long long>(soak.slowest.count()));
    std::printf(
        "soak: resident memory after the first cycle %ld KiB, after the last %ld KiB "
        "(%+ld KiB)\n",
        firstKiB, lastKiB, lastKiB - firstKiB);
    for (std::size_t i = 0; i < before.size(); ++i) {
        std::printf("soak: board %zu (%s) ink before %.3f, after the faults %.3f\n", i + 1,
                    kPageKeys[i], before[i], after[i]);
    }

    EXPECT_GT(boxes, 0) << "the faults never reached the user: the driver met none";
    EXPECT_GT(firstKiB, 0);
    EXPECT_LE(lastKiB - firstKiB, 8 * 1024) << "resident memory grew over the cycles";
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_GT(before[i], kFilled) << "board " << i + 1 << " was empty while the service worked";
        EXPECT_GT(after[i], before[i] * 0.5) << "board " << i + 1 << " did not fill again";
    }
    EXPECT_TRUE(client.Running());
    std::filesystem::create_directories(LUDORA_TEST_OUT);
    Sh(x + "import -window " + mainWindow + " " + LUDORA_TEST_OUT + "soak-main.png");
}

}  // namespace
}  // namespace ludora
