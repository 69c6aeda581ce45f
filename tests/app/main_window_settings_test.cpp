// What the main window keeps between runs and shows of its data: the odds format of the
// two-way boards, its frame, maximised state and page, and the fetch time with the countdown.
#include <filesystem>

#include "app/main_window.h"
#include "app_fixture.h"
#include "support/time_zone.h"
#include "ui/window_geometry.h"

namespace ludora {
namespace {

using apptest::AppTest;

// Two made-up work areas: a 1600x1000 primary at the origin, and a second screen to its right
// spanning x 1600..2880 and y 200..1224.
TEST(MainWindowPlacement, RememberedFramesOffEveryScreenAreCentredOnThePrimary) {
    const std::vector<RECT> screens = {{0, 0, 1600, 1000}, {1600, 200, 2880, 1224}};
    struct Case {
        const char* what;
        // Saved placements are left, top, width, height, while the expected rectangles are left,
        // top, right, bottom; for example {100, 50, 1200, 760} becomes {100, 50, 1300, 810}.
        std::optional<WindowPlacement> saved;
        std::optional<RECT> placed;
    };
    // At left -1000 and width 1200, 200 px of the title strip reach the primary and the frame
    // stays; at -1100 only 100 px do and it is centred. Centring 1200x760 on the primary gives
    // left (1600-1200)/2 = 200 and top (1000-760)/2 = 120, and a frame larger than the primary is
    // cut to the whole primary.
    const Case cases[] = {
        {"nothing remembered", std::nullopt, std::nullopt},
        {"on the primary", WindowPlacement{100, 50, 1200, 760}, RECT{100, 50, 1300, 810}},
        {"on the second", WindowPlacement{1700, 300, 1100, 700}, RECT{1700, 300, 2800, 1000}},
        {"title strip partly on a screen", WindowPlacement{-1000, 500, 1200, 760},
         RECT{-1000, 500, 200, 1260}},
        {"a screen that is gone", WindowPlacement{3000, 100, 1200, 760}, RECT{200, 120, 1400, 880}},
        {"title above every screen", WindowPlacement{100, -700, 1200, 760},
         RECT{200, 120, 1400, 880}},
        {"only 100 px of the title on screen", WindowPlacement{-1100, 100, 1200, 760},
         RECT{200, 120, 1400, 880}},
        {"larger than the primary", WindowPlacement{5000, 5000, 2400, 1400},
         RECT{0, 0, 1600, 1000}},
    };
    for (const Case& c : cases) {
        const std::optional<RECT> placed = PlaceRemembered(c.saved, screens);
        ASSERT_EQ(placed.has_value(), c.placed.has_value()) << c.what;
        if (placed) {
            EXPECT_EQ(placed->left, c.placed->left) << c.what;
            EXPECT_EQ(placed->top, c.placed->top) << c.what;
            EXPECT_EQ(placed->right, c.placed->right) << c.what;
            EXPECT_EQ(placed->bottom, c.placed->bottom) << c.what;
        }
    }
    // With no screens, nothing is placed, even a frame at the origin.
    EXPECT_FALSE(PlaceRemembered(WindowPlacement{0, 0, 10, 10}, {}).has_value());
}

TEST(MainWindowRefreshState, SaysWhenTheDataIsFromAndWhenTheNextRefreshComes) {
    // Times are formatted in UTC+8, so the expected clock texts hold on any machine.
    const test::TimeZone zone("CST-8");
    const std::int64_t fetched = 1'797'139'605;  // 2026-12-13 13:26:45 in Beijing
    struct Case {
        std::int64_t fetchedAt, failedAt, left;
        const char16_t* text;
    };
    // A failure 125 s after the fetch reads 13:28:50, and a negative countdown shows as 0. A zero
    // fetch time means nothing was fetched, so only the failure time is shown; with neither time,
    // only the countdown is left.
    const Case cases[] = {
        {fetched, 0, 42, u"更新于 13:26:45 · 42秒后刷新"},
        {fetched, 0, 120, u"更新于 13:26:45 · 120秒后刷新"},
        {fetched, 0, -3, u"更新于 13:26:45 · 0秒后刷新"},  // the tick is on its way
        {fetched, fetched + 125, 115, u"刷新失败 13:28:50 · 显示 13:26:45 的数据 · 115秒后刷新"},
        {0, fetched, 120, u"刷新失败 13:26:45 · 120秒后刷新"},  // nothing fetched yet
        {0, 0, 120, u"120秒后刷新"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RefreshStateText(c.fetchedAt, c.failedAt, c.left), c.text) << c.left;
    }
}

class MainWindowSettingsTest : public AppTest {
protected:
    // The action must close the window itself; each one here ends with Close(kMainRelogin).
    UINT Run(const std::function<void(LudoraDlg&)>& action) {
        testing::ModalDriver driver;
        driver.When(u"LudoraDlg", [&](WindowImplBase& w) { action(static_cast<LudoraDlg&>(w)); });
        LudoraDlg dlg;
        EXPECT_NE(dlg.Create(nullptr, u"体育", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE), nullptr);
        const UINT code = dlg.ShowModal();
        EXPECT_EQ(driver.Pending(), 0u);
        return code;
    }
    static CControlUI* Find(WindowImplBase& w, std::u16string_view name) {
        return w.GetPaintManager().FindControl(name);
    }
    // Returns null when the row is not a container or has no control by that name.
    static CControlUI* RowControl(LudoraDlg& w, int board, int row, std::u16string_view name) {
        auto* item = dynamic_cast<CContainerUI*>(w.Board(board)->m_pList->GetItemAt(row));
        return item != nullptr ? item->FindSubControl(name) : nullptr;
    }
    // Settings as the next run reads them from the file.
    ClientSettings Stored() const { return LoadSettings(m_folder.Path()); }
};

// Two-way handicap lines: net 0.90 / 0.95 with sum 190 adjust to 0.925 / 0.975.
constexpr const char* kHandicapMarket =
    "1|\n7001|1|英超|46368.8125|0|主队|客队|0|1\n7001|0|0|700101|3|0.90|190|0|0|0\n"
    "7001|0|0|700102|-3|0.95|0|0|0|0";

TEST_F(MainWindowSettingsTest, OddsFormatChangesTheTwoWayBoardsAndIsKept) {
    test::TestServer& server = Scripted();
    // The betting service answers subject 4027 with kHandicapMarket, whose row 1 on board 2 is
    // read below.
    apptest::ScriptBetting(server, {{4027, kHandicapMarket}});
    std::vector<std::u16string> home, away;
    std::vector<bool> selected;
    std::u16string parlayOdds;
    Run([&](LudoraDlg& w) {
        testing::ClickControl(w, u"btn_ZQ_RQP");
        auto read = [&] {
            home.push_back(RowControl(w, 2, 1, u"lblHomeOdd")->GetText());
            away.push_back(RowControl(w, 2, 1, u"lblAwayOdd")->GetText());
        };
        read();
        // The values are read straight after each option click, with no wait, so the rows must be
        // reformatted at once.
        for (const char16_t* option : {u"optionOddsHongKong", u"optionOddsMalay"}) {
            testing::ClickControl(w, option);
            read();
        }
        // The key takes the next format, and round again to the first.
        testing::PressKey(w, kOddsFormatKey);
        read();
        for (const char16_t* option : kOddsFormatOptions) {
            selected.push_back(static_cast<COptionUI*>(Find(w, option))->IsSelected());
        }
        // The parlay board keeps decimal odds whatever the format.
        testing::ClickControl(w, u"btnGG");
        parlayOdds = RowControl(w, 0, 1, u"lblHomeOdd")->GetText();
        w.Close(kMainRelogin);
    });
    // Decimal 1.925 minus 1 gives 0.925, which Hong Kong and Malay styles show alike because it is
    // below 1. Indonesian shows -1 / 0.925 = -1.081, and likewise -1 / 0.975 = -1.026.
    EXPECT_EQ(home, (std::vector<std::u16string>{u"1.925", u"0.925", u"0.925", u"-1.081"}));
    EXPECT_EQ(away, (std::vector<std::u16string>{u"1.975", u"0.975", u"0.975", u"-1.026"}));
    EXPECT_EQ(selected, (std::vector<bool>{false, false, false, true}));
    // Only five characters are compared, so further digits on the parlay board do not matter.
    EXPECT_EQ(parlayOdds.substr(0, 5), u"1.925");
    EXPECT_EQ(Stored().oddsFormat, OddsFormat::Indonesian);

    // The next run opens in that format.
    std::u16string next;
    Run([&](LudoraDlg& w) {
        testing::ClickControl(w, u"btn_ZQ_RQP");
        next = RowControl(w, 2, 1, u"lblHomeOdd")->GetText();
        w.Close(kMainRelogin);
    });
    // The stored format applies on the next open without any click.
    EXPECT_EQ(next, u"-1.081");
}

TEST_F(MainWindowSettingsTest, RemembersItsFrameMaximisedStateAndPage) {
    Scripted();
    const RECT frame{60, 40, 60 + 1100, 40 + 700};
    RECT seen{};
    Run([&](LudoraDlg& w) {
        // The page behind this button is stored as lastBoard 8.
        testing::ClickControl(w, u"btn_LQ_DSS");
        MoveWindowFrame(w, frame);
        // The move does not take effect at once, so the frame is read only after its left edge has
        // arrived.
        testing::WaitUntil([&] { return w.GetWindowRect().left == frame.left; });
        seen = w.GetWindowRect();
        w.Close(kMainRelogin);
    });
    const ClientSettings stored = Stored();
    EXPECT_EQ(stored.lastBoard, 8);
    // The window was closed unmaximised, so the flag is false and the stored frame is the one
    // measured.
    EXPECT_FALSE(stored.maximised);
    ASSERT_TRUE(stored.window.has_value());
    EXPECT_EQ(stored.window->left, seen.left);
    EXPECT_EQ(stored.window->top, seen.top);
    EXPECT_EQ(stored.window->width, seen.right - seen.left);
    EXPECT_EQ(stored.window->height, seen.bottom - seen.top);

    // The next run opens there, on that page; then it is maximised and closed.
    int page = -1;
    RECT reopened{};
    Run([&](LudoraDlg& w) {
        page = w.CurrentBoard();
        // The remembered frame is applied after opening, hence the wait before reading it.
        testing::WaitUntil([&] { return w.GetWindowRect().left == seen.left; });
        reopened = w.GetWindowRect();
        w.Maximize();
        testing::WaitUntil([&] { return IsWindowMaximized(w); });
        w.Close(kMainRelogin);
    });
    EXPECT_EQ(page, 8);
    EXPECT_EQ(reopened.left, seen.left);
    EXPECT_EQ(reopened.top, seen.top);
    EXPECT_EQ(reopened.right - reopened.left, seen.right - seen.left);
    const ClientSettings maximised = Stored();
    EXPECT_TRUE(maximised.maximised);
    // The frame kept is the one it has when not maximised.
    ASSERT_TRUE(maximised.window.has_value());
    // Maximising does not overwrite the stored size: the width is still the unmaximised one.
    EXPECT_EQ(maximised.window->width, seen.right - seen.left);

    bool opensMaximised = false;
    Run([&](LudoraDlg& w) {
        // The stored flag alone makes this third run open maximised.
        opensMaximised = testing::WaitUntil([&] { return IsWindowMaximized(w); });
        w.Close(kMainRelogin);
    });
    EXPECT_TRUE(opensMaximised);
}

TEST_F(MainWindowSettingsTest, AFrameOnAScreenThatIsGoneOpensCentredOnThePrimary) {
    Scripted();
    ClientSettings settings;
    // The frame sits far from the origin, and the test expects it to be moved onto the primary.
    settings.window = WindowPlacement{4000, 3000, 1100, 700};
    settings.lastBoard = 42;  // no such page: the parlay page
    ASSERT_TRUE(SaveSettings(settings, m_folder.Path()));
    // Points the window at the folder just written, so it reads these settings when it opens.
    UseSettingsFolder(m_folder.Path());
    RECT frame{};
    int page = -1;
    Run([&](LudoraDlg& w) {
        page = w.CurrentBoard();
        // Waits until the frame has been moved below 4000 before measuring it.
        testing::WaitUntil([&] { return w.GetWindowRect().left < 4000; });
        frame = w.GetWindowRect();
        w.Close(kMainRelogin);
    });
    EXPECT_EQ(page, 0);
    const std::vector<RECT> screens = ScreenWorkAreas();
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(frame.right - frame.left, 1100);
    // Equal margins on opposite sides of the first work area mean the frame is centred on it.
    EXPECT_EQ(frame.left - screens[0].left, screens[0].right - frame.right);
    EXPECT_EQ(frame.top - screens[0].top, screens[0].bottom - frame.bottom);
}

TEST_F(MainWindowSettingsTest, TheCountdownRestartsOnRefreshAndAFailureIsShownInPlace) {
    const test::TimeZone zone("CST-8");
    test::TestServer& server = Scripted();
    std::int64_t now = 1'797'139'605;  // 13:26:45 in Beijing
    // The board's clock reads `now`, so each step below moves time by hand instead of waiting.
    SetBoardClock([&] { return now; });
    std::vector<std::u16string> states;
    int rowsBefore = -1;
    int rowsAfter = -1;
    Run([&](LudoraDlg& w) {
        CControlUI* state = Find(w, u"lblRefreshState");
        auto tick = [&] {
            bool handled = false;
            // Sending the timer message directly makes the label recompute from the clock at once.
            w.HandleCustomMessage(WM_TIMER, kTimerRefreshState, 0, handled);
            states.push_back(state->GetText());
        };
        tick();
        // 78 s later, the countdown has 120 - 78 = 42 s left.
        now += 78;
        tick();
        // The refresh fetches at 13:26:45 + 78 s = 13:28:03 and restarts the countdown at 120.
        testing::PressKey(w, kRefreshKey);  // fetched again; the next refresh two minutes on
        tick();
        now += 30;
        tick();
        rowsBefore = w.Board(0)->m_pList->GetCount();
        // From here on, every request to the betting endpoint gets status 503, so the next reload
        // fails.
        server.Handle("/betengine/ZOReroro220.dll",
                      [](const httplib::Request&, httplib::Response& res) { res.status = 503; });
        // The failure time is 13:28:03 + 30 s + 5 s = 13:28:38. The shown data keeps the 13:28:03
        // fetch time, and the countdown restarts at 120 even after the failure.
        now += 5;
        testing::ClickControl(w, u"btnReload");  // a guest's 刷新
        tick();
        rowsAfter = w.Board(0)->m_pList->GetCount();
        w.Close(kMainRelogin);
    });
    SetBoardClock(nullptr);
    EXPECT_EQ(states, (std::vector<std::u16string>{
                          u"更新于 13:26:45 · 120秒后刷新",
                          u"更新于 13:26:45 · 42秒后刷新",
                          u"更新于 13:28:03 · 120秒后刷新",
                          u"更新于 13:28:03 · 90秒后刷新",
                          u"刷新失败 13:28:38 · 显示 13:28:03 的数据 · 120秒后刷新",
                      }));
    // The failure is told in a box too, and the rows of 13:28:03 stay.
    EXPECT_EQ(m_boxes.Last().caption, u"网络连接失败");
    EXPECT_GT(rowsBefore, 0);
    // The failed reload leaves the board's rows as they were, so the count is unchanged.
    EXPECT_EQ(rowsAfter, rowsBefore);
}

}  // namespace
}  // namespace ludora
