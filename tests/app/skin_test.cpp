// The layouts of these windows: every name the code looks up is there, and pictures of the
// login dialog and the main window (guest and logged in) for people to look at.
#include <algorithm>
#include <filesystem>

#include "access/proxy_dialog.h"
#include "app/login_dialog.h"
#include "app/main_window.h"
#include "app_fixture.h"
#include "boards/board_sections.h"
#include "support/ui/skin_check.h"

namespace ludora {
namespace {

using apptest::AppTest;

// Passes only when CheckLayoutNames returns an empty string. Whatever text it does return is
// printed as the failure, so one call reports every name a layout lacks at once.
void ExpectNames(const std::u16string& layout, std::initializer_list<const char16_t*> names) {
    EXPECT_EQ(testing::CheckLayoutNames(layout, names), "");
}

TEST(AppSkin, LayoutsHoldEveryNameTheCodeLooksUp) {
    // The u"" prefix joins the macro's literal into one char16_t string. The path is set before
    // any check so that the bare file names below are looked up in the skin directory.
    CPaintManagerUI::SetResourcePath(u"" LUDORA_SKIN_DIR);
    ExpectNames(u"UILogin.xml", {u"editUserName", u"editPassword", u"btnLogin", u"btnRegister",
                                 u"btnResetPassword", u"btnChangeIno", u"btnSetProxy",
                                 u"btnFreeAccount", u"btnExit", u"lblVersion", u"lblDownloadInfo"});
    // These are the main window's fixed names. The board select buttons come from kBoardTable
    // below, so a row added there is checked without touching this list.
    ExpectNames(u"UILudora.xml", {u"tabPK",
                                  u"lblYourPosition",
                                  u"lblUserInfo",
                                  u"rolltext",
                                  u"btnMainWeb",
                                  u"btnFinacialCenter",
                                  u"btnPromotion",
                                  u"btnNews",
                                  u"btnPhoneWebSite",
                                  u"btnPrivateMessage",
                                  u"btnCustomService",
                                  u"btnBetRecords",
                                  u"btnMoneyRecords",
                                  u"btnEvents",
                                  u"btnRegister",
                                  u"btnRules",
                                  u"btnPrivacy",
                                  u"imgApp",
                                  u"btnSuperAccount",
                                  u"btnLogin",
                                  u"btnReload",
                                  u"btnExit",
                                  u"btnZD",
                                  u"btnUserInfo",
                                  u"btnEventsFilter",
                                  u"btnEventsFilter2",
                                  u"btnMarquee",
                                  u"listGG",
                                  u"listSelectedMatches",
                                  u"listGGInput",
                                  u"btnGGBet",
                                  u"lblGGReturn",
                                  u"listWSP",
                                  u"treeViewWSP",
                                  u"lblWSPNoData",
                                  u"btnOpenWSP",
                                  u"listZQRQP",
                                  u"listZQDXQ",
                                  u"listZQSPF",
                                  u"listZQBFP",
                                  u"listLQRQP",
                                  u"listLQDXF",
                                  u"listLQDSS",
                                  u"listGJ",
                                  u"listZS"});
    // One call per table row, each with the single name held in that row's selectButton field.
    for (const BoardRow& row : kBoardTable) {
        ExpectNames(u"UILudora.xml", {row.selectButton});
    }
    ExpectNames(u"UISetProxy.xml",
                {u"optionNoProxy", u"optionSysProxy", u"optionAppProxy", u"optionUserProxy",
                 u"editHost", u"editPort", u"btnConfirm", u"btnCancel"});
    ExpectNames(u"UINetWait.xml", {u"btnCancel"});
    // Each of these tab suffixes appears as both a list and a button, and both halves of every
    // pair are required.
    ExpectNames(u"UIBetRecords.xml",
                {u"tabBR",     u"listWJDS", u"listYJDS", u"listWJGG",
                 u"listYJGG",  u"listWJGJ", u"listYJGJ", u"listWJWSP",
                 u"listYJWSP", u"listWJKP", u"listYJKP", u"btnWJDS",
                 u"btnYJDS",   u"btnWJGG",  u"btnYJGG",  u"btnWJGJ",
                 u"btnYJGJ",   u"btnWJWSP", u"btnYJWSP", u"btnWJKP",
                 u"btnYJKP",   u"btnQuery", u"btnClose", u"btnCancelBet",
                 u"lblSum",    u"dtFrom",   u"dtTo",     u"horizontalLayoutTimeSelect",
                 u"btnExport"});
    ExpectNames(u"UIListBRWJGGItem.xml", {u"lblBRMatchCount", u"lblBRCombType", u"lblBRAmount",
                                          u"lblBRTime", u"lblBRPlace", u"lblBRID", u"btnDetail"});
    ExpectNames(u"UIListBRYJGGItem.xml",
                {u"lblBRMatchCount", u"lblBRCombType", u"lblBRAmount", u"lblBRTime", u"lblBRPlace",
                 u"lblBRIncome", u"lblBRID", u"lblBRStatus", u"btnDetail"});
    ExpectNames(u"UIListBRWJKPItem.xml", {u"lblBRMatch", u"lblBRType", u"lblBRAmount", u"lblBRTime",
                                          u"lblBRID", u"btnDetail"});
    ExpectNames(u"UIListBRYJKPItem.xml",
                {u"lblBRMatch", u"lblBRType", u"lblBRScore", u"lblBRAmount", u"lblBRTime",
                 u"lblBRID", u"btnDetail", u"lblBRIncome"});
    ExpectNames(u"UIBetRecordsDetail.xml", {u"lblCombInfo", u"listWJGGDetail", u"listYJGGDetail",
                                            u"listWJKPDetail", u"listYJKPDetail", u"btnClose"});
    ExpectNames(u"UIAccountRecords.xml", {u"listAR", u"dtFrom", u"dtTo", u"btnQuery", u"btnClose",
                                          u"lblAccountInfo", u"btnExport"});
}

// Opens one window modally, lets an optional step bring it to a wanted state, saves its picture
// under LUDORA_TEST_OUT and then closes it.
class Screenshots : public AppTest {
protected:
    // W is the window type to create, and cls is the class name the driver waits for. prepare
    // returns whether the window reached the state to photograph; an empty prepare leaves ready
    // true.
    template <class W>
    void Shoot(const std::u16string& cls, const char16_t* title, const std::string& file,
               const std::function<bool(WindowImplBase&)>& prepare = {}) {
        // The folder is made first because SaveWindowImage writes into it.
        std::filesystem::create_directories(LUDORA_TEST_OUT);
        bool saved = false;
        testing::ModalDriver driver;
        bool ready = true;
        // The handler runs once the modal window of class cls is up, inside ShowModal. Everything
        // up to Close happens there, and ShowModal returns only after that Close.
        driver.When(cls, [&](WindowImplBase& w) {
            if (prepare) {
                ready = prepare(w);
            }
            // Repaints whatever prepare changed before the window is captured.
            w.UpdateWindow();
            saved = SaveWindowImage(w, Utf8ToUtf16(std::string(LUDORA_TEST_OUT) + file));
            // The main window is closed with kMainRelogin, and every other window with IDCANCEL.
            w.Close(cls == u"LudoraDlg" ? kMainRelogin : IDCANCEL);
        });
        W window;
        ASSERT_NE(window.Create(nullptr, title, UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE), nullptr);
        window.ShowModal();
        // The picture is saved even when prepare fails. This expectation flags that case, so a
        // shot of the wrong state is not taken for a good one.
        EXPECT_TRUE(ready) << file << ": the window did not reach the state to show";
        EXPECT_TRUE(saved) << file;
    }
};

TEST_F(Screenshots, LoginAndMainWindow) {
    Demo();
    // The typed credentials are set before the wait, so they appear in the shot. The dialog counts
    // as ready once lblDownloadInfo begins with "最新".
    Shoot<CLoginDlg>(u"CLoginDlg", u"登陆", "login.png", [](WindowImplBase& w) {
        w.GetPaintManager().FindControl(u"editUserName")->SetText(u"demo");
        w.GetPaintManager().FindControl(u"editPassword")->SetText(u"demo123");
        return testing::WaitUntil([&] {
            return w.GetPaintManager()
                .FindControl(u"lblDownloadInfo")
                ->GetText()
                .starts_with(u"最新");
        });
    });
    // The notice scrolls and the handicap board shows its matches.
    auto waitFilled = [](WindowImplBase& w) {
        // Looked up inside the lambda because each Shoot builds a new LudoraDlg with its own
        // controls.
        auto* board = static_cast<CListUI*>(w.GetPaintManager().FindControl(u"listZQRQP"));
        return testing::WaitUntil([&] {
            return !w.GetPaintManager().FindControl(u"rolltext")->GetText().empty() &&
                   board->GetCount() > 0;
        });
    };
    // Taken before LogIn, so this is the guest view. Only the scrolling notice is awaited here.
    Shoot<LudoraDlg>(u"LudoraDlg", u"体育", "main-guest.png", [](WindowImplBase& w) {
        return testing::WaitUntil(
            [&] { return !w.GetPaintManager().FindControl(u"rolltext")->GetText().empty(); });
    });
    LogIn();
    // Set straight in UserContext after login, so the member picture shows these fixed figures.
    UserContext::Get().m_balance = u"50000.00";
    UserContext::Get().m_frozenBalance = u"120.00";
    Shoot<LudoraDlg>(u"LudoraDlg", u"体育", "main-member.png", [&](WindowImplBase& w) {
        // The handicap board is selected first. If the click fails, && skips the wait and the shot
        // is marked not ready.
        return testing::ClickControl(w, u"btn_ZQ_RQP") && waitFilled(w);
    });
}

TEST_F(Screenshots, MainWindowOddsFormatAndRefreshState) {
    Demo();
    LogIn();
    UserContext::Get().m_balance = u"50000.00";
    // The setting is changed before Shoot, so the window is built with Malay odds already chosen.
    CurrentSettings().oddsFormat = OddsFormat::Malay;
    // The window is ready once the handicap button is clicked and its list holds at least one row.
    auto handicapShown = [](WindowImplBase& w) {
        auto* board = static_cast<CListUI*>(w.GetPaintManager().FindControl(u"listZQRQP"));
        return testing::ClickControl(w, u"btn_ZQ_RQP") &&
               testing::WaitUntil([&] { return board->GetCount() > 0; });
    };
    Shoot<LudoraDlg>(u"LudoraDlg", u"体育", "main-malay-countdown.png", handicapShown);
    // A refresh that fails says so beside the time of the rows still shown.
    Shoot<LudoraDlg>(u"LudoraDlg", u"体育", "main-refresh-failed.png", [&](WindowImplBase& w) {
        if (!handicapShown(w)) {
            return false;
        }
        // From here on the demo service answers "4027" with status 503. The refresh forced by
        // kRefreshKey then fails while the rows from the first fetch stay on screen.
        Demo().SetFault("4027", demo::Fault{.status = 503});
        testing::PressKey(w, kRefreshKey);
        // Read right after the key press with no WaitUntil, so the label has to show "刷新失败" by the
        // time PressKey returns.
        return w.GetPaintManager()
            .FindControl(u"lblRefreshState")
            ->GetText()
            .starts_with(u"刷新失败");
    });
}

TEST_F(Screenshots, MainWindowFavouritesAndSearch) {
    Demo();
    LogIn();
    UserContext::Get().m_balance = u"50000.00";
    // The list rows of the handicap board's section headers.
    const auto headers = [](WindowImplBase& w) {
        std::vector<int> rows;
        // Rows with a negative match index are section headers. r is the row's position in
        // SectionRows, and it is used below as a list row index.
        CPKBase* board = static_cast<LudoraDlg&>(w).Board(2);
        const auto& refs = board->SectionRows().Rows();
        for (std::size_t r = 0; r < refs.size(); ++r) {
            if (refs[r].match < 0) {
                rows.push_back(static_cast<int>(r));
            }
        }
        return rows;
    };
    const auto handicapShown = [](WindowImplBase& w) {
        auto* board = static_cast<CListUI*>(w.GetPaintManager().FindControl(u"listZQRQP"));
        return testing::ClickControl(w, u"btn_ZQ_RQP") &&
               testing::WaitUntil([&] { return board->GetCount() > 0; });
    };
    // A match of the third section and the league of the second starred: both listed first.
    Shoot<LudoraDlg>(u"LudoraDlg", u"体育", "main-favourites.png", [&](WindowImplBase& w) {
        // Needs at least three sections, because both the second and the third header are used.
        if (!handicapShown(w) || headers(w).size() < 3) {
            return false;
        }
        auto* list = static_cast<CListUI*>(w.GetPaintManager().FindControl(u"listZQRQP"));
        // headers(w)[2] + 1 is the row just below the third header, which is that section's first
        // match. With headers at rows 0, 4 and 9, that is row 10.
        testing::ClickControl(testing::ShowListRowControl(list, headers(w)[2] + 1, u"btnStar"));
        // headers is called again instead of reusing the earlier result, because the starred match
        // is listed first and shifts the header rows. In the example above, row 4 may no longer be
        // the second header.
        testing::ClickControl(testing::ShowListRowControl(list, headers(w)[1], u"btnStarLeague"));
        // Scrolls back to the top, where the starred entries are listed, before the picture is
        // taken.
        list->ScrollToRow(0);
        // Ready only when exactly one match and one league ended up in the settings, so a missed
        // click shows as not ready.
        return CurrentSettings().favouriteMatches.size() == 1 &&
               CurrentSettings().favouriteLeagues.size() == 1;
    });
    // A search in progress: part of a team's name typed, the board narrowed to it.
    Shoot<LudoraDlg>(u"LudoraDlg", u"体育", "main-search.png", [&](WindowImplBase& w) {
        if (!handicapShown(w)) {
            return false;
        }
        auto* list = static_cast<CListUI*>(w.GetPaintManager().FindControl(u"listZQRQP"));
        // The full row count before searching, which the narrowed list must fall below.
        const int all = list->GetCount();
        // Uses the last row's home team. The window is not ready if that row has no such label or
        // its text is shorter than two characters.
        CControlUI* home = testing::ShowListRowControl(list, all - 1, u"lblHome");
        if (home == nullptr || home->GetText().size() < 2) {
            return false;
        }
        // The first two characters are what gets typed as the partial search.
        const std::u16string part = home->GetText().substr(0, 2);
        testing::PressKey(w, kSearchKey);
        testing::TypeKeys(w, u"editSearch", part);
        // Ready when the list still has rows but fewer than before: the search matched something
        // and also filtered something out.
        return testing::WaitUntil([&] { return list->GetCount() > 0 && list->GetCount() < all; });
    });
    // The stars are removed from the settings so they do not carry into the tests that follow.
    CurrentSettings().favouriteMatches.clear();
    CurrentSettings().favouriteLeagues.clear();
}

TEST_F(Screenshots, ProxyDialogAndWaitIndicator) {
    // A 1500 ms delay on "1002" keeps the wait window on screen long enough for the driver to
    // capture it before the request completes.
    Demo().SetFault("1002", demo::Fault{.delayMs = 1500});
    // The user-proxy option is picked so the shot shows the host and port fields filled in.
    Shoot<CSetProxyDlg>(u"CSetProxyDlg", u"设置代理", "proxy.png", [](WindowImplBase& w) {
        testing::ClickControl(w, u"optionUserProxy");
        w.GetPaintManager().FindControl(u"editHost")->SetText(u"10.0.0.1");
        w.GetPaintManager().FindControl(u"editPort")->SetText(u"8080");
        return true;
    });
    bool saved = false;
    testing::ModalDriver driver;
    // This handler does not close the window. CNetWait has to end on its own when the delayed
    // request finishes, which the kWaitCompleted check below confirms.
    driver.When(u"CNetWait", [&](WindowImplBase& w) {
        w.UpdateWindow();
        saved = SaveWindowImage(w, Utf8ToUtf16(std::string(LUDORA_TEST_OUT) + "wait.png"));
    });
    // The request asks for subject 1002, the one slowed above, as a GET on port 443.
    CNetWait wait(UserContext::Get().m_serverHost,
                  u"/betengine/ZOReroro220.dll?DATA_ACQUIRE&txtLanguage=1&txtSubjectID=1002", 0, 1,
                  443, u"GET");
    EXPECT_EQ(wait.Run(), kWaitCompleted);
    EXPECT_TRUE(saved);
}

}  // namespace
}  // namespace ludora
