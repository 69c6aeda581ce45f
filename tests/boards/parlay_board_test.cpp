/*
 * Tests the parlay board CPKGG: the table of parlay types, the figures ComputeParlay derives for a
 * card, how a market reply is parsed, and the board at work in a window. ParlayHost lays out the
 * three lists the board needs, passes them to Setup and forwards click and text-change
 * notifications to the board. The fixture points the user context at a local test server before
 * opening the host. Load fills the board without a request, while Refresh and Answer set the
 * server's next reply, so they must come before the action that fetches or sends.
 */
#include "boards/parlay_board.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "access/net_wait.h"
#include "access/placed_bets.h"
#include "base/text.h"
#include "board_host.h"
#include "domain/amounts.h"
#include "net/http_task.h"
#include "net/test_server.h"
#include "net/user_context.h"
#include "ui/list.h"
#include "ui/message_box_recorder.h"
#include "ui/modal_driver.h"

namespace ludora {
namespace {

using testing::MessageBoxRecorder;

// The date field of every match line in this file.
constexpr const char* kSat = "46368.8125";  // 2026-12-12 19:30

// Teams are named by prefixing the id, which the card texts below rely on: id 11 gives 主11 vs 客11.
std::string MatchLine(const std::string& id, const std::string& sport = "1",
                      const std::string& event = "英超") {
    return id + "|" + sport + "|" + event + "|" + kSat + "|0|主" + id + "|客" + id + "|0|1";
}
// Here the sum defaults to "0", so only the lines that pass a sum carry one.
std::string OddsLine(const std::string& id, const std::string& kind, const std::string& betId,
                     const std::string& selection, const std::string& odds,
                     const std::string& sum = "0") {
    return id + "|" + kind + "|0|" + betId + "|" + selection + "|" + odds + "|" + sum + "|0|0|0";
}
// A parlay match: its handicap pair (home 1.900, away 2.000 after the adjustment), then an
// over/under pair and a win/draw/lose group.
std::string Match(const std::string& id, const std::string& sport = "1",
                  const std::string& event = "英超", const std::string& homeNet = "0.85") {
    // Bet item ids are the match id plus two digits: 01 and 02 for the handicap pair, 11 and 12
    // for over/under, 21 to 26 for win/draw/lose. The expected 1.900 and 2.000 fit raising both
    // nets by the same 0.05, from 0.85 + 0.95 = 1.80 to the 1.90 of the sum 190.
    return MatchLine(id, sport, event) + "\n" + OddsLine(id, "0", id + "01", "3", homeNet, "190") +
           "\n" + OddsLine(id, "0", id + "02", "-3", "0.95") + "\n" +
           OddsLine(id, "3", id + "11", "9", "0.85", "190") + "\n" +
           OddsLine(id, "3", id + "12", "-9", "0.95") + "\n" +
           OddsLine(id, "1", id + "21", "1", "1.2") + "\n" +
           OddsLine(id, "1", id + "22", "2", "2.1") + "\n" +
           OddsLine(id, "1", id + "23", "4", "3.5") + "\n" +
           OddsLine(id, "1", id + "24", "3", "0.3") + "\n" +
           OddsLine(id, "1", id + "25", "5", "0.2") + "\n" +
           OddsLine(id, "1", id + "26", "6", "0.4");
}
// The first `fields` fields of a line.
std::string Cut(const std::string& line, int fields) {
    // Worked example: Cut("a|b|c", 2) finds the bar at 1, then the one at 3, and returns "a|b". A
    // line with fewer bars than fields comes back whole.
    std::size_t end = 0;
    for (int f = 0; f < fields && end != std::string::npos; ++f) {
        end = line.find('|', end == 0 ? 0 : end + 1);
    }
    return end == std::string::npos ? line : line.substr(0, end);
}
// Every market a parlay pick can come from, grouped by kind as the server sends them. Football:
// handicap, over/under goals, win/draw/lose (lines of `wdlFields` fields) and correct score.
std::string FootballMarkets(const std::string& id, int wdlFields = 10) {
    // Unlike Match, the over/under pair comes under first, with its sum on the second line.
    std::string text = MatchLine(id) + "\n" + OddsLine(id, "0", id + "01", "3", "0.85", "190") +
                       "\n" + OddsLine(id, "0", id + "02", "-3", "0.95") + "\n" +
                       OddsLine(id, "3", id + "11", "-9", "0.95") + "\n" +
                       OddsLine(id, "3", id + "12", "9", "0.80", "180");
    // The six win/draw/lose picks get ids ending 21 to 26 through ++n. A wdlFields below ten cuts
    // each line short.
    const std::pair<const char*, const char*> wdl[] = {{"1", "1.2"}, {"2", "2.1"}, {"4", "3.5"},
                                                       {"3", "0.3"}, {"5", "0.2"}, {"6", "0.4"}};
    int n = 0;
    for (const auto& [selection, odds] : wdl) {
        text += "\n" +
                Cut(OddsLine(id, "1", id + "2" + std::to_string(++n), selection, odds), wdlFields);
    }
    // Twenty-six correct-score lines. Code c has the bet item id ending 300 + c and net odds c +
    // 4.5, so code 3 is 7.5 and shows as 8.500 in the test below.
    for (int code = 1; code <= 26; ++code) {
        text += "\n" + OddsLine(id, "2", id + std::to_string(300 + code), std::to_string(code),
                                std::to_string(code + 4) + ".5");
    }
    return text;
}
// Basketball: handicap (with the sum `handicapSum`), over/under points and odd/even, whose lines
// carry no sum (field 6 is "0"): their odds are used as sent.
std::string BasketballMarkets(const std::string& id, const std::string& handicapSum = "190",
                              const std::string& oddNet = "0.80") {
    // Bet item ids end 01/02 for handicap, 11/12 for over/under points and 71/72 for odd/even. The
    // odd/even nets 0.80 and 0.90 show as 1.800 and 1.900 in the tests below.
    return MatchLine(id, "9", "NBA") + "\n" +
           OddsLine(id, "0", id + "01", "-1004", "0.90", handicapSum) + "\n" +
           OddsLine(id, "0", id + "02", "1004", "0.90") + "\n" +
           OddsLine(id, "6", id + "11", "331", "0.85", "190") + "\n" +
           OddsLine(id, "6", id + "12", "-331", "0.95") + "\n" +
           OddsLine(id, "7", id + "71", "1", oddNet, "0") + "\n" +
           OddsLine(id, "7", id + "72", "2", "0.90", "0");
}
std::u16string Reply(const std::vector<std::string>& lines) {
    std::string text = "1|";
    for (const std::string& line : lines) {
        text += "\n" + line;
    }
    return Utf8ToUtf16(text);
}
// A handicap home pick for the match id. net defaults to the displayed text, which the
// ComputeParlay cases rely on because they pass decimal odds only.
BetCardEntry Entry(const std::string& id, const std::string& shown, const std::string& net = "") {
    BetCardEntry e;
    e.matchId = Utf8ToUtf16(id);
    e.sportCode = u"1";
    e.matchTitle = Utf8ToUtf16("主" + id + " vs 客" + id);
    e.betKind = u"0";
    e.selectionValue = u"3";
    e.selectionText = Utf8ToUtf16("主" + id + " (半球)");
    e.betItemId = Utf8ToUtf16(id + "01");
    e.displayedOdds = Utf8ToUtf16(shown);
    e.netOdds = Utf8ToUtf16(net.empty() ? shown : net);
    return e;
}

TEST(ParlayTypes, EachNumberOfPicksOffersItsTypesInTableOrder) {
    struct Case {
        int legs;
        std::vector<const char*> names;
    } cases[] = {
        {1, {"单式投注"}},
        {2, {"二串一", "二串三"}},
        {3, {"三串一", "三串三", "三串七"}},
        {4, {"四串一", "四串四", "四串六", "四串十五"}},
        {5, {"五串一", "五串五", "五串十(三关)", "五串十(对关)", "五串三十一"}},
        {6, {"六串一", "六串六", "六串十五(四关)", "六串二十", "六串十五(对关)", "六串六十三"}},
        {7, {"七串一"}},
        {8, {"八串一"}},
        {9, {"九串一"}},
        {10, {"十串一"}},
        {11, {}},
    };
    // For each number of picks, the offers with that many legs must appear in table order with
    // these names; eleven picks get none.
    for (const Case& c : cases) {
        std::vector<std::string> names;
        for (const ParlayOffer& offer : ParlayOffers()) {
            if (offer.legs == c.legs) {
                names.push_back(Utf16ToUtf8(offer.name));
                // The bets of a type are the combinations its mask covers.
                std::int64_t combinations = 0;
                // Bit k - 1 of the mask includes every k-fold combination, so the bet count is the
                // sum of C(legs, k) over the set bits. Two legs with bits 0 and 1 give C(2,1) +
                // C(2,2) = 2 + 1 = 3.
                for (int k = 1; k <= offer.legs; ++k) {
                    if ((offer.mask & (1 << (k - 1))) != 0) {
                        combinations += CombinationCount(offer.legs, k);
                    }
                }
                EXPECT_EQ(combinations, offer.bets) << Utf16ToUtf8(offer.name);
            }
        }
        EXPECT_EQ(names, std::vector<std::string>(c.names.begin(), c.names.end())) << c.legs;
    }
    // Offers are looked up by code; a code not in the table gives nullptr.
    EXPECT_EQ(FindParlayOffer(70003)->name, u"二串三");
    EXPECT_EQ(FindParlayOffer(70026), nullptr);
}

TEST(ParlayFiguresTest, BetsStakeAndPayoutFollowTheCombinations) {
    struct Case {
        std::vector<const char*> odds;
        int code;
        int stake;
        int bets;
        long long total;
        const char* payout;  // "%.2f"
        const char* mask;
        const char* description;
    } cases[] = {
        {{"1.900", "2.000"}, 70003, 100, 3, 300, "470.00", "00000003", "二串三 单注彩金：100"},
        {{"1.900", "2.000"}, 70002, 100, 1, 100, "280.00", "00000002", "二串一 单注彩金：100"},
        // pairs of three: (3.8 - 1) + (2.85 - 1) + (3.0 - 1)
        {{"1.900", "2.000", "1.500"}, 70005, 10, 3, 30, "66.50", "00000002", "三串三 单注彩金：10"},
        // singles 0.9 + 1 + 0.5, pairs 6.65, the treble 5.7 - 1
        {{"1.900", "2.000", "1.500"},
         70006,
         10,
         7,
         70,
         "137.50",
         "00000007",
         "三串七 单注彩金：10"},
        {{"2.000", "2.000", "2.000", "2.000", "2.000", "2.000", "2.000", "2.000", "2.000", "2.000"},
         70025,
         5,
         1,
         5,
         "5115.00",
         "00000512",
         "十串一 单注彩金：5"},
        // a stake of one: the payout keeps its cents (3 x 0.95 rounds from single precision)
        {{"1.950"}, 70001, 1, 1, 1, "0.95", "00000001", "单式投注 单注彩金：1"},
    };
    // Entries are numbered 1, 2 and so on as they are added, so each pick is a different match.
    // For 70003 at 1.9 and 2.0 with stake 100, the singles (0.9 + 1.0) x 100 = 190 and the double
    // (3.8 - 1) x 100 = 280 give 470.00. Ten picks at 2.0 on 70025 give (2^10 - 1) x 5 = 5115.00.
    for (const Case& c : cases) {
        std::vector<BetCardEntry> card;
        for (const char* odds : c.odds) {
            card.push_back(Entry(std::to_string(card.size() + 1), odds));
        }
        const auto figures = ComputeParlay(card, *FindParlayOffer(c.code), c.stake);
        ASSERT_TRUE(figures.has_value()) << c.code;
        EXPECT_EQ(figures->bets, c.bets) << c.code;
        EXPECT_EQ(figures->totalStake, c.total) << c.code;
        // maxPayout is formatted to two places, as the confirmation shows it.
        EXPECT_EQ(Utf16ToUtf8(Format("%.2f", static_cast<double>(figures->maxPayout))), c.payout)
            << c.code;
        EXPECT_EQ(Utf16ToUtf8(figures->maskText), c.mask) << c.code;
        EXPECT_EQ(Utf16ToUtf8(figures->description), c.description) << c.code;
    }
    // A type for more picks than the card holds gives nothing.
    std::vector<BetCardEntry> two = {Entry("1", "1.900"), Entry("2", "2.000")};
    EXPECT_FALSE(ComputeParlay(two, *FindParlayOffer(70004), 10).has_value());
}

TEST(ParlayParse, ListsMatchesWhoseFirstOddsLinesAreAHandicapPair) {
    CPKGG board;
    std::u16string error;
    ASSERT_TRUE(board.ParseReply(
        Reply({Match("11"),
               // over/under first: not listed
               MatchLine("12") + "\n" + OddsLine("12", "3", "1211", "9", "0.85", "190") + "\n" +
                   OddsLine("12", "3", "1212", "-9", "0.95"),
               Match("13", "9", "NBA")}),
        error));
    // Match 12, whose first odds lines are over/under, is left out. Matches 11 and 13 differ in
    // sport and event, so each gets its own section.
    ASSERT_EQ(board.m_sections.size(), 2u);
    const MatchOdds& m = board.m_sections[0].matches.at(0);
    EXPECT_EQ(m.matchId, u"11");
    // Slots 4 and 8 hold the displayed home and away handicap odds.
    EXPECT_EQ(m.Slot(4), u"1.900");
    EXPECT_EQ(m.Slot(8), u"2.000");
    EXPECT_EQ(board.m_sections[1].matches.at(0).matchId, u"13");
    // The raw reply is kept with its status field.
    EXPECT_EQ(board.m_lastReply.substr(0, 2), u"1|");
}

// --- The board with its bet card in a window -----------------------------------------------

std::u16string ParlayLayout() {
    // Open and the tests look up these names: listGG for matches, listSelectedMatches for the
    // card, listGGInput for stakes, then lblGGReturn and btnGGBet. The return label starts hidden.
    return u"<Window size=\"1180,560\"><VerticalLayout bkcolor=\"#FFF4F7FB\">"
           u"<Label text=\"您现在的位置:过关\" height=\"36\" font=\"3\" textcolor=\"#FF12355B\" "
           u"textpadding=\"14,0,0,0\"/>"
           u"<HorizontalLayout childpadding=\"10\" inset=\"14,0,14,10\">"
           u"<List name=\"listGG\" bkcolor=\"#FFFFFFFF\" bordercolor=\"#FFD3DBE5\" "
           u"bordersize=\"1\" "
           u"vscrollbar=\"true\"><ListHeader height=\"26\">"
           u"<ListHeaderItem text=\"时间\" width=\"64\" align=\"center\"/>"
           u"<ListHeaderItem text=\"主队\" width=\"180\" textpadding=\"8,0,0,0\"/>"
           u"<ListHeaderItem text=\"主队赔率\" width=\"90\" align=\"center\"/>"
           u"<ListHeaderItem text=\"让球\" width=\"110\" align=\"center\"/>"
           u"<ListHeaderItem text=\"客队\" width=\"180\" textpadding=\"8,0,0,0\"/>"
           u"<ListHeaderItem text=\"客队赔率\" width=\"90\" align=\"center\"/>"
           u"<ListHeaderItem text=\"其他\" align=\"center\"/></ListHeader></List>"
           u"<VerticalLayout width=\"300\" bkcolor=\"#FFFFFFFF\" bordercolor=\"#FFD3DBE5\" "
           u"bordersize=\"1\" inset=\"1,1,1,1\">"
           u"<Label text=\"过关投注单\" height=\"30\" style=\"section\"/>"
           u"<List name=\"listSelectedMatches\" vscrollbar=\"true\"/>"
           u"<List name=\"listGGInput\" height=\"200\" vscrollbar=\"true\" "
           u"bordercolor=\"#FFD3DBE5\" bordersize=\"0,1,0,0\"><ListHeader height=\"26\">"
           u"<ListHeaderItem text=\"过关方式\" width=\"104\" textpadding=\"8,0,0,0\"/>"
           u"<ListHeaderItem text=\"注数\" width=\"40\" align=\"right\" textpadding=\"0,0,6,0\"/>"
           u"<ListHeaderItem text=\"单注金额\" align=\"center\"/></ListHeader></List>"
           u"<VerticalLayout height=\"74\" inset=\"10,4,10,10\" childpadding=\"2\" "
           u"bkcolor=\"#FFF4F7FB\"><HorizontalLayout height=\"22\">"
           u"<Label name=\"lblGGReturn\" align=\"center\" font=\"3\" textcolor=\"#FF1E8E3E\" "
           u"visible=\"false\"/></HorizontalLayout>"
           u"<Button name=\"btnGGBet\" text=\"投注\" height=\"32\" style=\"primary\"/>"
           u"</VerticalLayout>"
           u"</VerticalLayout></HorizontalLayout></VerticalLayout></Window>";
}

class ParlayHost : public WindowImplBase {
public:
    explicit ParlayHost(CPKGG& board) : m_board(board) {}
    std::u16string GetSkinFile() override { return ParlayLayout(); }
    LPCTSTR GetWindowClassName() const override { return u"CParlayHost"; }
    // Creates the window, then passes the board its three lists in the order matches, card,
    // stakes, together with the request path.
    bool Open(std::u16string requestPath) {
        if (Create(nullptr, u"体育", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE) == nullptr) {
            return false;
        }
        BoardSetup setup;
        setup.owner = GetHWND();
        setup.manager = &m_PaintManager;
        for (const char16_t* name : {u"listGG", u"listSelectedMatches", u"listGGInput"}) {
            setup.controls.push_back(m_PaintManager.FindControl(name));
        }
        setup.requestPath = std::move(requestPath);
        m_board.Setup(setup);
        return true;
    }
    // Only clicks and text changes go to the board, so each typed stake reaches it as it is typed.
    // Every notification also reaches the base class afterwards.
    void Notify(TNotifyUI& msg) override {
        if (msg.sType == u"click" || msg.sType == u"textchanged") {
            m_board.Notify(msg);
        }
        WindowImplBase::Notify(msg);
    }
    CListUI* List(std::u16string_view name) {
        return static_cast<CListUI*>(m_PaintManager.FindControl(name));
    }

private:
    CPKGG& m_board;
};

class ParlayBoardTest : public ::testing::Test {
protected:
    // Members are built in declaration order: the server comes before the host, and the board
    // comes before the host that holds a reference to it. The user context gets the server's
    // address and a user before Open runs.
    ParlayBoardTest() : m_server(Options()), m_host(m_board) {
        testing::UseSkinFolder();
        UserContext& context = UserContext::Get();
        context.m_serverHost = Utf8ToUtf16(m_server.Address());
        context.m_userName = u"u1";
        context.m_password = u"p1";
        EXPECT_TRUE(m_host.Open(u"/betengine/ZOReroro220.dll?DATA_QUERY&txtSubjectID=4027"));
        m_list = m_host.List(u"listGG");
        m_card = m_host.List(u"listSelectedMatches");
        m_stakes = m_host.List(u"listGGInput");
    }
    // Closes the window before clearing the context it used.
    ~ParlayBoardTest() override {
        m_host.Close(IDOK);
        UserContext& context = UserContext::Get();
        context.m_serverHost.clear();
        context.m_userName.clear();
        context.m_password.clear();
    }
    // The test server listens on port 443; only its address goes into the user context.
    static test::TestServer::Options Options() {
        test::TestServer::Options options;
        options.port = 443;
        return options;
    }
    // Converts the UTF-8 text to GBK bytes, as Refresh does with its reply.
    void Answer(const std::string& utf8) {
        m_server.Reply("/betengine/ZOReroro220.dll", 200, Utf16ToGbk(Utf8ToUtf16(utf8)));
    }
    // Fills the board with no request, so the server's request list stays empty.
    void Load(const std::vector<std::string>& lines) {
        m_board.m_sections.clear();  // as a fetch does
        std::u16string error;
        ASSERT_TRUE(m_board.ParseReply(Reply(lines), error));
        m_board.BuildList();
    }
    // The reply of a refresh: what the server sends for the market list.
    void Refresh(const std::vector<std::string>& lines) {
        // The reply must be set before Refresh, which must then complete.
        m_server.Reply("/betengine/ZOReroro220.dll", 200, Utf16ToGbk(Reply(lines)));
        EXPECT_EQ(m_board.Refresh(0), kWaitCompleted);
    }
    // A control of a row, the row scrolled into view first.
    CControlUI* RowControl(CListUI* list, int index, std::u16string_view name) {
        // A row may lie outside the visible part of a scrolling list. Showing it first means text
        // and clicks land on a laid-out control.
        return testing::ShowListRowControl(list, index, name);
    }
    // Delivers the click to the board directly. A null control fails the test here rather than
    // inside the board.
    void Click(CControlUI* control) {
        ASSERT_NE(control, nullptr);
        TNotifyUI msg;
        msg.sType = u"click";
        msg.pSender = control;
        m_board.Notify(msg);
    }
    // The names of the stake rows.
    std::vector<std::string> StakeRows() {
        std::vector<std::string> names;
        for (int i = 0; i < m_stakes->GetCount(); ++i) {
            // lblCombType holds each stake row's parlay type name.
            names.push_back(Utf16ToUtf8(RowControl(m_stakes, i, u"lblCombType")->GetText()));
        }
        return names;
    }
    void SetStake(int row, std::u16string_view amount) {
        RowControl(m_stakes, row, u"editAmount")->SetText(amount);
    }
    // Empty when the server saw no request.
    std::string LastQuery() const {
        auto requests = m_server.Requests();
        return requests.empty() ? "" : requests.back().target;
    }

