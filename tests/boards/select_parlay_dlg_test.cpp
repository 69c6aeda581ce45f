// The parlay selection dialog over a market text: every market of one match on its pages, the
// pick of each page handed to the board's card, and the texts it cannot use.
#include "boards/select_parlay_dlg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "board_host.h"
#include "ui/message_box_recorder.h"
#include "ui/modal_driver.h"

namespace ludora {
namespace {

using testing::MessageBoxRecorder;

// Builds one line of match 77 with the kind, bet id, selection code, net odds and sum in place,
// and zeros in between; for example, Odds("3","7722","-9","0.95") gives
// "77|3|0|7722|-9|0.95|0|0|0|0".
std::string Odds(const std::string& kind, const std::string& betId, const std::string& selection,
                 const std::string& odds, const std::string& sum = "0") {
    return "77|" + kind + "|0|" + betId + "|" + selection + "|" + odds + "|" + sum + "|0|0|0";
}

// Match 77 with every football market: handicap, win/draw/lose (six lines, three of them
// double chances), correct score (26 lines), over/under given under first.
std::string FootballText(int winDrawLoseLines = 6) {
    // Starts with status "1|", then a match 5 with its own odds line, so the dialog has to pass
    // over lines of another match before reaching 77. A match 9 follows at the end.
    std::string text =
        "1|\n5|1|英超|46368.8|0|甲|乙|0|1\n5|0|0|51|3|0.9|190|0|0|0\n"
        "77|1|英超|46368.8|0|曼城|利物浦|0|1\n" +
        Odds("0", "7701", "3", "0.85", "190") + "\n" + Odds("0", "7702", "-3", "0.95");
    const char* wdl[][3] = {{"7711", "1", "1.2"}, {"7712", "2", "2.1"}, {"7713", "4", "3.5"},
                            {"7714", "3", "0.3"}, {"7715", "5", "0.2"}, {"7716", "6", "0.4"}};
    // A count below six leaves the win/draw/lose group short; the short-groups test uses this to
    // see that page stay empty.
    for (int i = 0; i < winDrawLoseLines; ++i) {
        text += "\n" + Odds("1", wdl[i][0], wdl[i][1], wdl[i][2]);
    }
    // Correct-score code n gets net odds "n.5", shown with one added; code 1 shows 2.500 and code
    // 26 shows 27.500 in the expected texts.
    for (int code = 1; code <= 26; ++code) {
        text += "\n" + Odds("2", std::to_string(7800 + code), std::to_string(code),
                            std::to_string(code) + ".5");
    }
    // Under (-9) comes before over (9), so the dialog cannot tell the two sides apart by their
    // order in the text.
    text += "\n" + Odds("3", "7722", "-9", "0.95") + "\n" + Odds("3", "7721", "9", "0.85", "190");
    text += "\n9|1|西甲|46368.8|0|丙|丁|0|1";
    return text;
}

// Slots 1 to 4 hold the home handicap selection, bet id, and net and displayed odds; slots 5 to 8
// hold the away side. The dialog fills the later slots from the text.
MatchOdds Football() {
    MatchOdds m;
    m.matchId = u"77";
    m.sportCode = u"1";
    m.homeName = u"曼城";
    m.awayName = u"利物浦";
    m.oddsSlots = {{0, u"0"},  {1, u"3"},    {2, u"7701"},  {3, u"0.900"}, {4, u"1.900"},
                   {5, u"-3"}, {6, u"7702"}, {7, u"1.000"}, {8, u"2.000"}};
    return m;
}

class SelectParlayTest : public ::testing::Test {
protected:
    // Points skin lookup at the test skin folder before any dialog loads its XML.
    SelectParlayTest() { testing::UseSkinFolder(); }

