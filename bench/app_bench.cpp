// Start-up: from starting the ludora process until its login window is mapped on the display,
// side by side with a bare Qt program that shows one dialog. Both run on a private Xvfb
// display; the window is seen through the X server's map notifications, so neither program is
// changed for the measurement.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// The process's own environment, which Spawn walks to hand the inherited variables on to each
// child.
extern char** environ;

namespace {

// Built in steps: a concatenation of a literal and a number trips a false -Wrestrict in
// optimised builds.
std::string LockFile(int display) {
    // Xvfb keeps a lock file of this form for each display it serves, and the constructor steps
    // past any number that has one.
    std::string file = "/tmp/.X";
    file += std::to_string(display);
    file += "-lock";
    return file;
}

// A number such as 845 gives ":845", the form that both xcb_connect and the child's DISPLAY
// variable take.
std::string DisplayName(int display) {
    std::string name = ":";
    name += std::to_string(display);
    return name;
}

// Owns a private Xvfb server and one XCB connection to it, listening on the root window for child
// windows being mapped; a single instance serves every iteration of both benchmarks.
class Display {
public:
    // The object is left not Ready when Xvfb is not on the path or no connection succeeds.
    Display() {
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) {
            return;
        }
        // The pid spreads concurrent runs over displays 700 to 899: pid 12345 gives 700 + 145 =
        // 845, and if a lock for 845 exists the search moves on to 846.
        int number = 700 + static_cast<int>(getpid() % 200);
        while (std::filesystem::exists(LockFile(number))) {
            ++number;
        }
        m_name = DisplayName(number);
        m_xvfb =
            Spawn({"/usr/bin/Xvfb", m_name, "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, {});
        // Xvfb needs a moment before it accepts clients, so this makes up to 100 attempts 50 ms
        // apart, about 5 s in all. xcb_connect returns a connection object even on failure, so
        // each failed one is still disconnected.
        for (int i = 0; i < 100 && m_conn == nullptr; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            xcb_connection_t* c = xcb_connect(m_name.c_str(), nullptr);
            if (xcb_connection_has_error(c) == 0) {
                m_conn = c;
            } else {
                xcb_disconnect(c);
            }
        }
        // On failure Ready stays false; the destructor still kills the Xvfb that was spawned.
        if (m_conn == nullptr) {
            return;
        }
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        m_root = screen->root;
        // Substructure notification on the root delivers a MapNotify for each top-level window
        // mapped. It is selected before any client starts, so no map can be missed.
        uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_conn, m_root, XCB_CW_EVENT_MASK, &mask);
        // 12 is the length of "_NET_WM_NAME". If the reply fails, the atom is NONE and Title finds
        // no name.
        xcb_intern_atom_reply_t* a =
            xcb_intern_atom_reply(m_conn, xcb_intern_atom(m_conn, 0, 12, "_NET_WM_NAME"), nullptr);
        m_netWmName = a != nullptr ? a->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(a);
        // Sends the event-mask change now, before the first wait, rather than leaving it queued.
        xcb_flush(m_conn);
    }
    ~Display() {
        if (m_conn != nullptr) {
            xcb_disconnect(m_conn);
        }
        Stop(m_xvfb);
    }
    bool Ready() const { return m_conn != nullptr; }
    const std::string& Name() const { return m_name; }

