// The transport around the catalogue: query decoding, fault switches, the chat endpoint and
// the operator's small files.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <json/json.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "server/chat_service.h"
#include "server/qr_image.h"
#include "test_service.h"

namespace ludora::demo::testing {
namespace {

// Drops every '\r' so CRLF text splits into clean lines on '\n' alone.
std::string WithoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

// Decodes standard Base64 through a bit accumulator: each alphabet character adds 6 bits, and
// whenever 8 or more are held the top 8 leave as a byte. Decoding stops at the first character
// outside the alphabet, so '=' padding or a newline ends it. Example "QQ==": 'Q' is 16, giving 6
// bits; the second 'Q' makes bits 1040 and count 12, so count drops to 4 and (1040 >> 4) & 0xFF =
// 65, 'A', is pushed; '=' then stops the loop.
std::string Base64Decoded(const std::string& text) {
    static const std::string kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        std::size_t v = kAlphabet.find(c);
        if (v == std::string::npos)
            break;
        // bits is unsigned, so old high bits shift out with defined wrap-around; only the low
        // count + 8 bits are ever read.
        bits = (bits << 6) | static_cast<unsigned>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    return out;
}

TEST(Wire, ParametersSplitOnTheLiteralBarsOnly) {
    // "%7C" is a bar inside a value; a raw GBK pair may end in 0x7C without splitting.
    auto p = SplitRawParams("a%7Cb|\x81\x7C|%E5|");
    // The trailing bar yields a fourth, empty value; splitting happens on raw bars before
    // percent-decoding, which is why "%7C" survives as a bar inside the first value.
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0], "a|b");
    EXPECT_EQ(p[1], "\x81\x7C");
    EXPECT_EQ(p[2], "\xE5");
    EXPECT_EQ(p[3], "");
    // A malformed escape is kept as it stands rather than rejected.
    EXPECT_EQ(PercentDecode("%zz%4"), "%zz%4");
    // An empty string is one empty field, and "a||b|" is a, "", b, "", so empty fields are never
    // dropped.
    EXPECT_EQ(SplitFields("", '|').size(), 1u);
    EXPECT_EQ(SplitFields("a||b|", '|').size(), 4u);
}

TEST(Wire, RegistrationSignatureIsMd5OfTheTwoDigests) {
    // MD5("") is the RFC 1321 test vector; the signature is always 32 lower-case digits.
    EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    std::string sig = RegistrationSignature("a-b_9", "secret");
    EXPECT_EQ(sig, Md5Hex(Md5Hex("537481wrena-b_9") + " " + Md5Hex("secret20170623") + " "));
    EXPECT_EQ(sig.size(), 32u);
}

// gtest builds a new fixture per test, so each TEST_F gets its own service and no fault switch
// leaks into the next test.
class TransportTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_service.started()) << m_service.error(); }
    TestService m_service;
};