    // Runs the dialog; `act` runs once it is up. Returns the close code.
    UINT Run(const std::string& text, MatchOdds& match,
             const std::function<void(CSelectPKGGDlg&)>& act, bool basketball = false) {
        // The driver runs `act` inside the dialog's modal loop once a CSelectPKGGDlg shows. The
        // tests get 99 back only when the dialog was still open after `act`; otherwise the
        // dialog's own close code comes back.
        testing::ModalDriver driver;
        driver.When(u"CSelectPKGGDlg", [&](WindowImplBase& w) {
            act(static_cast<CSelectPKGGDlg&>(w));
            w.Close(99);  // still open after the action
        });
        // The two skins differ in their tab pages; for example, btnLQDSS is used only with the
        // basketball skin.
        CSelectPKGGDlg dlg(basketball ? u"UISelectGGLQ.xml" : u"UISelectGGZQ.xml",
                           Utf8ToUtf16(text), match, m_board);
        return RunDialog(dlg, nullptr, u"过关投注");
    }
    static CControlUI* Find(CSelectPKGGDlg& d, std::u16string_view name) {
        return d.GetPaintManager().FindControl(name);
    }
    // Shows the page of the tab button `page` and clicks `option` on it, as the user would.
    static void Choose(CSelectPKGGDlg& d, std::u16string_view page, std::u16string_view option) {
        // ASSERT in a void helper returns only from the helper; the failure is recorded and the
        // calling lambda goes on.
        ASSERT_TRUE(testing::ClickControl(d, page)) << Utf16ToUtf8(page);
        // Lets the newly shown page handle its pending events, so its options are laid out before
        // the click lands on them.
        testing::RunEventsFor(20);  // the page lays out its options
        ASSERT_TRUE(testing::ClickControl(d, option)) << Utf16ToUtf8(option);
    }
    // The text of `name` when it shows on the page of the tab button `page`.
    static std::u16string Shown(CSelectPKGGDlg& d, std::u16string_view page,
                                std::u16string_view name) {
        // The page click is not checked here: a failed switch shows up as "(hidden)" or as the
        // wrong text.
        testing::ClickControl(d, page);
        CControlUI* c = Find(d, name);
        // "(hidden)" covers both a control that does not exist and one the dialog left invisible.
        return c != nullptr && c->IsVisible() ? c->GetText() : u"(hidden)";
    }

