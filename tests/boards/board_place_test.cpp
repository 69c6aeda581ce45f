// A refresh keeps the user's place in a board (the match at the top, folded sections, the
// selected row, moved odds marked where they are), and the parlay board marks the picks of
// its card in their rows. Boards in the main window's own layout, fed by a test server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/board_table.h"
#include "base/text.h"
#include "board_host.h"
#include "boards/board_sections.h"
#include "boards/odds_moves.h"
#include "boards/parlay_board.h"
#include "net/client_settings.h"
#include "net/http_task.h"
#include "net/test_server.h"
#include "net/user_context.h"
#include "temp_folder.h"
#include "ui/controls.h"
#include "ui/list.h"
#include "ui/message_box_recorder.h"
#include "ui/modal_driver.h"

namespace ludora {
namespace {

constexpr const char* kDays[] = {"46368.8125", "46369.8333333333"};
constexpr const char* kEvents[] = {"英超", "西甲", "意甲", "德甲", "法甲", "中超"};

// A handicap market of `matches` matches (ids 1000 on) over six events and two days; the
// odds of the matches in `moved` are higher, and the matches in `gone` are left out.
std::string Market(int matches, const std::vector<int>& moved = {},
                   const std::vector<int>& gone = {}) {
    std::string text = "1|";
    for (int i = 0; i < matches; ++i) {
        if (std::find(gone.begin(), gone.end(), i) != gone.end()) {
            continue;
        }
        const std::string id = std::to_string(1000 + i);
        const bool up = std::find(moved.begin(), moved.end(), i) != moved.end();
        text += "\n" + id + "|1|" + kEvents[i % 6] + "|" + kDays[(i / 6) % 2] + "|0|主" + id +
                "|客" + id + "|0|0";
        // Moved: the home side's odds up and the away side's down by as much (the two sides
        // are adjusted to a fixed sum, so a move of one alone would not show).
        text += "\n" + id + "|0|0|" + id + "1|3|" + (up ? "0.94" : "0.90") + "|190|0|0|0";
        text += "\n" + id + "|0|0|" + id + "2|-3|" + (up ? "0.91" : "0.95") + "|190|0|0|0";
    }
    return text;
}

class PageHost : public WindowImplBase {
public:
    explicit PageHost(CPKBase& board) : m_board(board) {}
    std::u16string GetSkinFile() override { return u"UILudora.xml"; }
    LPCTSTR GetWindowClassName() const override { return u"CPageHost"; }
    void Notify(TNotifyUI& msg) override {
        if (msg.sType == u"click" || msg.sType == u"itemselect") {
            m_board.Notify(msg);
        }
        WindowImplBase::Notify(msg);
    }

private:
    CPKBase& m_board;
};

class BoardPlace : public ::testing::Test {
protected:
    BoardPlace() : m_server(Options()) {
        testing::UseSkinFolder();
        // Favourites are read from and kept in a settings file of the test's own.
        UseSettingsFolder(m_folder.Path());
        UserContext& context = UserContext::Get();
        context.m_serverHost = Utf8ToUtf16(m_server.Address());
        context.m_userName = u"u1";
        context.m_password = u"p1";
        context.m_balance = u"1000000";
        m_server.Handle("/betengine/ZOReroro220.dll", [this](const httplib::Request& req,
                                                             httplib::Response& res) {
            const int subject = std::atoi(req.get_param_value("txtSubjectID").c_str());
            std::lock_guard lock(m_lock);
            const std::string body = subject == 3010 ? "1|投注成功" : m_reply;
            res.set_content(Utf16ToGbk(Utf8ToUtf16(body)), "text/plain");
        });
    }
    ~BoardPlace() override {
        if (m_host) {
            m_host->Close(IDOK);
        }
        UserContext& context = UserContext::Get();
        context.m_serverHost.clear();
        context.m_userName.clear();
        context.m_password.clear();
        context.m_balance.clear();
        CurrentSettings() = ClientSettings{};
    }
    static test::TestServer::Options Options() {
        test::TestServer::Options options;
        options.port = 443;
        return options;
    }
    void Serve(const std::string& utf8) {
        std::lock_guard lock(m_lock);
        m_reply = utf8;
    }
    // The board of page `page` in the main window's layout, its tab shown.
    CListUI* Open(int page) {
        const BoardRow& row = kBoardTable[static_cast<std::size_t>(page)];
        m_board = MakeBoard(row);
        m_host = std::make_unique<PageHost>(*m_board);
        EXPECT_NE(m_host->Create(nullptr, u"体育", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE), nullptr);
        m_board->Setup(
            SetupOfRow(row, m_host->GetHWND(), m_host->GetPaintManager(), {u"u1", u"p1"}));
        CPaintManagerUI& pm = m_host->GetPaintManager();
        if (auto* tab = dynamic_cast<CTabLayoutUI*>(pm.FindControl(u"tabPK"))) {
            tab->SelectItem(page);
        }
        if (auto* option = dynamic_cast<COptionUI*>(pm.FindControl(row.selectButton))) {
            option->Selected(true, false);
        }
        if (CControlUI* position = pm.FindControl(u"lblYourPosition")) {
            position->SetText(std::u16string(u"您现在的位置:") + row.position);
        }
        m_host->ShowWindow(true, false);
        pm.UpdateLayout();
        return dynamic_cast<CListUI*>(pm.FindControl(row.controls[0]));
    }
    static int PageOf(std::u16string_view button) {
        for (std::size_t p = 0; p < kBoardTable.size(); ++p) {
            if (button == kBoardTable[p].selectButton) {
                return static_cast<int>(p);
            }
        }
        return -1;
    }
    // The match id the list's row `row` shows, empty for a section header.
    std::u16string MatchAt(int row) const {
        const auto& rows = m_board->SectionRows().Rows();
        if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) {
            return u"?";
        }
        const MatchOdds* match = m_board->MatchOfRow(row);
        return match != nullptr ? match->matchId : u"";
    }
    void Click(CControlUI* control) {
        TNotifyUI msg;
        msg.sType = u"click";
        msg.pSender = control;
        m_board->Notify(msg);
    }
    void Shot(const std::string& name) {
        EXPECT_TRUE(testing::SaveWindowShot(*m_host, std::string(LUDORA_TEST_OUT) + name));
    }

