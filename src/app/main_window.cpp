#include "app/main_window.h"

#include <algorithm>
#include <atomic>
#include <ctime>

#include "access/net_wait.h"
#include "app/platform.h"
#include "base/text.h"
#include "boards/handicap_board.h"
#include "net/protocol.h"
#include "net/request_catalogue.h"
#include "net/server_discovery.h"
#include "ui/message_box.h"

namespace ludora {

const BoardPage kBoardPages[kBoardCount] = {
    {u"btnGG", u"过关"},
    {u"btnDDWSP", u"对赌万事盘"},
    {u"btn_ZQ_RQP", u"足球-让球盘"},
    {u"btn_ZQ_DXQ", u"足球-大小球"},
    {u"btn_ZQ_SPF", u"足球-胜平负"},
    {u"btn_ZQ_BFP", u"足球-比分盘"},
    {u"btn_LQ_RQP", u"篮球-让分盘"},
    {u"btn_LQ_DXF", u"篮球-大小分"},
    {u"btn_LQ_DSS", u"篮球-单双数"},
    {u"btn_GJ", u"总冠军"},
    {u"btn_ZS", u"指数"},
};

namespace {

// Shown or hidden by "btnUserInfo" for the whole run, across main windows.
bool g_userInfoToggle = true;
std::function<std::int64_t()> g_clock;

std::int64_t Now() {
    return g_clock ? g_clock() : static_cast<std::int64_t>(std::time(nullptr));
}
std::atomic<std::int64_t> g_heartbeatIntervalMs{Heartbeat::kInterval.count()};

constexpr std::u16string_view kFilterOn = u"已启用筛选";
constexpr std::u16string_view kFilterOff = u"赛事列表";

// Buttons of dialogs a guest cannot use.
// Buttons that open dialogs of their own; never passed on to a board.
constexpr std::u16string_view kDialogButtons[] = {
    u"btnPrivateMessage", u"btnCustomService", u"btnBetRecords", u"btnMoneyRecords", u"btnEvents",
    u"btnRegister",       u"btnRules",         u"btnPrivacy",    u"imgApp"};

bool IsDialogButton(std::u16string_view name) {
    return std::find(std::begin(kDialogButtons), std::end(kDialogButtons), name) !=
           std::end(kDialogButtons);
}

constexpr std::u16string_view kMemberButtons[] = {u"btnPrivateMessage", u"btnCustomService",
                                                  u"btnBetRecords", u"btnMoneyRecords"};

}  // namespace

bool BoardNeedsRefresh(std::int64_t lastFetch, bool hasSections, std::int64_t now) {
    return now - lastFetch > kBoardMaxAgeSeconds || !hasSections;
}

std::u16string FindInPlayAddress(std::u16string_view config) {
    const std::u16string text = ReplaceAll(config, u"\r\n", u"\n");
    for (std::u16string_view raw : Split(text, u'\n')) {
        std::u16string line = Trim(raw);
        constexpr std::u16string_view kKey = u"zdurl=";
        if (line.starts_with(kKey)) {
            return line.substr(kKey.size());
        }
    }
    return {};
}

std::u16string& LudoraDlg::InPlayAddress() {
    static std::u16string address;
    return address;
}

void LudoraDlg::SetClock(std::function<std::int64_t()> now) {
    g_clock = std::move(now);
}

CPKBase* LudoraDlg::Board(int index) const {
    return index >= 0 && index < kBoardCount ? m_boards[static_cast<std::size_t>(index)].get()
                                             : nullptr;
}

void LudoraDlg::SetHeartbeatInterval(std::chrono::milliseconds interval) {
    g_heartbeatIntervalMs = interval.count();
}

LudoraDlg::LudoraDlg(UserContext& context) : m_context(context) {
    // Football and basketball handicap share one board class, told apart by the sport.
    auto football = std::make_unique<CPKRQP>();
    football->m_sportFilter = kSportFootball;
    m_boards[2] = std::move(football);
    auto basketball = std::make_unique<CPKRQP>();
    basketball->m_sportFilter = kSportBasketball;
    m_boards[6] = std::move(basketball);
}

void LudoraDlg::SetUpBoards() {
    // Page -> the list it shows and the bet kind of its market list request.
    struct Wiring {
        int page;
        const char16_t* list;
        int betKind;
    };
    static constexpr Wiring kWiring[] = {{2, u"listZQRQP", 0}, {6, u"listLQRQP", 0}};
    const Credentials user{m_context.m_userName, m_context.m_password};
    for (const Wiring& w : kWiring) {
        if (CPKBase* board = Board(w.page)) {
            board->Setup(GetHWND(), static_cast<CListUI*>(m_PaintManager.FindControl(w.list)),
                         MarketListRequest(user, w.betKind));
        }
    }
}

LudoraDlg::~LudoraDlg() {
    // The beat thread posts to this window; it must be gone before the window is.
    if (m_heartbeat) {
        m_heartbeat->Stop();
    }
}

std::u16string LudoraDlg::Host() {
    return GetServerHost(IdFromHwnd(GetHWND()));
}

void LudoraDlg::OnWindowInit() {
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
    m_heartbeat =
        std::make_unique<Heartbeat>([](WindowId owner) { return GetServerHost(owner); },
                                    std::chrono::milliseconds(g_heartbeatIntervalMs.load()));
    m_heartbeat->Start(IdFromHwnd(GetHWND()));
    RefreshUserInfoLabel(true, false);
    SetUpBoards();
    SelectBoard(0);
    const SIZE screen = ScreenWorkArea();
    const SIZE minimum = m_PaintManager.GetMinInfo();
    const int dpi = GetMonitorDpi();
    if (screen.cx < minimum.cx * dpi / 96 || screen.cy < minimum.cy * dpi / 96) {
        SetTimer(GetHWND(), kTimerMaximize, kMaximizeDelayMs);
    }
    // Otherwise the base handler centres the window after this.
}

void LudoraDlg::SelectBoard(int index) {
    if (index < 0 || index >= kBoardCount) {
        return;
    }
    KillTimer(GetHWND(), kTimerRefresh);
    if (auto* tab = static_cast<CTabLayoutUI*>(m_PaintManager.FindControl(u"tabPK"))) {
        tab->SelectItem(index);
    }
    m_current = index;
    // The tab buttons are options of one group: the selected one shows which page is open.
    if (auto* option =
            dynamic_cast<COptionUI*>(m_PaintManager.FindControl(kBoardPages[index].button))) {
        option->Selected(true, false);
    }
    if (CControlUI* position = m_PaintManager.FindControl(u"lblYourPosition")) {
        std::u16string text = std::u16string(u"您现在的位置:") + kBoardPages[index].position;
        if (m_context.m_privateRoom == u"1") {
            text += u"私人房间";
        }
        position->SetText(text);
    }
    if (CPKBase* board = Board(index);
        board != nullptr &&
        BoardNeedsRefresh(board->GetLastFetchTime(), board->HasSections(), Now())) {
        board->Refresh(0);
    }
    SetFilterButtonText();
    SetTimer(GetHWND(), kTimerRefresh, kRefreshIntervalMs);
}

void LudoraDlg::SetFilterButtonText() {
    if (CControlUI* filter = m_PaintManager.FindControl(u"btnEventsFilter")) {
        CPKBase* board = Board(m_current);
        filter->SetText(board != nullptr && board->IsFilterActive() ? kFilterOn : kFilterOff);
    }
}

void LudoraDlg::RefreshCurrent(int throttled) {
    if (CPKBase* board = Board(m_current)) {
        board->Refresh(throttled);
    }
}

void LudoraDlg::RequestUserInfo() {
    if (m_context.IsGuest()) {
        return;
    }
    auto* task = new HttpTask(IdFromHwnd(GetHWND()), kTagUserInfo);
    task->m_host = Host();
    task->m_path = UserInfoRequest({m_context.m_userName, m_context.m_password},
                                   m_context.m_vendorCode, m_context.m_machineId);
    task->m_secure = 1;
    task->m_port = 443;
    task->m_verb = u"GET";
    task->Start();
}

void LudoraDlg::OnUserInfo(const HttpTask& task) {
    const std::u16string text = task.ReplyText();
    LineReply reply = ReadLineReply(text, 6);
    if (!reply.ok) {
        return;
    }
    m_context.m_balance = reply.fields.Text(4);
    m_context.m_frozenBalance = reply.fields.Text(3);
    RefreshUserInfoLabel(true, false);
}

void LudoraDlg::OnHeartbeat(const HttpTask& task) {
    const std::u16string text = task.ReplyText();
    LineReply reply = ReadLineReply(text, 3);
    if (!reply.ok) {
        return;
    }
    auto* roll = static_cast<CRollTextUI*>(m_PaintManager.FindControl(u"rolltext"));
    if (roll == nullptr || reply.fields[2] == roll->GetText()) {
        return;
    }
    roll->EndRoll();
    roll->SetText(reply.fields[2]);
    roll->SetTextPadding(RECT{0, 10, 0, 0});
    roll->BeginRoll(ROLLTEXT_LEFT, 50, 60);
}

void LudoraDlg::RefreshUserInfoLabel(bool shown, bool forceVisible) {
    CControlUI* label = m_PaintManager.FindControl(u"lblUserInfo");
    if (label == nullptr) {
        return;
    }
    if (shown && !m_context.IsGuest()) {
        if (forceVisible) {
            label->SetVisible(true);
        }
        std::u16string text =
            Format("Hi %s, 账户彩金:%.2f元, 冻结彩金:%.2f元", m_context.m_userName,
                   ToDouble(m_context.m_balance), ToDouble(m_context.m_frozenBalance));
        label->SetText(text);
        label->SetToolTip(text);
    } else {
        label->SetVisible(false);
    }
}

void LudoraDlg::OpenWeb(std::u16string_view path) {
    OpenUrl(u"https://" + Host() + std::u16string(path));
}

void LudoraDlg::InPlay() {
    std::u16string& address = InPlayAddress();
    if (address.empty()) {
        CNetWait wait(Host(), u"/pcupdate/config.txt", 0, 1, 443, u"GET");
        const int result = wait.Run();
        if (result == kWaitCancelled) {
            return;
        }
        std::u16string error;
        if (result == kWaitCompleted) {
            address = FindInPlayAddress(wait.GetTask().ReplyText());
        } else {
            error = wait.GetTask().ErrorText();
        }
        if (address.empty()) {
            MessageBox(GetHWND(), error, u"获取信息失败，请联系客服", MB_OK | MB_ICONERROR);
            return;
        }
    }
    CNetWait wait(Host(), InPlaySignatureRequest({m_context.m_userName, m_context.m_password}), 0,
                  1, 443, u"GET");
    if (!wait.RunForReply(GetHWND())) {
        return;
    }
    const std::u16string text = wait.GetTask().ReplyText();
    LineReply reply = ReadLineReply(text, 3);
    if (!reply.ok) {
        MessageBox(GetHWND(), reply.failure, u"提示", MB_OK | MB_ICONWARNING);
        return;
    }
    OpenUrl(address + u"&username=QZQZ_" + m_context.m_userName + u"&sign=" + reply.fields.Text(2));
}

void LudoraDlg::Notify(TNotifyUI& msg) {
    if (msg.sType == u"windowinit") {
        OnWindowInit();
    } else if (msg.sType == u"click" && msg.pSender != nullptr) {
        OnClick(msg);
    } else if (msg.sType == u"itemselect") {
        if (CPKBase* board = Board(m_current)) {
            board->Notify(msg);
        }
    }
    WindowImplBase::Notify(msg);
}

void LudoraDlg::OnClick(TNotifyUI& msg) {
    const std::u16string name = msg.pSender->GetName();
    const bool guest = m_context.IsGuest();
    for (int i = 0; i < kBoardCount; ++i) {
        if (name == kBoardPages[i].button) {
            SelectBoard(i);
            return;
        }
    }
    if (name == u"btnMainWeb") {
        OpenWeb(u"");
    } else if (name == u"btnFinacialCenter") {
        OpenWeb(u"/FC/login.aspx");
    } else if (name == u"btnPromotion") {
        OpenWeb(u"/promotion/index.aspx");
    } else if (name == u"btnNews") {
        OpenWeb(u"/news");
    } else if (name == u"btnPhoneWebSite") {
        OpenWeb(u"/mobile.aspx");
    } else if (name == u"btnSuperAccount") {
        MessageBox(GetHWND(), u"此功能即将开放", u"提示", MB_OK);
    } else if (name == u"btnLogin") {
        if (guest) {
            Close(kMainRelogin);
        } else {
            RefreshCurrent(0);
            RequestUserInfo();
        }
    } else if (name == u"btnReload") {
        if (guest) {
            RefreshCurrent(0);
            RequestUserInfo();
        } else {
            Close(kMainExit);
        }
    } else if (name == u"btnExit") {
        Close(kMainExit);
    } else if (name == u"btnZD") {
        if (!guest) {
            InPlay();
        }
    } else if (name == u"btnUserInfo") {
        const bool wasOn = g_userInfoToggle;
        g_userInfoToggle = !wasOn;
        RefreshUserInfoLabel(!wasOn, true);
    } else if (name == u"btnEventsFilter" || name == u"btnEventsFilter2") {
        if (CPKBase* board = Board(m_current)) {
            board->ShowEventFilter();
        }
    } else if (name == u"btnMarquee") {
        CControlUI* roll = m_PaintManager.FindControl(u"rolltext");
        std::u16string text = roll != nullptr ? roll->GetText() : std::u16string();
        MessageBox(GetHWND(), text.empty() ? u"暂无数据" : text, u"提示",
                   MB_OK | MB_ICONINFORMATION);
    } else if (IsDialogButton(name)) {
        // Their dialogs (messages, chat, records, results, registration, help pages, the app
        // code) open from here once they exist.
    } else if (CPKBase* board = Board(m_current)) {
        board->Notify(msg);
    }
}

LRESULT LudoraDlg::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    bHandled = false;
    switch (uMsg) {
        case WM_CLOSE:
            if (wParam != kMainRelogin && MessageBox(GetHWND(), u"您确定要退出吗?", u"确认",
                                                     MB_YESNO | MB_ICONQUESTION) != IDYES) {
                bHandled = true;
            }
            break;
        case WM_TIMER:
            if (wParam == kTimerRefresh) {
                bHandled = true;
                // Disabled while a dialog of its own is open: no refresh under the dialog.
                if (IsWindowEnabled(GetHWND())) {
                    RefreshCurrent(1);
                    RequestUserInfo();
                }
            } else if (wParam == kTimerMaximize) {
                bHandled = true;
                KillTimer(GetHWND(), kTimerMaximize);
                Maximize();
            }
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
            if (lParam != 0) {
                bHandled = true;
                auto task = AdoptPayload<HttpTask>(lParam);
                if (task->Succeeded()) {
                    if (task->Tag() == kTagHeartbeat) {
                        OnHeartbeat(*task);
                    } else if (task->Tag() == kTagUserInfo) {
                        OnUserInfo(*task);
                    }
                }
            }
            break;
        default:
            break;
    }
    return 0;
}

}  // namespace ludora
