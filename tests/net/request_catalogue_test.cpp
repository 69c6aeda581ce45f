/*
 * Checks the request builders, each returning the path and query for one server operation from a
 * fixed template filled with credentials and parameters. With plain values the result must equal
 * the template byte for byte; values holding separators are percent-encoded from their GBK bytes
 * so they stay in their own field. IsSettledList is checked on every list kind, and
 * RequestChangesState is checked on which requests change something on the server, the same call
 * the connection tests use to decide whether a task may be sent again.
 */
#include "net/request_catalogue.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "base/text.h"

namespace ludora {
namespace {

// Fills the "%s" and "%d" placeholders of a catalogue template in order, the way the program
// used to: values inserted as they are.
std::u16string Fill(std::u16string_view templ, std::initializer_list<std::u16string_view> values) {
    // Walks the template once, replacing each two-character "%s" or "%d" with the next value as
    // given, with no encoding.
    std::u16string out;
    auto value = values.begin();
    for (std::size_t i = 0; i < templ.size(); ++i) {
        // The i + 1 bound keeps a "%" at the very end from reading past the template; such a "%",
        // or one followed by any other character, is copied as it is.
        if (templ[i] == u'%' && i + 1 < templ.size() &&
            (templ[i + 1] == u's' || templ[i + 1] == u'd')) {
            // With too few values the test fails and the placeholder is dropped rather than
            // reading past the list.
            EXPECT_NE(value, values.end()) << "too few values for " << Utf16ToUtf8(templ);
            if (value != values.end()) {
                out += *value++;
            }
            // Skips the "s" or "d" so it is not copied after the value.
            ++i;
        } else {
            out += templ[i];
        }
    }
    // Values left over also fail the test, so each template must use every value given.
    EXPECT_EQ(value, values.end()) << "too many values for " << Utf16ToUtf8(templ);
    return out;
}

// Only letters, digits and "_" or "-" appear here, so encoding leaves both values unchanged and
// Fill's plain insertion matches the builders.
const Credentials kUser{u"alice_01", u"Pass-word9"};

// With values made of letters, digits, "-" and "_" every builder gives exactly what the
// catalogue's template gives.
TEST(RequestCatalogue, PlainValuesMatchTheTemplatesByteForByte) {
    // Integer arguments appear as their decimal text, so OpenMarketRequest's 2 and 500 fill its
    // two "%d" as "2" and "500".
    struct Case {
        std::u16string built;
        std::u16string expected;
    };
    // Views into kUser, which lives for the whole program, so they stay valid across all cases.
    const std::u16string_view u = kUser.userName;
    const std::u16string_view p = kUser.password;
    // The shared prefix of the DATA_QUERY operations; each case appends its own subject number.
    const std::u16string_view q =
        u"/betengine/ZOReroro220.dll?DATA_QUERY&txtLanguage=1&txtSubjectID=";
    // The expected paths keep details the builders must reproduce: ChangeAccount and
    // WithdrawMarket start with "/BetEngine", not "/betengine"; SingleBet and OutrightBet wrap
    // their values in fixed "1|", "|1|00000001|" and "|0" fields; ParlayBet joins its fields with
    // "|" and adds "|0"; AccountRecords adds a "0" nobody passes; MarketList follows its number
    // with "|0|0"; and the settled-peer list has its date range appended after an empty txtPara.
    const Case cases[] = {
        {HeartbeatRequest(),
         u"/betengine/ZOReroro220.dll?DATA_ACQUIRE&txtLanguage=1&txtSubjectID=1001"},
        {ServerProbeRequest(),
         u"/betengine/ZOReroro220.dll?DATA_ACQUIRE&txtLanguage=1&txtSubjectID=1002"},
        {DeleteMessageRequest(kUser, u"77"),
         Fill(u"/betengine/ZOReroro220.dll?DATA_UPDATE&txtLanguage=1&txtSubjectID=2002&"
              u"txtUserName=%s&txtPwd=%s&txtPara=%s",
              {u, p, u"77"})},
        {ChangeAccountRequest(kUser, {u"w0", u"n1", u"n2", u"a_b", u"138"}),
         Fill(u"/BetEngine/ZOReroro220.dll?DATA_UPDATE&txtLanguage=1&txtSubjectID=2004&"
              u"txtUserName=%s&txtPwd=%s&txtPara=%s|%s|%s|%s||%s||||||||||||||",
              {u, p, u"w0", u"n1", u"n2", u"a_b", u"138"})},
        {WithdrawMarketRequest(kUser, u"5"),
         Fill(u"/BetEngine/ZOReroro220.dll?DATA_UPDATE&txtLanguage=1&txtSubjectID=2014&"
              u"txtUserName=%s&txtPwd=%s&txtPara=%s",
              {u, p, u"5"})},
        {PasswordResetRequest(u"bob"),
         Fill(u"/betengine/ZOReroro220.dll?DATA_UPDATE&txtLanguage=1&txtSubjectID=2016&"
              u"txtUserName=%s&txtPwd=&txtPara=",
              {u"bob"})},
        {CheckUserNameRequest(u"bob"),
         Fill(u"/betengine/ZOReroro220.dll?DATA_UPDATE&txtLanguage=1&txtSubjectID=2020&"
              u"txtUserName=&txtPwd=&txtPara=%s|0",
              {u"bob"})},
        {CheckNicknameRequest(u"Bobby"),
         Fill(u"/betengine/ZOReroro220.dll?DATA_UPDATE&txtLanguage=1&txtSubjectID=2021&"
              u"txtUserName=&txtPwd=&txtPara=%s|0",
              {u"Bobby"})},
        {RegisterRequest({u"bob", u"pw1", u"nick", u"mail", u"wd", u"139", u"0a1f", u"0"}),
         Fill(u"/betengine/ZOReroro220.dll?DATA_UPDATE&txtLanguage=1&txtSubjectID=2022&"
              u"txtUserName=&txtPwd=&txtPara=%s|%s|%s|%s|%s||%s|||%s|||||||||||||%s",
              {u"bob", u"pw1", u"nick", u"mail", u"wd", u"139", u"0a1f", u"0"})},
        {LoginRequest(kUser, u"0", u"0A1B2C3D4E5F"),
         Fill(u"/betengine/ZOReroro220.dll?DATA_TRANS&txtLanguage=1&txtSubjectID=3001&"
              u"txtUserName=%s&txtPwd=%s&txtPara=%s|%s",
              {u, p, u"0", u"0A1B2C3D4E5F"})},
        {OpenMarketRequest(kUser, u"901", 2, 500, u"00000000110000000012", u"09500000800"),
         Fill(u"/betengine/ZOReroro220.dll?DATA_TRANS&txtLanguage=1&txtSubjectID=3008&"
              u"txtUserName=%s&txtPwd=%s&txtPara=%s|%d|%d|%s|%s",
              {u, p, u"901", u"2", u"500", u"00000000110000000012", u"09500000800"})},
        {TakeOfferRequest(kUser, u"12345", 100),
         Fill(u"/betengine/ZOReroro220.dll?DATA_TRANS&txtLanguage=1&txtSubjectID=3009&"
              u"txtUserName=%s&txtPwd=%s&txtPara=%s|%d",
              {u, p, u"12345", u"100"})},
        {ParlayBetRequest(
             kUser, {2, u"00000000010000000002", u"0000090000000950", 1, u"00000004", u"000100"}),
         Fill(u"/betengine/ZOReroro220.dll?DATA_TRANS&txtLanguage=1&txtSubjectID=3010&"
              u"txtUserName=%s&txtPwd=%s&txtPara=%s",
              {u, p, u"2|00000000010000000002|0000090000000950|1|00000004|000100|0"})},
        {SingleBetRequest(kUser, u"0000012345", u"00000900", u"000100"),
         Fill(u"/betengine/ZOReroro220.dll?DATA_TRANS&txtLanguage=1&txtSubjectID=3010&"
              u"txtUserName=%s&txtPwd=%s&txtPara=1|%s|%s|1|00000001|%s|0",
              {u, p, u"0000012345", u"00000900", u"000100"})},
        {OutrightBetRequest(kUser, u"0000000042", u"00002500", u"000050"),
         Fill(u"/betengine/ZOReroro220.dll?DATA_TRANS&txtLanguage=1&txtSubjectID=3050&"
              u"txtUserName=%s&txtPwd=%s&txtPara=1|%s|%s|1|00000001|%s|0",
              {u, p, u"0000000042", u"00002500", u"000050"})},
        {MessageListRequest(kUser),
         Fill(std::u16string(q) + u"4002&txtUserName=%s&txtPwd=%s&txtPara=", {u, p})},
        {AccountRecordsRequest(kUser, u"20250301000000", u"20250302235959"),
         Fill(std::u16string(q) + u"4011&txtUserName=%s&txtPwd=%s&txtPara=%s|%s|%s",
              {u, p, u"20250301000000", u"20250302235959", u"0"})},
        {UserInfoRequest(kUser, u"0", u"000000000000"),
         Fill(std::u16string(q) + u"4012&txtUserName=%s&txtPwd=%s&txtPara=%s|%s",
              {u, p, u"0", u"000000000000"})},
        {BetRecordListRequest(kUser, BetRecordList::kUnsettledSingle),
         Fill(std::u16string(q) + u"4054&txtUserName=%s&txtPwd=%s&txtPara=", {u, p})},
        {BetRecordListRequest(kUser, BetRecordList::kSettledPeer, u"20250101000000",
                              u"20250107235959"),
         Fill(std::u16string(q) + u"4019&txtUserName=%s&txtPwd=%s&txtPara=", {u, p}) +
             u"20250101000000|20250107235959"},
        {OpenMarketMatchesRequest(kUser, 3),
         Fill(std::u16string(q) + u"4016&txtUserName=%s&txtPwd=%s&txtPara=%d", {u, p, u"3"})},
        {PeerBoardRequest(kUser, 7),
         Fill(std::u16string(q) + u"4017&txtUserName=%s&txtPwd=%s&txtPara=%d", {u, p, u"7"})},
        {PeerBoardInitialRequest(kUser),
         Fill(std::u16string(q) + u"4017&txtUserName=%s&txtPwd=%s&txtPara=1", {u, p})},
        {OddsHistoryRequest(kUser, u"901", u"0"),
         Fill(std::u16string(q) + u"4022&txtUserName=%s&txtPwd=%s&txtPara=%s|%s",
              {u, p, u"901", u"0"})},
        {RecentSixRequest(kUser, u"901", true),
         Fill(std::u16string(q) + u"4023&txtUserName=%s&txtPwd=%s&txtPara=%s|%s",
              {u, p, u"901", u"1"})},
        {RecentThreeRequest(kUser, u"901", false),
         Fill(std::u16string(q) + u"4024&txtUserName=%s&txtPwd=%s&txtPara=%s|%s",
              {u, p, u"901", u"0"})},
        {MatchResultsRequest(kUser, u"20250301000000", u"20250301235959"),
         Fill(std::u16string(q) + u"4025&txtUserName=%s&txtPwd=%s&txtPara=%s|%s",
              {u, p, u"20250301000000", u"20250301235959"})},
        {MatchForecastRequest(kUser),
         Fill(std::u16string(q) + u"4025&txtUserName=%s&txtPwd=%s&txtPara=-1|-1", {u, p})},
        {MatchHistoryRequest(kUser, u"901"),
         Fill(std::u16string(q) + u"4026&txtUserName=%s&txtPwd=%s&txtPara=%s", {u, p, u"901"})},
        {MarketListRequest(kUser, -1),
         Fill(std::u16string(q) + u"4027&txtUserName=%s&txtPwd=%s&txtPara=-1|0|0", {u, p})},
        {MarketListRequest(kUser, 7),
         Fill(std::u16string(q) + u"4027&txtUserName=%s&txtPwd=%s&txtPara=7|0|0", {u, p})},
        {CorrectScoreOddsRequest(kUser, u"0000000901"),
         Fill(std::u16string(q) + u"4028&txtUserName=%s&txtPwd=%s&txtPara=1|%s|0|0",
              {u, p, u"0000000901"})},
        {OpenMarketOutcomesRequest(kUser, u"901"),
         Fill(std::u16string(q) + u"4032&txtUserName=%s&txtPwd=%s&txtPara=%s", {u, p, u"901"})},
        {OutrightResultsRequest(kUser, u"20250301000000", u"20250331235959"),
         Fill(std::u16string(q) + u"4040&txtUserName=%s&txtPwd=%s&txtPara=%s|%s",
              {u, p, u"20250301000000", u"20250331235959"})},
        {InPlaySignatureRequest(kUser),
         Fill(std::u16string(q) + u"4061&txtUserName=%s&txtPwd=%s&txtPara=", {u, p})},
        {OutrightBoardRequest(kUser),
         Fill(std::u16string(q) + u"5001&txtUserName=%s&txtPwd=%s&txtPara=2|0|0", {u, p})},
        {OutrightOddsRequest(kUser, u"0000000077"),
         Fill(std::u16string(q) + u"5002&txtUserName=%s&txtPwd=%s&txtPara=1|%s|0|0",
              {u, p, u"0000000077"})},
    };
    // Comparing as UTF-8 makes a failing case print readable text.
    for (const Case& c : cases) {
        EXPECT_EQ(Utf16ToUtf8(c.built), Utf16ToUtf8(c.expected));
    }
}

// The five settled and five unsettled kinds are listed by hand, so a new BetRecordList member is
// checked only once it is added to one of these arrays.
TEST(RequestCatalogue, SettledListsAreTheFiveWithADateRange) {
    const BetRecordList settled[] = {BetRecordList::kSettledSingle, BetRecordList::kSettledParlay,
                                     BetRecordList::kSettledOutright, BetRecordList::kSettledPeer,
                                     BetRecordList::kSettledOpened};
    const BetRecordList unsettled[] = {
        BetRecordList::kUnsettledSingle, BetRecordList::kUnsettledParlay,
        BetRecordList::kUnsettledOutright, BetRecordList::kUnsettledPeer,
        BetRecordList::kUnsettledOpened};
    for (BetRecordList list : settled) {
        EXPECT_TRUE(IsSettledList(list)) << static_cast<int>(list);
    }
    for (BetRecordList list : unsettled) {
        EXPECT_FALSE(IsSettledList(list)) << static_cast<int>(list);
    }
}

// Letters, digits and "-._~" are kept; every other byte becomes "%" and two upper-case hex digits,
// "|" included, so a value cannot add a field. Text is converted to GBK first, and a character
// without a GBK form becomes "?", which is then written as %3F.
TEST(RequestCatalogue, ValuesThatWouldBreakTheQueryArePercentEncoded) {
    struct Case {
        std::u16string value;
        std::u16string encoded;
    };
    const Case cases[] = {
        {u"aZ09-._~", u"aZ09-._~"},
        {u"p&w#d%1+2|3", u"p%26w%23d%251%2B2%7C3"},
        {u"a b=c?/", u"a%20b%3Dc%3F%2F"},
        {u"张三", u"%D5%C5%C8%FD"},  // GBK bytes, upper-case hex
        {u"", u""},
        {std::u16string(u"\0\x7F", 2), u"%00%7F"},
        {u"\U0001F600", u"%3F"},  // no GBK form: the conversion's "?"
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeQueryValue(c.value), c.encoded) << Utf16ToUtf8(c.value);
    }
}

// Only the credentials and values are encoded, never the template: the whole password, with its
// "&", "=", "|" and "#", ends up inside txtPwd, and the only bare "&" and "|" left are the
// template's own.
TEST(RequestCatalogue, AHostilePasswordStaysInsideItsField) {
    const Credentials user{u"张三", u"a&txtPara=9|9#x"};
    const std::u16string request = SingleBetRequest(user, u"0000012345", u"00000900", u"000100");
    EXPECT_EQ(Utf16ToUtf8(request),
              "/betengine/ZOReroro220.dll?DATA_TRANS&txtLanguage=1&txtSubjectID=3010"
              "&txtUserName=%D5%C5%C8%FD&txtPwd=a%26txtPara%3D9%7C9%23x"
              "&txtPara=1|0000012345|00000900|1|00000001|000100|0");
    // Every unit is below 0x80, so the finished request is plain ASCII.
    for (char16_t c : request) {
        EXPECT_LT(c, 0x80);
    }

    // Separators typed into a parameter value cannot add parameter fields.
    const std::u16string change =
        ChangeAccountRequest({u"bob", u"old"}, {u"w|d", u"n", u"n", u"x@y.cn", u""});
    EXPECT_NE(change.find(u"txtPara=w%7Cd|n|n|x%40y.cn||||||||||||||||"), std::u16string::npos)
        << Utf16ToUtf8(change);
}

// The decision follows the operation's subject number, not the DATA_ word: login is DATA_TRANS yet
// reads, and the name check is DATA_UPDATE yet reads. Anything unrecognised counts as changing:
// subject 4999, a missing subject, 4027000, which is not read as 4027, and any POST other than the
// chat poll with "Type=Get".
TEST(RequestCatalogue, RequestsThatChangeSomethingAreNamedAsSuch) {
    const Credentials u{u"demo", u"demo123"};
    struct Case {
        const char* name;
        std::u16string verb;
        std::u16string path;
        std::u16string body;
        bool changes;
    };
    const Case cases[] = {
        {"single bet", u"GET", SingleBetRequest(u, u"0000000101", u"00000950", u"100"), u"", true},
        {"outright bet", u"GET", OutrightBetRequest(u, u"0000000101", u"00000950", u"100"), u"",
         true},
        {"parlay", u"GET", ParlayBetRequest(u, ParlayBet{}), u"", true},
        {"take an offer", u"GET", TakeOfferRequest(u, u"0000000101", 100), u"", true},
        {"open a market", u"GET", OpenMarketRequest(u, u"7001", 1, 100, u"1", u"1"), u"", true},
        {"withdraw a market", u"GET", WithdrawMarketRequest(u, u"9"), u"", true},
        {"registration", u"GET", RegisterRequest(Registration{}), u"", true},
        {"password reset", u"GET", PasswordResetRequest(u"demo"), u"", true},
        {"account details", u"GET", ChangeAccountRequest(u, AccountChange{}), u"", true},
        {"delete a message", u"GET", DeleteMessageRequest(u, u"3"), u"", true},
        {"chat message sent", u"POST", u"/cms/cms_service.aspx", u"Type=Send&Vendor=0", true},
        {"unknown operation", u"GET", u"/betengine/ZOReroro220.dll?DATA_QUERY&txtSubjectID=4999",
         u"", true},
        {"no operation number", u"GET", u"/betengine/ZOReroro220.dll?DATA_QUERY", u"", true},
        {"a longer number", u"GET", u"/betengine/ZOReroro220.dll?DATA_QUERY&txtSubjectID=4027000",
         u"", true},
        {"a post elsewhere", u"POST", u"/other", u"", true},
        {"market board", u"GET", MarketListRequest(u, 0), u"", false},
        {"login", u"GET", LoginRequest(u, u"0", u"m"), u"", false},
        {"heartbeat", u"GET", HeartbeatRequest(), u"", false},
        {"probe", u"GET", ServerProbeRequest(), u"", false},
        {"name check", u"GET", CheckUserNameRequest(u"someone"), u"", false},
        {"balances", u"GET", UserInfoRequest(u, u"0", u"m"), u"", false},
        {"records", u"GET", BetRecordListRequest(u, BetRecordList::kSettledSingle, u"1", u"2"), u"",
         false},
        {"outright board", u"GET", OutrightBoardRequest(u), u"", false},
        {"chat poll", u"POST", u"/cms/cms_service.aspx", u"Type=Get&Vendor=0", false},
        {"a file", u"GET", u"/pcupdate/version.txt", u"", false},
    };
    // The case name labels a failure.
    for (const Case& c : cases) {
        EXPECT_EQ(RequestChangesState(c.verb, c.path, c.body), c.changes) << c.name;
    }
}

}  // namespace
}  // namespace ludora
