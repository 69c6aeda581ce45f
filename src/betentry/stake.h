// What the correct-score and the outright bet dialogs share: the stake check, the selection
// lists' loading checks, and sending a bet with the server's answer shown.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/request_catalogue.h"
#include "ui/ui_base.h"

namespace ludora {

class CControlUI;
class COptionUI;
class WindowImplBase;

// The stake typed in `text`: two to six digits, 10 to 999999, not above the available balance
// of the user context. Otherwise the user is told why ("请输入正确的金额" or
// "投注彩金不能超过可用金") in a box over `window` and nothing comes back.
std::optional<int> CheckStake(HWND window, std::u16string_view text);

// The stake typed in `text` when it is one a bet would send (the checks of CheckStake, without
// telling anyone); nothing otherwise.
std::optional<int> TypedStake(std::u16string_view text);

// Shows "可赢 X 元" in `label` for `stake` on the option `pick` whose net odds the selection
// table `entries` holds (under kEntryNetOdds, as the bet sends them); hides the label when
// there is no stake or no such pick.
void ShowPotentialReturn(CControlUI* label, std::optional<int> stake, const COptionUI* pick,
                         const std::map<std::u16string, std::map<int, std::u16string>>& entries);

// The common checks of an odds or selection list reply before its lines are read: on failure
// `error` holds the text to show. On success the reply's lines, the status line first.
std::optional<std::vector<std::u16string>> ReplyLines(std::u16string_view reply,
                                                      std::u16string& error);

// The first selected option among the descendants of `container`, in layout order.
COptionUI* FirstSelectedOption(CControlUI* container);

// What a selection dialog's bet sends: the chosen entry's bet item id (ten digits), its odds
// code and the stake (six digits).
struct ChosenBet {
    std::u16string betItemId, oddsCode, amount;
};

// The checks before a selection dialog sends its bet, each telling the user why it stops: not
// a guest, a valid stake in "editAmount", an option chosen under the control `containerName`
// whose entry in `entries` has its bet item id and net odds, odds a bet can be sent at.
std::optional<ChosenBet> ReadChosenBet(
    WindowImplBase& dialog, std::u16string_view containerName,
    const std::map<std::u16string, std::map<int, std::u16string>>& entries);

// How a bet ended.
enum class BetOutcome { Accepted, Refused, Uncertain };

// Sends the bet `path` for the server of `dialog`'s owner under the wait indicator and tells the
// user the server's answer: accepted (information box with its text; the owner then fetches
// the balances again), refused (warning with its text), a reply that is empty ("暂无数据!") or
// has a single field ("服务器返回信息格式错误"). Without an answer (a network failure, or a
// wait cancelled while the request was on its way) the bet may still have been accepted: the
// "网络连接失败" box says so and offers to open the `unsettled` list.
BetOutcome SendBet(const WindowImplBase& dialog, std::u16string path, BetRecordList unsettled);

}  // namespace ludora