    // Starts argv[0] by its path: posix_spawn, unlike posix_spawnp, does no PATH search. It
    // returns the child's pid, or -1 if the start failed.
    static pid_t Spawn(std::vector<std::string> argv, const std::vector<std::string>& extra,
                       const char* cwd = nullptr) {
        // The given variables first and the inherited ones after, less those given: the
        // bench itself may run with QT_QPA_PLATFORM=offscreen or another DISPLAY, and a child
        // reads the first entry of a name.
        auto nameOf = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
        // With extra {"DISPLAY=:845"} and an inherited DISPLAY=:0, only DISPLAY=:845 reaches the
        // child.
        std::vector<std::string> env(extra.begin(), extra.end());
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string_view inherited(*e);
            const bool overridden = std::any_of(extra.begin(), extra.end(), [&](const auto& x) {
                return nameOf(x) == nameOf(inherited);
            });
            if (!overridden) {
                env.emplace_back(inherited);
            }
        }
        // The pointers point into argv, taken by value so data() is writable, and into env. Both
        // outlive the posix_spawn call, and each array ends in the null entry posix_spawn
        // requires.
        std::vector<char*> args, envp;
        for (auto& s : argv) {
            args.push_back(s.data());
        }
        args.push_back(nullptr);
        for (auto& s : env) {
            envp.push_back(s.data());
        }
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (cwd != nullptr) {
            posix_spawn_file_actions_addchdir_np(&actions, cwd);
        }
        pid_t pid = -1;
        // posix_spawn reports failure through its return value rather than errno. pid is reset to
        // -1 so that Stop ignores it.
        if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) {
            pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    // The pid > 0 test matters: kill with 0 or -1 would signal a whole process group or every
    // process. The waitpid reaps the child so no zombie is left.
    static void Stop(pid_t pid) {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // Waits until a top-level window titled `title` is mapped; false after 30 s.
    bool WaitForWindow(const std::string& title) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end) {
            // Drains queued events without blocking. When there are none, it waits on the socket
            // for at most 50 ms, so the deadline is rechecked at least that often.
            xcb_generic_event_t* e = xcb_poll_for_event(m_conn);
            if (e == nullptr) {
                pollfd p{xcb_get_file_descriptor(m_conn), POLLIN, 0};
                poll(&p, 1, 50);
                continue;
            }
            bool found = false;
            // Masking with 0x7f drops the bit the X server sets on events sent with SendEvent, so
            // those maps count too.
            if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                auto* map = reinterpret_cast<xcb_map_notify_event_t*>(e);
                // Title makes a round trip. Events arriving meanwhile stay queued in XCB and are
                // read on later passes; maps of windows with other titles are dropped.
                found = Title(map->window) == title;
            }
            std::free(e);
            if (found) {
                return true;
            }
        }
        return false;
    }

private:
    // Asks for at most 256 four-byte units, 1,024 bytes, of the name property. A window without
    // the property or without a reply gives an empty title.
    std::string Title(xcb_window_t window) {
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            m_conn,
            xcb_get_property(m_conn, 0, window, m_netWmName, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
            nullptr);
        std::string title;
        if (r != nullptr) {
            title.assign(static_cast<const char*>(xcb_get_property_value(r)),
                         static_cast<std::size_t>(xcb_get_property_value_length(r)));
            std::free(r);
        }
        return title;
    }

    std::string m_name;
    pid_t m_xvfb = -1;
    xcb_connection_t* m_conn = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_netWmName = XCB_ATOM_NONE;
};

// Built on the first call, before any timed iteration, and destroyed at process exit, which kills
// Xvfb.
Display& TheDisplay() {
    static Display display;
    return display;
}

// Each iteration times from spawn to the map of a window with the login title, then kills the
// process. The time goes in through SetIterationTime because the benchmarks are registered with
// UseManualTime.
void StartUntilShown(benchmark::State& state, const char* program) {
    Display& display = TheDisplay();
    if (!display.Ready()) {
        state.SkipWithError("no Xvfb display");
        return;
    }
    // The client's files (p.cnf, d.cnf) land in a folder of their own.
    std::string work = (std::filesystem::temp_directory_path() / "ludora-app-bench").string();
    std::filesystem::create_directories(work);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = Display::Spawn({program}, {"DISPLAY=" + display.Name(), "QT_QPA_PLATFORM=xcb"},
                                   work.c_str());
        const bool shown = display.WaitForWindow("登陆");
        const auto end = std::chrono::steady_clock::now();
        // The process is killed whether or not it was shown, and after end was taken, so the kill
        // is not counted.
        Display::Stop(pid);
        // One failed start ends the whole benchmark with an error rather than recording a bad
        // iteration.
        if (!shown) {
            state.SkipWithError("the window did not appear");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

void BM_LudoraLoginShown(benchmark::State& state) {
    StartUntilShown(state, LUDORA_CLIENT);
}
void BM_BareQtDialogShown(benchmark::State& state) {
    StartUntilShown(state, LUDORA_BARE_DIALOG);
}

// Both benchmarks run a fixed 20 starts, and the bare dialog runs first, in registration order.
BENCHMARK(BM_BareQtDialogShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_LudoraLoginShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