TEST_F(TransportTest, FaultSwitchesSpoilOneKindOfRequest) {
    DemoServer& server = m_service.server();
    Reply good = m_service.Query("DATA_QUERY", 4027, "", "", {"0", "0", "0"});
    ASSERT_EQ(good.status, 200);

    // Faults are keyed by subject id as text; the second query shows a fault on 4027 leaves
    // subject 5001 alone. Each later SetFault on "4027" replaces the one before.
    server.SetFault("4027", *ParseFault("status=503"));
    EXPECT_EQ(m_service.Query("DATA_QUERY", 4027, "", "", {"0", "0", "0"}).status, 503);
    EXPECT_EQ(m_service.Query("DATA_QUERY", 5001, "", "", {"2", "0", "0"}).status, 200);

    server.SetFault("4027", *ParseFault("truncate"));
    // "truncate" sends the first half of the body, rounded down: a 3001-byte body would arrive as
    // 1500 bytes.
    EXPECT_EQ(m_service.Query("DATA_QUERY", 4027, "", "", {"0", "0", "0"}).body,
              good.body.substr(0, good.body.size() / 2));

    server.SetFault("4027", *ParseFault("oversize"));
    // "oversize" must give more than 1 MiB (1 << 20 = 1048576 bytes).
    EXPECT_GT(m_service.Query("DATA_QUERY", 4027, "", "", {"0", "0", "0"}).body.size(), 1u << 20);

    // "notice" is the key for the plain-port notice file; instructions.asp on the same port stays
    // unaffected.
    server.SetFault("notice", *ParseFault("status=503"));
    EXPECT_EQ(m_service.PlainGet("/ZurAzuze.xml").status, 503);
    EXPECT_EQ(m_service.PlainGet("/instructions.asp").status, 200);

    server.SetFault("1001", *ParseFault("badgbk"));
    Reply bad = m_service.Query("DATA_ACQUIRE", 1001, "", "", {});
    // "badgbk" sends bytes the GBK decoder cannot map, which come out as U+FFFD, whose UTF-8 is EF
    // BF BD.
    EXPECT_NE(bad.text.find("\xEF\xBF\xBD"), std::string::npos);  // U+FFFD after decoding

    // "*" hits every request: a 3000 ms delay against a 300 ms read timeout leaves the client with
    // no result, which Make turns into status 0. The timeout is then set back to the 20000 ms
    // default before the next check.
    server.SetFault("*", *ParseFault("delay=3000"));
    m_service.SetReadTimeoutMs(300);
    EXPECT_EQ(m_service.Query("DATA_ACQUIRE", 1002, "", "", {}).status, 0);  // the client gave up
    server.ClearFaults();
    m_service.SetReadTimeoutMs(20000);
    EXPECT_EQ(m_service.Query("DATA_ACQUIRE", 1002, "", "", {}).fields[0], "1");

    // ParseFault refuses a status outside the known codes and an unknown word.
    EXPECT_FALSE(ParseFault("status=42"));
    EXPECT_FALSE(ParseFault("slow"));
}

TEST_F(TransportTest, DroppedGarbledAndTrickledReplies) {
    DemoServer& server = m_service.server();
    const Reply good = m_service.Query("DATA_QUERY", 4027, "", "", {"0", "0", "0"});
    ASSERT_EQ(good.status, 200);

    server.SetFault("4027", *ParseFault("drop"));
    // "drop" ends the connection without a reply, while a request for another subject is still
    // answered.
    EXPECT_EQ(m_service.Query("DATA_QUERY", 4027, "", "", {"0", "0", "0"}).status, 0);
    EXPECT_EQ(m_service.Query("DATA_ACQUIRE", 1002, "", "", {}).fields[0], "1");

    server.SetFault("4027", *ParseFault("garbage"));
    // "garbage" keeps status 200 but replaces the body with at least 16 bytes that differ from the
    // real one.
    const Reply garbage = m_service.Query("DATA_QUERY", 4027, "", "", {"0", "0", "0"});
    EXPECT_EQ(garbage.status, 200);
    EXPECT_NE(garbage.body, good.body);
    EXPECT_GE(garbage.body.size(), 16u);

    // A trickled reply arrives whole, however slowly.
    server.SetFault("4027", *ParseFault("trickle=400"));
    EXPECT_EQ(m_service.Query("DATA_QUERY", 4027, "", "", {"0", "0", "0"}).body, good.body);
    server.ClearFaults();

    // Values are checked strictly: "drop" takes none, "trickle" needs one, and a negative one is
    // refused.
    EXPECT_FALSE(ParseFault("drop=1"));
    EXPECT_FALSE(ParseFault("trickle"));
    EXPECT_FALSE(ParseFault("trickle=-1"));
}

