// What follows a bet request besides the server's answer: the balances fetched again once a
// bet was accepted, and the warning when a network failure hides whether it was.
#pragma once

#include <functional>
#include <string_view>

#include "access/request.h"
#include "net/request_catalogue.h"
#include "ui/ui_base.h"

namespace ludora {

// Posted to the main window after the server accepted a bet: it fetches the balances again
// (4012) so that the header shows what the bet took without waiting for its timer.
inline constexpr UINT kMsgBetAccepted = WM_APP + 0x91;
void AnnounceBetAccepted(HWND mainWindow);

// Opens the bet records on one of the unsettled lists, modal over `owner`. The main window
// installs it while it lives; without it the warning below only warns.
using UnsettledRecordsOpener = std::function<void(HWND owner, BetRecordList list)>;
void SetUnsettledRecordsOpener(UnsettledRecordsOpener opener);

// The "网络连接失败" box of a bet request that failed on the network. The request may have
// reached the server and been accepted before the connection broke, so the box says so and
// offers to open the unsettled list where such a bet shows (yes opens it) before the user
// tries again. Returns whether the list was opened.
bool ShowUncertainBetFailure(HWND owner, const Reply& reply, BetRecordList unsettled);

// The warning of that box, after the network layer's own error text, and its question.
inline constexpr std::u16string_view kUncertainBetText =
    u"投注请求已经发出, 但没有收到服务器的答复, 这笔投注可能已被接受。"
    u"为免重复投注, 请先查看未结注单, 再决定是否重新投注。";
inline constexpr std::u16string_view kOpenUnsettledQuestion = u"现在查看未结注单吗?";

}  // namespace ludora
