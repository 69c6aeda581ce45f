// Every request of the catalogue, answered in the shape the client's readers need.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "test_service.h"

namespace ludora::demo::testing {
namespace {

class CatalogueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_service = new TestService(); }
    static void TearDownTestSuite() {
        delete s_service;
        s_service = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_service->started()) << s_service->error(); }
    static TestService& service() { return *s_service; }
    static TestService* s_service;
};
TestService* CatalogueTest::s_service = nullptr;

// One-line reply: status "1" and at least `need` fields.
::testing::AssertionResult OneLine(const Reply& r, std::size_t need) {
    if (r.status != 200)
        return ::testing::AssertionFailure() << "HTTP " << r.status;
    if (r.text.empty())
        return ::testing::AssertionFailure() << "empty reply";
    if (r.fields[0] != "1")
        return ::testing::AssertionFailure() << "refused: " << r.text;
    if (r.fields.size() < need) {
        return ::testing::AssertionFailure() << r.fields.size() << " fields: " << r.text;
    }
    if (r.text.find("\uFFFD") != std::string::npos)
        return ::testing::AssertionFailure() << "bad GBK";
    return ::testing::AssertionSuccess();
}

// List reply with at least one record, every record at least `need` fields.
::testing::AssertionResult List(const Reply& r, std::size_t need) {
    if (r.status != 200)
        return ::testing::AssertionFailure() << "HTTP " << r.status;
    if (r.text.rfind("1|", 0) != 0)
        return ::testing::AssertionFailure() << "refused: " << r.text.substr(0, 200);
    if (r.lines.size() < 2)
        return ::testing::AssertionFailure() << "no records";
    for (std::size_t i = 1; i < r.lines.size(); ++i) {
        if (r.Record(i).size() < need) {
            return ::testing::AssertionFailure()
                   << "line " << i << " has " << r.Record(i).size() << " fields: " << r.lines[i];
        }
    }
    if (r.text.find("\uFFFD") != std::string::npos)
        return ::testing::AssertionFailure() << "bad GBK";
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
    long x = std::lround(std::stod(a[5]) * 1000) + std::lround(std::stod(b[5]) * 1000);
    return x == std::stol(a[6]) * 10 && a[6] == b[6];
}

TEST_F(CatalogueTest, MarketListsGroupTheLinesAsEachBoardReadsThem) {
    struct Board {
        std::string kind;
        std::size_t footballLines, basketballLines;  // 0: the sport has no such market
        std::set<std::string> kinds;
    };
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
            if (g.size() == 3) {
                EXPECT_TRUE(SumsFollowField6(g[1], g[2])) << g[0][0];
            }
            if (b.kind == "2") {
                std::set<std::string> codes;
                for (std::size_t i = 1; i < g.size(); ++i)
                    codes.insert(g[i][4]);
                EXPECT_EQ(codes.size(), 26u);
                EXPECT_TRUE(codes.count("26"));
            }
        }
        EXPECT_EQ(sports.size(), (b.footballLines && b.basketballLines) ? 2u : 1u);
    }
}

