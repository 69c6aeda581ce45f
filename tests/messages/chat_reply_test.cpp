// The chat's wire format: bodies out, JSON replies in, and replies of the wrong shape refused.
#include "messages/chat_reply.h"

#include <gtest/gtest.h>

#include <string>

namespace ludora {
namespace {

// Each value in a body is percent-encoded on its own, in poll and send bodies alike.
TEST(ChatWire, BodiesEncodeEveryValue) {
    // Who asks: vendor code, user name and password are encoded like the message, so that a
    // password with "&", "%" or "+" reaches the service as it was typed.
    struct Who {
        const char* vendor;
        const char* user;
        const char* password;
        const char* encoded;
    } who[] = {
        {"V1", "demo", "demo123", "&Vendor=V1&Username=demo&Password=demo123"},
        {"V1", "demo", "p&w", "&Vendor=V1&Username=demo&Password=p%26w"},
        {"V1", "demo", "50%+1=", "&Vendor=V1&Username=demo&Password=50%25%2B1%3D"},
        {"A&B", "张 三", "#?/", "&Vendor=A%26B&Username=张%20三&Password=%23%3F%2F"},
    };
    for (const Who& w : who) {
        // The shared credential part sits between the type and the last field. A poll ends with
        // ReadIndex, a send with MessageBody.
        EXPECT_EQ(ChatPollBody(w.vendor, w.user, w.password, 9),
                  std::string("Type=Get") + w.encoded + "&ReadIndex=9")
            << w.password;
        EXPECT_EQ(ChatSendBody(w.vendor, w.user, w.password, "a b"),
                  std::string("Type=Send") + w.encoded + "&MessageBody=a%20b")
            << w.password;
    }
    struct Case {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"a b+c", "a%20b%2Bc"},
        {"100%", "100%25"},  // the "%" of a code is never encoded again
        {"/?#&=", "%2F%3F%23%26%3D"},
        {"充值 多久到账?", "充值%20多久到账%3F"},
        {"plain", "plain"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeChatText(c.text), c.encoded) << c.text;
    }
}

// ChatIdNumber reads leading digits and stops at the first other character. No digits gives 0, and
// a value too large for int is held at 2147483647.
TEST(ChatWire, IdNumbersReadTheirLeadingDigits) {
    EXPECT_EQ(ChatIdNumber("9"), 9);
    EXPECT_EQ(ChatIdNumber("12abc"), 12);
    EXPECT_EQ(ChatIdNumber("abc"), 0);
    EXPECT_EQ(ChatIdNumber(""), 0);
    EXPECT_EQ(ChatIdNumber("99999999999999999999"), 2147483647);
}

// Messages keep the array order. An ID given as a JSON number is turned into its decimal text.
TEST(ChatWire, PollReplyInArrayOrderWithTheWelcome) {
    const auto reply =
        ReadChatPollReply(R"({"Code":0,"MessageCount":2,"Welcome":"您好","MessageList":[)"
                          R"({"ID":"7","CSName":"客服小美","Time":"10:01","Body":"在"},)"
                          R"({"ID":9,"CSName":"","Time":"10:02","Body":"a b"}]})");
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->code, 0);
    EXPECT_EQ(reply->welcome, "您好");
    ASSERT_EQ(reply->messages.size(), 2u);
    EXPECT_EQ(reply->messages[0].id, "7");
    EXPECT_EQ(reply->messages[0].csName, "客服小美");
    EXPECT_EQ(reply->messages[1].id, "9");  // a number is read as its decimal text
    EXPECT_EQ(reply->messages[1].body, "a b");

    // Missing members read as their empty values; "Code" as 0.
    const auto bare = ReadChatPollReply("{}");
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ(bare->code, 0);
    EXPECT_TRUE(bare->messages.empty());
    // A failure code still parses; what a non-zero code means is left to the caller.
    const auto failed = ReadChatPollReply(R"({"Code":3,"Message":"不行"})");
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->code, 3);
}

// Any member of the wrong type, or any excess nesting, refuses the whole reply, so nothing from it
// is used.
TEST(ChatWire, RepliesOfTheWrongShapeAreRefusedWhole) {
    // 200 nested arrays is too deep at the top level; 100 nested inside a message body is refused
    // as well.
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    const std::string deepInList = R"({"MessageList":[{"ID":"1","Body":)" + std::string(100, '[') +
                                   std::string(100, ']') + "}]}";
    const char* bad[] = {
        "",
        "not json",
        "[1,2]",
        "\"text\"",
        R"({"Code":"0"})",
        R"({"Code":0.5})",
        R"({"Welcome":5})",
        R"({"MessageList":{"ID":"1"}})",
        R"({"MessageList":[1]})",
        R"({"MessageList":[{"ID":{"x":1}}]})",
        R"({"MessageList":[{"ID":"1","Body":["a"]}]})",
        R"({"MessageList":[{"ID":"1","CSName":false}]})",
        R"({"Code":0} trailing)",
    };
    for (const char* text : bad) {
        EXPECT_FALSE(ReadChatPollReply(text).has_value()) << text;
    }
    EXPECT_FALSE(ReadChatPollReply(deep).has_value());
    EXPECT_FALSE(ReadChatPollReply(deepInList).has_value());
    // A huge code is still not success.
    const auto huge = ReadChatPollReply(R"({"Code":1e300})");
    // 1e300 may be refused or read, but it must never be read as code 0, success.
    EXPECT_TRUE(!huge || huge->code != 0);

    // The send reply gives only its code. A code sent as a string, or text that is not JSON, gives
    // no value.
    EXPECT_EQ(ReadChatSendCode(R"({"Code":0})"), 0);
    EXPECT_EQ(ReadChatSendCode(R"({"Code":1,"Message":"x"})"), 1);
    EXPECT_FALSE(ReadChatSendCode("<html>").has_value());
    EXPECT_FALSE(ReadChatSendCode(R"({"Code":"0"})").has_value());
}

}  // namespace
}  // namespace ludora