// The fault file holds "key:fault" lines; the lines after the first show a comment and an
// unreadable line are skipped without spoiling the valid one. An empty file clears all faults, and
// so does removing it.
TEST(FaultFile, SwitchesFaultsWhileTheServiceRuns) {
    ludora::test::TempFolder folder;
    const std::filesystem::path file = folder.Path() / "faults";
    TestService service(":memory:", "", [&](ServerOptions& o) { o.faultFile = file.string(); });
    ASSERT_TRUE(service.started()) << service.error();
    // The temporary ofstream is flushed and closed at the end of the statement, so the file is
    // complete before the next query.
    const auto write = [&](const std::string& text) {
        // A new size tells the change even within the file system's time resolution.
        std::ofstream(file, std::ios::trunc) << text;
    };
    EXPECT_EQ(service.Query("DATA_QUERY", 4027, "", "", {"0", "0", "0"}).status, 200);
    write("4027:status=500\n# a comment\nnonsense\n");
    EXPECT_EQ(service.Query("DATA_QUERY", 4027, "", "", {"0", "0", "0"}).status, 500);
    EXPECT_EQ(service.Query("DATA_QUERY", 5001, "", "", {"2", "0", "0"}).status, 200);
    write("*:status=503\n");
    EXPECT_EQ(service.Query("DATA_QUERY", 5001, "", "", {"2", "0", "0"}).status, 503);
    write("");
    EXPECT_EQ(service.Query("DATA_QUERY", 4027, "", "", {"0", "0", "0"}).status, 200);
    std::filesystem::remove(file);
    EXPECT_EQ(service.Query("DATA_QUERY", 4027, "", "", {"0", "0", "0"}).status, 200);
}

TEST_F(TransportTest, ChatAgentAnswersAfterAShortWhile) {
    // Posts a form body to the chat endpoint and parses the reply as JSON, expecting status 200;
    // Code 0 is success.
    auto post = [&](const std::string& body) {
        Json::Value v;
        std::string errors;
        std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
        Reply r = m_service.Post("/cms/cms_service.aspx", body);
        EXPECT_EQ(r.status, 200);
        EXPECT_TRUE(reader->parse(r.body.data(), r.body.data() + r.body.size(), &v, &errors))
            << r.body;
        return v;
    };
    const std::string who = "Vendor=V1&Username=demo&Password=demo123";
    Json::Value first = post("Type=Get&" + who + "&ReadIndex=0");
    EXPECT_EQ(first["Code"].asInt(), 0);
    EXPECT_FALSE(first["Welcome"].asString().empty());
    EXPECT_EQ(first["MessageList"].size(), 0u);

    // %20 is a space and %2B a '+', so the body must come back as "a+b": a form decoder turning
    // '+' into a space would fail here.
    EXPECT_EQ(post("Type=Send&" + who +
                   "&MessageBody=%E6%80%8E%E4%B9%88%E5%85%85%E5%80%BC%3F%20a%2Bb")["Code"]
                  .asInt(),
              0);
    Json::Value mine = post("Type=Get&" + who + "&ReadIndex=0");
    ASSERT_EQ(mine["MessageList"].size(), 1u);
    EXPECT_EQ(mine["MessageList"][0]["Body"].asString(), "怎么充值? a+b");
    // An empty CSName marks the user's own message; the agent's answer below must carry one.
    EXPECT_EQ(mine["MessageList"][0]["CSName"].asString(), "");
    std::string seen = mine["MessageList"][0]["ID"].asString();
    // Never id 1: the client keeps its welcome text under that key.
    EXPECT_GE(std::stol(seen), 100);

    // Only after the answer delay has passed on the service's clock does the agent's reply appear.
    // ReadIndex set to the id already seen returns just newer messages, hence exactly one.
    m_service.server().GetClock().Advance(ChatService::kAnswerDelay);
    Json::Value answer = post("Type=Get&" + who + "&ReadIndex=" + seen);
    ASSERT_EQ(answer["MessageList"].size(), 1u);
    EXPECT_FALSE(answer["MessageList"][0]["CSName"].asString().empty());
    EXPECT_NE(answer["MessageList"][0]["Body"].asString().find("充值"), std::string::npos);
    EXPECT_GT(std::stol(answer["MessageList"][0]["ID"].asString()), std::stol(seen));

    // A wrong password and an empty message are both refused with a nonzero Code.
    EXPECT_NE(post("Type=Get&Vendor=V1&Username=demo&Password=nope&ReadIndex=0")["Code"].asInt(),
              0);
    EXPECT_NE(post("Type=Send&" + who + "&MessageBody=")["Code"].asInt(), 0);
}

