/*
 * Drives the handicap board through its reply parser and through a hosted list window. Helper
 * functions build the pipe-separated text the parser reads: a "1|" status, then a nine-field match
 * line followed by ten-field odds lines. The parse tests check which groups become matches, which
 * line is home, how odds are adjusted, and how sections and event lists are built. The fixture
 * tests feed parsed data to BuildList and send click notifications to row controls. They record
 * message boxes and answer modal dialogs instead of showing them.
 */
#include "boards/handicap_board.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "board_host.h"
#include "net/user_context.h"
#include "ui/list.h"
#include "ui/message_box_recorder.h"
#include "ui/modal_driver.h"

namespace ludora {
namespace {

using testing::BoardHost;
using testing::MessageBoxRecorder;

// 2026-12-12 19:30 and 2026-12-13 20:00 as the server sends dates.
constexpr const char* kSat = "46368.8125";
// The two dates fall on different days, so a match using kSun lands in its own section even when
// its event matches one using kSat.
constexpr const char* kSun = "46369.8333333333";

// Builds a nine-field match line: id, sport code, event, date, a zero, home and away names made
// from the id, the neutral flag and a zero. With id "5" and neutral "1", the home name becomes 主5
// and the parsed name gains the (中) mark.
std::string MatchLine(const std::string& id, const std::string& sport, const std::string& event,
                      const std::string& date = kSat, const std::string& neutral = "0") {
    return id + "|" + sport + "|" + event + "|" + date + "|0|主" + id + "|客" + id + "|" + neutral +
           "|0";
}
// Builds a ten-field odds line: match id, bet kind, a zero, bet item id, selection code, net odds
// and a sum, padded with zeros. Only the sum on the line taken as home or over is read, so some
// tests pass 0 on the other line.
std::string OddsLine(const std::string& id, const std::string& kind, const std::string& betId,
                     const std::string& selection, const std::string& odds = "0.90",
                     const std::string& sum = "190") {
    return id + "|" + kind + "|0|" + betId + "|" + selection + "|" + odds + "|" + sum + "|0|0|0";
}
// A complete handicap match: the match line and its two kind "0" lines.
std::string Match(const std::string& id, const std::string& sport, const std::string& event,
                  const std::string& date = kSat, const std::string& homeCode = "3") {
    // The bet ids are the match id plus 1 and 2, so match "11" carries 111 and 112. The second
    // line negates the home code, so the default pair is 3 and -3.
    return MatchLine(id, sport, event, date) + "\n" + OddsLine(id, "0", id + "1", homeCode) + "\n" +
           OddsLine(id, "0", id + "2", "-" + homeCode, "0.95");
}
// Puts a line break before every line, so an empty vector yields "1|" alone, while {""} yields
// "1|" followed by one break, which parses as a list with no matches.
std::u16string Reply(const std::vector<std::string>& lines) {
    std::string text = "1|";
    for (const std::string& line : lines) {
        text += "\n" + line;
    }
    return Utf8ToUtf16(text);
}

// Flattens all sections, in section order and then row order, into match ids, so one vector
// comparison shows what survived parsing.
std::vector<std::string> Ids(const CPKBase& board) {
    std::vector<std::string> ids;
    for (const EventSection& s : board.m_sections) {
        for (const MatchOdds& m : s.matches) {
            ids.push_back(Utf16ToUtf8(m.matchId));
        }
    }
    return ids;
}

// Each reply fails ParseReply and leaves no section. An empty reply or a bare status gives the
// text with the exclamation mark. A "0" status gives the server's own text after the bar. An
// unknown status gives no text. A "1" status with no line break gives the text without the mark.
TEST(HandicapParse, RepliesThatHoldNoMarketFailWithTheirText) {
    struct Case {
        const char* reply;
        const char* error;
    } cases[] = {
        {"", "暂无数据!"}, {"1", "暂无数据!"}, {"0|系统维护中", "系统维护中"},
        {"9|", ""},        {"1|", "暂无数据"}, {"1|ok", "暂无数据"},
    };
    for (const Case& c : cases) {
        // A fresh board per case, so no section or event left by an earlier reply can hide a
        // failure.
        CPKRQP board;
        std::u16string error;
        EXPECT_FALSE(board.ParseReply(Utf8ToUtf16(c.reply), error)) << c.reply;
        EXPECT_EQ(Utf16ToUtf8(error), c.error) << c.reply;
        EXPECT_TRUE(board.m_sections.empty());
    }
}

TEST(HandicapParse, OnlyGroupsOfExactlyThreeLinesBecomeMatches) {
    CPKRQP board;
    std::u16string error;
    ASSERT_TRUE(board.ParseReply(
        Reply({Match("11", "1", "英超"),
               // a third odds line: the whole group of four is left out
               Match("12", "1", "英超") + "\n" + OddsLine("12", "0", "123", "5"),
               // a match line without odds lines
               MatchLine("13", "1", "英超"),
               // odds lines of another kind, or of another match
               MatchLine("14", "1", "西甲") + "\n" + OddsLine("14", "1", "141", "1") + "\n" +
                   OddsLine("14", "1", "142", "2"),
               Match("15", "1", "意甲")}),
        error));
    // Only 11 and 15 survive. Group 12 has one odds line too many, 13 has none, and 14 has three
    // lines but of kind "1", which this board does not take.
    EXPECT_EQ(Ids(board), (std::vector<std::string>{"11", "15"}));
    // The group of kind "1" lines still names its event; the incomplete groups do not.
    EXPECT_EQ(board.m_allEvents, (std::vector<std::u16string>{u"英超", u"西甲", u"意甲"}));
    // Two matches are kept yet the expected value is 1, so m_matched is not compared with the
    // number of kept matches.
    EXPECT_EQ(board.m_matched, 1);
}

// Per the table, a first code from 1 up to 1000, or below -1000, makes the first line home. Zero,
// -250, a code above 1000 and a non-number make the second line home. The second code is fixed at
// -9 here, so only the first code decides.
TEST(HandicapParse, HomeLineFollowsTheSignAndTheThousandsMarkOfTheFirstCode) {
    struct Case {
        const char* code;
        bool firstIsHome;
    } cases[] = {{"1000", true},  {"1001", false}, {"-1001", true}, {"0", false},
                 {"-250", false}, {"3", true},     {"abc", false}};
    for (const Case& c : cases) {
        CPKRQP board;
        std::u16string error;
        const std::string reply = MatchLine("7", "1", "英超") + "\n" +
                                  OddsLine("7", "0", "71", c.code, "0.80", "180") + "\n" +
                                  OddsLine("7", "0", "72", "-9", "0.90", "170");
        ASSERT_TRUE(board.ParseReply(Reply({reply}), error));
        ASSERT_EQ(Ids(board), std::vector<std::string>{"7"}) << c.code;
        // Slots 1 to 4 belong to home and 5 to 8 to away. The selection code goes in 1 and 5, the
        // bet id in 2 and 6, and the adjusted odds in 3 and 7.
        const MatchOdds& m = board.m_sections[0].matches[0];
        EXPECT_EQ(Utf16ToUtf8(m.Slot(2)), c.firstIsHome ? "71" : "72") << c.code;
        EXPECT_EQ(Utf16ToUtf8(m.Slot(6)), c.firstIsHome ? "72" : "71") << c.code;
        EXPECT_EQ(Utf16ToUtf8(m.Slot(1)), c.firstIsHome ? c.code : "-9") << c.code;
        EXPECT_EQ(Utf16ToUtf8(m.Slot(5)), c.firstIsHome ? "-9" : c.code) << c.code;
        // The sum comes from the home line: 180 or 170, shared out evenly.
        EXPECT_EQ(Utf16ToUtf8(m.Slot(3)), c.firstIsHome ? "0.850" : "0.900") << c.code;
        EXPECT_EQ(Utf16ToUtf8(m.Slot(7)), c.firstIsHome ? "0.950" : "0.800") << c.code;
    }
}

TEST(HandicapParse, SlotsHoldTheAdjustedTwoWayOdds) {
    CPKRQP board;
    std::u16string error;
    ASSERT_TRUE(board.ParseReply(
        Reply({MatchLine("5", "1", "英超", kSat, "1"), OddsLine("5", "0", "51", "4", "0.90", "190"),
               OddsLine("5", "0", "52", "-4", "0.95", "0")}),
        error));
    ASSERT_EQ(board.m_sections.size(), 1u);
    const EventSection& section = board.m_sections[0];
    EXPECT_EQ(section.eventName, u"英超");
    // The single date field of the match line yields both the section's day and the match's clock
    // time.
    EXPECT_EQ(section.date, u"2026-12-12");
    const MatchOdds& m = section.matches[0];
    EXPECT_EQ(m.matchId, u"5");
    EXPECT_EQ(m.sportCode, u"1");
    EXPECT_EQ(m.startTime, u"19:30");
    EXPECT_EQ(m.startTimeAgain, u"19:30");
    // The neutral flag "1" adds the (中) mark to the home name only, and MatchText then uses the
    // marked name.
    EXPECT_EQ(m.homeName, u"主5(中)");
    EXPECT_EQ(m.awayName, u"客5");
    const OddsSlots expected = {{0, u"0"},  {1, u"4"},  {2, u"51"},    {3, u"0.925"}, {4, u"1.925"},
                                {5, u"-4"}, {6, u"52"}, {7, u"0.975"}, {8, u"1.975"}};
    EXPECT_EQ(m.oddsSlots, expected);
    EXPECT_EQ(CPKRQP::MatchText(m), u"主5(中) 对 客5 的让球为 半球/一球");
}

// One reply is parsed under four filters. Sport codes 1 and 2 both count as football and 9 as
// basketball. kSportAll keeps everything, and an unknown filter value keeps nothing.
TEST(HandicapParse, SportFilterPicksMatchesFromTheSameReply) {
    const std::u16string reply =
        Reply({Match("1", "1", "英超"), Match("2", "9", "NBA"), Match("3", "2", "欧冠")});
    struct Case {
        int filter;
        std::vector<std::string> ids;
    } cases[] = {{kSportFootball, {"1", "3"}},
                 {kSportBasketball, {"2"}},
                 {kSportAll, {"1", "2", "3"}},
                 {5, {}}};
    for (const Case& c : cases) {
        CPKRQP board;
        board.m_sportFilter = c.filter;
        std::u16string error;
        ASSERT_TRUE(board.ParseReply(reply, error));
        EXPECT_EQ(Ids(board), c.ids) << c.filter;
        // Each match here has its own event, so the event list shrinks with the filter: events of
        // matches from other sports are not listed.
        EXPECT_EQ(board.m_allEvents.size(), c.ids.size()) << c.filter;
    }
}

// The same code 4 that reads as a goal handicap for football becomes a points figure for sport 9,
// and MatchText switches its wording to match.
TEST(HandicapParse, BasketballStatesThePointsHandicap) {
    CPKRQP board;
    std::u16string error;
    ASSERT_TRUE(board.ParseReply(Reply({Match("2", "9", "NBA", kSat, "4")}), error));
    const MatchOdds& m = board.m_sections.at(0).matches.at(0);
    EXPECT_EQ(CPKRQP::HandicapText(m), u"1.5");
    EXPECT_EQ(CPKRQP::MatchText(m), u"主2 对 客2 的让分为 1.5");
}

// Sections are looked up by event and date together. Match 4 rejoins the first section even though
// two other sections were opened after it. Match 3, with the same event on another day, gets its
// own section. m_allEvents still lists each event only once.
TEST(HandicapParse, SectionsAreKeyedByEventAndDateInOrderOfFirstAppearance) {
    CPKRQP board;
    std::u16string error;
    ASSERT_TRUE(
        board.ParseReply(Reply({Match("1", "1", "英超", kSat), Match("2", "1", "西甲", kSat),
                                Match("3", "1", "英超", kSun), Match("4", "1", "英超", kSat)}),
                         error));
    ASSERT_EQ(board.m_sections.size(), 3u);
    EXPECT_EQ(board.m_sections[0].eventName, u"英超");
    EXPECT_EQ(board.m_sections[0].date, u"2026-12-12");
    EXPECT_EQ(board.m_sections[0].matches.size(), 2u);
    EXPECT_EQ(board.m_sections[1].eventName, u"西甲");
    EXPECT_EQ(board.m_sections[2].eventName, u"英超");
    EXPECT_EQ(board.m_sections[2].date, u"2026-12-13");
    EXPECT_EQ(board.m_allEvents, (std::vector<std::u16string>{u"英超", u"西甲"}));
}

// The second match line has only six fields. The parser stops there and sets the format text in
// error, yet still returns true. Match 1 is kept, and match 3 after the stray lines is never
// reached.
TEST(HandicapParse, ShortMatchLineEndsTheParseKeepingWhatCameBefore) {
    CPKRQP board;
    std::u16string error;
    EXPECT_TRUE(board.ParseReply(Reply({Match("1", "1", "英超"), "2|1|英超|46368.5|0|主", "x", "y",
                                        Match("3", "1", "英超")}),
                                 error));
    EXPECT_EQ(error, u"服务器返回信息格式错误");
    EXPECT_EQ(Ids(board), std::vector<std::string>{"1"});
}

// Selecting one event drops the other event's matches but keeps its name in m_allEvents, so it can
// still be offered for selection.
TEST(HandicapParse, EventFilterSkipsUnselectedEventsButListsThem) {
    CPKRQP board;
    board.m_selectedEvents = {u"西甲"};
    std::u16string error;
    ASSERT_TRUE(board.ParseReply(Reply({Match("1", "1", "英超"), Match("2", "1", "西甲")}), error));
    EXPECT_EQ(Ids(board), std::vector<std::string>{"2"});
    EXPECT_EQ(board.m_allEvents, (std::vector<std::u16string>{u"英超", u"西甲"}));
    EXPECT_TRUE(board.IsFilterActive());

    // A selection that names no event in the reply still parses successfully, with m_matched left
    // at 0.
    CPKRQP none;
    none.m_selectedEvents = {u"德甲"};
    ASSERT_TRUE(none.ParseReply(Reply({Match("1", "1", "英超")}), error));
    EXPECT_EQ(none.m_matched, 0);
}

// --- The board in a window -------------------------------------------------------------------

class HandicapListTest : public ::testing::Test {
protected:
    // The host takes m_board by reference, which works because m_board is declared before it and
    // so is constructed first. The sport filter is set before Open, so the window opens with it
    // already in place.
    HandicapListTest() : m_host(m_board, u"listZQRQP", u"足球-让球盘") {
        testing::UseSkinFolder();
        m_board.m_sportFilter = kSportFootball;
        EXPECT_TRUE(m_host.Open(u"/unused"));
        m_list = m_host.List();
    }
    // UserContext is a process-wide singleton, so a test's login is cleared here or it would carry
    // into the next test.
    ~HandicapListTest() override {
        m_host.Close(IDOK);
        UserContext::Get().m_userName.clear();
        UserContext::Get().m_password.clear();
    }
    // Parsing alone only fills m_sections; BuildList must follow to turn them into list rows.
    void Load(const std::vector<std::string>& lines) {
        std::u16string error;
        ASSERT_TRUE(m_board.ParseReply(Reply(lines), error));
        m_board.BuildList();
    }
    // A control of a row, the row scrolled into view first.
    CControlUI* Row(int index, std::u16string_view name) {
        return testing::ShowListRowControl(m_list, index, name);
    }
    // Sends the click straight to the board's Notify, as the window would, with no need for the
    // control to be under the mouse.
    void Click(CControlUI* control) {
        TNotifyUI msg;
        msg.sType = u"click";
        msg.pSender = control;
        m_board.Notify(msg);
    }

