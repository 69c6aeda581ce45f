// The over/under, win/draw/lose, odd/even, correct-score, outright and index boards: their
// parse rules as tables of replies, and their rows and bet buttons in a window.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "board_host.h"
#include "boards/correct_score_board.h"
#include "boards/index_board.h"
#include "boards/odd_even_board.h"
#include "boards/outright_board.h"
#include "boards/over_under_board.h"
#include "boards/single_bet_dlg.h"
#include "boards/win_draw_lose_board.h"
#include "market_reply.h"
#include "net/user_context.h"
#include "ui/list.h"
#include "ui/message_box_recorder.h"
#include "ui/modal_driver.h"

namespace ludora {
namespace {

using testing::Ids;
using testing::MatchLine;
using testing::OddsLine;
using testing::Reply;

// One over/under class serves both sports; the tab's sport is chosen through SetSportFilter after
// construction.
std::unique_ptr<CPKBase> OverUnder(int sport) {
    auto board = std::make_unique<CPKDXQ>();
    board->SetSportFilter(sport);
    return board;
}

// Every new board, as the main window makes them.
const std::vector<std::pair<const char*, std::function<std::unique_ptr<CPKBase>()>>> kBoards = {
    {"over/under football", [] { return OverUnder(kSportFootball); }},
    {"over/under basketball", [] { return OverUnder(kSportBasketball); }},
    {"win/draw/lose", [] { return std::make_unique<CPKSPF>(); }},
    {"odd/even", [] { return std::make_unique<CPKDSS>(); }},
    {"correct score", [] { return std::make_unique<CPKBFP>(); }},
    {"outright", [] { return std::make_unique<CPKGJ>(); }},
    {"index", [] { return std::make_unique<CPKZS>(); }},
};

// All boards share the base reply checks: the same four failing replies give the same texts and
// leave no section, whichever market the board reads.
TEST(MarketBoardsParse, RepliesThatHoldNoMarketFailWithTheirTextOnEveryBoard) {
    struct Case {
        const char* reply;
        const char* error;
    } cases[] = {
        {"", "暂无数据!"}, {"1", "暂无数据!"}, {"0|系统维护中", "系统维护中"}, {"1|", "暂无数据"}};
    for (const auto& [name, make] : kBoards) {
        for (const Case& c : cases) {
            std::unique_ptr<CPKBase> board = make();
            std::u16string error;
            EXPECT_FALSE(board->ParseReply(Utf8ToUtf16(c.reply), error)) << name << c.reply;
            EXPECT_EQ(Utf16ToUtf8(error), c.error) << name << c.reply;
            EXPECT_TRUE(board->m_sections.empty()) << name;
        }
    }
}

// --- Over/under ------------------------------------------------------------------------------

std::string OverUnderMatch(const std::string& id, const std::string& sport, const std::string& kind,
                           const std::string& firstLine = "11") {
    // The event follows the sport, so basketball matches fall under NBA. The second line negates
    // the first, and only the first carries a sum, 190.
    return MatchLine(id, sport, sport == "9" ? "NBA" : "英超") + "\n" +
           OddsLine(id, kind, id + "1", firstLine, "0.90", "190") + "\n" +
           OddsLine(id, kind, id + "2", "-" + firstLine, "0.95", "0");
}

// Kind 3 lines belong to football and kind 6 to basketball, and a match shows only on the tab
// where sport and kind agree. Unlike the handicap board, kSportAll and an unknown sport keep
// nothing here. Match 6, with sport 2, counts as football.
TEST(OverUnderParse, EachTabKeepsItsSportAndItsBetKind) {
    const std::u16string reply = Reply({
        OverUnderMatch("1", "1", "3"),
        OverUnderMatch("2", "1", "6"),  // football with basketball lines: left out
        OverUnderMatch("3", "9", "6"),
        OverUnderMatch("4", "9", "3"),  // basketball with football lines: left out
        OverUnderMatch("5", "1", "3") + "\n" + OddsLine("5", "3", "53", "9"),  // four lines
        OverUnderMatch("6", "2", "3"),
    });
    struct Case {
        int sport;
        std::vector<std::string> ids;
    } cases[] = {{kSportFootball, {"1", "6"}}, {kSportBasketball, {"3"}}, {kSportAll, {}}, {5, {}}};
    for (const Case& c : cases) {
        CPKDXQ board;
        board.m_sportFilter = c.sport;
        std::u16string error;
        ASSERT_TRUE(board.ParseReply(reply, error)) << c.sport;
        EXPECT_EQ(Ids(board), c.ids) << c.sport;
    }
}

// The line whose code has no minus is over, so "0" wins over "-0". Worked numbers when the second
// line is over: net odds 0.95 plus 0.90 make 1.85 against that line's sum 170, or 1.70. Each side
// loses 0.075, giving 0.875 over and 0.825 under, and the displayed slots add 1.
TEST(OverUnderParse, OverSideIsTheLineWithoutAMinusAndTheOddsAreAdjusted) {
    struct Case {
        const char* first;
        const char* second;
        bool firstIsOver;
    } cases[] = {{"11", "-11", true}, {"-12", "12", false}, {"0", "-0", true}};
    for (const Case& c : cases) {
        CPKDXQ board;
        board.m_sportFilter = kSportFootball;
        std::u16string error;
        ASSERT_TRUE(board.ParseReply(
            Reply({MatchLine("7", "1", "英超"), OddsLine("7", "3", "71", c.first, "0.90", "190"),
                   OddsLine("7", "3", "72", c.second, "0.95", "170")}),
            error));
        ASSERT_EQ(Ids(board), std::vector<std::string>{"7"}) << c.first;
        const MatchOdds& m = board.m_sections[0].matches[0];
        // The sum is the over line's: 190 or 170, shared out evenly.
        const OddsSlots expected =
            c.firstIsOver ? OddsSlots{{0, u"3"},      {18, U16(c.first)}, {19, u"71"},
                                      {20, u"0.925"}, {21, u"1.925"},     {22, U16(c.second)},
                                      {23, u"72"},    {24, u"0.975"},     {25, u"1.975"}}
                          : OddsSlots{{0, u"3"},      {18, U16(c.second)}, {19, u"72"},
                                      {20, u"0.875"}, {21, u"1.875"},      {22, U16(c.first)},
                                      {23, u"71"},    {24, u"0.825"},      {25, u"1.825"}};
        // Slot 0 carries the bet kind. Over fills 18 to 21 and under 22 to 25, each as code, bet
        // id, adjusted odds and displayed odds.
        EXPECT_EQ(m.oddsSlots, expected) << c.first;
    }
}

// --- Win/draw/lose ---------------------------------------------------------------------------

// A seven-line group; `lines` replaces the six odds lines when given.
std::string WinDrawLoseMatch(const std::string& id, std::vector<std::string> lines = {}) {
    // By default, codes 1, 2 and 4 are the three outcomes, and codes 3, 5 and 6 are further lines.
    // The code 4 line comes third, ahead of code 3.
    if (lines.empty()) {
        lines = {
            OddsLine(id, "1", id + "1", "1", "1.10"), OddsLine(id, "1", id + "2", "2", "2.20"),
            OddsLine(id, "1", id + "4", "4", "3.30"), OddsLine(id, "1", id + "3", "3", "0.10"),
            OddsLine(id, "1", id + "5", "5", "0.20"), OddsLine(id, "1", id + "6", "6", "0.30")};
    }
    // The match line is the same football line for every group, so groups differ only in their
    // odds lines.
    std::string text = MatchLine(id, "1", "英超");
    for (const std::string& line : lines) {
        text += "\n" + line;
    }
    return text;
}

// Code 1 fills slots 9 to 11, code 2 slots 12 to 14 and code 4 slots 15 to 17, each as bet id,
// displayed odds and net odds. Displayed odds are net plus 1 to three places, so 1.10 shows as
// 2.100. Codes 3, 5 and 6 leave no slot.
TEST(WinDrawLoseParse, ThreeOutcomesFillTheirSlotsDisplayedOddsFirst) {
    CPKSPF board;
    std::u16string error;
    ASSERT_TRUE(board.ParseReply(Reply({WinDrawLoseMatch("8")}), error));
    ASSERT_EQ(Ids(board), std::vector<std::string>{"8"});
    const OddsSlots expected = {{0, u"1"},      {9, u"81"},     {10, u"2.100"}, {11, u"1.10"},
                                {12, u"82"},    {13, u"3.200"}, {14, u"2.20"},  {15, u"84"},
                                {16, u"4.300"}, {17, u"3.30"}};
    EXPECT_EQ(board.m_sections[0].matches[0].oddsSlots, expected);
}

// A group must have exactly seven lines, the match line and six more, and must include kind 1
// lines coded 1, 2 and 4. Short lines and other kinds are tolerated as filler. A rejected group
// does not disturb match 10, which follows it.
TEST(WinDrawLoseParse, GroupsOfSevenWithTheThreeOutcomesAreShown) {
    const std::string id = "9";
    const std::string win = OddsLine(id, "1", "91", "1");
    const std::string draw = OddsLine(id, "1", "92", "2");
    const std::string lose = OddsLine(id, "1", "94", "4");
    const std::string shortLine = id + "|1|0|95|3|0.5";          // fewer than 10 fields
    const std::string otherKind = OddsLine(id, "0", "96", "6");  // not kind "1"
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        bool shown;
    } cases[] = {
        {"five usable lines",
         {win, shortLine, draw, otherKind, lose, OddsLine(id, "1", "93", "3")},
         true},
        {"no draw line", {win, shortLine, otherKind, lose, otherKind, otherKind}, false},
        {"five lines in the group", {win, draw, lose, otherKind, otherKind}, false},
        {"seven lines in the group",
         {win, draw, lose, otherKind, otherKind, otherKind, otherKind},
         false},
    };
    for (const Case& c : cases) {
        CPKSPF board;
        std::u16string error;
        ASSERT_TRUE(
            board.ParseReply(Reply({WinDrawLoseMatch(id, c.lines), WinDrawLoseMatch("10")}), error))
            << c.what;
        const std::vector<std::string> expected =
            c.shown ? std::vector<std::string>{"9", "10"} : std::vector<std::string>{"10"};
        EXPECT_EQ(Ids(board), expected) << c.what;
    }
}

// --- Odd/even --------------------------------------------------------------------------------

TEST(OddEvenParse, BasketballOnlyWithTheOddLineFirst) {
    // Only basketball matches with kind 7 lines are kept. The line coded 1 is odd and fills slots
    // 26 to 28, and the line coded 2 is even and fills 29 to 31, whatever their order. In match 1
    // the coded-2 line comes first, so slot 26 holds bet 12.
    CPKDSS board;
    std::u16string error;
    ASSERT_TRUE(board.ParseReply(
        Reply({MatchLine("1", "9", "NBA"), OddsLine("1", "7", "11", "2", "0.85"),
               OddsLine("1", "7", "12", "1", "0.95"),
               // a football match with odd/even lines is not shown
               MatchLine("2", "1", "英超"), OddsLine("2", "7", "21", "1"),
               OddsLine("2", "7", "22", "2"),
               // lines of another kind
               MatchLine("3", "9", "NBA"), OddsLine("3", "0", "31", "1"),
               OddsLine("3", "0", "32", "2"), MatchLine("4", "9", "CBA"),
               OddsLine("4", "7", "41", "1", "0.80"), OddsLine("4", "7", "42", "2", "0.90")}),
        error));
    EXPECT_EQ(Ids(board), (std::vector<std::string>{"1", "4"}));
    // The football match's event is not listed at all, while NBA appears once even though match 3
    // is rejected.
    EXPECT_EQ(board.m_allEvents, (std::vector<std::u16string>{u"NBA", u"CBA"}));
    const OddsSlots second = {{0, u"7"},   {26, u"12"},   {27, u"0.95"}, {28, u"1.950"},
                              {29, u"11"}, {30, u"0.85"}, {31, u"1.850"}};
    EXPECT_EQ(board.m_sections[0].matches[0].oddsSlots, second);
    EXPECT_EQ(board.m_sections[1].matches[0].Slot(26), u"41");
    EXPECT_EQ(board.m_sections[1].matches[0].Slot(31), u"1.900");
}

// --- Correct score, outright and index -------------------------------------------------------

TEST(CorrectScoreParse, OneRowPerMatchWhateverFollowsItsLine) {
    // Correct-score rows ignore the lines after a match line: 26 lines, one line or none all give
    // one row with no odds slots.
    std::vector<std::string> lines = {MatchLine("1", "1", "英超")};
    for (int code = 1; code <= 26; ++code) {
        lines.push_back(OddsLine("1", "2", std::to_string(100 + code), std::to_string(code)));
    }
    lines.push_back(MatchLine("2", "1", "西甲", testing::kSun));
    lines.push_back(OddsLine("2", "2", "201", "1"));
    lines.push_back(MatchLine("3", "9", "NBA"));
    CPKBFP board;
    std::u16string error;
    ASSERT_TRUE(board.ParseReply(Reply(lines), error));
    // A complete parse leaves error empty, so the non-empty error below comes from the short line
    // alone.
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(Ids(board), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(board.m_sections[1].date, u"2026-12-13");
    EXPECT_TRUE(board.m_sections[0].matches[0].oddsSlots.empty());

    // A new match line of fewer than 9 fields ends the parse, keeping what came before.
    CPKBFP cut;
    ASSERT_TRUE(cut.ParseReply(
        Reply({MatchLine("1", "1", "英超"), "2|1|英超|46368.5|0|主", MatchLine("3", "1", "英超")}),
        error));
    EXPECT_EQ(error, u"服务器返回信息格式错误");
    EXPECT_EQ(Ids(cut), std::vector<std::string>{"1"});
}

TEST(OutrightParse, EachBoardKeepsItsOwnEventFromTheSameReply) {
    const auto market = [](const std::string& id, const std::string& event,
                           const std::string& date = testing::kSat) {
        // Nine fields like a match line; the home name is the event plus the id, and the away name
        // is empty.
        return id + "|1|" + event + "|" + date + "|0|" + event + id + "||0|0";
    };
    const std::u16string reply = Reply({
        market("81", "总冠军"),
        "81|1|801|1|5.5|0|曼城|0|0",
        "81|1|802|2|7.5|0|阿森纳|0|0",
        market("82", "股票指数"),
        "82|1|821|1|0.9|0|上涨|0|0",
        "83|1|总冠军|46368.5|0|短|x|0",  // eight fields: passed over silently
        market("84", "总冠军", testing::kSun),
        market("85", "股票指数"),
    });
    struct Case {
        std::unique_ptr<CPKGJ> board;
        std::vector<std::string> ids;
        std::size_t sections;
    } cases[2];
    // Match 84 has the same event on another day, so the outright board gets two sections, while
    // the index board's 82 and 85 share one.
    cases[0] = {std::make_unique<CPKGJ>(), {"81", "84"}, 2};
    cases[1] = {std::make_unique<CPKZS>(), {"82", "85"}, 1};
    for (Case& c : cases) {
        std::u16string error;
        ASSERT_TRUE(c.board->ParseReply(reply, error));
        EXPECT_TRUE(error.empty());
        EXPECT_EQ(Ids(*c.board), c.ids);
        ASSERT_EQ(c.board->m_sections.size(), c.sections);
        EXPECT_EQ(c.board->m_sections[0].eventName, c.board->EventName());
        EXPECT_EQ(c.board->m_allEvents,
                  std::vector<std::u16string>{std::u16string(c.board->EventName())});
        const MatchOdds& first = c.board->m_sections[0].matches[0];
        EXPECT_EQ(first.homeName, std::u16string(c.board->EventName()) + U16(c.ids[0]));
        EXPECT_EQ(first.startTime, u"19:30");
    }
}

// --- The boards in a window ------------------------------------------------------------------

// What a bet button handed the single bet dialog.
struct BetSeen {
    // What the dialog holds after a bet click, plus the request path it builds for a stake of 100.
    std::u16string betItemId, netOdds, shownOdds, choice, matchText, path;
    bool operator==(const BetSeen&) const = default;
};

// Unlike the handicap fixture, the host is made in Show, because each test hosts a different board
// and list name.
class MarketListTest : public ::testing::Test {
protected:
    MarketListTest() { testing::UseSkinFolder(); }
    // m_host is still null when a test fails before Show, hence the check. The global login is
    // cleared so one test's user does not carry into the next.
    ~MarketListTest() override {
        if (m_host) {
            m_host->Close(IDOK);
        }
        UserContext::Get().m_userName.clear();
        UserContext::Get().m_password.clear();
    }
    // Opens the window before parsing so BuildList has a list to fill. m_board is kept so Click
    // can reach whichever board is shown.
    void Show(CPKBase& board, const char16_t* list, const char16_t* title,
              const std::vector<std::string>& lines) {
        m_board = &board;
        m_host = std::make_unique<testing::BoardHost>(board, list, title);
        ASSERT_TRUE(m_host->Open(u"/unused"));
        std::u16string error;
        ASSERT_TRUE(board.ParseReply(Reply(lines), error));
        board.BuildList();
    }
    // Looks the control up in the row without scrolling it into view, returning null if the row or
    // the control is missing; Click asserts on that.
    CControlUI* Row(int index, std::u16string_view name) {
        auto* row = dynamic_cast<CContainerUI*>(m_host->List()->GetItemAt(index));
        return row != nullptr ? row->FindSubControl(name) : nullptr;
    }
    void Click(CControlUI* control) {
        ASSERT_NE(control, nullptr);
        TNotifyUI msg;
        msg.sType = u"click";
        msg.pSender = control;
        m_board->Notify(msg);
    }
    // Clicks a bet button as a logged-in user and reads what the bet dialog was given.
    BetSeen BetFrom(CControlUI* button) {
        UserContext::Get().m_userName = u"u1";
        UserContext::Get().m_password = u"p1";
        BetSeen seen;
        testing::ModalDriver driver;
        driver.When(u"CSingleBetDlg", [&](WindowImplBase& w) {
            auto& dlg = static_cast<CSingleBetDlg&>(w);
            seen = {dlg.m_betItemId, dlg.m_netOdds,   dlg.m_displayedOdds,
                    dlg.m_choice,    dlg.m_matchText, dlg.BetRequestPath(100)};
            dlg.Close(IDCANCEL);
        });
        Click(button);
        EXPECT_EQ(driver.Pending(), 0u);
        return seen;
    }
    // Waits until row 1 has been laid out with a real height, then runs events briefly so the
    // saved image shows painted rows.
    void Shoot(const char* name) {
        testing::WaitUntil([&] {
            CControlUI* row = m_host->List()->GetItemAt(1);
            return row != nullptr && row->GetPos().bottom > row->GetPos().top;
        });
        testing::RunEventsFor(100);
        std::filesystem::create_directories(LUDORA_TEST_OUT);
        EXPECT_TRUE(testing::SaveWindowShot(*m_host, std::string(LUDORA_TEST_OUT) + name));
    }
    // Expected path for user u1 with password p1, matching the login in BetFrom. The bet id is
    // zero-padded to ten digits, and the net odds appear in thousandths padded to eight digits, so
    // 0.925 becomes 00000925 and 1.10 becomes 00001100.
    static std::u16string Path(const char* betId, const char* oddsCode) {
        return u"/betengine/ZOReroro220.dll?DATA_TRANS&txtLanguage=1&txtSubjectID=3010"
               u"&txtUserName=u1&txtPwd=p1&txtPara=1|" +
               U16(betId) + u"|" + U16(oddsCode) + u"|1|00000001|000100|0";
    }

    testing::MessageBoxRecorder m_boxes;
    CPKBase* m_board = nullptr;
    std::unique_ptr<testing::BoardHost> m_host;
};

TEST_F(MarketListTest, OverUnderRowsAndBets) {
    CPKDXQ board;
    board.m_sportFilter = kSportFootball;
    Show(board, u"listZQDXQ", u"足球-大小球",
         {MatchLine("1", "1", "英超"), OddsLine("1", "3", "11", "-12", "0.95", "0"),
          OddsLine("1", "3", "12", "12", "0.90", "190")});
    ASSERT_EQ(m_host->List()->GetCount(), 2);
    EXPECT_EQ(Row(1, u"lblTime")->GetText(), u"19:30");
    EXPECT_EQ(Row(1, u"lblHome")->GetText(), u"主1");
    EXPECT_EQ(Row(1, u"lblAway")->GetText(), u"客1");
    EXPECT_EQ(Row(1, u"lblPosition")->GetText(), u"2.5/3");
    // The first line is the under side: the over button shows the second line's odds.
    EXPECT_EQ(Row(1, u"btnBigOdd")->GetText(), u"1.925");
    EXPECT_EQ(Row(1, u"btnSmallOdd")->GetText(), u"1.975");
    Shoot("board-over-under.png");
    EXPECT_EQ(BetFrom(Row(1, u"btnBigOdd")),
              (BetSeen{u"12", u"0.925", u"1.925", u"2.5/3 大", u"主1 vs 客1",
                       Path("0000000012", "00000925")}));
    EXPECT_EQ(BetFrom(Row(1, u"btnSmallOdd")),
              (BetSeen{u"11", u"0.975", u"1.975", u"2.5/3 小", u"主1 vs 客1",
                       Path("0000000011", "00000975")}));
}

// The dialog receives the net odds as parsed, such as 1.10, while the button shows the three-place
// displayed value. The choice joins the home name with the outcome word.
TEST_F(MarketListTest, WinDrawLoseRowsAndBets) {
    CPKSPF board;
    Show(board, u"listZQSPF", u"足球-胜平负", {WinDrawLoseMatch("8")});
    EXPECT_EQ(Row(1, u"btnHomeWin")->GetText(), u"2.100");
    EXPECT_EQ(Row(1, u"btnDraw")->GetText(), u"3.200");
    EXPECT_EQ(Row(1, u"btnAwayWin")->GetText(), u"4.300");
    Shoot("board-win-draw-lose.png");
    EXPECT_EQ(BetFrom(Row(1, u"btnHomeWin")),
              (BetSeen{u"81", u"1.10", u"2.100", u"主8 胜", u"主8 vs 客8",
                       Path("0000000081", "00001100")}));
    EXPECT_EQ(BetFrom(Row(1, u"btnDraw")),
              (BetSeen{u"82", u"2.20", u"3.200", u"主8 平", u"主8 vs 客8",
                       Path("0000000082", "00002200")}));
    EXPECT_EQ(BetFrom(Row(1, u"btnAwayWin")),
              (BetSeen{u"84", u"3.30", u"4.300", u"主8 负", u"主8 vs 客8",
                       Path("0000000084", "00003300")}));
}

TEST_F(MarketListTest, OddEvenRowsAndBets) {
    CPKDSS board;
    Show(board, u"listLQDSS", u"篮球-单双数",
         {MatchLine("1", "9", "NBA"), OddsLine("1", "7", "11", "1", "0.85"),
          OddsLine("1", "7", "12", "2", "0.95")});
    EXPECT_EQ(Row(1, u"btnDanOdd")->GetText(), u"1.850");
    EXPECT_EQ(Row(1, u"btnShuangOdd")->GetText(), u"1.950");
    Shoot("board-odd-even.png");
    EXPECT_EQ(
        BetFrom(Row(1, u"btnDanOdd")),
        (BetSeen{u"11", u"0.85", u"1.850", u"单", u"主1 vs 客1", Path("0000000011", "00000850")}));
    EXPECT_EQ(
        BetFrom(Row(1, u"btnShuangOdd")),
        (BetSeen{u"12", u"0.95", u"1.950", u"双", u"主1 vs 客1", Path("0000000012", "00000950")}));
}

// Three guest clicks give three login boxes. The draw button re-tagged to section 1, which this
// one-match reply lacks, adds none.
TEST_F(MarketListTest, BetButtonsAskAGuestToLogInAndStaleTagsDoNothing) {
    CPKSPF board;
    Show(board, u"listZQSPF", u"足球-胜平负", {WinDrawLoseMatch("8")});
    for (const char16_t* name : {u"btnHomeWin", u"btnDraw", u"btnAwayWin"}) {
        Click(Row(1, name));
    }
    ASSERT_EQ(m_boxes.Calls().size(), 3u);
    EXPECT_EQ(m_boxes.Last().text, u"游客模式无法进行投注,请登陆");
    EXPECT_EQ(m_boxes.Last().type, MB_OK);
    CControlUI* button = Row(1, u"btnDraw");
    button->SetTag(1);  // a section that is not there
    Click(button);
    EXPECT_EQ(m_boxes.Calls().size(), 3u);
}

// Kind 0 index lines are still kept, giving two match rows under one header. btnMore on row 2 is
// tagged as match 1 of section 0. With only one event in m_allEvents, the event filter answers
// with a notice box.
TEST_F(MarketListTest, OutrightAndIndexBoardsHaveASingleEventToFilter) {
    CPKZS board;
    Show(
        board, u"listZS", u"指数",
        {"82|0|股票指数|46368.8125|0|2026-12-12 上证指数收盘涨跌||0|0", "82|1|821|1|0.9|0|上涨|0|0",
         "83|0|股票指数|46368.8125|0|2026-12-12 恒生指数收盘涨跌||0|0"});
    ASSERT_EQ(m_host->List()->GetCount(), 3);
    EXPECT_EQ(Row(1, u"lblHome")->GetText(), u"2026-12-12 上证指数收盘涨跌");
    EXPECT_EQ(Row(2, u"btnMore")->GetTag(), 1u * 65536 + 0);
    Shoot("board-index.png");
    board.ShowEventFilter();
    ASSERT_EQ(m_boxes.Calls().size(), 1u);
    EXPECT_EQ(m_boxes.Last().text, u"赛事筛选仅在有两个或以上赛事时使用.");
    EXPECT_EQ(m_boxes.Last().type, MB_OK);
}

}  // namespace
}  // namespace ludora
