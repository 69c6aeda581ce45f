// Compressed replies: the engine offers gzip and deflate, inflates what comes, holds the
// inflated size to the buffer's limit, and still takes replies from a service that ignores
// the offer.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "base/text.h"
#include "net/http_task.h"
#include "net/test_server.h"

namespace ludora {
namespace {

using test::TestServer;

// `data` compressed as gzip (`gzip`) or as a zlib stream (HTTP's "deflate").
std::string Compress(const std::string& data, bool gzip) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, gzip ? 31 : 15, 9, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A reply sent as it is, with the encoding named; the type keeps the server's own
// compression out of it.
void Encoded(TestServer& server, const std::string& path, std::string bytes,
             const std::string& encoding) {
    server.Handle(path, [bytes, encoding](const httplib::Request&, httplib::Response& res) {
        if (!encoding.empty()) {
            res.set_header("Content-Encoding", encoding);
        }
        res.set_content(bytes, "application/octet-stream");
    });
}

TEST(CompressedReplies, AreInflatedAndHeldToTheLimitWhenInflated) {
    TestServer server;
    // A board-like reply: GBK text of many similar lines.
    std::string board = Utf16ToGbk(u"1|\n");
    for (int i = 0; i < 400; ++i) {
        board += Utf16ToGbk(u"7001|1|英超|46368.8125|0|主队|客队|0|1|") + std::to_string(i) + "\n";
    }
    const std::string limit(HttpTask::kCapacity - 1, 'a');
    const std::string over(HttpTask::kCapacity, 'a');
    Encoded(server, "/gzip", Compress(board, true), "gzip");
    Encoded(server, "/deflate", Compress(board, false), "deflate");
    Encoded(server, "/identity", board, "");  // a service that ignores the offer
    server.Reply("/library", 200, board);     // the server library's own gzip
    Encoded(server, "/limit", Compress(limit, true), "gzip");
    Encoded(server, "/over", Compress(over, true), "gzip");
    Encoded(server, "/huge", Compress(std::string(64u << 20, 'a'), true), "gzip");
    Encoded(server, "/broken", Compress(board, true).substr(0, 200) + "garbage", "gzip");

    struct Case {
        const char* path;
        const std::string* expected;  // null: refused as full
        const char* error;
    };
    const Case cases[] = {
        {"/gzip", &board, ""},
        {"/deflate", &board, ""},
        {"/identity", &board, ""},
        {"/library", &board, ""},
        {"/limit", &limit, ""},
        // A few kilobytes on the wire that inflate to the limit or far past it are refused
        // like a reply that is that large.
        {"/over", nullptr, "缓冲区(1048576)已满"},
        {"/huge", nullptr, "缓冲区(1048576)已满"},
        {"/broken", nullptr, "服务器返回了无效或无法识别的响应, 请稍后再试(576-12152)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HttpTask task(0, 0);
        task.m_host = Utf8ToUtf16(server.Address());
        task.m_port = static_cast<std::uint16_t>(server.Port());
        task.m_secure = 1;
        task.m_path = Utf8ToUtf16(c.path);
        task.m_proxyMode = kProxyNone;
        BlockingWait(task);
        if (c.expected != nullptr) {
            ASSERT_TRUE(task.Succeeded()) << Utf16ToUtf8(task.ErrorText());
            EXPECT_EQ(std::string(task.Data(), task.Received()), *c.expected);
        } else {
            EXPECT_FALSE(task.Succeeded());
            EXPECT_EQ(Utf16ToUtf8(task.ErrorText()), c.error);
        }
    }
    const auto requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().Header("accept-encoding"), "gzip, deflate");
}

}  // namespace
}  // namespace ludora
