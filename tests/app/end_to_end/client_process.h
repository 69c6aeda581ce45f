// What the tests that run the built client as a process share: child processes stopped with
// the test, shell commands and their output, waiting for a condition, a display of its own
// under Xvfb, and the window answering pings from the X server's side.
#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace ludora::e2e {

using namespace std::chrono_literals;

inline bool OnPath(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

inline int Sh(const std::string& command) {
    return std::system(command.c_str());
}

// Output of a shell command, trailing line breaks removed.
inline std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) {
            out.append(buf, n);
        }
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
        out.pop_back();
    }
    return out;
}

// A child process started by the test, stopped when the test ends.
class Child {
public:
    Child(std::vector<std::string> argv, const std::vector<std::string>& extraEnv,
          const std::filesystem::path& cwd = {}) {
        // The child inherits this process's environment, except the variables given here.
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
        if (m_pid > 0 && !m_reaped) {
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

    pid_t Pid() const { return m_pid; }
    // True while the process runs; once it ended, its wait status is kept in Status().
    bool Running() {
        if (m_pid <= 0 || m_reaped) {
            return false;
        }
        if (waitpid(m_pid, &m_status, WNOHANG) == 0) {
            return true;
        }
        m_reaped = true;
        return false;
    }
    int Status() const { return m_status; }

private:
    pid_t m_pid = -1;
    bool m_reaped = false;
    int m_status = 0;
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

// A display number no other Xvfb on this machine holds.
inline std::string FreeDisplay() {
    std::mt19937 random(std::random_device{}());
    int number = 0;
    do {
        number = 200 + static_cast<int>(random() % 600);
    } while (std::filesystem::exists(std::filesystem::path("/tmp") /
                                     (".X" + std::to_string(number) + "-lock")));
    return ":" + std::to_string(number);
}

// The resident memory of a process, in KiB (0 when it cannot be read).
inline long ResidentKiB(pid_t pid) {
    const std::string status = Capture("cat /proc/" + std::to_string(pid) + "/status 2>/dev/null");
    const std::size_t at = status.find("VmRSS:");
    return at == std::string::npos ? 0 : std::atol(status.c_str() + at + 6);
}

// Asks a window of the display whether its program's event loop runs: a _NET_WM_PING the
// toolkit answers from its user-interface thread, the way a window manager tells a hung
// program.
class Pinger {
public:
    explicit Pinger(const std::string& display) {
        m_connection = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(m_connection) != 0) {
            return;
        }
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        // The toolkit sends its answer to the root window for whoever selected structure
        // notifications there (or redirects them, as a window manager would).
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        m_protocols = Atom("WM_PROTOCOLS");
        m_ping = Atom("_NET_WM_PING");
        xcb_flush(m_connection);
    }
    ~Pinger() { xcb_disconnect(m_connection); }
    Pinger(const Pinger&) = delete;
    Pinger& operator=(const Pinger&) = delete;

    bool Connected() const { return m_root != 0 && m_ping != 0; }

    // The time `window` took to answer, or -1 ms when it did not within `limit`.
    std::chrono::milliseconds Ping(std::uint32_t window, std::chrono::milliseconds limit) {
        const std::uint32_t stamp = ++m_serial;
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = m_protocols;
        event.data.data32[0] = m_ping;
        event.data.data32[1] = stamp;
        event.data.data32[2] = window;
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(m_connection);
        const auto start = std::chrono::steady_clock::now();
        const auto end = start + limit;
        for (;;) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(m_connection)) {
                bool answered = false;
                if ((e->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                    const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
                    answered = m->window == m_root && m->data.data32[0] == m_ping &&
                               m->data.data32[1] == stamp;
                }
                std::free(e);
                if (answered) {
                    return std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start);
                }
            }
            const auto now = std::chrono::steady_clock::now();
            if (now >= end || xcb_connection_has_error(m_connection) != 0) {
                return -1ms;
            }
            pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            poll(&fd, 1,
                 static_cast<int>(
                     std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count()) +
                     1);
        }
    }

private:
    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection,
            xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : 0;
        std::free(reply);
        return atom;
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_protocols = 0;
    xcb_atom_t m_ping = 0;
    std::uint32_t m_serial = 0;
};

}  // namespace ludora::e2e
