// Favourites and the search on the boards of the main window: stars on rows and section
// headers, the favourites listed first through refreshes and restarts, finished matches
// dropping out, and the search box with its keys.
#include "app/main_window.h"
#include "app_fixture.h"
#include "net/client_settings.h"
#include "support/time_zone.h"
#include "ui/list.h"
#include "ui/native_controls.h"

namespace ludora {
namespace {

using apptest::AppTest;

// Three handicap matches in two leagues, all on 2026-12-12 (19:30, 19:30, 21:36).
constexpr const char* kTwoLeagues =
    "1|\n"
    "7001|1|英超|46368.8125|0|曼联|利物浦|0|0\n"
    "7001|0|0|700101|3|0.90|190|0|0|0\n7001|0|0|700102|-3|0.95|0|0|0|0\n"
    "7002|1|英超|46368.8125|0|Arsenal|Chelsea|0|0\n"
    "7002|0|0|700201|3|0.90|190|0|0|0\n7002|0|0|700202|-3|0.95|0|0|0|0\n"
    "7003|1|西甲|46368.9|0|皇马|巴萨|0|0\n"
    "7003|0|0|700301|3|0.90|190|0|0|0\n7003|0|0|700302|-3|0.95|0|0|0|0";

class FavouritesTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        apptest::ScriptBetting(Scripted(), {{4027, kTwoLeagues}});
        // Noon of the match day in Beijing.
        SetBoardClock([this] { return m_now; });
    }
    void TearDown() override {
        SetBoardClock(nullptr);
        AppTest::TearDown();
    }
    // Opens the main window, runs `action` in it and closes it; the code it closed with.
    UINT Run(const std::function<void(LudoraDlg&)>& action) {
        testing::ModalDriver driver;
        driver.When(u"LudoraDlg", [&](WindowImplBase& w) {
            action(static_cast<LudoraDlg&>(w));
            w.Close(kMainRelogin);
        });
        LudoraDlg dlg;
        EXPECT_NE(dlg.Create(nullptr, u"体育", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE), nullptr);
        const UINT code = dlg.ShowModal();
        EXPECT_EQ(driver.Pending(), 0u);
        return code;
    }
    static CListUI* List(LudoraDlg& w, int page) { return w.Board(page)->m_pList; }
    // The control `name` of row `row`, scrolled into view (to be clicked).
    static CControlUI* RowControl(LudoraDlg& w, int page, int row, std::u16string_view name) {
        return testing::ShowListRowControl(List(w, page), row, name);
    }
    // What row `row` shows in its control `name`, read from any control the list gives.
    static CControlUI* RowText(LudoraDlg& w, int page, int row, std::u16string_view name) {
        auto* item = dynamic_cast<CContainerUI*>(List(w, page)->GetItemAt(row));
        return item != nullptr ? item->FindSubControl(name) : nullptr;
    }
    // The rows of a page: headers as "[name]", matches as their home team.
    static std::vector<std::string> Rows(LudoraDlg& w, int page) {
        std::vector<std::string> rows;
        for (int i = 0; i < List(w, page)->GetCount(); ++i) {
            if (CControlUI* name = RowText(w, page, i, u"lbleventName")) {
                rows.push_back("[" + Utf16ToUtf8(name->GetText()) + "]");
            } else if (CControlUI* home = RowText(w, page, i, u"lblHome")) {
                rows.push_back(Utf16ToUtf8(home->GetText()));
            }
        }
        return rows;
    }
    static bool WaitForRows(LudoraDlg& w, int page, const std::vector<std::string>& rows) {
        return testing::WaitUntil([&] { return Rows(w, page) == rows; });
    }

    const test::TimeZone m_zone{"CST-8"};
    std::int64_t m_now = 1'797'048'000;  // 2026-12-12 12:00 in Beijing
};

