/*
 * Drives the main window. On window init it restores the last placement, adapts the header buttons
 * for a guest or a member, and starts the heartbeat. It then sets up the boards from the board
 * table and selects the first page. Timers then refresh the current board and the user
 * information. A click goes to the click map, then the odds-format options, then the page buttons,
 * and anything else to the boards. The heartbeat interval is process-wide and is read only when a
 * window initialises. Closing asks for confirmation except on relogin, and remembers the placement
 * when the window really closes.
 */
#include "app/main_window.h"

#include <atomic>

#include "access/placed_bets.h"
#include "account/register_dlg.h"
#include "account/web_browser_dlg.h"
#include "app/platform.h"
#include "matchinfo/match_result_dlg.h"
#include "messages/chat_dlg.h"
#include "messages/private_message_dlg.h"
#include "net/protocol.h"
#include "net/server_discovery.h"
#include "ui/message_box.h"
#include "ui/notify_map.h"

namespace ludora {

namespace {

// Kept as a millisecond count in an atomic, so SetHeartbeatInterval and window init can run on
// different threads without a lock.
std::atomic<std::int64_t> g_heartbeatIntervalMs{Heartbeat::kInterval.count()};

// Buttons for logged-in users only.
constexpr std::u16string_view kMemberButtons[] = {u"btnPrivateMessage", u"btnCustomService",
                                                  u"btnBetRecords", u"btnMoneyRecords"};

}  // namespace

void LudoraDlg::SetHeartbeatInterval(std::chrono::milliseconds interval) {
    g_heartbeatIntervalMs = interval.count();
}

LudoraDlg::LudoraDlg(UserContext& context) : m_context(context) {
    // One board per table row is made up front; a row without create leaves its slot null.
    for (std::size_t page = 0; page < kBoardTable.size(); ++page) {
        m_boards[page] = MakeBoard(kBoardTable[page]);
    }
}

LudoraDlg::~LudoraDlg() {
    // Cleared first, so no bet dialog can reach this window's OpenUnsettledRecords once the window
    // is gone.
    SetUnsettledRecordsOpener(nullptr);
    // No more beats; one still under way finishes on its own, and its post to this closed
    // window is dropped.
    if (m_heartbeat) {
        m_heartbeat->Stop();
    }
}

void LudoraDlg::OnWindowInit(TNotifyUI& msg) {
    // Where it was last time before the first fetch, under whose wait window it must not jump.
    RestorePlacement();
    // Guests get the member-only buttons disabled. Members get btnLogin and btnReload turned into
    // refresh and exit, matching their click handlers, with btnExit hidden. That change only
    // happens when all three buttons are found.
    if (m_context.IsGuest()) {
        for (auto name : kMemberButtons) {
            if (CControlUI* c = m_PaintManager.FindControl(name)) {
                c->SetEnabled(false);
            }
        }
    } else {
        CControlUI* login = m_PaintManager.FindControl(u"btnLogin");
        CControlUI* reload = m_PaintManager.FindControl(u"btnReload");
        CControlUI* exit = m_PaintManager.FindControl(u"btnExit");
        if (login != nullptr && reload != nullptr && exit != nullptr) {
            login->SetText(u"刷新");
            reload->SetText(u"退出");
            exit->SetVisible(false);
        }
    }
    // The heartbeat looks up its host with GetServerHost for this window and beats at the interval
    // current at this moment.
    m_heartbeat =
        std::make_unique<Heartbeat>([](WindowId owner) { return GetServerHost(owner); },
                                    std::chrono::milliseconds(g_heartbeatIntervalMs.load()));
    m_heartbeat->Start(IdFromHwnd(GetHWND()));
    // A bet dialog whose request failed on the network offers the unsettled bets from here.
    SetUnsettledRecordsOpener(&LudoraDlg::OpenUnsettledRecords);
    RefreshUserInfoLabel(true, false);
    DropFinishedFavourites();
    SetUpBoards(msg);
    ShowOddsFormat();
    SelectBoard(FirstPage());
    SetTimer(GetHWND(), kTimerRefreshState, kRefreshStateMs);
    const SIZE screen = ScreenWorkArea();
    const SIZE minimum = m_PaintManager.GetMinInfo();
    const int dpi = GetMonitorDpi();
    // The layout minimum is scaled from 96 dpi to the monitor's dpi before comparing. At 144 dpi a
    // 1000-pixel minimum width needs 1500 pixels of work area; with less, the window is maximized
    // after kMaximizeDelayMs.
    if (screen.cx < minimum.cx * dpi / 96 || screen.cy < minimum.cy * dpi / 96) {
        SetTimer(GetHWND(), kTimerMaximize, kMaximizeDelayMs);
    }
    // Otherwise the base handler centres the window after this.
}

void LudoraDlg::RefreshAll() {
    // 0 marks a refresh the user asked for; the refresh timer passes 1.
    RefreshCurrent(0);
    RequestUserInfo();
}

void LudoraDlg::Notify(TNotifyUI& msg) {
    if (msg.sType == u"windowinit") {
        OnWindowInit(msg);
        // The base centres the window; one that was somewhere before goes back there.
        WindowImplBase::Notify(msg);
        RestorePlacement();
        // Returning here keeps windowinit from reaching the base handler a second time at the end.
        return;
    } else if (msg.sType == u"click" && msg.pSender != nullptr) {
        OnClick(msg);
    } else if (msg.sType == u"textchanged" && msg.pSender != nullptr &&
               msg.pSender->GetName() == u"editSearch") {
        // Typing in the search box is handled by the window. Any other textchanged falls to the
        // next branch and goes to the board.
        OnSearchTyped();
    } else if (msg.sType == u"itemselect" || msg.sType == u"textchanged") {
        // Rows and stake fields of the boards.
        ForwardToBoard(msg);
    }
    WindowImplBase::Notify(msg);
}

void LudoraDlg::OnClick(TNotifyUI& msg) {
    static const ClickMap<LudoraDlg> kClicks{
        {u"btnMainWeb", [](LudoraDlg& w) { w.OpenWeb(u""); }},
        {u"btnFinacialCenter", [](LudoraDlg& w) { w.OpenWeb(u"/FC/login.aspx"); }},
        {u"btnPromotion", [](LudoraDlg& w) { w.OpenWeb(u"/promotion/index.aspx"); }},
        {u"btnNews", [](LudoraDlg& w) { w.OpenWeb(u"/news"); }},
        {u"btnPhoneWebSite", [](LudoraDlg& w) { w.OpenWeb(u"/mobile.aspx"); }},
        {u"btnSuperAccount",
         [](LudoraDlg& w) { MessageBox(w.GetHWND(), u"此功能即将开放", u"提示", MB_OK); }},
        // The two buttons swap roles once a user is logged in (see OnWindowInit).
        {u"btnLogin",
         [](LudoraDlg& w) { w.m_context.IsGuest() ? w.Close(kMainRelogin) : w.RefreshAll(); }},
        {u"btnReload",
         [](LudoraDlg& w) { w.m_context.IsGuest() ? w.RefreshAll() : w.Close(kMainExit); }},
        {u"btnExit", [](LudoraDlg& w) { w.Close(kMainExit); }},
        {u"btnZD",
         [](LudoraDlg& w) {
             // btnZD does nothing for a guest. The private-message and customer-service buttons
             // below are guarded the same way, besides being disabled at init.
             if (!w.m_context.IsGuest()) {
                 w.InPlay();
             }
         }},
        {u"btnPrivateMessage",
         [](LudoraDlg& w) {
             if (!w.m_context.IsGuest()) {
                 CPrivateMessageDlg dlg;
                 RunDialog(dlg, w.GetHWND(), u"私人消息");
             }
         }},
        {u"btnCustomService",
         [](LudoraDlg& w) {
             if (!w.m_context.IsGuest()) {
                 CIM0Dlg dlg;
                 RunDialog(dlg, w.GetHWND(), u"在线客服");
             }
         }},
        {u"btnRegister",
         [](LudoraDlg& w) {
             CRegisterDlg dlg;
             RunDialog(dlg, w.GetHWND(), u"新用户注册");
         }},
        {u"btnRules", [](LudoraDlg& w) { ShowLocalPage(w.GetHWND(), u"Q2.html"); }},
        {u"btnPrivacy", [](LudoraDlg& w) { ShowLocalPage(w.GetHWND(), u"Q3.html"); }},
        {u"imgApp",
         [](LudoraDlg& w) {
             CAppBarCodeDlg dlg;
             dlg.m_caption = u"原生手机APP二维码";
             dlg.m_address = LocalPageAddress(LocalPages::kSkin, u"bc.html");
             RunDialog(dlg, w.GetHWND(), u"原生手机APP二维码");
         }},
        {u"btnUserInfo", &LudoraDlg::ToggleUserInfo},
        {{u"btnEventsFilter", u"btnEventsFilter2"}, &LudoraDlg::ShowEventFilter},
        {u"btnMarquee", &LudoraDlg::ShowMarquee},
        {u"btnEvents",
         [](LudoraDlg& w) {
             CMatchResultDlg dlg;
             RunDialog(dlg, w.GetHWND(), u"赛事查询");
         }},
        {u"btnBetRecords", &LudoraDlg::ShowBetRecords},
        {u"btnMoneyRecords", &LudoraDlg::ShowAccountRecords},
    };
    if (kClicks.Dispatch(*this, msg)) {
        return;
    }
    // Not a map button: the name is one of the odds-format options, a page button, or a control of
    // the current board.
    const std::u16string name = msg.pSender->GetName();
    for (std::size_t i = 0; i < kOddsFormatOptions.size(); ++i) {
        // kOddsFormatOptions and kOddsFormats are read in parallel, so option i selects format i.
        if (name == kOddsFormatOptions[i]) {
            SetOddsFormat(kOddsFormats[i]);
            return;
        }
    }
    // A negative page means the name selects no page.
    if (const int page = PageOfButton(name); page >= 0) {
        SelectBoard(page);
    } else {
        // Every button that opens a dialog is in the click map above; the rest are the board's.
        ForwardToBoard(msg);
    }
}

LRESULT LudoraDlg::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    bHandled = false;
    switch (uMsg) {
        case WM_CLOSE:
            // A close with kMainRelogin skips the question. Any other close asks first, and an
            // answer other than Yes marks the message handled so the window stays open.
            if (wParam != kMainRelogin && MessageBox(GetHWND(), u"您确定要退出吗?", u"确认",
                                                     MB_YESNO | MB_ICONQUESTION) != IDYES) {
                bHandled = true;
            } else {
                RememberPlacement();
            }
            break;
        case WM_TIMER:
            if (wParam == kTimerRefresh) {
                bHandled = true;
                // The refresh period restarts and finished favourites are dropped on every tick,
                // even when the refresh itself is skipped.
                m_refreshPeriodStart = BoardNow();
                DropFinishedFavourites();
                // Disabled while a dialog of its own is open: no refresh under the dialog.
                if (IsWindowEnabled(GetHWND())) {
                    RefreshCurrent(1);
                    RequestUserInfo();
                }
                ShowRefreshState();
            } else if (wParam == kTimerRefreshState) {
                bHandled = true;
                ShowRefreshState();
            } else if (wParam == kTimerMaximize) {
                bHandled = true;
                // Killed before maximizing, so this timer acts only once.
                KillTimer(GetHWND(), kTimerMaximize);
                Maximize();
            }
            break;
        case kMsgBetAccepted:
            // The stake left the balance: the header shows it now rather than at the timer.
            bHandled = true;
            RequestUserInfo();
            break;
        case kMsgCenter:
            bHandled = true;
            CenterWindow();
            break;
        case kMsgFilterChanged:
            bHandled = true;
            SetFilterButtonText();
            break;
        case kMsgHttpTaskDone:
            // The heartbeat's replies (the user-information replies come back through the
            // request's own handler).
            if (lParam != 0) {
                bHandled = true;
                auto task = AdoptPayload<HttpTask>(lParam);
                // The task taken from lParam is always consumed here. Only a successful reply
                // tagged as the heartbeat reaches OnHeartbeat; any other reply is dropped.
                if (task->Succeeded() && task->Tag() == kTagHeartbeat) {
                    OnHeartbeat(*task);
                }
            }
            break;
        default:
            break;
    }
    // The return value is always 0; only bHandled tells the base handler whether the message was
    // dealt with.
    return 0;
}

}  // namespace ludora
