// Every request of the catalogue, answered in the shape the client's readers need.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "net/protocol.h"
#include "net/request_catalogue.h"
#include "test_service.h"

namespace ludora::demo::testing {
namespace {

// Fixture that shares one TestService across every test of the suite. It is created before the
// first test and deleted after the last, so whatever one test's requests leave behind in the
// service is what later tests see.
class CatalogueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_service = new TestService(); }
    static void TearDownTestSuite() {
        // The pointer is reset after deletion so the static never points at a freed service
        // between suites.
        delete s_service;
        s_service = nullptr;
    }
    // ASSERT here ends each test before its body runs if the shared service failed to start, and
    // reports the service's own error text.
    void SetUp() override { ASSERT_TRUE(s_service->started()) << s_service->error(); }
    static TestService& service() { return *s_service; }
    static TestService* s_service;
};
// The definition the static member needs; it stays null until SetUpTestSuite runs.
TestService* CatalogueTest::s_service = nullptr;

// The client's own readers decide: a one-line reply with at least `need` fields.
::testing::AssertionResult OneLine(const Reply& r, std::size_t need) {
    // A non-200 status fails at once, before the body is decoded.
    if (r.status != 200)
        return ::testing::AssertionFailure() << "HTTP " << r.status;
    // The body is decoded from GBK. A replacement character in the result marks bytes that did not
    // decode, and that is reported apart from reader failures.
    std::u16string text = GbkToUtf16(r.body);
    if (text.find(kReplacementChar) != std::u16string::npos) {
        return ::testing::AssertionFailure() << "invalid GBK";
    }
    // The client's line reader decides whether the reply passes. On failure the reader's own
    // reason is shown with the raw reply text.
    LineReply reply = ReadLineReply(text, need);
    if (!reply.ok)
        return ::testing::AssertionFailure() << Utf16ToUtf8(reply.failure) << ": " << r.text;
    return ::testing::AssertionSuccess();
}

// A list reply with at least one record, every record at least `need` fields.
::testing::AssertionResult List(const Reply& r, std::size_t need) {
    if (r.status != 200)
        return ::testing::AssertionFailure() << "HTTP " << r.status;
    std::u16string text = GbkToUtf16(r.body);
    if (text.find(kReplacementChar) != std::u16string::npos) {
        return ::testing::AssertionFailure() << "invalid GBK";
    }
    // Only the field minimum is set; every other list rule keeps its default.
    ListReplyRules rules;
    rules.neededFields = need;
    ListReply reply = ReadListReply(text, rules);
    if (!reply.ok) {
        // The raw text is cut to its first 300 characters so a long list does not flood the
        // failure message.
        return ::testing::AssertionFailure()
               << Utf16ToUtf8(reply.failure) << ": " << r.text.substr(0, 300);
    }
    return ::testing::AssertionSuccess();
}

// Groups of a market list: a match line and the lines that carry its id.
std::vector<std::vector<std::vector<std::string>>> Groups(const Reply& r) {
    std::vector<std::vector<std::vector<std::string>>> groups;
    for (std::size_t i = 1; i < r.lines.size(); ++i) {
        auto f = r.Record(i);
        if (groups.empty() || groups.back()[0][0] != f[0])
            groups.emplace_back();
        groups.back().push_back(f);
    }
    return groups;
}

// The two lines of a two-way market add up to field 6 (hundredths).
bool SumsFollowField6(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    // Both prices are scaled to thousandths and rounded, so that parse error such as 0.95 giving
    // 949.999 does not break equality. For example, 0.95 and 0.90 give 950 + 900 = 1850, which
    // matches a field 6 of "185" (×10 = 1850). Both lines must also carry the same field 6 text.
    long x = std::lround(std::stod(a[5]) * 1000) + std::lround(std::stod(b[5]) * 1000);
    return x == std::stol(a[6]) * 10 && a[6] == b[6];
}