    test::TempFolder m_folder;
    testing::MessageBoxRecorder m_boxes;
    std::mutex m_lock;
    std::string m_reply;
    test::TestServer m_server;
    std::unique_ptr<CPKBase> m_board;
    std::unique_ptr<PageHost> m_host;
};

TEST_F(BoardPlace, RefreshKeepsTheMatchAtTheTopFoldedSectionsTheSelectionAndMarksMoves) {
    CListUI* list = Open(PageOf(u"btn_ZQ_RQP"));
    ASSERT_NE(list, nullptr);
    Serve(Market(600));
    ASSERT_EQ(m_board->Refresh(0), kWaitCompleted);
    ASSERT_GT(list->GetCount(), 600);

    // Fold the first section, select a match in the middle and scroll a little above it.
    CControlUI* expand = testing::ShowListRowControl(list, 0, u"btnExpand");
    ASSERT_NE(expand, nullptr);
    Click(expand);
    EXPECT_FALSE(list->IsRowShown(1));
    const std::u16string foldedEvent = m_board->m_sections[0].eventName;
    const std::u16string foldedDate = m_board->m_sections[0].date;
    const int selected = m_board->SectionRows().RowOfMatch(u"1305");
    ASSERT_GT(selected, 0);
    list->SelectItem(selected, false, false);
    const int top = m_board->SectionRows().RowOfMatch(u"1301");
    list->ScrollToRow(top, 5);
    m_host->GetPaintManager().UpdateLayout();
    int hidden = 0;
    ASSERT_EQ(list->GetTopRow(&hidden), top);
    EXPECT_EQ(hidden, 5);
    Shot("board-middle-before-refresh.png");

    // The next reply: earlier matches gone (the rows move up), the odds of a match in view up
    // (1313 follows 1301 in its section).
    Serve(Market(600, {313}, {0, 7, 14, 21, 30}));
    ASSERT_EQ(m_board->Refresh(0), kWaitCompleted);
    m_host->GetPaintManager().UpdateLayout();
    const int topNow = list->GetTopRow(&hidden);
    EXPECT_EQ(MatchAt(topNow), u"1301");
    EXPECT_NE(topNow, top);
    EXPECT_EQ(hidden, 5);
    EXPECT_EQ(MatchAt(list->GetCurSel()), u"1305");
    // The folded section (no longer the first: its first match went) is still folded.
    const int folded = m_board->SectionRows().RowOfSection(foldedEvent, foldedDate);
    ASSERT_GT(folded, 0);
    EXPECT_FALSE(list->IsRowShown(folded + 1));
    EXPECT_TRUE(list->IsRowShown(1));
    const int topKept = list->GetTopRow(&hidden);
    CControlUI* header = testing::ShowListRowControl(list, folded, u"btnExpand");
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetUserData(), u"0");
    list->ScrollToRow(topKept, hidden);
    // The moved odds are marked in their row, which is in view.
    const int movedRow = m_board->SectionRows().RowOfMatch(u"1313");
    ASSERT_EQ(movedRow, topNow + 1);
    list->ScrollToRow(topNow, hidden);
    CControlUI* odds = list->GetRowControl(movedRow);
    ASSERT_NE(odds, nullptr);
    auto* home =
        dynamic_cast<CLabelUI*>(static_cast<CContainerUI*>(odds)->FindSubControl(u"lblHomeOdd"));
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->GetText().ends_with(kMovedUpArrow)) << Utf16ToUtf8(home->GetText());
    // A row that did not move, shown by a control that may have shown a mark before, is plain.
    CControlUI* plain = list->GetRowControl(movedRow + 1);
    ASSERT_NE(plain, nullptr);
    auto* plainOdds =
        dynamic_cast<CLabelUI*>(static_cast<CContainerUI*>(plain)->FindSubControl(u"lblHomeOdd"));
    ASSERT_NE(plainOdds, nullptr);
    EXPECT_EQ(plainOdds->GetTextColor(), 0xFF0B4F9Cu);
    Shot("board-middle-after-refresh.png");

    // The timer's refresh (two minutes on) keeps the place the same way.
    std::int64_t now = BoardNow() + 1000;
    SetBoardClock([&] { return now; });
    Serve(Market(600));
    EXPECT_EQ(m_board->Refresh(1), kWaitCompleted);
    SetBoardClock(nullptr);
    m_host->GetPaintManager().UpdateLayout();
    EXPECT_EQ(MatchAt(list->GetTopRow()), u"1301");
    EXPECT_FALSE(list->IsRowShown(1));  // the folded section is first again
    EXPECT_TRUE(m_boxes.Calls().empty()) << Utf16ToUtf8(m_boxes.Last().text);
}

