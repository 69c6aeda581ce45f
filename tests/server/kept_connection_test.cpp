// The HTTPS port keeps connections: many requests on one, an idle limit, compression of the
// longer replies for a client that offers to inflate, and the count of what it served.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <thread>

#include "test_service.h"

namespace ludora::demo {
namespace {

using namespace std::chrono_literals;
using testing::TestService;

std::unique_ptr<httplib::SSLClient> KeptClient(TestService& s) {
    auto client = std::make_unique<httplib::SSLClient>(s.address(), s.server().HttpsPort());
    client->set_ca_cert_path(s.server().Certificates().caPath.c_str());
    client->enable_server_certificate_verification(true);
    client->set_keep_alive(true);
    client->set_decompress(false);  // the test looks at the bytes as sent
    return client;
}

const char* kProbe = "/betengine/ZOReroro220.dll?DATA_ACQUIRE&txtLanguage=1&txtSubjectID=1002";

TEST(DemoKeptConnections, ManyRequestsGoOnOneConnectionUntilItRestsTooLong) {
    TestService s(":memory:", "", [](ServerOptions& o) { o.idleLimitSeconds = 1; });
    ASSERT_TRUE(s.started()) << s.error();
    auto client = KeptClient(s);
    for (int i = 0; i < 5; ++i) {
        auto reply = client->Get(kProbe);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
    }
    EXPECT_EQ(s.server().HttpsServed().connections, 1u);
    EXPECT_EQ(s.server().HttpsServed().requests, 5u);
    // Past the idle limit the service has closed it: the client, which would have gone on
    // with it, needs a new one (its first try may fail on the closed one).
    std::this_thread::sleep_for(2500ms);
    if (!client->Get(kProbe)) {
        ASSERT_TRUE(client->Get(kProbe));
    }
    EXPECT_EQ(s.server().HttpsServed().connections, 2u);
    EXPECT_EQ(s.server().HttpsServed().requests, 6u);
}

TEST(DemoKeptConnections, StoppingDoesNotWaitForRestingConnections) {
    auto s = std::make_unique<TestService>(":memory:", "",
                                           [](ServerOptions& o) { o.idleLimitSeconds = 3600; });
    ASSERT_TRUE(s->started()) << s->error();
    auto client = KeptClient(*s);
    ASSERT_TRUE(client->Get(kProbe));
    // With an hour's idle limit, a stop that waited for the resting connection would run
    // into the test's time-out.
    s.reset();
    SUCCEED();
}

std::string Inflate(const std::string& bytes, bool gzip) {
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, gzip ? 31 : 15), Z_OK);
    std::string out;
    char buffer[65536];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    EXPECT_EQ(rc, Z_STREAM_END);
    inflateEnd(&z);
    return out;
}

TEST(DemoCompression, LongRepliesGoCompressedToAClientThatOffers) {
    TestService s;
    ASSERT_TRUE(s.started()) << s.error();
    const std::string board =
        "/betengine/ZOReroro220.dll?DATA_QUERY&txtLanguage=1&txtSubjectID=4027&txtUserName=&"
        "txtPwd=&txtPara=0|0|0";
    auto client = KeptClient(s);
    auto plain = client->Get(board.c_str());
    ASSERT_TRUE(plain);
    ASSERT_GT(plain->body.size(), 1024u);
    EXPECT_FALSE(plain->has_header("Content-Encoding"));

    struct Case {
        const char* offer;
        const char* target;
        const char* encoding;  // "" for none
    };
    const Case cases[] = {
        {"gzip, deflate", board.c_str(), "gzip"},
        {"deflate", board.c_str(), "deflate"},
        {"gzip;q=0, deflate", board.c_str(), "deflate"},
        {"br", board.c_str(), ""},
        // A reply of a few bytes goes as it is.
        {"gzip, deflate", kProbe, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.offer) + " " + c.target);
        auto reply = client->Get(c.target, {{"Accept-Encoding", c.offer}});
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(reply->get_header_value("Content-Encoding"), c.encoding);
        if (std::string(c.encoding).empty()) {
            continue;
        }
        EXPECT_LT(reply->body.size(), plain->body.size() / 2);
        EXPECT_EQ(Inflate(reply->body, std::string(c.encoding) == "gzip"), plain->body);
    }
}

}  // namespace
}  // namespace ludora::demo