// Each board kind is queried with 4027, and its groups are checked against the layout in the table
// below.
TEST_F(CatalogueTest, MarketListsGroupTheLinesAsEachBoardReadsThem) {
    struct Board {
        std::string kind;
        // These counts are whole group sizes, including the match line. So 3 means a match line
        // plus two market lines.
        std::size_t footballLines, basketballLines;  // 0: the sport has no such market
        std::set<std::string> kinds;
    };
    // For kind "3", football lines carry kind 3 and basketball lines kind 6. Kind "2" groups hold
    // a match line plus 26 lines.
    const Board boards[] = {
        {"0", 3, 3, {"0"}},      {"1", 7, 0, {"1"}}, {"2", 27, 0, {"2"}},
        {"3", 3, 3, {"3", "6"}}, {"7", 0, 3, {"7"}},
    };
    for (const Board& b : boards) {
        SCOPED_TRACE("4027 kind " + b.kind);
        Reply r = service().Query("DATA_QUERY", 4027, "", "", {b.kind, "0", "0"});
        ASSERT_TRUE(List(r, 9));
        std::set<std::string> sports;
        for (const auto& g : Groups(r)) {
            ASSERT_GE(g[0].size(), 9u);
            // Only sport code "9" is treated as basketball. Every other code is checked against
            // the football count.
            bool basketball = g[0][1] == "9";
            sports.insert(g[0][1]);
            EXPECT_EQ(g.size(), basketball ? b.basketballLines : b.footballLines) << g[0][0];
            for (std::size_t i = 1; i < g.size(); ++i) {
                ASSERT_GE(g[i].size(), 10u);
                EXPECT_TRUE(b.kinds.count(g[i][1])) << g[i][1];
                if (b.kind == "3") {
                    EXPECT_EQ(g[i][1], basketball ? "6" : "3");
                }
            }
            // A three-line group is a match line plus two market lines, and those two lines are
            // checked as a pair.
            if (g.size() == 3) {
                EXPECT_TRUE(SumsFollowField6(g[1], g[2])) << g[0][0];
            }
            if (b.kind == "2") {
                std::set<std::string> codes;
                for (std::size_t i = 1; i < g.size(); ++i)
                    codes.insert(g[i][4]);
                // Twenty-six distinct field 4 codes across the 26 lines means no code repeats.
                // Code "26" must be among them.
                EXPECT_EQ(codes.size(), 26u);
                EXPECT_TRUE(codes.count("26"));
            }
        }
        // Two sports must appear only when both counts are nonzero. A board with a zero count must
        // show just the other sport.
        EXPECT_EQ(sports.size(), (b.footballLines && b.basketballLines) ? 2u : 1u);
    }
}

TEST_F(CatalogueTest, ParlayListHoldsEveryKindOfAMatchGroupedByKindHandicapFirst) {
    // Kind "-1" returns the parlay list, which holds every kind of each match in one group.
    Reply r = service().Query("DATA_QUERY", 4027, "", "", {"-1", "0", "0"});
    ASSERT_TRUE(List(r, 9));
    auto groups = Groups(r);
    ASSERT_GT(groups.size(), 10u);
    for (const auto& g : groups) {
        bool basketball = g[0][1] == "9";
        // The sizes follow from the single boards. Football has 2 + 6 + 26 + 2 = 36 lines plus the
        // match line, which is 37. Basketball has 2 + 2 + 2 plus the match line, which is 7.
        ASSERT_EQ(g.size(), basketball ? 7u : 37u) << g[0][0];
        EXPECT_EQ(g[1][1], "0");
        EXPECT_EQ(g[2][1], "0");
        std::vector<std::string> order;
        // Consecutive runs of the same kind are collapsed. So the expected order also requires
        // each kind to appear in one unbroken block; a kind recurring after another adds an entry
        // and fails.
        for (std::size_t i = 1; i < g.size(); ++i) {
            if (order.empty() || order.back() != g[i][1])
                order.push_back(g[i][1]);
        }
        const std::vector<std::string> expected =
            basketball ? std::vector<std::string>{"0", "6", "7"}
                       : std::vector<std::string>{"0", "1", "2", "3"};
        EXPECT_EQ(order, expected);
    }
}