    // Records message boxes instead of showing them, so tests can count them and read their text,
    // caption and type.
    MessageBoxRecorder m_boxes;
    // Confirmed picks land in this board's m_betCard.
    CPKGG m_board;
};

TEST_F(SelectParlayTest, FillsEveryFootballPageAndHandsOnThePick) {
    MatchOdds match = Football();
    std::vector<std::u16string> shown;
    // Reads every page's labels, picks a correct score, then picks on the over/under page. Only
    // the last pick reaches the card on confirm.
    const UINT code = Run(FootballText(), match, [&](CSelectPKGGDlg& d) {
        shown.push_back(Find(d, u"lblMatchInfo")->GetText());
        const std::pair<const char16_t*, const char16_t*> controls[] = {
            {u"btnZQRQP", u"btnRQPLeft"}, {u"btnZQRQP", u"btnRQPRight"},
            {u"btnZQRQP", u"lblRQP"},     {u"btnZQSPF", u"btnSPFWin"},
            {u"btnZQSPF", u"btnSPFDraw"}, {u"btnZQSPF", u"btnSPFLose"},
            {u"btnZQDXQ", u"btnDXQLeft"}, {u"btnZQDXQ", u"btnDXQRight"},
            {u"btnZQBFP", u"OptionUI1"},  {u"btnZQBFP", u"OptionUI26"}};
        for (const auto& [page, name] : controls) {
            shown.push_back(Shown(d, page, name));
        }
        // The screenshot is taken while the correct-score choice is the selected one.
        Choose(d, u"btnZQBFP", u"OptionUI3");
        testing::RunEventsFor(150);
        // LUDORA_TEST_OUT is a path prefix, and the file name is appended to it directly.
        std::filesystem::create_directories(LUDORA_TEST_OUT);
        EXPECT_TRUE(
            testing::SaveWindowShot(d, std::string(LUDORA_TEST_OUT) + "parlay-selection.png"));
        Choose(d, u"btnZQDXQ", u"btnDXQRight");
        testing::ClickControl(d, u"btnConfirm");
    });
    // Confirming with a pick closes the dialog with IDOK before the driver's Close(99).
    EXPECT_EQ(code, static_cast<UINT>(IDOK));
    EXPECT_EQ(shown, (std::vector<std::u16string>{
                         u"曼城 vs 利物浦", u"曼城 (1.900)", u"利物浦 (2.000)", u"半球",
                         u"曼城 胜 (2.200)", u"和局 (3.100)", u"利物浦 胜 (4.500)", u"2 大 (1.900)",
                         u"2 小 (2.000)", u"1 : 0 (2.500)", u"其他比分 (27.500)"}));
    // The under side, given first in the text: its negative code, the line of the over side.
    ASSERT_EQ(m_board.m_betCard.size(), 1u);
    const BetCardEntry& pick = m_board.m_betCard[0];
    EXPECT_EQ(pick.betKind, u"3");
    EXPECT_EQ(pick.selectionValue, u"-9");
    EXPECT_EQ(pick.selectionText, u"2 小");
    EXPECT_EQ(pick.betItemId, u"7722");
    EXPECT_EQ(pick.displayedOdds, u"2.000");
    EXPECT_EQ(pick.netOdds, u"1.000");
    EXPECT_EQ(pick.matchTitle, u"曼城 vs 利物浦");
    // The slots filled stay with the match; a second opening keeps their first values.
    EXPECT_EQ(match.Slot(9), u"7711");
    EXPECT_EQ(match.Slot(10), u"2.200");
    EXPECT_EQ(match.Slot(11), u"1.2");
    EXPECT_EQ(match.Slot(18), u"9");
    EXPECT_EQ(match.Slot(22), u"-9");
    // Overwriting slot 10 before the second opening shows that the win page takes its displayed
    // odds from the slot, not from the text: the pick carries 9.999.
    match.oddsSlots[10] = u"9.999";
    m_board.m_betCard.clear();
    Run(FootballText(), match, [&](CSelectPKGGDlg& d) {
        Choose(d, u"btnZQSPF", u"btnSPFWin");
        testing::ClickControl(d, u"btnConfirm");
    });
    ASSERT_EQ(m_board.m_betCard.size(), 1u);
    EXPECT_EQ(m_board.m_betCard[0].selectionText, u"主队(左选项)胜");
    EXPECT_EQ(m_board.m_betCard[0].displayedOdds, u"9.999");
}

// Each case starts from a fresh match and an empty card, so the single entry checked belongs to
// that case alone.
TEST_F(SelectParlayTest, PicksOfEachPageCarryTheirKindAndValue) {
    struct Case {
        const char16_t* page;
        const char16_t* option;
        const char* kind;
        const char* value;
        const char* text;
        const char* betId;
        const char* odds;
    } cases[] = {
        {u"btnZQRQP", u"btnRQPLeft", "0", "3", "曼城 (半球)", "7701", "1.900"},
        {u"btnZQRQP", u"btnRQPRight", "0", "-3", "利物浦 (受让 半球)", "7702", "2.000"},
        {u"btnZQSPF", u"btnSPFLose", "1", "4", "主队(左选项)负", "7713", "4.500"},
        {u"btnZQBFP", u"OptionUI26", "2", "26", "其他比分", "7826", "27.500"},
        {u"btnZQDXQ", u"btnDXQLeft", "3", "9", "2 大", "7721", "1.900"},
    };
    for (const Case& c : cases) {
        MatchOdds match = Football();
        m_board.m_betCard.clear();
        Run(FootballText(), match, [&](CSelectPKGGDlg& d) {
            Choose(d, c.page, c.option);
            testing::ClickControl(d, u"btnConfirm");
        });
        ASSERT_EQ(m_board.m_betCard.size(), 1u) << c.text;
        const BetCardEntry& pick = m_board.m_betCard[0];
        EXPECT_EQ(Utf16ToUtf8(pick.betKind), c.kind);
        EXPECT_EQ(Utf16ToUtf8(pick.selectionValue), c.value);
        EXPECT_EQ(Utf16ToUtf8(pick.selectionText), c.text);
        EXPECT_EQ(Utf16ToUtf8(pick.betItemId), c.betId);
        EXPECT_EQ(Utf16ToUtf8(pick.displayedOdds), c.odds);
    }
}

TEST_F(SelectParlayTest, ShortGroupsAndMissingMatchesLeavePagesEmpty) {
    // Three win/draw/lose lines: that page stays empty, the next groups still fill.
    MatchOdds match = Football();
    Run(FootballText(3), match, [&](CSelectPKGGDlg& d) {
        EXPECT_EQ(Shown(d, u"btnZQSPF", u"btnSPFWin"), u"(hidden)");
        EXPECT_EQ(Shown(d, u"btnZQBFP", u"OptionUI1"), u"1 : 0 (2.500)");
        EXPECT_EQ(Shown(d, u"btnZQDXQ", u"btnDXQLeft"), u"2 大 (1.900)");
    });
    // A match the text does not hold: nothing shows, and confirming asks for a choice.
    MatchOdds other = Football();
    other.matchId = u"404";
    other.oddsSlots.clear();
    const UINT code = Run(FootballText(), other, [&](CSelectPKGGDlg& d) {
        EXPECT_EQ(Shown(d, u"btnZQRQP", u"btnRQPLeft"), u"(hidden)");
        // Confirming with nothing picked raises one warning and leaves the dialog open; the cancel
        // button then closes it.
        testing::ClickControl(d, u"btnConfirm");
        // Still open after the warning: cancel closes it.
        testing::ClickControl(d, u"btnCancel");
    });
    // Cancel gives IDCANCEL, and the card stays empty because nothing was confirmed.
    EXPECT_EQ(code, static_cast<UINT>(IDCANCEL));
    ASSERT_EQ(m_boxes.Calls().size(), 1u);
    EXPECT_EQ(m_boxes.Last().text, u"请选择投注内容");
    EXPECT_EQ(m_boxes.Last().type, MB_ICONWARNING);
    EXPECT_TRUE(m_board.m_betCard.empty());
}

// Each text makes the dialog end itself with kSelectionFailed and exactly one box. Empty text gets
// a fixed message, status 0 shows its own message, and status 1 with no lines gets a no-data
// message.
TEST_F(SelectParlayTest, UnusableTextClosesWithItsMessage) {
    struct Case {
        const char* text;
        const char* box;
    } cases[] = {{"", "暂无数据!"}, {"0|系统维护中", "系统维护中"}, {"1|", "暂无数据"}};
    for (const Case& c : cases) {
        MatchOdds match = Football();
        m_boxes.Clear();
        // The action does nothing, so the expected code shows the dialog ended on its own rather
        // than through the driver's Close(99).
        EXPECT_EQ(Run(c.text, match, [](CSelectPKGGDlg&) {}), kSelectionFailed) << c.text;
        ASSERT_EQ(m_boxes.Calls().size(), 1u) << c.text;
        EXPECT_EQ(Utf16ToUtf8(m_boxes.Last().text), c.box);
    }
}

TEST_F(SelectParlayTest, BasketballOffersOddEvenAndThePointsHandicap) {
    MatchOdds match = Football();
    // Sport code 9 goes with the basketball skin (the last argument to Run), which has the
    // odd/even page.
    match.sportCode = u"9";
    match.homeName = u"湖人";
    match.awayName = u"勇士";
    std::string text = "1|\n77|9|NBA|46368.8|0|湖人|勇士|0|1\n" +
                       Odds("0", "7701", "4", "0.85", "190") + "\n" +
                       Odds("0", "7702", "-4", "0.95") + "\n" + Odds("7", "7732", "2", "0.9") +
                       "\n" + Odds("7", "7731", "1", "0.8");
    // Handicap code 4 here must show as "1.5" in lblRQP.
    match.oddsSlots[1] = u"4";
    match.oddsSlots[5] = u"-4";
    Run(
        text, match,
        [&](CSelectPKGGDlg& d) {
            EXPECT_EQ(Find(d, u"lblRQP")->GetText(), u"1.5");
            // Kind 7 lines are given even (2) first; odd takes net 0.8 and shows 1.800, even takes
            // 0.9 and shows 1.900.
            EXPECT_EQ(Find(d, u"btnDSSLeft")->GetText(), u"单数 (1.800)");
            EXPECT_EQ(Find(d, u"btnDSSRight")->GetText(), u"双数 (1.900)");
            Choose(d, u"btnLQDSS", u"btnDSSLeft");
            testing::RunEventsFor(100);
            EXPECT_TRUE(testing::SaveWindowShot(
                d, std::string(LUDORA_TEST_OUT) + "parlay-selection-basketball.png"));
            testing::ClickControl(d, u"btnConfirm");
        },
        true);
    ASSERT_EQ(m_board.m_betCard.size(), 1u);
    // The pick keeps the raw net odds from the text, 0.8, not the shown 1.800.
    EXPECT_EQ(m_board.m_betCard[0].betKind, u"7");
    EXPECT_EQ(m_board.m_betCard[0].selectionValue, u"1");
    EXPECT_EQ(m_board.m_betCard[0].betItemId, u"7731");
    EXPECT_EQ(m_board.m_betCard[0].netOdds, u"0.8");
}

}  // namespace
}  // namespace ludora
