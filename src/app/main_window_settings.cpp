// The main window's preferences: the odds format of the two-way boards, the frame, maximised
// state and page it had last time, and the fetch time with its countdown in the position bar.
#include <algorithm>
#include <ctime>

#include "app/main_window.h"
#include "base/local_time.h"
#include "base/text.h"
#include "ui/window_geometry.h"

namespace ludora {

namespace {

// How much of the remembered title strip must lie on a screen to use the frame as it was.
constexpr int kTitleStrip = 40;
// Keeps the window's preferences in the shared ClientSettings. A new odds format is saved and
// redraws the two-way boards. RestorePlacement and RememberPlacement move the frame, the maximised
// flag and the last page between the window and the settings. The position bar's countdown is
// worked out from m_refreshPeriodStart. RestartRefreshPeriod sets kTimerRefresh and that start
// time together, so the countdown follows the timer.
constexpr int kMinVisibleWidth = 120;
constexpr int kMinVisibleHeight = 20;

constexpr std::u16string_view kStateColour = u"#FF6B7785";
constexpr std::u16string_view kFailedColour = u"#FFD93025";

// Turns seconds since 1970 into local HH:MM:SS, or dashes when the conversion fails.
std::u16string LocalClock(std::int64_t seconds) {
    const auto when = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!LocalTime(when, local)) {
        return u"--:--:--";
    }
    return Format("%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
}

}  // namespace

std::optional<RECT> PlaceRemembered(const std::optional<WindowPlacement>& saved,
                                    const std::vector<RECT>& screens) {
    if (!saved || screens.empty()) {
        return std::nullopt;
    }
    const RECT frame{saved->left, saved->top, saved->left + saved->width,
                     saved->top + saved->height};
    // Only the top kTitleStrip pixels count. The frame is kept when that strip overlaps some work
    // area by at least 120 by 20. Example: a screen spanning 0..1920, and a frame at left 1800:
    // the overlap is 120 wide, so it is kept. At left 1801 it is 119, so the frame is recentred.
    const RECT strip{frame.left, frame.top, frame.right, frame.top + kTitleStrip};
    for (const RECT& area : screens) {
        RECT seen{};
        if (IntersectRect(seen, strip, area) && seen.right - seen.left >= kMinVisibleWidth &&
            seen.bottom - seen.top >= kMinVisibleHeight) {
            return frame;
        }
    }
    // Example: a saved 2000×900 frame with primary 0,0,1920,1040 becomes width 1920 and height
    // 900, at left 0 and top (1040−900)/2 = 70.
    const RECT& primary = screens.front();
    const int width = std::min(saved->width, static_cast<int>(primary.right - primary.left));
    const int height = std::min(saved->height, static_cast<int>(primary.bottom - primary.top));
    const int left = primary.left + (primary.right - primary.left - width) / 2;
    const int top = primary.top + (primary.bottom - primary.top - height) / 2;
    return RECT{left, top, left + width, top + height};
}

std::u16string RefreshStateText(std::int64_t fetchedAt, std::int64_t failedAt,
                                std::int64_t secondsToRefresh) {
    std::u16string text;
    // A failure takes precedence. The time of the data still shown is added only if an earlier
    // fetch succeeded.
    if (failedAt != 0) {
        text = u"刷新失败 " + LocalClock(failedAt);
        if (fetchedAt != 0) {
            text += u" · 显示 " + LocalClock(fetchedAt) + u" 的数据";
        }
    } else if (fetchedAt != 0) {
        text = u"更新于 " + LocalClock(fetchedAt);
    }
    if (!text.empty()) {
        text += u" · ";
    }
    // A late timer would give a negative count; it shows as 0.
    return text +
           Format("%d秒后刷新", static_cast<int>(std::max<std::int64_t>(secondsToRefresh, 0)));
}

int LudoraDlg::FirstPage() {
    const int page = CurrentSettings().lastBoard;
    // A saved page outside the table, or none, falls back to page 0.
    return page >= 0 && page < kBoardCount ? page : 0;
}

void LudoraDlg::SetOddsFormat(OddsFormat format) {
    ClientSettings& settings = CurrentSettings();
    if (settings.oddsFormat != format) {
        settings.oddsFormat = format;
        SaveCurrentSettings();
        // Every two-way board shows its rows again in the new format; the others are as they
        // were. A board without data stays empty (and silent).
        for (int page = 0; page < kBoardCount; ++page) {
            CPKBase* board = Board(page);
            // Only two-way boards that hold data and have m_busy zero are rebuilt now.
            if (kBoardTable[static_cast<std::size_t>(page)].twoWayOdds && board != nullptr &&
                board->HasSections() && board->m_busy == 0) {
                board->BuildList();
            }
        }
    }
    // Runs even when the format is unchanged, so the option buttons always match the setting.
    ShowOddsFormat();
}

void LudoraDlg::NextOddsFormat() {
    const OddsFormat now = CurrentSettings().oddsFormat;
    std::size_t next = 0;
    for (std::size_t i = 0; i < kOddsFormats.size(); ++i) {
        if (kOddsFormats[i] == now) {
            // Example with four formats: the current one at index 3 gives (3+1) % 4 = 0. A format
            // not in the list leaves next at 0.
            next = (i + 1) % kOddsFormats.size();
        }
    }
    SetOddsFormat(kOddsFormats[next]);
}

void LudoraDlg::ShowOddsFormat() {
    const OddsFormat now = CurrentSettings().oddsFormat;
    const std::u16string tip = u"双向盘(让球、大小、单双)的赔率显示方式  " +
                               KeyName(kOddsFormatKey) + u" 切换\n投注金额与结算不受影响";
    for (std::size_t i = 0; i < kOddsFormats.size(); ++i) {
        if (auto* option =
                dynamic_cast<COptionUI*>(m_PaintManager.FindControl(kOddsFormatOptions[i]))) {
            option->Selected(kOddsFormats[i] == now, false);
            option->SetToolTip(tip);
        }
    }
}

void LudoraDlg::RestorePlacement() {
    const ClientSettings& settings = CurrentSettings();
    if (const std::optional<RECT> frame = PlaceRemembered(settings.window, ScreenWorkAreas())) {
        MoveWindowFrame(*this, *frame);
    }
    if (settings.maximised) {
        Maximize();
    }
}

void LudoraDlg::RememberPlacement() {
    ClientSettings& settings = CurrentSettings();
    const RECT frame = NormalFrameOf(*this);
    // A frame with zero or negative size keeps the previously saved placement.
    if (frame.right > frame.left && frame.bottom > frame.top) {
        settings.window = WindowPlacement{frame.left, frame.top, frame.right - frame.left,
                                          frame.bottom - frame.top};
    }
    settings.maximised = IsWindowMaximized(*this);
    // Before any page is selected m_current is −1, and the saved page stays as it was.
    if (m_current >= 0) {
        settings.lastBoard = m_current;
    }
    SaveCurrentSettings();
}

void LudoraDlg::RestartRefreshPeriod() {
    SetTimer(GetHWND(), kTimerRefresh, kRefreshIntervalMs);
    m_refreshPeriodStart = BoardNow();
    ShowRefreshState();
}

void LudoraDlg::ShowRefreshState() {
    CControlUI* label = m_PaintManager.FindControl(u"lblRefreshState");
    const CPKBase* board = Board(m_current);
    if (label == nullptr) {
        return;
    }
    if (board == nullptr) {
        label->SetText(u"");
        return;
    }
    // Example: a period starting at 1000, with now 1083, gives 1000 + 120 − 1083 = 37 seconds
    // left.
    const std::int64_t left =
        m_refreshPeriodStart + static_cast<std::int64_t>(kRefreshIntervalMs / 1000) - BoardNow();
    const std::int64_t failed = board->GetFailedFetchTime();
    label->SetText(RefreshStateText(board->GetLastFetchTime(), failed, left));
    // The failure colour shows while the board's last fetch has failed; otherwise the normal state
    // colour is used.
    label->SetAttribute(u"textcolor", failed != 0 ? kFailedColour : kStateColour);
}

}  // namespace ludora
