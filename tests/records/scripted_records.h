// A scripted betting endpoint for the records dialogs: one reply per SubjectID, changeable
// while a dialog runs, and the requests it saw.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "base/text.h"
#include "net/test_server.h"
#include "net/user_context.h"
#include "records/record_lists.h"
#include "ui/message_box_recorder.h"

namespace ludora::testing {

// A single test HTTP server stands in for the betting endpoint. Replies, failures and stalls are
// keyed by the txtSubjectID query value as a decimal string, so Answer(4012, ...) and a request
// with txtSubjectID=4012 both use "4012". The handler runs on the server's threads while the test
// changes these maps, so every access goes through m_lock.
class ScriptedRecords {
public:
    ScriptedRecords() : m_server(Options()) {
        // Both spellings of the path are served, so a client using either one reaches the same
        // script.
        for (const char* path : {"/betengine/ZOReroro220.dll", "/BetEngine/ZOReroro220.dll"}) {
            m_server.Handle(path, [this](const httplib::Request& req, httplib::Response& res) {
                const std::string subject = req.get_param_value("txtSubjectID");
                int stall = 0;
                {
                    std::lock_guard<std::mutex> lock(m_lock);
                    auto it = m_stallMs.find(subject);
                    stall = it != m_stallMs.end() ? it->second : 0;
                }
                // The stall is read under the lock but slept without it. A stalled request
                // therefore holds up neither other subjects nor calls to Answer, Fail or Stall
                // made in the meantime. A failing subject also waits out its stall before it
                // fails.
                std::this_thread::sleep_for(std::chrono::milliseconds(stall));
                std::lock_guard<std::mutex> lock(m_lock);
                if (m_failing.count(subject) != 0) {
                    res.status = 500;  // a failure the network layer reports
                    return;
                }
                // A subject with no reply set gets a refusal line beginning with "0|".
                auto it = m_replies.find(subject);
                res.set_content(it != m_replies.end() ? it->second : std::string("0|未知请求"),
                                "text/plain");
            });
        }
        UserContext& context = UserContext::Get();
        context.m_serverHost = Utf8ToUtf16(m_server.Address());
        context.m_userName = u"u1";
        context.m_password = u"p1";
        // The records code reads its time from m_now through this hook, so MoveClock shifts what
        // the dialogs take as now. The destructor removes the hook and empties the user context,
        // so no later test sees this server's host, user or clock.
        SetRecordsClock([this] { return m_now; });
    }
    ~ScriptedRecords() {
        SetRecordsClock(nullptr);
        UserContext& context = UserContext::Get();
        context.m_serverHost.clear();
        context.m_userName.clear();
        context.m_password.clear();
        context.m_balance.clear();
        context.m_frozenBalance.clear();
    }

    // The reply (UTF-8, sent as GBK) to every later request of `subject`.
    void Answer(int subject, const std::string& utf8) {
        std::lock_guard<std::mutex> lock(m_lock);
        // The reply is stored already converted to GBK, so the handler sends the bytes unchanged.
        // A later call for the same subject replaces the earlier reply.
        m_replies[std::to_string(subject)] = Utf16ToGbk(Utf8ToUtf16(utf8));
    }
    void Answer(int subject, const std::u16string& text) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_replies[std::to_string(subject)] = Utf16ToGbk(text);
    }
    // Every later request of `subject` fails on the network (or answers again: false).
    void Fail(int subject, bool failing = true) {
        std::lock_guard<std::mutex> lock(m_lock);
        if (failing) {
            m_failing.insert(std::to_string(subject));
        } else {
            m_failing.erase(std::to_string(subject));
        }
    }
    // Every later request of `subject` is answered only after `ms` milliseconds.
    void Stall(int subject, int ms) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stallMs[std::to_string(subject)] = ms;
    }
    std::size_t Count() const { return m_server.RequestCount(); }
    std::string Last() const {
        auto requests = m_server.Requests();
        // Last returns an empty string before any request arrives. At throws std::out_of_range for
        // an index past the requests seen so far.
        return requests.empty() ? "" : requests.back().target;
    }
    std::string At(std::size_t i) const { return m_server.Requests().at(i).target; }

    void MoveClock(std::int64_t seconds) { m_now += seconds; }

    MessageBoxRecorder boxes;

private:
    static test::TestServer::Options Options() {
        test::TestServer::Options options;
        options.port = 443;
        return options;
    }
    test::TestServer m_server;
    std::mutex m_lock;
    std::map<std::string, std::string> m_replies;
    std::set<std::string> m_failing;
    std::map<std::string, int> m_stallMs;
    std::int64_t m_now = 1700000000;
};

}  // namespace ludora::testing
