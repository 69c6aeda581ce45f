// A betting endpoint on a loopback address of its own that answers each operation
// (txtSubjectID) with a canned reply, and the helpers the window tests share.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/text.h"
#include "net/test_server.h"
#include "net/user_context.h"
#include "ui/list.h"
#include "ui/paint_manager.h"

namespace ludora::testing {

inline constexpr char kBettingPath[] = "/betengine/ZOReroro220.dll";

class CannedService {
public:
    CannedService() : m_server(Options()) {
        CPaintManagerUI::SetResourcePath(u"" LUDORA_SKIN_DIR);
        UserContext& context = UserContext::Get();
        context.m_serverHost = Utf8ToUtf16(m_server.Address());
        context.m_userName = u"u1";
        context.m_password = u"p1";
        m_server.Handle(kBettingPath, [this](const httplib::Request& req, httplib::Response& res) {
            // A reply for the operation with these parameters, else for the operation.
            const std::size_t para = req.target.find("&txtPara=");
            std::string key = Subject(req.target);
            if (para != std::string::npos) {
                key += "|" + req.target.substr(para + 9);
            }
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_replies.count(key) == 0) {
                key = Subject(req.target);
            }
            auto it = m_status.find(key);
            res.status = it == m_status.end() ? 200 : it->second;
            res.set_content(m_replies[key], "text/plain");
        });
    }
    ~CannedService() {
        UserContext& context = UserContext::Get();
        context.m_serverHost.clear();
        context.m_userName.clear();
        context.m_password.clear();
    }
    CannedService(const CannedService&) = delete;
    CannedService& operator=(const CannedService&) = delete;

    // The reply (UTF-8 here, GBK on the wire) and HTTP status of one operation ("4025"), or of
    // one operation with given parameters ("4023|77|1").
    void Answer(const std::string& subject, const std::string& utf8, int status = 200) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_replies[subject] = Utf16ToGbk(Utf8ToUtf16(utf8));
        m_status[subject] = status;
    }
    // The targets received so far, oldest first.
    std::vector<std::string> Targets() const {
        std::vector<std::string> targets;
        for (const auto& r : m_server.Requests()) {
            targets.push_back(r.target);
        }
        return targets;
    }
    // "4025|-1|-1" for each request: the operation and its txtPara.
    std::vector<std::string> Operations() const {
        std::vector<std::string> out;
        for (const std::string& t : Targets()) {
            const std::size_t para = t.find("&txtPara=");
            out.push_back(Subject(t) + "|" + (para == std::string::npos ? "" : t.substr(para + 9)));
        }
        return out;
    }

    static std::string Subject(const std::string& target) {
        const std::size_t at = target.find("txtSubjectID=");
        if (at == std::string::npos) {
            return {};
        }
        return target.substr(at + 13, target.find('&', at) - at - 13);
    }

private:
    static test::TestServer::Options Options() {
        test::TestServer::Options options;
        options.port = 443;
        return options;
    }

    test::TestServer m_server;
    mutable std::mutex m_lock;
    std::map<std::string, std::string> m_replies;
    std::map<std::string, int> m_status;
};

// The texts of a list of text rows, one vector per row.
inline std::vector<std::vector<std::u16string>> RowTexts(CListUI* list, int columns) {
    std::vector<std::vector<std::u16string>> rows;
    for (int i = 0; list != nullptr && i < list->GetCount(); ++i) {
        auto* row = dynamic_cast<CListTextElementUI*>(list->GetItemAt(i));
        std::vector<std::u16string> texts;
        for (int c = 0; c < columns; ++c) {
            const char16_t* text = row != nullptr ? row->GetText(c) : nullptr;
            texts.emplace_back(text != nullptr ? text : u"");
        }
        rows.push_back(std::move(texts));
    }
    return rows;
}

inline std::string ShotPath(const char* name) {
    std::filesystem::create_directories(LUDORA_TEST_OUT);
    return std::string(LUDORA_TEST_OUT) + name;
}

}  // namespace ludora::testing