TEST_F(TransportTest, BodiesPastTheLargestChatMessageAreRefused) {
    // The longest message the chat takes, every byte percent-encoded, is still served.
    std::string longest;
    // 666 rounds of one three-byte character written as nine characters: 5994 bytes on the wire
    // for 1998 bytes of message.
    for (int i = 0; i < 2000 / 3; ++i)
        longest += "%E5%80%BC";
    Reply chat =
        m_service.Post("/cms/cms_service.aspx",
                       "Type=Send&Vendor=V1&Username=demo&Password=demo123&MessageBody=" + longest);
    EXPECT_EQ(chat.status, 200);
    EXPECT_NE(chat.body.find("\"Code\":0"), std::string::npos) << chat.body;

    // Form bodies have a small limit of their own in the HTTP library; plain text has not.
    const std::string big(256 * 1024, 'x');
    // The unknown path gets the same 413, so the size limit applies before any route is chosen.
    EXPECT_EQ(m_service.Post("/cms/cms_service.aspx", big, "text/plain").status, 413);
    EXPECT_EQ(m_service.Post("/nowhere", big, "text/plain").status, 413);
    // A body without a declared length (sent in chunks) is not limited by the HTTP library
    // before it is read; the service refuses it.
    httplib::SSLClient client(m_service.address(), m_service.server().HttpsPort());
    client.set_ca_cert_path(m_service.server().Certificates().caPath.c_str());
    client.enable_server_certificate_verification(true);
    client.set_read_timeout(20, 0);
    const std::string small(2000, 'x');
    // The provider sends 500-byte pieces at offsets 0, 500, 1000 and 1500, then signals the end,
    // so the body goes chunked with no Content-Length.
    auto chunked = client.Post(
        "/cms/cms_service.aspx",
        [&small](std::size_t offset, httplib::DataSink& sink) {
            if (offset < small.size()) {
                sink.write(small.data() + offset,
                           std::min<std::size_t>(500, small.size() - offset));
            } else {
                sink.done();
            }
            return true;
        },
        "text/plain");
    // Refused at its head: a 411, or the connection ends under the unread body.
    EXPECT_TRUE(!chunked || chunked->status == 411) << chunked->status;
    // The service still answers on the plain port after the refused upload.
    EXPECT_EQ(m_service.PlainGet("/ZurAzuze.xml").status, 200);
}

