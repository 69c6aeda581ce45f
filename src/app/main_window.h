// The main window: the eleven market pages, balances, the scrolling notice fed by the
// heartbeat, and the buttons that lead to everything else.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/board_table.h"
#include "boards/board_base.h"
#include "net/client_settings.h"
#include "net/heartbeat.h"
#include "net/http_task.h"
#include "net/request_catalogue.h"
#include "net/user_context.h"
#include "ui/window.h"

namespace ludora {

inline constexpr std::int32_t kTagUserInfo = 5009;
inline constexpr UINT_PTR kTimerRefresh = 2019;  // board and balances every two minutes
inline constexpr UINT kRefreshIntervalMs = 120000;
inline constexpr UINT_PTR kTimerMaximize = 2020;  // once, half a second after the first show
inline constexpr UINT kMaximizeDelayMs = 500;
inline constexpr UINT_PTR kTimerRefreshState = 2021;  // the fetch time and countdown, each second
inline constexpr UINT kRefreshStateMs = 1000;
inline constexpr UINT kMsgFilterChanged = kMsgEventFilterChanged;  // 0x8083
inline constexpr UINT kMsgCenter = WM_USER + 2;
// Close codes.
inline constexpr UINT kMainRelogin = 10;  // a guest asked to log in
inline constexpr UINT kMainExit = 1;

// The keys that select the pages, in the order of the board table.
inline constexpr std::array<KeyChord, kBoardCount> kPageKeys = {
    Ctrl('1'), Ctrl('2'), Ctrl('3'), Ctrl('4'), Ctrl('5'),          Ctrl('6'),
    Ctrl('7'), Ctrl('8'), Ctrl('9'), Ctrl('0'), Ctrl(VK_OEM_MINUS),
};
// The main window's other keys: the current board fetched again, its event filter.
inline constexpr KeyChord kRefreshKey{VK_F5};
inline constexpr KeyChord kEventFilterKey{'F', kModControl | kModShift};
// The search box of the boards; Escape empties it.
inline constexpr KeyChord kSearchKey = Ctrl('F');
// Stars or unstars the selected row's match (a section header: its league).
inline constexpr KeyChord kFavouriteKey = Ctrl('D');
// The next odds format of the two-way boards (欧洲盘, 香港盘, 马来盘, 印尼盘, round again).
inline constexpr KeyChord kOddsFormatKey{'O', kModControl | kModShift};
// The option of the header that picks an odds format, in the order of kOddsFormats.
inline constexpr std::array<const char16_t*, 4> kOddsFormatOptions = {
    u"optionOddsDecimal", u"optionOddsHongKong", u"optionOddsMalay", u"optionOddsIndonesian"};
// The tooltip of the select button of page `page`: its key, then the main window's others.
std::u16string PageButtonTip(int page);

// A board is fetched again on selection when its last fetch is more than this old.
inline constexpr std::int64_t kBoardMaxAgeSeconds = 120;
// Whether selecting a board reloads it: fetched too long ago, or holding nothing.
bool BoardNeedsRefresh(std::int64_t lastFetch, bool hasSections, std::int64_t now);

// Where the main window opens when a frame was remembered: that frame while its top strip
// (where the title is) lies on one of the screens' work areas (`screens`, the primary one
// first), otherwise a frame of the same size, no larger than the primary area, centred on it.
// Nothing when no frame was remembered or there is no screen.
std::optional<RECT> PlaceRemembered(const std::optional<WindowPlacement>& saved,
                                    const std::vector<RECT>& screens);

// What the position bar says of the current board's data: when it was fetched and in how many
// seconds the next refresh comes; after a failed fetch, that it failed (and when) and the time
// of the data still shown. Times are seconds since 1970 shown in local time; 0 is none.
std::u16string RefreshStateText(std::int64_t fetchedAt, std::int64_t failedAt,
                                std::int64_t secondsToRefresh);

// "/pcupdate/config.txt": the rest of the first line that reads "zdurl=..." once surrounding
// white space is removed; empty when there is none.
std::u16string FindInPlayAddress(std::u16string_view config);

class LudoraDlg : public WindowImplBase {
public:
    explicit LudoraDlg(UserContext& context = UserContext::Get());
    ~LudoraDlg() override;