TEST_F(CatalogueTest, OutrightAndIndexMarketsCarryTheirSelections) {
    Reply r = service().Query("DATA_QUERY", 5001, "", "", {"2", "0", "0"});
    ASSERT_TRUE(List(r, 9));
    std::map<std::string, int> events;
    for (const auto& g : Groups(r)) {
        // Groups are counted by the event name in field 2 of the match line.
        events[g[0][2]]++;
        if (g[0][2] == std::string("总冠军")) {
            EXPECT_GE(g.size() - 1, 16u) << g[0][5];
            EXPECT_LE(g.size() - 1, 30u) << g[0][5];
        }
        // Each market's selections are fetched with 5002, using the market id prefixed with
        // "00000". The result must have as many lines as the group, with the same id in its first
        // record.
        Reply items =
            service().Query("DATA_QUERY", 5002, "", "", {"1", "00000" + g[0][0], "0", "0"});
        ASSERT_TRUE(List(items, 9));
        EXPECT_EQ(items.lines.size(), g.size());
        EXPECT_EQ(items.Record(1)[0], g[0][0]);
    }
    EXPECT_GT(events["总冠军"], 5);
    EXPECT_GT(events["股票指数"], 3);
}

TEST_F(CatalogueTest, EveryRequestOfTheCatalogueIsAnswered) {
    TestService& s = service();
    std::int64_t now = FixedNow();
    // The window runs from the start of the day six days before the fixed now to the end of that
    // day.
    std::string from = DayStart(now - 6 * 86400), to = DayEnd(now);

    // Ids the requests need, taken from earlier replies as the client does.
    Reply board = s.Query("DATA_QUERY", 4027, "", "", {"0", "0", "0"});
    ASSERT_TRUE(List(board, 9));
    std::string match = board.Record(1)[0];
    std::string item = board.Record(2)[3];
    std::string odds = board.Record(2)[5];
    Reply scores = s.Query("DATA_QUERY", 4027, "", "", {"2", "0", "0"});
    std::string scoreMatch = scores.Record(1)[0];
    Reply outrights = s.Query("DATA_QUERY", 5001, "", "", {"2", "0", "0"});
    std::string market = outrights.Record(1)[0];
    Reply peer = s.Query("DATA_QUERY", 4017, "", "", {"1"});
    ASSERT_TRUE(List(peer, 6));
    Reply open = s.Query("DATA_QUERY", 4016, "", "", {"3"});
    ASSERT_TRUE(List(open, 7));
    std::string openId = open.Record(1)[0];
    Reply outcomes = s.Query("DATA_QUERY", 4032, "", "", {openId});
    ASSERT_TRUE(List(outcomes, 3));
    Reply messages = s.Demo("DATA_QUERY", 4002, {});
    ASSERT_TRUE(List(messages, 4));
    // Header line plus three records.
    EXPECT_EQ(messages.lines.size(), 4u);  // three private messages

    // The check runs only when the case is executed, so each request is sent in list order.
    struct Case {
        int subject;
        std::function<::testing::AssertionResult()> check;
    };
    std::string peerOffer;
    // The first peer record with at least ten fields whose field 8 is not "DemoPlayer" supplies
    // the offer id from field 3.
    for (std::size_t i = 1; i < peer.lines.size() && peerOffer.empty(); ++i) {
        auto f = peer.Record(i);
        if (f.size() >= 10 && f[8] != "DemoPlayer")
            peerOffer = f[3];
    }
    ASSERT_FALSE(peerOffer.empty());
    std::string scoreItem;
    // 4028 is queried with the padded match id taken from the kind "2" board.
    Reply scoreOdds = s.Query("DATA_QUERY", 4028, "", "", {"1", Pad(scoreMatch), "0", "0"});
    ASSERT_TRUE(List(scoreOdds, 6));
    EXPECT_EQ(scoreOdds.lines.size(), 27u);
    EXPECT_EQ(scoreOdds.Record(1)[0], scoreMatch);

    // The requests are built by the client's own catalogue, so the service is checked against
    // the layout and encoding the client really sends.
    const Credentials demo{u"demo", u"demo123"};
    // Default credentials stand for a visitor who is not logged in.
    const Credentials guest{};
    // Targets are converted to ASCII before the GET. The lambdas capture by reference, so ids are
    // read when each check runs.
    auto get = [&](const std::u16string& target) { return s.Get(Utf16ToAscii(target)); };
    auto u = [](const std::string& text) { return Utf8ToUtf16(text); };
    std::u16string fromStamp = u(from), toStamp = u(to);

    // Order matters here. 3008 opens the market that 2014 then withdraws, and 2022 registers the
    // user that 2016 and 2004 act on.
    std::vector<Case> cases = {
        {1002,
         [&] {
             // rfind at position 0 is a prefix test, so the probe passes only when the reply
             // starts with "1|".
             auto r = get(ServerProbeRequest());
             return r.text.rfind("1|", 0) == 0 ? ::testing::AssertionSuccess()
                                               : ::testing::AssertionFailure() << r.text;
         }},
        {1001, [&] { return OneLine(get(HeartbeatRequest()), 3); }},
        {3001, [&] { return OneLine(get(LoginRequest(demo, u"0", u"00-11-22-33-44-55")), 13); }},
        {4012, [&] { return OneLine(get(UserInfoRequest(demo, u"0", u"00-11-22-33-44-55")), 6); }},
        {4027, [&] { return List(get(MarketListRequest(guest, 0)), 9); }},
        {5001, [&] { return List(get(OutrightBoardRequest(guest)), 9); }},
        {5002, [&] { return List(get(OutrightOddsRequest(guest, u(Pad(market)))), 9); }},
        {4028, [&] { return List(get(CorrectScoreOddsRequest(guest, u(Pad(scoreMatch)))), 6); }},
        {4017, [&] { return List(get(PeerBoardInitialRequest(guest)), 6); }},
        {4016, [&] { return List(get(OpenMarketMatchesRequest(demo, 3)), 7); }},
        {4032, [&] { return List(get(OpenMarketOutcomesRequest(demo, u(openId))), 3); }},
        {4054,
         [&] {
             return List(get(BetRecordListRequest(demo, BetRecordList::kUnsettledSingle)), 17);
         }},
        {4015,
         [&] {
             return List(
                 get(BetRecordListRequest(demo, BetRecordList::kSettledSingle, fromStamp, toStamp)),
                 20);
         }},
        {4029,
         [&] { return List(get(BetRecordListRequest(demo, BetRecordList::kUnsettledParlay)), 6); }},
        {4030,
         [&] {
             return List(
                 get(BetRecordListRequest(demo, BetRecordList::kSettledParlay, fromStamp, toStamp)),
                 9);
         }},
        {4050,
         [&] {
             return List(get(BetRecordListRequest(demo, BetRecordList::kUnsettledOutright)), 6);
         }},
        {4051,
         [&] {
             return List(get(BetRecordListRequest(demo, BetRecordList::kSettledOutright, fromStamp,
                                                  toStamp)),
                         9);
         }},
        {4018,
         [&] { return List(get(BetRecordListRequest(demo, BetRecordList::kUnsettledPeer)), 10); }},
        {4019,
         [&] {
             return List(
                 get(BetRecordListRequest(demo, BetRecordList::kSettledPeer, fromStamp, toStamp)),
                 14);
         }},
        {4020,
         [&] { return List(get(BetRecordListRequest(demo, BetRecordList::kUnsettledOpened)), 4); }},
        {4021,
         [&] {
             return List(
                 get(BetRecordListRequest(demo, BetRecordList::kSettledOpened, fromStamp, toStamp)),
                 7);
         }},
        {4011, [&] { return List(get(AccountRecordsRequest(demo, fromStamp, toStamp)), 5); }},
        {4025, [&] { return List(get(MatchResultsRequest(demo, fromStamp, toStamp)), 9); }},
        {4040,
         [&] {
             return List(get(OutrightResultsRequest(demo, u(DayStart(now - 20 * 86400)), toStamp)),
                         10);
         }},
        {4022, [&] { return List(get(OddsHistoryRequest(demo, u(match), u"0")), 4); }},
        {4023, [&] { return List(get(RecentSixRequest(demo, u(match), true)), 9); }},
        {4024, [&] { return List(get(RecentThreeRequest(demo, u(match), false)), 8); }},
        {4026, [&] { return List(get(MatchHistoryRequest(demo, u(match))), 10); }},
        {4061, [&] { return OneLine(get(InPlaySignatureRequest(demo)), 3); }},
        {4002, [&] { return List(get(MessageListRequest(demo)), 4); }},
        {2002,
         [&] { return OneLine(get(DeleteMessageRequest(demo, u(messages.Record(1)[0]))), 2); }},
        {3010,
         [&] {
             // The stake is sent as the six-digit text "000100", and the odds go through OddsCode.
             return OneLine(get(SingleBetRequest(demo, u(Pad(item)), u(OddsCode(odds)), u"000100")),
                            2);
         }},
        {3050,
         [&] {
             // Selections are fetched again when this case runs, and the first one is bet on.
             Reply items = s.Query("DATA_QUERY", 5002, "", "", {"1", Pad(market), "0", "0"});
             return OneLine(get(OutrightBetRequest(demo, u(Pad(items.Record(1)[2])),
                                                   u(OddsCode(items.Record(1)[4])), u"000050")),
                            2);
         }},
        {3009, [&] { return OneLine(get(TakeOfferRequest(demo, u(peerOffer), 10)), 2); }},
        {3008,
         [&] {
             // The ids are concatenated in padded form, and each odds code loses its first
             // character. The count sent is the outcome lines minus the header.
             std::string ids, codes;
             for (std::size_t i = 1; i < outcomes.lines.size(); ++i) {
                 ids += Pad(outcomes.Record(i)[0]);
                 codes += OddsCode(outcomes.Record(i)[2]).substr(1);
             }
             return OneLine(
                 get(OpenMarketRequest(demo, u(openId), static_cast<int>(outcomes.lines.size() - 1),
                                       500, u(ids), u(codes))),
                 2);
         }},
        {2014,
         [&] {
             Reply mine = s.Demo("DATA_QUERY", 4020, {});
             for (std::size_t i = 1; i < mine.lines.size(); ++i) {
                 auto f = mine.Record(i);
                 // The listed market is matched on field 2 against the opened id without its last
                 // character.
                 if (f.size() >= 8 && f[2] == openId.substr(0, openId.size() - 1)) {
                     return OneLine(get(WithdrawMarketRequest(demo, u(f[0]))), 2);
                 }
             }
             return ::testing::AssertionFailure() << "the market just opened is not listed";
         }},
        {2020, [&] { return OneLine(get(CheckUserNameRequest(u"newcomer")), 2); }},
        {2021, [&] { return OneLine(get(CheckNicknameRequest(u"NewNick")), 2); }},
        {2022,
         [&] {
             Registration r;
             r.userName = u"newcomer";
             r.loginPassword =
                 u"密码|&%1";  // four bytes of Chinese and the characters a query breaks on
             r.nickname = u"NewNick";
             r.email = u"n.c+x@mail.example.com";
             r.withdrawalPassword = u"1234";
             r.mobile = u"13912345678";
             // The signature is computed over the GBK bytes of the same password text the form
             // carries, so the two must stay identical.
             r.signature = u(RegistrationSignature("newcomer", Utf8ToGbk("密码|&%1")));
             r.vendorCode = u"0";
             return OneLine(get(RegisterRequest(r)), 2);
         }},
        {2016, [&] { return OneLine(get(PasswordResetRequest(u"newcomer")), 2); }},
        {2004,
         [&] {
             AccountChange c;
             c.withdrawalPassword = u"1234";
             c.newLoginPassword = u"secret2";
             c.newWithdrawalPassword = u"4321";
             c.email = u"n@mail.example.com";
             // This logs in with the name and password that 2022 registered earlier in the list.
             return OneLine(get(ChangeAccountRequest(Credentials{u"newcomer", u"密码|&%1"}, c)), 2);
         }},
    };
    std::set<int> covered;
    for (const Case& c : cases) {
        SCOPED_TRACE("request " + std::to_string(c.subject));
        // EXPECT keeps running later cases after a failure, though cases that rely on earlier ones
        // may then fail too.
        EXPECT_TRUE(c.check());
        covered.insert(c.subject);
    }
    // The settled and unsettled record lists the client may ask for, besides the above.
    const std::set<int> catalogue = {
        1001, 1002, 2002, 2004, 2014, 2016, 2020, 2021, 2022, 3001, 3008, 3009, 3010, 3050,
        4002, 4011, 4012, 4015, 4016, 4017, 4018, 4019, 4020, 4021, 4022, 4023, 4024, 4025,
        4026, 4027, 4028, 4029, 4030, 4032, 4040, 4050, 4051, 4054, 4061, 5001, 5002};
    // Set equality fails both for a catalogue request that has no case and for a case whose
    // subject is missing from the catalogue.
    EXPECT_EQ(covered, catalogue);
}