    // Declared first so the recorder exists before the host opens and outlives the board and host
    // on destruction, catching any box raised while they close.
    MessageBoxRecorder m_boxes;
    CPKRQP m_board;
    BoardHost m_host;
    CListUI* m_list = nullptr;
};

// Rows are one header per section followed by its matches. A header's expand tag holds the
// section's match count times 65536, plus the header's own row index. A match button's tag holds
// the match's index within its section times 65536, plus the section index.
TEST_F(HandicapListTest, RowsCarrySectionHeadersLabelsAndTags) {
    Load({Match("1", "1", "英超", kSat, "3"), Match("2", "1", "英超", kSat, "-1003"),
          Match("3", "1", "西甲", kSun, "1")});
    ASSERT_EQ(m_list->GetCount(), 5);
    EXPECT_EQ(Row(0, u"lbleventTime")->GetText(), u"2026-12-12");
    EXPECT_EQ(Row(0, u"lbleventName")->GetText(), u"英超");
    EXPECT_EQ(Row(0, u"btnExpand")->GetTag(), 2u * 65536 + 0);
    EXPECT_EQ(Row(3, u"btnExpand")->GetTag(), 1u * 65536 + 3);
    EXPECT_EQ(Row(3, u"lbleventName")->GetText(), u"西甲");

    EXPECT_EQ(Row(1, u"lblTime")->GetText(), u"19:30");
    EXPECT_EQ(Row(1, u"lblHome")->GetText(), u"主1");
    // 1.925 is the adjusted home odds 0.925 plus 1, the displayed form.
    EXPECT_EQ(Row(1, u"lblHomeOdd")->GetText(), u"1.925");
    EXPECT_EQ(Row(1, u"lblPosition")->GetText(), u"半球");
    EXPECT_EQ(Row(1, u"lblAway")->GetText(), u"客1");
    EXPECT_EQ(Row(1, u"lblAwayOdd")->GetText(), u"1.975");
    EXPECT_EQ(Row(2, u"lblPosition")->GetText(), u"受让 半球");
    EXPECT_EQ(Row(4, u"lblPosition")->GetText(), u"平手");
    for (const char16_t* name : {u"btnBetHome", u"btnBetAway", u"btnHistory", u"btnTrend"}) {
        EXPECT_EQ(Row(2, name)->GetTag(), 1u * 65536 + 0) << Utf16ToUtf8(name);
        EXPECT_EQ(Row(4, name)->GetTag(), 0u * 65536 + 1) << Utf16ToUtf8(name);
    }
}

// Collapsing a header hides only the rows up to the next header. Expanding it again restores only
// its own rows, so 西甲's row 4 stays hidden after 英超 is reopened.
TEST_F(HandicapListTest, CollapsingHidesExactlyTheSectionsRows) {
    Load({Match("1", "1", "英超"), Match("2", "1", "英超"), Match("3", "1", "西甲"),
          Match("4", "1", "意甲")});
    // Rows: 0 英超, 1, 2, 3 西甲, 4, 5 意甲, 6. Collapse 西甲 first, then 英超.
    CControlUI* laLiga = Row(3, u"btnExpand");
    CControlUI* premier = Row(0, u"btnExpand");
    Click(laLiga);
    // A header keeps its state in user data: "0" with the add image when collapsed, "1" with the
    // minus image when expanded.
    EXPECT_EQ(laLiga->GetUserData(), u"0");
    EXPECT_EQ(laLiga->GetBkImage(), u"btn_add.png");
    Click(premier);
    std::vector<bool> visible;
    for (int i = 0; i < m_list->GetCount(); ++i) {
        visible.push_back(m_list->GetItemAt(i)->IsVisible());
    }
    EXPECT_EQ(visible, (std::vector<bool>{true, false, false, true, false, true, true}));
    Click(premier);
    EXPECT_EQ(premier->GetUserData(), u"1");
    EXPECT_EQ(premier->GetBkImage(), u"btn_minus.png");
    EXPECT_TRUE(m_list->GetItemAt(1)->IsVisible());
    EXPECT_TRUE(m_list->GetItemAt(2)->IsVisible());
    EXPECT_FALSE(m_list->GetItemAt(4)->IsVisible());
}

// Parsing succeeds on an empty list, so the no-events notice comes from BuildList, as an
// information box.
TEST_F(HandicapListTest, ReplyWithoutMatchesShowsNoEventsBox) {
    Load({""});  // "1|" and one line break: a list, but no match in it
    EXPECT_EQ(m_list->GetCount(), 0);
    ASSERT_EQ(m_boxes.Calls().size(), 1u);
    EXPECT_EQ(m_boxes.Last().text, u"暂无赛事");
    EXPECT_EQ(m_boxes.Last().caption, u"提示");
    EXPECT_EQ(m_boxes.Last().type, MB_ICONINFORMATION);
}

// A user name without a password counts as a guest. Each bet button raises the login box, one per
// click.
TEST_F(HandicapListTest, BetButtonsAskAGuestToLogIn) {
    Load({Match("1", "1", "英超")});
    UserContext::Get().m_userName = u"demo";
    UserContext::Get().m_password.clear();
    Click(Row(1, u"btnBetHome"));
    Click(Row(1, u"btnBetAway"));
    ASSERT_EQ(m_boxes.Calls().size(), 2u);
    EXPECT_EQ(m_boxes.Last().text, u"游客模式无法进行投注,请登陆");
    EXPECT_EQ(m_boxes.Last().type, MB_OK);
    // History and trend need no login: the history opens for a guest too.
    std::u16string title;
    // The driver answers modal dialogs by class name; Pending of 0 shows the history dialog really
    // opened and was closed by the handler.
    testing::ModalDriver driver;
    driver.When(u"CMatchHistoryDlg", [&](WindowImplBase& dlg) {
        title = dlg.GetPaintManager().FindControl(u"lblRecent61")->GetText();
        dlg.Close(IDOK);
    });
    m_boxes.Clear();
    Click(Row(1, u"btnHistory"));
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_EQ(title, u"主1 近六场比赛成绩");
    std::u16string chartTitle;
    driver.When(u"COddHistoryChartDlg", [&](WindowImplBase& dlg) {
        chartTitle = dlg.GetPaintManager().FindControl(u"lblTeamName")->GetText();
        dlg.Close(IDOK);
    });
    Click(Row(1, u"btnTrend"));
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_EQ(chartTitle, u"主1 赔率走势");
    // History and trend clicks added no login box, so only the bet buttons check for a login.
    for (const auto& box : m_boxes.Calls()) {
        EXPECT_NE(box.text, u"游客模式无法进行投注,请登陆");
    }
}

// Each tag decodes as match index times 65536 plus section index. Tag 2 names a third section,
// 65536 a second match in section 0, and 65536 plus 1 a second match in section 1. None of these
// exists, so the clicks are ignored without any box. Tag 1 names the real first match of section
// 1.
TEST_F(HandicapListTest, ButtonsWhoseTagPointsPastTheSectionsDoNothing) {
    Load({Match("1", "1", "英超"), Match("2", "1", "西甲")});
    CControlUI* button = Row(1, u"btnBetHome");
    for (UINT_PTR tag : {UINT_PTR{2}, UINT_PTR{1} * 65536, UINT_PTR{1} * 65536 + 1}) {
        button->SetTag(tag);
        Click(button);
    }
    EXPECT_TRUE(m_boxes.Calls().empty());
    button->SetTag(1);  // the match of the second section: the guest is told to log in
    Click(button);
    EXPECT_EQ(m_boxes.Calls().size(), 1u);
}

}  // namespace
}  // namespace ludora