TEST_F(TransportTest, OperatorFilesAndTheNoticeOnPlainHttp) {
    Reply version = m_service.Get("/pcupdate/version.txt");
    ASSERT_EQ(version.status, 200);
    std::string first;
    // The first line that is neither empty nor a ';' comment is the version entry and must have at
    // least four bar-separated fields.
    for (const std::string& line : SplitFields(WithoutCarriageReturns(version.text), '\n')) {
        if (!line.empty() && line[0] != ';') {
            first = line;
            break;
        }
    }
    EXPECT_GE(SplitFields(first, '|').size(), 4u);

    Reply config = m_service.Get("/pcupdate/config.txt");
    // The config points the client's URL at this service's own address.
    EXPECT_NE(config.text.find("zdurl=https://" + m_service.address()), std::string::npos);
    EXPECT_EQ(SplitFields(m_service.Get("/betengine/ProxyList.htm").text, '|').size(), 2u);

    Reply notice = m_service.PlainGet("/ZurAzuze.xml");
    ASSERT_EQ(notice.status, 200);
    std::size_t open = notice.text.find("<LastSaveLocation>");
    ASSERT_NE(open, std::string::npos);
    EXPECT_NE(notice.text.find("</LastSaveLocation>", open), std::string::npos);
    EXPECT_EQ(m_service.PlainGet("/instructions.asp").status, 200);

    Reply png = m_service.Get("/img/bcandroid.png");
    ASSERT_EQ(png.status, 200);
    // The eight-byte PNG file signature, with its embedded "\r\n" and 0x1a kept by the explicit
    // length.
    EXPECT_EQ(png.body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

    // The remote host list: filler characters inside Base64 of the host names.
    Reply hosts = m_service.Get("/pcupdate/hosts.txt");
    std::string clean;
    for (char c : hosts.body) {
        // Removes the filler characters before decoding; the EXPECT_NE below proves the body held
        // at least one of them.
        if (std::string("!@#$-").find(c) == std::string::npos)
            clean.push_back(c);
    }
    EXPECT_NE(hosts.body, clean);
    EXPECT_NE(Base64Decoded(clean).find(m_service.address()), std::string::npos);
}

// A client that connects and then sends its request one byte at a time: the start of a
// request, then filler that never ends it.
class SlowClient {
public:
    // connect is blocking here; m_connected stays false if the socket could not be made or the
    // service refused the connection.
    SlowClient(const std::string& address, int port, std::string start, char filler)
        : m_fd(socket(AF_INET, SOCK_STREAM, 0)), m_start(std::move(start)), m_filler(filler) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        inet_pton(AF_INET, address.c_str(), &to.sin_addr);
        m_connected = m_fd >= 0 && connect(m_fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~SlowClient() {
        if (m_fd >= 0)
            close(m_fd);
    }
    SlowClient(const SlowClient&) = delete;
    SlowClient& operator=(const SlowClient&) = delete;

    bool connected() const { return m_connected; }
    // Sends one byte without blocking: the bytes of m_start first, then m_filler forever. A failed
    // send leaves m_sent alone so the same byte is tried next round, and MSG_NOSIGNAL keeps a
    // closed connection from raising SIGPIPE in the test process.
    void Drip() {
        char byte = m_sent < m_start.size() ? m_start[m_sent] : m_filler;
        if (send(m_fd, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1)
            ++m_sent;
    }
    // True once the service has ended the connection (end of stream or a reset).
    bool Ended() {
        // Drains whatever the service sent: end of stream (0) or any error other than EAGAIN
        // counts as ended, while EAGAIN means the connection is open with nothing to read.
        for (;;) {
            char buffer[256];
            ssize_t n = recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0)
                continue;
            return n == 0 || errno != EAGAIN;
        }
    }

private:
    int m_fd;
    std::string m_start;
    char m_filler;
    bool m_connected = false;
    std::size_t m_sent = 0;
};

// Both ports: HTTPS, where a slow client sends the start of a TLS handshake record that
// announces 512 bytes, and plain HTTP, where it sends a request head that never ends.
struct SlowCase {
    const char* name;
    bool tls;
    std::string start;
    char filler;
    const char* target;
    // The slow start sent first, and the byte repeated after it so the request never completes.
    int answerLimitMs;  // the ordinary request gives up after this
};

class SlowClients : public ::testing::TestWithParam<SlowCase> {};

TEST_P(SlowClients, NeitherHoldTheServiceNorStayConnected) {
    using std::chrono::steady_clock;
    const SlowCase& c = GetParam();
    // Every slow connection must be closed within this deadline, while the ordinary request is
    // answered well before it.
    constexpr int kDeadlineMs = 3000;
    TestService s(":memory:", "", [](ServerOptions& o) { o.requestDeadlineMs = kDeadlineMs; });
    ASSERT_TRUE(s.started()) << s.error();
    const int port = c.tls ? s.server().HttpsPort() : s.server().HttpPort();
    const steady_clock::time_point start = steady_clock::now();
    std::vector<std::unique_ptr<SlowClient>> slow;
    for (int i = 0; i < 32; ++i) {
        slow.push_back(std::make_unique<SlowClient>(s.address(), port, c.start, c.filler));
        ASSERT_TRUE(slow.back()->connected());
    }
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    // Every 100 ms the thread drips one byte to each of the 32 clients, keeping them active so
    // that only the deadline, not idleness, can end them.
    std::jthread dripper([&] {
        while (!stop) {
            for (auto& client : slow)
                client->Drip();
            ++rounds;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // Declared after the jthread, so it is destroyed first: stop is set before the jthread joins.
    // The loop watches stop, not the stop token, so without this an early ASSERT return would join
    // forever.
    struct StopDripping {
        std::atomic<bool>& stop;
        ~StopDripping() { stop = true; }
    } stopDripping{stop};
    // Waits up to 2 s (200 × 10 ms) for three drip rounds, so every slow client has begun its
    // request before the ordinary one is sent.
    for (int i = 0; i < 200 && rounds < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    // An ordinary request is answered while the slow clients are still within their deadline.
    httplib::Client client((c.tls ? "https://" : "http://") + s.address() + ":" +
                           std::to_string(port));
    if (c.tls) {
        client.set_ca_cert_path(s.server().Certificates().caPath.c_str());
        client.enable_server_certificate_verification(true);
    }
    const auto limit = std::chrono::milliseconds(c.answerLimitMs);
    client.set_connection_timeout(limit);
    client.set_read_timeout(limit);
    client.set_write_timeout(limit);
    const steady_clock::time_point asked = steady_clock::now();
    auto reply = client.Get(c.target);
    auto answered = steady_clock::now();
    ASSERT_TRUE(reply) << "no reply while 32 slow clients were connected";
    EXPECT_EQ(reply->status, 200);
    // The answer must come inside its own limit and before the slow clients' deadline, proving
    // they did not hold the service.
    EXPECT_LT(answered - asked, limit);
    EXPECT_LT(answered - start, std::chrono::milliseconds(kDeadlineMs));

    // Past their deadline the service ends every slow connection, dripping or not.
    std::size_t ended = 0;
    // Polls every 50 ms for up to four deadlines (12 s) until all 32 connections report ended.
    while (steady_clock::now() - start < std::chrono::milliseconds(4 * kDeadlineMs)) {
        ended = 0;
        for (auto& slowClient : slow)
            ended += slowClient->Ended() ? 1 : 0;
        if (ended == slow.size())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    stop = true;
    EXPECT_EQ(ended, slow.size());
    // The service must count each connection it closed for running past the deadline.
    EXPECT_GE(s.server().LateConnectionsClosed(), slow.size());
    // Both ports still serve once the slow clients are gone.
    EXPECT_EQ(s.Query("DATA_ACQUIRE", 1002, "", "", {}).fields[0], "1");
    EXPECT_EQ(s.PlainGet("/ZurAzuze.xml").status, 200);
}

// The case name becomes the test's suffix. The plain case gets the shorter 1000 ms limit.
INSTANTIATE_TEST_SUITE_P(
    Ports, SlowClients,
    ::testing::Values(SlowCase{"Https", true, std::string("\x16\x03\x01\x02\x00", 5), '\0',
                               "/betengine/ZOReroro220.dll?DATA_ACQUIRE&txtSubjectID=1002", 3000},
                      SlowCase{"PlainHttp", false,
                               "GET /ZurAzuze.xml HTTP/1.1\r\nHost: slow\r\nX-Slow: ", 'a',
                               "/ZurAzuze.xml", 1000}),
    [](const ::testing::TestParamInfo<SlowCase>& param) { return std::string(param.param.name); });

// The plain port reads a request head of a few kilobytes, serves GET only and answers every
// head it understands with a status; a head that never ends gets no answer.
TEST(PlainHttp, RequestHeadsAndTheirAnswers) {
    TestService s;
    ASSERT_TRUE(s.started()) << s.error();
    struct Case {
        std::string request;
        int status;  // 0: the connection ends without a reply
    };
    const Case cases[] = {
        {"GET /ZurAzuze.xml?v=3 HTTP/1.1\r\nHost: a\r\n\r\n", 200},
        {"GET http://a/instructions.asp HTTP/1.0\r\n\r\n", 200},
        {"GET /ZurAzuze.xml HTTP/1.1\n\n", 200},
        {"GET /nothing.txt HTTP/1.1\r\n\r\n", 404},
        {"POST /ZurAzuze.xml HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", 405},
        {"HEAD /ZurAzuze.xml HTTP/1.1\r\n\r\n", 405},
        {"HELLO THERE\r\n\r\n", 400},
        {"GET  /ZurAzuze.xml HTTP/1.1\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nX-Long: " + std::string(PlainHttpServer::kMaxHead, 'a') + "\r\n\r\n",
         431},
        {"GET /ZurAzuze.xml HTTP/1.1\r\nHost: a\r\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.substr(0, 40));
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(s.server().HttpPort()));
        inet_pton(AF_INET, s.address().c_str(), &to.sin_addr);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
        ASSERT_EQ(send(fd, c.request.data(), c.request.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(c.request.size()));
        // Closing the write side sends end of input, so an unfinished head stays unfinished and
        // the service must end the connection instead of waiting.
        shutdown(fd, SHUT_WR);  // the head is all there is: an unfinished one stays so
        std::string answer;
        char buffer[4096];
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            // Each read may wait up to 10 s; neither data nor end of stream by then fails the
            // case.
            ASSERT_EQ(poll(&p, 1, 10000), 1) << "no answer and no end";
            ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            answer.append(buffer, static_cast<std::size_t>(n));
        }
        close(fd);
        if (c.status == 0) {
            EXPECT_EQ(answer, "");
            continue;
        }
        // 13 characters cover "HTTP/1.1 ", the three-digit status and its space, e.g. "HTTP/1.1
        // 404 ".
        EXPECT_EQ(answer.substr(0, 13), "HTTP/1.1 " + std::to_string(c.status) + " ");
        std::size_t end = answer.find("\r\n\r\n");
        ASSERT_NE(end, std::string::npos);
        std::size_t length = answer.find("Content-Length: ");
        // A missing header gives npos, which is never below end, so this also catches its absence;
        // 16 is the length of "Content-Length: ", and the value must equal the bytes after the
        // blank line.
        ASSERT_LT(length, end);
        EXPECT_EQ(std::stoul(answer.substr(length + 16)), answer.size() - end - 4);
    }
}

TEST(QrCode, FinderPatternsAndTimingAreInPlace) {
    auto modules = QrModules("https://127.0.0.1/app/android");
    ASSERT_TRUE(modules);
    // 29 modules per side is QR version 3 (17 + 4 × 3).
    ASSERT_EQ(modules->size(), 29u);
    const auto& m = *modules;
    // The three 7 × 7 finder patterns sit at the corners, 29 − 7 = 22 from the far edge. Rows 0
    // and 6 of each must be dark, the ring at (1, 1) light and the centre (3, 3) dark; m is
    // indexed row first.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{22, 0}, std::pair{0, 22}}) {
        for (int i = 0; i < 7; ++i) {
            EXPECT_TRUE(m[static_cast<std::size_t>(y)][static_cast<std::size_t>(x + i)]);
            EXPECT_TRUE(m[static_cast<std::size_t>(y + 6)][static_cast<std::size_t>(x + i)]);
        }
        EXPECT_FALSE(m[static_cast<std::size_t>(y + 1)][static_cast<std::size_t>(x + 1)]);
        EXPECT_TRUE(m[static_cast<std::size_t>(y + 3)][static_cast<std::size_t>(x + 3)]);
    }
    // The horizontal timing pattern on row 6 between the finders alternates, dark on even columns.
    for (std::size_t i = 8; i < 21; ++i)
        EXPECT_EQ(m[6][i], i % 2 == 0);
    // 54 bytes are more than this code accepts, so no symbol is returned.
    EXPECT_FALSE(QrModules(std::string(54, 'x')));
}

}  // namespace
}  // namespace ludora::demo::testing
