// Starts the demo service in the test's process on a loopback address of its own and talks to
// it as the client does: HTTPS GET with a percent-encoded query, GBK replies split into lines.
#pragma once

#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "server/demo_server.h"
#include "server/wire.h"
#include "server_requests.h"
#include "temp_folder.h"

namespace ludora::demo::testing {

// 12 December 2026, 12:00 in the service's local time.
inline std::int64_t FixedNow() {
    return *ParseStamp("20261212120000");
}

// A fresh 127.x.y.z per service, from the process id and a counter, so that parallel test
// processes never share an address.
inline std::string NextAddress() {
    static std::atomic<int> counter{0};
    int pid = static_cast<int>(getpid());
    int n = counter++;
    return "127." + std::to_string(1 + pid % 250) + "." + std::to_string((pid / 250) % 250) + "." +
           std::to_string(2 + n % 250);
}

struct Reply {
    int status = 0;
    std::string body;  // as received
    std::string text;  // decoded to UTF-8
    std::vector<std::string> lines;
    std::vector<std::string> fields;  // of line 0
    std::vector<std::string> Record(std::size_t line) const {
        return SplitFields(lines.at(line), '|');
    }
};

class TestService {
public:
    // With an empty folder, a temporary one that lives as long as the object.
    explicit TestService(std::string database = ":memory:", std::string folder = "",
                         const std::function<void(ServerOptions&)>& adjust = {}) {
        if (folder.empty()) {
            m_ownFolder = std::make_unique<ludora::test::TempFolder>();
            folder = m_ownFolder->Path().string();
        }
        ServerOptions options;
        options.address = NextAddress();
        options.httpsPort = geteuid() == 0 ? 443 : 0;
        options.httpPort = geteuid() == 0 ? 80 : 0;
        options.dataDir = folder;
        options.database = database;
        options.fixedTime = FixedNow();
        options.seed = 7;
        if (adjust)
            adjust(options);
        m_address = options.address;
        m_server = std::make_unique<DemoServer>(options);
        std::string error;
        m_started = m_server->Start(error);
        m_error = error;
    }
    ~TestService() { m_server.reset(); }

    bool started() const { return m_started; }
    const std::string& error() const { return m_error; }
    DemoServer& server() { return *m_server; }
    const std::string& address() const { return m_address; }

    // Percent-encodes a value the way the client does: RFC 3986 unreserved bytes stay.
    static std::string Encode(const std::string& utf8) { return EncodeBytes(Utf8ToGbk(utf8)); }
    static std::string EncodeBytes(const std::string& bytes) {
        std::string out;
        for (unsigned char c : bytes) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
                out.push_back(static_cast<char>(c));
            } else {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", c);
                out += hex;
            }
        }
        return out;
    }

    // One request of the catalogue: values are encoded, the "|" between them are not.
    Reply Query(const std::string& group, int subject, const std::string& user,
                const std::string& password, const std::vector<std::string>& params,
                const std::string& path = "/betengine/ZOReroro220.dll") {
        std::string target =
            path + "?" + group + "&txtLanguage=1&txtSubjectID=" + std::to_string(subject);
        if (group != "DATA_ACQUIRE") {
            target += "&txtUserName=" + Encode(user) + "&txtPwd=" + Encode(password) + "&txtPara=";
            for (std::size_t i = 0; i < params.size(); ++i) {
                if (i > 0)
                    target += "|";
                target += Encode(params[i]);
            }
        }
        return Get(target);
    }
    Reply Demo(const std::string& group, int subject, const std::vector<std::string>& params) {
        return Query(group, subject, kDemoUser, kDemoPassword, params);
    }

    Reply Get(const std::string& target) {
        httplib::SSLClient client(m_address, m_server->HttpsPort());
        client.set_ca_cert_path(m_server->Certificates().caPath.c_str());
        client.enable_server_certificate_verification(true);
        client.set_url_encode(false);
        client.set_read_timeout(m_readTimeoutMs / 1000, (m_readTimeoutMs % 1000) * 1000);
        return Make(client.Get(target.c_str()));
    }
    Reply PlainGet(const std::string& target) {
        httplib::Client client(m_address, m_server->HttpPort());
        return Make(client.Get(target.c_str()));
    }
    Reply Post(const std::string& path, const std::string& body,
               const std::string& type = "application/x-www-form-urlencoded") {
        httplib::SSLClient client(m_address, m_server->HttpsPort());
        client.set_ca_cert_path(m_server->Certificates().caPath.c_str());
        client.enable_server_certificate_verification(true);
        auto result = client.Post(path.c_str(), body, type.c_str());
        Reply r;
        if (result) {
            r.status = result->status;
            r.body = result->body;
            r.text = result->body;
        }
        return r;
    }
    void SetReadTimeoutMs(int ms) { m_readTimeoutMs = ms; }

private:
    static Reply Make(const httplib::Result& result) {
        Reply r;
        if (!result)
            return r;
        r.status = result->status;
        r.body = result->body;
        r.text = GbkToUtf8(result->body);
        r.lines = SplitFields(r.text, '\n');
        r.fields = SplitFields(r.lines[0], '|');
        return r;
    }

    std::unique_ptr<ludora::test::TempFolder> m_ownFolder;
    std::string m_address;
    std::unique_ptr<DemoServer> m_server;
    bool m_started = false;
    std::string m_error;
    int m_readTimeoutMs = 20000;
};

// Day stamps of a range around the fixed clock, as the client sends them.
inline std::string DayStart(std::int64_t t) {
    return LocalText(t, "%Y%m%d000000");
}
inline std::string DayEnd(std::int64_t t) {
    return LocalText(t, "%Y%m%d235959");
}

}  // namespace ludora::demo::testing