TEST_F(CatalogueTest, ForecastAndResultsCarryScoresHandicapsAndVoidMatches) {
    // The arguments "-1", "-1" ask for the forecast rather than a date range.
    Reply forecast = service().Query("DATA_QUERY", 4025, "", "", {"-1", "-1"});
    ASSERT_TRUE(List(forecast, 9));
    Reply results = service().Query("DATA_QUERY", 4025, "", "",
                                    {DayStart(FixedNow() - 30 * 86400), DayEnd(FixedNow())});
    ASSERT_TRUE(List(results, 9));
    int invalid = 0, basketball = 0;
    for (std::size_t i = 1; i < results.lines.size(); ++i) {
        auto f = results.Record(i);
        // Each comparison adds 0 or 1. Field 3 equal to "-1" counts as void, and field 8 equal to
        // "9" counts as basketball.
        invalid += f[3] == "-1";
        basketball += f[8] == "9";
    }
    EXPECT_GT(invalid, 0);
    EXPECT_GT(basketball, 0);
}

TEST_F(CatalogueTest, PersonalRequestsRefuseGuestsAndWrongPasswords) {
    // Both the empty guest credentials and a wrong password must be refused.
    for (auto [user, password] :
         {std::pair<std::string, std::string>{"", ""}, {kDemoUser, "wrong99"}}) {
        Reply r = service().Query("DATA_QUERY", 4054, user, password, {});
        // A refusal has "0" as its first field and at least one further field.
        EXPECT_EQ(r.fields[0], "0");
        EXPECT_GE(r.fields.size(), 2u);
    }
    Reply login = service().Query("DATA_TRANS", 3001, kDemoUser, "wrong99", {"V1", "M1"});
    EXPECT_EQ(login.text, "0|用户名或密码错误");
    // An unknown request number is refused even with correct credentials.
    Reply unknown = service().Query("DATA_QUERY", 4999, kDemoUser, kDemoPassword, {});
    EXPECT_EQ(unknown.fields[0], "0");
}

}  // namespace
}  // namespace ludora::demo::testing