TEST_F(CatalogueTest, ParlayListHoldsEveryKindOfAMatchGroupedByKindHandicapFirst) {
    Reply r = service().Query("DATA_QUERY", 4027, "", "", {"-1", "0", "0"});
    ASSERT_TRUE(List(r, 9));
    auto groups = Groups(r);
    ASSERT_GT(groups.size(), 10u);
    for (const auto& g : groups) {
        bool basketball = g[0][1] == "9";
        ASSERT_EQ(g.size(), basketball ? 7u : 37u) << g[0][0];
        EXPECT_EQ(g[1][1], "0");
        EXPECT_EQ(g[2][1], "0");
        std::vector<std::string> order;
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
        events[g[0][2]]++;
        if (g[0][2] == std::string("总冠军")) {
            EXPECT_GE(g.size() - 1, 16u) << g[0][5];
            EXPECT_LE(g.size() - 1, 30u) << g[0][5];
        }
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
    EXPECT_EQ(messages.lines.size(), 4u);  // three private messages

    auto code = [](const std::string& net) {
        char text[16];
        std::snprintf(text, sizeof text, "%08ld", std::lround(std::stod(net) * 1000));
        return std::string(text);
    };
    auto pad = [](std::string id) {
        return std::string(10 - std::min<std::size_t>(10, id.size()), '0') + id;
    };

    struct Case {
        int subject;
        std::function<::testing::AssertionResult()> check;
    };
    std::string peerOffer;
    for (std::size_t i = 1; i < peer.lines.size() && peerOffer.empty(); ++i) {
        auto f = peer.Record(i);
        if (f.size() >= 10 && f[8] != "DemoPlayer")
            peerOffer = f[3];
    }
    ASSERT_FALSE(peerOffer.empty());
    std::string scoreItem;
    Reply scoreOdds = s.Query("DATA_QUERY", 4028, "", "", {"1", pad(scoreMatch), "0", "0"});
    ASSERT_TRUE(List(scoreOdds, 6));
    EXPECT_EQ(scoreOdds.lines.size(), 27u);
    EXPECT_EQ(scoreOdds.Record(1)[0], scoreMatch);

    std::vector<Case> cases = {
        {1002,
         [&] {
             auto r = s.Query("DATA_ACQUIRE", 1002, "", "", {});
             return r.text.rfind("1|", 0) == 0 ? ::testing::AssertionSuccess()
                                               : ::testing::AssertionFailure() << r.text;
         }},
        {1001, [&] { return OneLine(s.Query("DATA_ACQUIRE", 1001, "", "", {}), 3); }},
        {3001,
         [&] {
             return OneLine(s.Demo("DATA_TRANS", 3001, {"V1", "M1"}), 13);
         }},
        {4012,
         [&] {
             return OneLine(s.Demo("DATA_QUERY", 4012, {"V1", "M1"}), 6);
         }},
        {4027, [&] { return List(board, 9); }},
        {5001, [&] { return List(outrights, 9); }},
        {5002,
         [&] {
             return List(s.Query("DATA_QUERY", 5002, "", "", {"1", pad(market), "0", "0"}), 9);
         }},
        {4028, [&] { return List(scoreOdds, 6); }},
        {4017, [&] { return List(peer, 6); }},
        {4016, [&] { return List(open, 7); }},
        {4032, [&] { return List(outcomes, 3); }},
        {4054, [&] { return List(s.Demo("DATA_QUERY", 4054, {}), 17); }},
        {4015,
         [&] {
             return List(s.Demo("DATA_QUERY", 4015, {from, to}), 20);
         }},
        {4029, [&] { return List(s.Demo("DATA_QUERY", 4029, {}), 6); }},
        {4030,
         [&] {
             return List(s.Demo("DATA_QUERY", 4030, {from, to}), 9);
         }},
        {4050, [&] { return List(s.Demo("DATA_QUERY", 4050, {}), 6); }},
        {4051,
         [&] {
             return List(s.Demo("DATA_QUERY", 4051, {from, to}), 9);
         }},
        {4018, [&] { return List(s.Demo("DATA_QUERY", 4018, {}), 10); }},
        {4019,
         [&] {
             return List(s.Demo("DATA_QUERY", 4019, {from, to}), 14);
         }},
        {4020, [&] { return List(s.Demo("DATA_QUERY", 4020, {}), 4); }},
        {4021,
         [&] {
             return List(s.Demo("DATA_QUERY", 4021, {from, to}), 7);
         }},
        {4011,
         [&] {
             return List(s.Demo("DATA_QUERY", 4011, {from, to, "0"}), 5);
         }},
        {4025,
         [&] {
             return List(s.Demo("DATA_QUERY", 4025, {from, to}), 9);
         }},
        {4040,
         [&] {
             return List(s.Demo("DATA_QUERY", 4040, {DayStart(now - 20 * 86400), to}), 10);
         }},
        {4022,
         [&] {
             return List(s.Demo("DATA_QUERY", 4022, {match, "0"}), 4);
         }},
        {4023,
         [&] {
             return List(s.Demo("DATA_QUERY", 4023, {match, "1"}), 9);
         }},
        {4024,
         [&] {
             return List(s.Demo("DATA_QUERY", 4024, {match, "0"}), 8);
         }},
        {4026, [&] { return List(s.Demo("DATA_QUERY", 4026, {match}), 10); }},
        {4061, [&] { return OneLine(s.Demo("DATA_QUERY", 4061, {}), 3); }},
        {4002, [&] { return List(messages, 4); }},
        {2002, [&] { return OneLine(s.Demo("DATA_UPDATE", 2002, {messages.Record(1)[0]}), 2); }},
        {3010,
         [&] {
             return OneLine(s.Demo("DATA_TRANS", 3010,
                                   {"1", pad(item), code(odds), "1", "00000001", "000100", "0"}),
                            2);
         }},
        {3050,
         [&] {
             Reply items = s.Query("DATA_QUERY", 5002, "", "", {"1", pad(market), "0", "0"});
             return OneLine(s.Demo("DATA_TRANS", 3050,
                                   {"1", pad(items.Record(1)[2]), code(items.Record(1)[4]), "1",
                                    "00000001", "000050", "0"}),
                            2);
         }},
        {3009,
         [&] {
             return OneLine(s.Demo("DATA_TRANS", 3009, {peerOffer, "10"}), 2);
         }},
        {3008,
         [&] {
             std::string ids, codes;
             for (std::size_t i = 1; i < outcomes.lines.size(); ++i) {
                 ids += pad(outcomes.Record(i)[0]);
                 codes += code(outcomes.Record(i)[2]).substr(1);
             }
             return OneLine(
                 s.Demo("DATA_TRANS", 3008,
                        {openId, std::to_string(outcomes.lines.size() - 1), "500", ids, codes}),
                 2);
         }},
        {2014,
         [&] {
             Reply mine = s.Demo("DATA_QUERY", 4020, {});
             for (std::size_t i = 1; i < mine.lines.size(); ++i) {
                 auto f = mine.Record(i);
                 if (f.size() >= 8 && f[2] == openId.substr(0, openId.size() - 1)) {
                     return OneLine(s.Query("DATA_UPDATE", 2014, kDemoUser, kDemoPassword, {f[0]},
                                            "/BetEngine/ZOReroro220.dll"),
                                    2);
                 }
             }
             return ::testing::AssertionFailure() << "the market just opened is not listed";
         }},
        {2020,
         [&] {
             return OneLine(s.Query("DATA_UPDATE", 2020, "", "", {"newcomer", "0"}), 2);
         }},
        {2021,
         [&] {
             return OneLine(s.Query("DATA_UPDATE", 2021, "", "", {"NewNick", "0"}), 2);
         }},
        {2022,
         [&] {
             std::vector<std::string> p(23);
             p[0] = "newcomer";
             p[1] = "secret1";
             p[2] = "NewNick";
             p[3] = "n.c+x@mail.example.com";
             p[4] = "1234";
             p[6] = "13912345678";
             p[9] = RegistrationSignature("newcomer", "secret1");
             p[22] = "V1";
             return OneLine(s.Query("DATA_UPDATE", 2022, "", "", p), 2);
         }},
        {2016, [&] { return OneLine(s.Query("DATA_UPDATE", 2016, "newcomer", "", {}), 2); }},
        {2004,
         [&] {
             std::vector<std::string> p(20);
             p[0] = "1234";
             p[1] = "secret2";
             p[2] = "4321";
             p[3] = "n@mail.example.com";
             return OneLine(s.Query("DATA_UPDATE", 2004, "newcomer", "secret1", p,
                                    "/BetEngine/ZOReroro220.dll"),
                            2);
         }},
    };
    std::set<int> covered;
    for (const Case& c : cases) {
        SCOPED_TRACE("request " + std::to_string(c.subject));
        EXPECT_TRUE(c.check());
        covered.insert(c.subject);
    }
    // The settled and unsettled record lists the client may ask for, besides the above.
    const std::set<int> catalogue = {
        1001, 1002, 2002, 2004, 2014, 2016, 2020, 2021, 2022, 3001, 3008, 3009, 3010, 3050,
        4002, 4011, 4012, 4015, 4016, 4017, 4018, 4019, 4020, 4021, 4022, 4023, 4024, 4025,
        4026, 4027, 4028, 4029, 4030, 4032, 4040, 4050, 4051, 4054, 4061, 5001, 5002};
    EXPECT_EQ(covered, catalogue);
}

TEST_F(CatalogueTest, ForecastAndResultsCarryScoresHandicapsAndVoidMatches) {
    Reply forecast = service().Query("DATA_QUERY", 4025, "", "", {"-1", "-1"});
    ASSERT_TRUE(List(forecast, 9));
    Reply results = service().Query("DATA_QUERY", 4025, "", "",
                                    {DayStart(FixedNow() - 30 * 86400), DayEnd(FixedNow())});
    ASSERT_TRUE(List(results, 9));
    int invalid = 0, basketball = 0;
    for (std::size_t i = 1; i < results.lines.size(); ++i) {
        auto f = results.Record(i);
        invalid += f[3] == "-1";
        basketball += f[8] == "9";
    }
    EXPECT_GT(invalid, 0);
    EXPECT_GT(basketball, 0);
}

TEST_F(CatalogueTest, PersonalRequestsRefuseGuestsAndWrongPasswords) {
    for (auto [user, password] :
         {std::pair<std::string, std::string>{"", ""}, {kDemoUser, "wrong99"}}) {
        Reply r = service().Query("DATA_QUERY", 4054, user, password, {});
        EXPECT_EQ(r.fields[0], "0");
        EXPECT_GE(r.fields.size(), 2u);
    }
    Reply login = service().Query("DATA_TRANS", 3001, kDemoUser, "wrong99", {"V1", "M1"});
    EXPECT_EQ(login.text, "0|用户名或密码错误");
    Reply unknown = service().Query("DATA_QUERY", 4999, kDemoUser, kDemoPassword, {});
    EXPECT_EQ(unknown.fields[0], "0");
}

}  // namespace
}  // namespace ludora::demo::testing