TEST_F(BoardPlace, AVanishedTopMatchLeavesTheViewAtItsSection) {
    CListUI* list = Open(PageOf(u"btn_ZQ_RQP"));
    ASSERT_NE(list, nullptr);
    Serve(Market(300));
    ASSERT_EQ(m_board->Refresh(0), kWaitCompleted);
    list->ScrollToRow(m_board->SectionRows().RowOfMatch(u"1200"));
    const std::u16string event = m_board->m_sections[0].eventName;
    Serve(Market(300, {}, {200}));
    ASSERT_EQ(m_board->Refresh(0), kWaitCompleted);
    const int top = list->GetTopRow();
    EXPECT_EQ(MatchAt(top), u"");  // a header
    ASSERT_GE(top, 0);
    const auto ref = m_board->SectionRows().Rows()[static_cast<std::size_t>(top)];
    const EventSection& section = m_board->m_sections[static_cast<std::size_t>(ref.section)];
    EXPECT_EQ(section.eventName, u"" + Utf8ToUtf16(kEvents[200 % 6]));
}

TEST_F(BoardPlace, StarsListFavouritesFirstAndTheSearchNarrowsWithoutLosingThePlace) {
    CListUI* list = Open(PageOf(u"btn_ZQ_RQP"));
    ASSERT_NE(list, nullptr);
    Serve(Market(240));
    ASSERT_EQ(m_board->Refresh(0), kWaitCompleted);
    const auto star = [&](int row, std::u16string_view name) -> CControlUI* {
        auto* control = dynamic_cast<CContainerUI*>(list->GetRowControl(row));
        return control != nullptr ? control->FindSubControl(name) : nullptr;
    };
    list->ScrollToRow(m_board->SectionRows().RowOfMatch(u"1100"), 5);
    m_host->GetPaintManager().UpdateLayout();
    int hidden = 0;
    const int top = list->GetTopRow(&hidden);
    ASSERT_EQ(MatchAt(top), u"1100");
    const std::u16string starred = MatchAt(top + 1);
    ASSERT_FALSE(starred.empty());
    list->SelectItem(top + 2, false, false);
    const std::u16string selected = MatchAt(top + 2);

    // A star in view: the match goes first, the view stays where it was.
    ASSERT_NE(star(top + 1, u"btnStar"), nullptr);
    EXPECT_EQ(star(top + 1, u"btnStar")->GetText(), u"☆");
    Click(star(top + 1, u"btnStar"));
    m_host->GetPaintManager().UpdateLayout();
    const int topAfterStar = list->GetTopRow(&hidden);
    EXPECT_EQ(MatchAt(topAfterStar), u"1100");
    EXPECT_EQ(hidden, 5);
    EXPECT_EQ(MatchAt(list->GetCurSel()), selected);
    EXPECT_EQ(MatchAt(0), u"");
    EXPECT_EQ(MatchAt(1), starred);
    EXPECT_EQ(MatchAt(2), u"");  // the favourites section holds that match alone
    // The control that showed the starred match shows the next one now, unstarred.
    EXPECT_NE(MatchAt(topAfterStar + 1), starred);
    EXPECT_EQ(star(topAfterStar + 1, u"btnStar")->GetText(), u"☆");
    EXPECT_EQ(LoadSettings(m_folder.Path()).favouriteMatches.size(), 1u);

    // The favourites section folds apart from its league's own section.
    list->ScrollToRow(0);
    m_host->GetPaintManager().UpdateLayout();
    EXPECT_EQ(star(1, u"btnStar")->GetText(), u"★");
    Click(star(0, u"btnExpand"));
    EXPECT_FALSE(list->IsRowShown(1));
    const MatchOdds* starredMatch = m_board->MatchOfRow(1);
    ASSERT_NE(starredMatch, nullptr);
    const std::u16string event = starredMatch->eventName;
    int own = -1;
    for (const EventSection& section : m_board->m_sections) {
        for (const MatchOdds& match : section.matches) {
            if (match.matchId == starred) {
                own = m_board->SectionRows().RowOfSection(event, section.date);
            }
        }
    }
    ASSERT_GT(own, 2);
    EXPECT_TRUE(list->IsRowShown(own + 1));
    list->ScrollToRow(topAfterStar, 5);

    // A refresh keeps the favourites first and folded, the match at the top and the selection.
    Serve(Market(240, {100}, {3, 9}));
    ASSERT_EQ(m_board->Refresh(0), kWaitCompleted);
    m_host->GetPaintManager().UpdateLayout();
    EXPECT_EQ(MatchAt(list->GetTopRow(&hidden)), u"1100");
    EXPECT_EQ(hidden, 5);
    EXPECT_EQ(MatchAt(1), starred);
    EXPECT_FALSE(list->IsRowShown(1));
    EXPECT_EQ(MatchAt(list->GetCurSel()), selected);

    // The search shows what it finds from the top, and keeps the selection where it is found.
    m_board->SetSearch(u"客110");
    m_host->GetPaintManager().UpdateLayout();
    EXPECT_EQ(list->GetTopRow(), 0);
    int found = 0;
    for (int row = 0; row < list->GetCount(); ++row) {
        if (const MatchOdds* match = m_board->MatchOfRow(row)) {
            ++found;
            EXPECT_TRUE(match->awayName.starts_with(u"客110")) << Utf16ToUtf8(match->awayName);
        }
    }
    EXPECT_EQ(found, 10);
    // Nothing found: no rows and no box; then everything again.
    m_board->SetSearch(u"拜仁");
    EXPECT_EQ(list->GetCount(), 0);
    m_board->SetSearch(u"");
    EXPECT_GT(list->GetCount(), 240);
    EXPECT_TRUE(m_boxes.Calls().empty()) << Utf16ToUtf8(m_boxes.Last().text);
    Shot("board-favourites-folded.png");
}