    MessageBoxRecorder m_boxes;
    test::TestServer m_server;
    CPKGG m_board;
    ParlayHost m_host;
    CListUI* m_list = nullptr;
    CListUI* m_card = nullptr;
    CListUI* m_stakes = nullptr;
};

TEST_F(ParlayBoardTest, OddsButtonsFillTheCardWithinItsLimits) {
    std::vector<std::string> matches;
    // Eleven matches, one more than the card takes, all in one section, so row n is match 10 + n.
    for (int i = 1; i <= 11; ++i) {
        matches.push_back(Match(std::to_string(10 + i)));
    }
    Load(matches);
    ASSERT_EQ(m_list->GetCount(), 12);  // one section
    // The reply's home net 0.85 shows as 1.900.
    EXPECT_EQ(RowControl(m_list, 1, u"lblHomeOdd")->GetText(), u"1.900");
    EXPECT_EQ(RowControl(m_list, 1, u"lblPosition")->GetText(), u"半球");

    Click(RowControl(m_list, 1, u"btnBetHome"));
    ASSERT_EQ(m_board.m_betCard.size(), 1u);
    const BetCardEntry& first = m_board.m_betCard[0];
    EXPECT_EQ(first.matchTitle, u"主11 vs 客11");
    EXPECT_EQ(first.selectionText, u"主11 (半球)");
    EXPECT_EQ(first.betItemId, u"1101");
    EXPECT_EQ(first.displayedOdds, u"1.900");
    // The net odds are the displayed odds less one.
    EXPECT_EQ(first.netOdds, u"0.900");
    EXPECT_EQ(StakeRows(), std::vector<std::string>{"单式投注"});
    EXPECT_EQ(RowControl(m_card, 0, u"lblWanFa")->GetText(), u"让球(分)盘");
    EXPECT_EQ(RowControl(m_card, 0, u"btnBetCardCheck")->GetUserData(), u"1101");

    // The other side of a match on the card is refused.
    Click(RowControl(m_list, 1, u"btnBetAway"));
    // The refused click adds nothing to the card and raises only this exclamation box.
    ASSERT_EQ(m_boxes.Calls().size(), 1u);
    EXPECT_EQ(m_boxes.Last().text, u"在一次过关中, 您不能投注于同一场比赛...");
    EXPECT_EQ(m_boxes.Last().type, MB_ICONEXCLAMATION);

    Click(RowControl(m_list, 2, u"btnBetAway"));
    EXPECT_EQ(m_board.m_betCard[1].selectionText, u"客12 (受让 半球)");
    EXPECT_EQ(StakeRows(), (std::vector<std::string>{"二串一", "二串三"}));
    // Each stake edit carries its parlay type's code as its tag; FindParlayOffer names 70003 as
    // 二串三 above.
    EXPECT_EQ(RowControl(m_stakes, 1, u"editAmount")->GetTag(), 70003u);
    // Rows 3 to 10 bring the card to exactly ten picks, the limit, where only the ten-fold type is
    // offered.
    for (int row = 3; row <= 10; ++row) {
        Click(RowControl(m_list, row, u"btnBetHome"));
    }
    EXPECT_EQ(m_board.m_betCard.size(), 10u);
    EXPECT_EQ(m_card->GetCount(), 10);
    EXPECT_EQ(StakeRows(), std::vector<std::string>{"十串一"});
    // The eleventh match is refused.
    Click(RowControl(m_list, 11, u"btnBetHome"));
    EXPECT_EQ(m_board.m_betCard.size(), 10u);
    EXPECT_EQ(m_boxes.Last().text, u"在一次过关中, 最多只能选择十场比赛...");
    // Picking never contacts the server.
    EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(ParlayBoardTest, RemoveButtonTakesThePickOffAfterTheClick) {
    Load({Match("11"), Match("12"), Match("13")});
    for (int row = 1; row <= 3; ++row) {
        Click(RowControl(m_list, row, u"btnBetHome"));
    }
    ASSERT_EQ(StakeRows(), (std::vector<std::string>{"三串一", "三串三", "三串七"}));
    // A real click through the window rather than Click, because the pick leaves the card only
    // after the click has been handled. The wait covers that delay.
    ASSERT_TRUE(testing::ClickControl(RowControl(m_card, 1, u"btnBetCardCheck")));
    // The row with the clicked button goes once the click is over.
    ASSERT_TRUE(testing::WaitUntil([&] { return m_board.m_betCard.size() == 2; }));
    EXPECT_EQ(m_board.m_betCard[0].matchId, u"11");
    EXPECT_EQ(m_board.m_betCard[1].matchId, u"13");
    EXPECT_EQ(m_card->GetCount(), 2);
    EXPECT_EQ(StakeRows(), (std::vector<std::string>{"二串一", "二串三"}));
}

TEST_F(ParlayBoardTest, MoreButtonOpensTheMatchsSelectionAndItsPickJoinsTheCard) {
    Load({Match("11"), Match("12", "9", "NBA")});
    // Row 1 is the football match, row 3 the basketball one (row 2 is the NBA header).
    struct Case {
        int row;
        const char16_t* layout;
        const char16_t* page;
        const char16_t* option;
        const char* kind;
        const char* text;
    } cases[] = {
        {1, u"UISelectGGZQ.xml", u"btnZQSPF", u"btnSPFWin", "1", "主队(左选项)胜"},
        {3, u"UISelectGGLQ.xml", u"btnLQDXF", u"btnDXQRight", "6", "2 小"},
    };
    // Each case opens the row's selection dialog, switches to the named page, picks the option and
    // confirms while the dialog is modal.
    for (const Case& c : cases) {
        testing::ModalDriver driver;
        std::u16string layout;
        driver.When(u"CSelectPKGGDlg", [&](WindowImplBase& w) {
            layout = w.GetSkinFile();
            ASSERT_TRUE(testing::ClickControl(w, c.page));
            testing::RunEventsFor(20);
            ASSERT_TRUE(testing::ClickControl(w, c.option));
            ASSERT_TRUE(testing::ClickControl(w, u"btnConfirm"));
        });
        ASSERT_TRUE(testing::ClickControl(RowControl(m_list, c.row, u"btnMore")));
        ASSERT_TRUE(testing::WaitUntil([&] { return driver.Pending() == 0; }));
        // The layout file depends on the sport of the row clicked.
        EXPECT_EQ(layout, c.layout);
        ASSERT_FALSE(m_board.m_betCard.empty()) << c.text;
        const BetCardEntry& pick = m_board.m_betCard.back();
        EXPECT_EQ(Utf16ToUtf8(pick.betKind), c.kind);
        EXPECT_EQ(Utf16ToUtf8(pick.selectionText), c.text);
    }
    // One pick from each match offers the two-pick types.
    EXPECT_EQ(StakeRows(), (std::vector<std::string>{"二串一", "二串三"}));
    EXPECT_EQ(m_card->GetCount(), 2);
    // What the dialog read stays with the board's record of the match.
    EXPECT_EQ(m_board.m_sections[0].matches[0].Slot(9), u"1121");
    EXPECT_EQ(m_board.m_sections[1].matches[0].Slot(22), u"-9");
    EXPECT_TRUE(m_boxes.Calls().empty());
}

TEST_F(ParlayBoardTest, RefreshConfirmsChangedOddsAndDropsVanishedPicks) {
    Load({Match("11"), Match("12"), Match("13", "1", "西甲")});
    for (int row : {1, 2, 4}) {  // row 3 is the header of 西甲
        Click(RowControl(m_list, row, u"btnBetHome"));
    }
    // Unchanged odds: nothing is asked and the card stays.
    Refresh({Match("11"), Match("12"), Match("13", "1", "西甲")});
    EXPECT_TRUE(m_boxes.Calls().empty());
    EXPECT_EQ(m_board.m_betCard.size(), 3u);
    EXPECT_EQ(m_card->GetCount(), 3);

    // Match 11 moves to 1.950 (accepted), 12 to 1.950 (refused), 13 is gone.
    m_boxes.Answer(IDYES);
    // Queued answers are used in order: yes to match 11's question, no to match 12's. With home
    // net 0.90 against the same away line, the home odds now show 1.925.
    m_boxes.Answer(IDNO);
    Refresh({Match("11", "1", "英超", "0.90"), Match("12", "1", "英超", "0.90")});
    // Two odds questions come first, then one notice for match 13, which is missing from the
    // reply.
    ASSERT_EQ(m_boxes.Calls().size(), 3u);
    EXPECT_EQ(m_boxes.Calls()[0].text,
              u"在 主11 vs 客11 的比赛中 主11 (半球) 的赔率从 1.900 变化为 1.925, "
              u"是否继续您的选择?");
    EXPECT_EQ(m_boxes.Calls()[0].caption, u"确认");
    EXPECT_EQ(m_boxes.Calls()[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(m_boxes.Calls()[2].text,
              u"在主13 vs 客13 的比赛中您选择的\"主13 (半球)\"已不存在,请选择新的投注.");
    // Only the accepted pick stays, at its new odds.
    ASSERT_EQ(m_board.m_betCard.size(), 1u);
    EXPECT_EQ(m_board.m_betCard[0].displayedOdds, u"1.925");
    EXPECT_EQ(m_board.m_betCard[0].netOdds, u"0.925");
    EXPECT_EQ(StakeRows(), std::vector<std::string>{"单式投注"});

    // The event filter hides the pick's event: it goes at the next refresh.
    m_boxes.Clear();
    // Only events in this set are shown, and match 11's event is not among them.
    m_board.m_selectedEvents = {u"西甲"};
    Refresh({Match("11", "1", "英超", "0.90"), Match("14", "1", "西甲")});
    ASSERT_EQ(m_boxes.Calls().size(), 1u);
    EXPECT_NE(m_boxes.Last().text.find(u"已不存在"), std::u16string::npos);
    EXPECT_TRUE(m_board.m_betCard.empty());
    EXPECT_EQ(m_stakes->GetCount(), 0);
}

TEST_F(ParlayBoardTest, AFailedRefreshKeepsTheCardInView) {
    Load({Match("11"), Match("12")});
    Click(RowControl(m_list, 1, u"btnBetHome"));
    Click(RowControl(m_list, 2, u"btnBetHome"));
    SetStake(1, u"30");
    // A 500 reply makes the refresh fail with a network-error box. The card, the stake rows and
    // the typed 30 stay as they were.
    m_server.Reply("/betengine/ZOReroro220.dll", 500, "");
    EXPECT_EQ(m_board.Refresh(0), kWaitFailed);
    EXPECT_EQ(m_boxes.Last().caption, u"网络连接失败");
    EXPECT_EQ(m_board.m_betCard.size(), 2u);
    EXPECT_EQ(m_card->GetCount(), 2);
    EXPECT_EQ(StakeRows(), (std::vector<std::string>{"二串一", "二串三"}));
    EXPECT_EQ(RowControl(m_stakes, 1, u"editAmount")->GetText(), u"30");
}

// The board refreshes every two minutes: what the user typed waits for him.
TEST_F(ParlayBoardTest, TypedStakesOutliveARefreshWhileTheirTypeIsOffered) {
    Load({Match("11"), Match("12"), Match("13")});
    for (int row : {1, 2}) {
        Click(RowControl(m_list, row, u"btnBetHome"));
    }
    SetStake(0, u"50");
    SetStake(1, u"20");
    // The same reply again raises no question, and both typed stakes are put back in their rows.
    Refresh({Match("11"), Match("12"), Match("13")});
    EXPECT_TRUE(m_boxes.Calls().empty());
    ASSERT_EQ(StakeRows(), (std::vector<std::string>{"二串一", "二串三"}));
    EXPECT_EQ(RowControl(m_stakes, 0, u"editAmount")->GetText(), u"50");
    EXPECT_EQ(RowControl(m_stakes, 1, u"editAmount")->GetText(), u"20");
    // The return shown under the stakes counts them again: (3.61 - 1) x 50 + 4.41 x 20.
    CControlUI* label = m_host.GetPaintManager().FindControl(u"lblGGReturn");
    EXPECT_TRUE(label->IsVisible());
    // 130.50 for 二串一 plus 88.20 for 二串三 gives 218.70.
    EXPECT_EQ(label->GetText(), u"可赢 218.70 元");

    // A pick more offers other types: nothing typed for them yet.
    Click(RowControl(m_list, 3, u"btnBetHome"));
    // A third pick changes the offered types, and the typed stakes do not carry over to them.
    ASSERT_EQ(StakeRows(), (std::vector<std::string>{"三串一", "三串三", "三串七"}));
    SetStake(2, u"15");
    // The refresh drops match 12: 二串一 and 二串三 come back empty, nothing else is carried.
    Refresh({Match("11"), Match("13")});
    ASSERT_EQ(m_boxes.Calls().size(), 1u);
    EXPECT_NE(m_boxes.Last().text.find(u"已不存在"), std::u16string::npos);
    ASSERT_EQ(StakeRows(), (std::vector<std::string>{"二串一", "二串三"}));
    EXPECT_EQ(RowControl(m_stakes, 0, u"editAmount")->GetText(), u"");
    EXPECT_EQ(RowControl(m_stakes, 1, u"editAmount")->GetText(), u"");
}

// Each pick the selection dialog makes is checked at the next refresh against the odds the
// dialog showed for it: the same reply asks nothing and leaves the odds code as it was.
TEST_F(ParlayBoardTest, PicksOfEveryKindSurviveARefreshWithTheSameOdds) {
    struct Case {
        const char* what;
        int row;  // 1 the football match, 3 the basketball one
        const char16_t* page;
        const char16_t* option;
        const char* kind;
        const char* shown;
        std::vector<std::string> refresh;  // empty: the same reply again
        const char* box;                   // at the refresh, nullptr for none
    } cases[] = {
        {"football handicap", 1, u"btnZQRQP", u"btnRQPLeft", "0", "1.900", {}, nullptr},
        {"basketball handicap", 3, u"btnLQRFP", u"btnRQPRight", "0", "1.950", {}, nullptr},
        {"win/draw/lose", 1, u"btnZQSPF", u"btnSPFDraw", "1", "3.100", {}, nullptr},
        {"correct score", 1, u"btnZQBFP", u"OptionUI3", "2", "8.500", {}, nullptr},
        {"over/under goals", 1, u"btnZQDXQ", u"btnDXQRight", "3", "1.975", {}, nullptr},
        {"over/under points", 3, u"btnLQDXF", u"btnDXQLeft", "6", "1.900", {}, nullptr},
        {"odd", 3, u"btnLQDSS", u"btnDSSLeft", "7", "1.800", {}, nullptr},
        {"even", 3, u"btnLQDSS", u"btnDSSRight", "7", "1.900", {}, nullptr},
        // Win/draw/lose lines need ten fields, here as on the boards and in the dialog.
        {"win/draw/lose of nine fields",
         1,
         u"btnZQSPF",
         u"btnSPFDraw",
         "1",
         "3.100",
         {FootballMarkets("11", 9), BasketballMarkets("12")},
         "在主11 vs 客11 的比赛中您选择的\"主队(左选项)平\"已不存在,请选择新的投注."},
        // A sum that moves the handicap sides below zero: no bet can be sent at such odds.
        {"handicap odds below zero",
         3,
         u"btnLQRFP",
         u"btnRQPRight",
         "0",
         "1.950",
         {FootballMarkets("11"), BasketballMarkets("12", "0")},
         "在主12 vs 客12 的比赛中您选择的\"客12 (1.5)\"已不存在,请选择新的投注."},
    };
    const std::vector<std::string> reply = {FootballMarkets("11"), BasketballMarkets("12")};
    // Each case starts from an empty card and a fresh load of the same reply, so no pick from an
    // earlier case remains.
    for (const Case& c : cases) {
        m_boxes.Clear();
        m_board.m_betCard.clear();
        Load(reply);
        testing::ModalDriver driver;
        driver.When(u"CSelectPKGGDlg", [&](WindowImplBase& w) {
            ASSERT_TRUE(testing::ClickControl(w, c.page));
            testing::RunEventsFor(20);
            ASSERT_TRUE(testing::ClickControl(w, c.option));
            ASSERT_TRUE(testing::ClickControl(w, u"btnConfirm"));
        });
        ASSERT_TRUE(testing::ClickControl(RowControl(m_list, c.row, u"btnMore"))) << c.what;
        ASSERT_TRUE(testing::WaitUntil([&] { return driver.Pending() == 0; })) << c.what;
        ASSERT_EQ(m_board.m_betCard.size(), 1u) << c.what;
        const BetCardEntry picked = m_board.m_betCard[0];
        EXPECT_EQ(Utf16ToUtf8(picked.betKind), c.kind) << c.what;
        EXPECT_EQ(Utf16ToUtf8(picked.displayedOdds), c.shown) << c.what;
        // Checked before the refresh, so a later failure points at the refresh and not at the
        // pick.
        ASSERT_TRUE(UsableOdds(picked.netOdds)) << c.what;

        Refresh(c.refresh.empty() ? reply : c.refresh);
        if (c.box == nullptr) {
            EXPECT_TRUE(m_boxes.Calls().empty())
                << c.what << ": " << Utf16ToUtf8(m_boxes.Last().text);
            ASSERT_EQ(m_board.m_betCard.size(), 1u) << c.what;
            EXPECT_EQ(m_board.m_betCard[0].displayedOdds, picked.displayedOdds) << c.what;
            // Odds codes are compared rather than net texts. A pick survives as long as the code
            // it would be sent at is unchanged.
            EXPECT_EQ(OddsCode(m_board.m_betCard[0].netOdds), OddsCode(picked.netOdds)) << c.what;
        } else {
            // In both of these cases the refreshed reply no longer yields the pick: the
            // win/draw/lose lines are cut to nine fields, or the handicap sum is 0. One notice is
            // shown and the card empties.
            ASSERT_EQ(m_boxes.Calls().size(), 1u) << c.what;
            EXPECT_EQ(Utf16ToUtf8(m_boxes.Last().text), c.box) << c.what;
            EXPECT_TRUE(m_board.m_betCard.empty()) << c.what;
        }
    }
}

// Odds whose code would be zero or negative never reach the card, however the pick comes.
TEST_F(ParlayBoardTest, PicksAtOddsNoBetCanBeSentAtAreRefused) {
    // Match 12's odd line has net 0 and no sum, so it shows 1.000 with a net of 0.
    Load({FootballMarkets("11"), BasketballMarkets("12", "190", "0")});
    testing::ModalDriver driver;
    driver.When(u"CSelectPKGGDlg", [&](WindowImplBase& w) {
        ASSERT_TRUE(testing::ClickControl(w, u"btnLQDSS"));
        testing::RunEventsFor(20);
        ASSERT_TRUE(testing::ClickControl(w, u"btnDSSLeft"));  // 单数 (1.000)
        ASSERT_TRUE(testing::ClickControl(w, u"btnConfirm"));
    });
    ASSERT_TRUE(testing::ClickControl(RowControl(m_list, 3, u"btnMore")));
    ASSERT_TRUE(testing::WaitUntil([&] { return driver.Pending() == 0; }));
    EXPECT_TRUE(m_board.m_betCard.empty());
    ASSERT_EQ(m_boxes.Calls().size(), 1u);
    EXPECT_EQ(m_boxes.Last().text, kUnusableOddsText);

    // Added directly to show that AddToBetCard checks too: net -0.050 returns kUnusableOdds and
    // raises a second box.
    BetCardEntry below = Entry("11", "0.950", "-0.050");
    EXPECT_EQ(m_board.AddToBetCard(below), CPKGG::kUnusableOdds);
    EXPECT_TRUE(m_board.m_betCard.empty());
    EXPECT_EQ(m_boxes.Calls().size(), 2u);
    // Neither refusal sends anything.
    EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(ParlayBoardTest, StakesBelowTenInAllAreRefused) {
    Load({Match("11"), Match("12")});
    Click(RowControl(m_list, 1, u"btnBetHome"));
    Click(RowControl(m_list, 2, u"btnBetAway"));
    struct Case {
        const char16_t* single;
        const char16_t* both;
        bool sent;
    } cases[] = {
        {u"3", u"2", false},  // 3 + 3 x 2 = 9
        {u"", u"", false},    // nothing typed
        {u"abc", u"-5", false},
        // Stakes that are no whole amount are not read as some other amount.
        {u"12abc", u"100", false},
        {u"10.5", u"10", false},
        {u"3", u"4", true},  // 3 + 3 x 4 = 15
    };
    // Every confirmation is declined, so a stake that passes the checks raises the confirmation
    // and still sends nothing.
    m_boxes.SetDefaultAnswer(IDNO);  // the confirmation, where it comes, is declined
    // 二串一 is one bet and 二串三 three, so the total is single + 3 x both, and it must reach 10. For 3
    // and 4 the highest payout is 2.8 x 3 + 4.7 x 4 = 8.40 + 18.80 = 27.20.
    for (const Case& c : cases) {
        m_boxes.Clear();
        SetStake(0, c.single);
        SetStake(1, c.both);
        Click(m_host.GetPaintManager().FindControl(u"btnGGBet"));
        ASSERT_EQ(m_boxes.Calls().size(), 1u);
        // A passing stake shows the confirmation and a failing one the stake prompt, never both.
        if (c.sent) {
            EXPECT_EQ(m_boxes.Last().caption, u"确认信息");
            EXPECT_EQ(m_boxes.Last().text,
                      u"您共串2场比赛，选择的投注如下：\r\n二串一 单注彩金：3\r\n二串三 "
                      u"单注彩金：4\r\n总投注彩金：15元\r\n理论最高派彩：27.20元");
        } else {
            EXPECT_EQ(m_boxes.Last().text, u"请输入投注金额");
            EXPECT_EQ(m_boxes.Last().type, MB_ICONINFORMATION);
        }
    }
    EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(ParlayBoardTest, ConfirmedParlaySendsOneRequestAndEmptiesTheCard) {
    Load({Match("11"), Match("12")});
    Click(RowControl(m_list, 1, u"btnBetHome"));
    Click(RowControl(m_list, 2, u"btnBetAway"));
    SetStake(1, u"100");
    std::filesystem::create_directories(LUDORA_TEST_OUT);
    testing::RunEventsFor(200);
    EXPECT_TRUE(testing::SaveWindowShot(m_host, std::string(LUDORA_TEST_OUT) + "parlay-board.png"));

    // A refusal keeps the card; a success empties it.
    Answer("0|投注彩金不能超过可用金");
    // The refusal reply is set before this click. The query carries bet item ids 1101 and 1202,
    // zero-padded, the mask 00000003 of 二串三 and the stake 100.
    Click(m_host.GetPaintManager().FindControl(u"btnGGBet"));
    EXPECT_EQ(LastQuery(),
              "/betengine/ZOReroro220.dll?DATA_TRANS&txtLanguage=1&txtSubjectID=3010"
              "&txtUserName=u1&txtPwd=p1&txtPara=2|00000011010000001202|0000090000001000|1|"
              "00000003|000100|0");
    ASSERT_EQ(m_boxes.Calls().size(), 2u);
    EXPECT_EQ(m_boxes.Calls()[0].text,
              u"您共串2场比赛，选择的投注如下：\r\n二串三 单注彩金：100\r\n"
              u"总投注彩金：300元\r\n理论最高派彩：470.00元");
    EXPECT_EQ(m_boxes.Last().text, u"投注彩金不能超过可用金");
    EXPECT_EQ(m_boxes.Last().type, MB_ICONEXCLAMATION);
    // A refused bet keeps the card for another try.
    EXPECT_EQ(m_board.m_betCard.size(), 2u);

    Answer("1|投注成功");
    Click(m_host.GetPaintManager().FindControl(u"btnGGBet"));
    EXPECT_EQ(m_boxes.Last().text, u"投注成功");
    EXPECT_EQ(m_boxes.Last().type, MB_ICONINFORMATION);
    // A success clears the card and both side lists.
    EXPECT_TRUE(m_board.m_betCard.empty());
    EXPECT_EQ(m_card->GetCount(), 0);
    EXPECT_EQ(m_stakes->GetCount(), 0);
}

TEST_F(ParlayBoardTest, GuestsAndOddRepliesAreTold) {
    Load({Match("11")});
    Click(RowControl(m_list, 1, u"btnBetHome"));
    SetStake(0, u"50");
    // With the password cleared, the board treats the user as a guest.
    UserContext::Get().m_password.clear();
    Click(m_host.GetPaintManager().FindControl(u"btnGGBet"));
    EXPECT_EQ(m_boxes.Last().text, u"游客模式无法进行投注,请登陆");
    UserContext::Get().m_password = u"p1";
    struct Case {
        const char* reply;
        const char* box;
    } cases[] = {{"", "暂无数据!"}, {"1", "服务器返回信息格式错误"}, {"9|维护中", "维护中"}};
    // An empty reply, a status with no message and an unknown status each raise an exclamation
    // box, and the card stays.
    for (const Case& c : cases) {
        Answer(c.reply);
        Click(m_host.GetPaintManager().FindControl(u"btnGGBet"));
        EXPECT_EQ(Utf16ToUtf8(m_boxes.Last().text), c.box) << c.reply;
        EXPECT_EQ(m_boxes.Last().type, MB_ICONEXCLAMATION) << c.reply;
        EXPECT_EQ(m_board.m_betCard.size(), 1u) << c.reply;
    }
}

TEST_F(ParlayBoardTest, CardShowsWhatTheStakesCanWinAsTheyAreTyped) {
    Load({Match("11"), Match("12")});
    Click(RowControl(m_list, 1, u"btnBetHome"));  // 1.900
    Click(RowControl(m_list, 2, u"btnBetAway"));  // 2.000
    CControlUI* label = m_host.GetPaintManager().FindControl(u"lblGGReturn");
    ASSERT_NE(label, nullptr);
    // A hidden label reads as empty text, so the sequence records when the label is hidden.
    auto shown = [&] { return label->IsVisible() ? Utf16ToUtf8(label->GetText()) : ""; };
    std::vector<std::string> seen{shown()};
    // TypeKeys sends keystrokes, so each text change reaches the board through ParlayHost::Notify
    // before the label is read.
    auto type = [&](int row, std::u16string_view keys) {
        ASSERT_TRUE(testing::TypeKeys(RowControl(m_stakes, row, u"editAmount"), keys));
        seen.push_back(shown());
    };
    type(0, u"5");   // 二串一 at 5: less than the least a parlay takes
    type(0, u"0");   // at 50: (3.8 - 1) x 50
    type(1, u"10");  // and 二串三 at 10: + (0.9 + 1.0 + 2.8) x 10
    // Two backspaces empty row 0 and leave only 二串三 at 10: 4.7 x 10 = 47.00.
    type(0, u"\b\b");
    EXPECT_EQ(seen, (std::vector<std::string>{"", "", "可赢 140.00 元", "可赢 187.00 元",
                                              "可赢 47.00 元"}));
    testing::RunEventsFor(100);
    EXPECT_TRUE(
        testing::SaveWindowShot(m_host, std::string(LUDORA_TEST_OUT) + "parlay-board-return.png"));

    // The confirmation names the same figure as its highest payout.
    m_boxes.Answer(IDNO);
    // Declining the confirmation keeps the bet from being sent while its text is checked.
    Click(m_host.GetPaintManager().FindControl(u"btnGGBet"));
    EXPECT_NE(m_boxes.Last().text.find(u"理论最高派彩：47.00元"), std::u16string::npos);

    // A pick less offers other types with empty stakes: nothing to win yet.
    ASSERT_TRUE(testing::ClickControl(RowControl(m_card, 1, u"btnBetCardCheck")));
    // Taking the pick off the card happens after the click, hence the wait.
    ASSERT_TRUE(testing::WaitUntil([&] { return m_board.m_betCard.size() == 1; }));
    EXPECT_EQ(StakeRows(), (std::vector<std::string>{"单式投注"}));
    EXPECT_EQ(shown(), "");
}

// The server reads the parlay and drops the connection before it answers, or the wait window
// is closed while the parlay is on its way: either way it may have been placed.
TEST_F(ParlayBoardTest, UnansweredParlayKeepsTheCardAndOffersTheUnsettledParlays) {
    Load({Match("11"), Match("12")});
    Click(RowControl(m_list, 1, u"btnBetHome"));
    Click(RowControl(m_list, 2, u"btnBetAway"));
    SetStake(1, u"100");
    // The opener is replaced so the test records the call instead of opening a records window. It
    // is reset at the end so no later test calls a lambda that refers to this test's local vector.
    std::vector<std::pair<HWND, BetRecordList>> opened;
    SetUnsettledRecordsOpener(
        [&](HWND owner, BetRecordList list) { opened.emplace_back(owner, list); });
    for (const bool cancelled : {false, true}) {
        opened.clear();
        m_boxes.Clear();
        testing::ModalDriver waits;
        if (cancelled) {
            // In the cancelled case the server stalls before answering, and the wait window's task
            // is cancelled as soon as the window shows. In the dropped case the server sends a
            // cut-off body.
            m_server.StallBeforeHeaders("/betengine/ZOReroro220.dll");
            waits.When(u"CNetWait",
                       [](WindowImplBase& w) { static_cast<CNetWait&>(w).GetTask().Cancel(); });
        } else {
            m_server.ShortBody("/betengine/ZOReroro220.dll", 64, 0);
        }
        // Counted before the click, because a cancel may stop the request before the server sees
        // it.
        const std::size_t before = m_server.RequestCount();
        m_boxes.Answer(IDYES);  // the confirmation
        m_boxes.Answer(IDYES);  // open the unsettled parlays
        Click(m_host.GetPaintManager().FindControl(u"btnGGBet"));
        const char* what = cancelled ? "cancelled" : "dropped";
        // One parlay at most (a cancel may come before it reaches the server).
        EXPECT_LE(m_server.RequestCount(), before + 1) << what;
        ASSERT_EQ(m_boxes.Calls().size(), 2u) << what;
        EXPECT_EQ(m_boxes.Last().caption, u"网络连接失败") << what;
        EXPECT_EQ(m_boxes.Last().type, MB_YESNO | MB_ICONERROR) << what;
        EXPECT_NE(m_boxes.Last().text.find(kUncertainBetText), std::u16string::npos) << what;
        // Accepting the error box opens the unsettled parlay records exactly once, owned by the
        // host window.
        ASSERT_EQ(opened.size(), 1u) << what;
        EXPECT_EQ(opened[0].first, m_host.GetHWND());
        EXPECT_EQ(opened[0].second, BetRecordList::kUnsettledParlay);
        // Nothing is lost for another try.
        EXPECT_EQ(m_board.m_betCard.size(), 2u) << what;
        EXPECT_EQ(RowControl(m_stakes, 1, u"editAmount")->GetText(), u"100") << what;
    }
    SetUnsettledRecordsOpener(nullptr);
}

}  // namespace
}  // namespace ludora