TEST_F(FavouritesTest, StarredMatchesAndLeaguesStayFirstThroughRefreshesAndRestarts) {
    const std::vector<std::string> plain = {"[英超]", "曼联", "Arsenal", "[西甲]", "皇马"};
    const std::vector<std::string> arsenal = {"[收藏 · 英超]", "Arsenal", "[英超]",
                                              "曼联",          "[西甲]",  "皇马"};
    const std::vector<std::string> both = {"[收藏 · 英超]", "Arsenal", "[收藏 · 西甲]",
                                           "皇马",          "[英超]",  "曼联"};
    std::vector<bool> seen;
    std::vector<std::u16string> stars;
    Run([&](LudoraDlg& w) {
        testing::ClickControl(w, u"btn_ZQ_RQP");
        seen.push_back(WaitForRows(w, 2, plain));
        testing::ClickControl(RowControl(w, 2, 2, u"btnStar"));  // Arsenal's row
        seen.push_back(WaitForRows(w, 2, arsenal));
        // The stars follow the matches, whichever control shows them now.
        for (int row : {1, 3, 5}) {
            stars.push_back(RowControl(w, 2, row, u"btnStar")->GetText());
        }
        testing::PressKey(w, kRefreshKey);
        seen.push_back(WaitForRows(w, 2, arsenal));
        testing::ClickControl(RowControl(w, 2, 4, u"btnStarLeague"));  // 西甲's header
        seen.push_back(WaitForRows(w, 2, both));
        stars.push_back(RowControl(w, 2, 2, u"btnStarLeague")->GetText());
        stars.push_back(RowControl(w, 2, 4, u"btnStarLeague")->GetText());
        // Another board shows them first too, when it is opened again.
        testing::ClickControl(w, u"btnGG");
        seen.push_back(WaitForRows(w, 0, both));
    });
    EXPECT_EQ(seen, std::vector<bool>(5, true));
    EXPECT_EQ(stars, (std::vector<std::u16string>{u"★", u"☆", u"☆", u"★", u"☆"}));
    const ClientSettings stored = LoadSettings(m_folder.Path());
    EXPECT_EQ(stored.favouriteMatches,
              (std::vector<FavouriteMatch>{{u"7002", u"2026-12-12 19:30"}}));
    EXPECT_EQ(stored.favouriteLeagues, std::vector<std::u16string>{u"西甲"});

    // The next run: the same order, on the page it closed on. Long after the match, with the
    // window still open, the starred match drops out by itself; the league stays.
    bool restarted = false;
    bool finished = false;
    Run([&](LudoraDlg& w) {
        restarted = WaitForRows(w, 0, both);
        m_now += 14 * 3600;
        bool handled = false;
        w.HandleMessage(WM_TIMER, kTimerRefresh, 0, handled);
        finished = WaitForRows(w, 0, {"[收藏 · 西甲]", "皇马", "[英超]", "曼联", "Arsenal"});
    });
    EXPECT_TRUE(restarted);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(LoadSettings(m_folder.Path()).favouriteMatches.empty());

    // Unstarring the league puts its matches back in their place, in this run and the next.
    bool unstarred = false;
    std::vector<bool> byKey;
    Run([&](LudoraDlg& w) {
        unstarred = WaitForRows(w, 0, {"[收藏 · 西甲]", "皇马", "[英超]", "曼联", "Arsenal"});
        testing::ClickControl(RowControl(w, 0, 0, u"btnStarLeague"));
        unstarred = unstarred && WaitForRows(w, 0, plain);
        // From the keyboard: the selected row's match, twice (the selection follows it).
        List(w, 0)->SelectItem(4, false, false);
        testing::PressKey(w, kFavouriteKey);
        byKey.push_back(WaitForRows(w, 0, {"[收藏 · 西甲]", "皇马", "[英超]", "曼联", "Arsenal"}));
        byKey.push_back(LoadSettings(m_folder.Path()).favouriteMatches.size() == 1);
        testing::PressKey(w, kFavouriteKey);
        byKey.push_back(WaitForRows(w, 0, plain));
    });
    EXPECT_TRUE(unstarred);
    EXPECT_EQ(byKey, std::vector<bool>(3, true));
    EXPECT_TRUE(LoadSettings(m_folder.Path()).favouriteLeagues.empty());
    EXPECT_TRUE(m_boxes.Calls().empty()) << Utf16ToUtf8(m_boxes.Last().text);
}

TEST_F(FavouritesTest, SearchNarrowsTheBoardAsYouTypeAndEscapeClearsIt) {
    std::vector<bool> seen;
    std::u16string otherPageSearch, backAgain;
    bool focused = false;
    int filterDialogs = 0;
    const UINT closed = Run([&](LudoraDlg& w) {
        testing::ClickControl(w, u"btn_ZQ_RQP");
        seen.push_back(WaitForRows(w, 2, {"[英超]", "曼联", "Arsenal", "[西甲]", "皇马"}));
        testing::PressKey(w, kSearchKey);
        auto* search = dynamic_cast<CEditUI*>(w.GetPaintManager().FindControl(u"editSearch"));
        ASSERT_NE(search, nullptr);
        focused = testing::WaitUntil([&] { return search->IsFocused(); });
        // Latin letters without case, as they are typed.
        testing::TypeKeys(search, u"ars");
        seen.push_back(WaitForRows(w, 2, {"[英超]", "Arsenal"}));
        // Survives a refresh of the board.
        testing::PressKey(w, kRefreshKey);
        seen.push_back(WaitForRows(w, 2, {"[英超]", "Arsenal"}));
        // A league name finds its matches; Chinese text as typed.
        testing::TypeKeys(search, u"\b\b\b西甲");
        seen.push_back(WaitForRows(w, 2, {"[西甲]", "皇马"}));
        testing::TypeKeys(search, u"\b\b拜仁");
        seen.push_back(WaitForRows(w, 2, {}));
        testing::TypeKeys(search, u"\b\bARS");
        // Each page has its own search.
        testing::ClickControl(w, u"btnGG");
        otherPageSearch = search->GetText();
        testing::ClickControl(w, u"btn_ZQ_RQP");
        backAgain = search->GetText();
        seen.push_back(WaitForRows(w, 2, {"[英超]", "Arsenal"}));
        // Escape in the box clears it; a second one there closes nothing.
        search->SetFocus();
        testing::PressKey(w, KeyChord{VK_ESCAPE}, u"editSearch");
        seen.push_back(WaitForRows(w, 2, {"[英超]", "曼联", "Arsenal", "[西甲]", "皇马"}));
        seen.push_back(search->GetText().empty());
        testing::PressKey(w, KeyChord{VK_ESCAPE}, u"editSearch");
        testing::RunEventsFor(50);
        // The event filter has moved to Ctrl+Shift+F.
        testing::ModalDriver driver;
        driver.When(u"CSelectEventsDlg", [&](WindowImplBase& dlg) {
            ++filterDialogs;
            testing::PressKey(dlg, KeyChord{VK_ESCAPE});
        });
        testing::PressKey(w, kEventFilterKey);
        EXPECT_EQ(driver.Pending(), 0u);
    });
    EXPECT_EQ(closed, kMainRelogin);
    EXPECT_TRUE(focused);
    EXPECT_EQ(seen, std::vector<bool>(8, true));
    EXPECT_EQ(otherPageSearch, u"");
    EXPECT_EQ(backAgain, u"ARS");
    EXPECT_EQ(filterDialogs, 1);
    // Nothing found is no reason for a box.
    EXPECT_TRUE(m_boxes.Calls().empty()) << Utf16ToUtf8(m_boxes.Last().text);
}

}  // namespace
}  // namespace ludora