TEST_F(BoardPlace, ParlayRowsMarkThePicksOfTheCard) {
    CListUI* list = Open(PageOf(u"btnGG"));
    ASSERT_NE(list, nullptr);
    auto& board = static_cast<CPKGG&>(*m_board);
    Serve(Market(40));
    ASSERT_EQ(board.Refresh(0), kWaitCompleted);
    const auto button = [&](std::u16string_view id, std::u16string_view name) {
        return testing::ShowListRowControl(list, board.SectionRows().RowOfMatch(id), name);
    };
    const auto picked = [&](std::u16string_view id, std::u16string_view name) {
        CControlUI* b = button(id, name);
        return b != nullptr && b->GetBkColor() == 0xFFFFE3B3 && b->GetBorderColor() == 0xFFF08C00;
    };
    Click(button(u"1000", u"btnBetHome"));
    Click(button(u"1001", u"btnBetAway"));
    Click(button(u"1014", u"btnBetHome"));
    ASSERT_EQ(board.m_betCard.size(), 3u);
    EXPECT_TRUE(picked(u"1000", u"btnBetHome"));
    EXPECT_FALSE(picked(u"1000", u"btnBetAway"));
    EXPECT_TRUE(picked(u"1001", u"btnBetAway"));
    EXPECT_FALSE(picked(u"1001", u"btnBetHome"));
    EXPECT_TRUE(picked(u"1014", u"btnBetHome"));
    EXPECT_FALSE(picked(u"1002", u"btnBetHome"));
    list->ScrollToRow(0);
    Shot("parlay-three-picks.png");

    // The card allows one pick per match: the other side is refused and the mark stays.
    Click(button(u"1000", u"btnBetAway"));
    EXPECT_EQ(m_boxes.Last().text, u"在一次过关中, 您不能投注于同一场比赛...");
    EXPECT_TRUE(picked(u"1000", u"btnBetHome"));
    EXPECT_FALSE(picked(u"1000", u"btnBetAway"));

    // The picks stay marked across a refresh, in rows far from where they were made.
    list->ScrollByKey(VK_END);
    Serve(Market(40));
    ASSERT_EQ(board.Refresh(0), kWaitCompleted);
    EXPECT_TRUE(picked(u"1000", u"btnBetHome"));
    EXPECT_TRUE(picked(u"1001", u"btnBetAway"));

    // Removing a pick from the card clears its mark; the other side can be picked then, and
    // the mark moves to it.
    auto* card =
        dynamic_cast<CListUI*>(m_host->GetPaintManager().FindControl(u"listSelectedMatches"));
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->GetCount(), 3);
    Click(testing::ShowListRowControl(card, 0, u"btnBetCardCheck"));
    ASSERT_TRUE(testing::WaitUntil([&] { return board.m_betCard.size() == 2; }));
    EXPECT_FALSE(picked(u"1000", u"btnBetHome"));
    Click(button(u"1000", u"btnBetAway"));
    EXPECT_TRUE(picked(u"1000", u"btnBetAway"));
    EXPECT_FALSE(picked(u"1000", u"btnBetHome"));

    // Placing the parlay empties the card and clears every mark.
    auto* stakes = dynamic_cast<CListUI*>(m_host->GetPaintManager().FindControl(u"listGGInput"));
    ASSERT_NE(stakes, nullptr);
    CControlUI* amount = testing::ShowListRowControl(stakes, 0, u"editAmount");
    ASSERT_NE(amount, nullptr);
    amount->SetText(u"100");
    m_boxes.SetDefaultAnswer(IDYES);
    Click(m_host->GetPaintManager().FindControl(u"btnGGBet"));
    EXPECT_TRUE(board.m_betCard.empty());
    EXPECT_FALSE(picked(u"1000", u"btnBetAway"));
    EXPECT_FALSE(picked(u"1001", u"btnBetAway"));
    EXPECT_FALSE(picked(u"1014", u"btnBetHome"));
}

}  // namespace
}  // namespace ludora