    std::u16string GetSkinFile() override { return u"UILudora.xml"; }
    LPCTSTR GetWindowClassName() const override { return u"LudoraDlg"; }
    void Notify(TNotifyUI& msg) override;
    // kRefreshKey, kEventFilterKey, kSearchKey (Escape empties the search), kFavouriteKey,
    // kOddsFormatKey, the page keys and the scroll keys.
    bool OnKey(const KeyChord& key) override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

    void SelectBoard(int index);
    int CurrentBoard() const { return m_current; }

    // The in-play address of this process, fetched once (tests reset it).
    static std::u16string& InPlayAddress();
    // The heartbeat's interval (tests shorten it before the window opens).
    static void SetHeartbeatInterval(std::chrono::milliseconds interval);

    // The board of page `index`, or nullptr while that board does not exist yet.
    CPKBase* Board(int index) const;

private:
    // main_window.cpp: start, clicks, messages.
    void OnWindowInit(TNotifyUI& msg);
    void OnClick(TNotifyUI& msg);
    void RefreshAll();  // the current board, then the balances

    // main_window_boards.cpp: the pages of the board table.
    void SetUpBoards(TNotifyUI& windowInit);
    // The page whose select button is `name`, or -1.
    static int PageOfButton(std::u16string_view name);
    void RefreshCurrent(int throttled);
    // Up, Down, PageUp, PageDown, Home and End scroll the current board's list.
    void ScrollCurrent(UINT key);
    void ShowEventFilter();
    void SetFilterButtonText();
    void ForwardToBoard(TNotifyUI& msg);
    // The search box: Ctrl+F puts the focus there, typing narrows the current board, Escape
    // empties it (false when there was nothing to clear and the box does not have the keys).
    void FocusSearch();
    void OnSearchTyped();
    bool ClearSearch();
    // The favourite matches of finished matches go (kept in the settings file).
    void DropFinishedFavourites();

    // main_window_account.cpp: balances, the user-information label, the notice ticker.
    void RequestUserInfo();
    void OnUserInfo(const HttpTask& task);
    void OnHeartbeat(const HttpTask& task);
    void RefreshUserInfoLabel(bool shown, bool forceVisible);
    void ToggleUserInfo();
    // The bet records on an unsettled list, over a bet dialog whose bet may have been lost.
    static void OpenUnsettledRecords(HWND owner, BetRecordList list);
    // The records dialogs, for logged-in users.
    void ShowBetRecords();
    void ShowAccountRecords();
    void ShowMarquee();

    // main_window_settings.cpp: the odds format, the remembered frame and board, the refresh
    // state of the position bar.
    void SetOddsFormat(OddsFormat format);
    void NextOddsFormat();
    void ShowOddsFormat();
    void RestorePlacement();
    void RememberPlacement();
    // Starts the two-minute refresh period again from now.
    void RestartRefreshPeriod();
    void ShowRefreshState();
    // The page the window opens on: the one shown last, else the parlay page.
    static int FirstPage();

    // main_window_links.cpp: the operator's web pages and the in-play link.
    // "https://" + the server host + `path`, in the user's browser.
    void OpenWeb(std::u16string_view path);
    void InPlay();
    std::u16string Host();

    UserContext& m_context;
    std::unique_ptr<Heartbeat> m_heartbeat;
    // One per page of "tabPK"; a page whose board does not exist yet stays empty.
    std::array<std::unique_ptr<CPKBase>, kBoardCount> m_boards;
    int m_current = -1;
    // When the current refresh period began (BoardNow), for the countdown.
    std::int64_t m_refreshPeriodStart = 0;
};

}  // namespace ludora
