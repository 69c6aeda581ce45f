/*
 * Holds the helpers that the bet dialogs share. Stake checks come in two forms: with a message for
 * confirming, and silent for the live potential-return label. The same entries map, keyed by each
 * option's user data, feeds the return label and the chosen bet. The usual order is
 * `ReadChosenBet`, then building the request path, then `SendBet`. `SendBet` reports whether the
 * bet was accepted, refused, or left uncertain.
 */
#include "betentry/stake.h"

#include "access/placed_bets.h"
#include "access/request.h"
#include "base/text.h"
#include "betentry/correct_score_dlg.h"
#include "domain/amounts.h"
#include "domain/bet_text.h"
#include "domain/settlement.h"
#include "domain/validation.h"
#include "net/protocol.h"
#include "net/user_context.h"
#include "ui/container.h"
#include "ui/controls.h"
#include "ui/message_box.h"
#include "ui/window.h"

namespace ludora {

namespace {
constexpr std::u16string_view kPromptCaption = u"提示";
}  // namespace

// Only a stake above the balance is refused. With a balance of 500, a stake of 500 passes and 501
// shows the message.
std::optional<int> CheckStake(HWND window, std::u16string_view text) {
    const std::optional<int> amount = BetAmount(text);
    if (!amount) {
        MessageBox(window, u"请输入正确的金额", kPromptCaption, MB_ICONEXCLAMATION);
        return std::nullopt;
    }
    if (*amount > ToDouble(UserContext::Get().m_balance)) {
        MessageBox(window, u"投注彩金不能超过可用金", kPromptCaption, MB_ICONEXCLAMATION);
        return std::nullopt;
    }
    return amount;
}

// Same rules as `CheckStake` but with no message, so it can run on every keystroke.
std::optional<int> TypedStake(std::u16string_view text) {
    const std::optional<int> amount = BetAmount(text);
    if (!amount || *amount > ToDouble(UserContext::Get().m_balance)) {
        return std::nullopt;
    }
    return amount;
}

// The label is emptied and hidden when there is no valid stake, no pick, or the pick has no net
// odds in `entries`.
void ShowPotentialReturn(CControlUI* label, std::optional<int> stake, const COptionUI* pick,
                         const std::map<std::u16string, std::map<int, std::u16string>>& entries) {
    if (label == nullptr) {
        return;
    }
    const std::u16string* netOdds = nullptr;
    if (pick != nullptr) {
        const auto entry = entries.find(pick->GetUserData());
        if (entry != entries.end()) {
            const auto odds = entry->second.find(kEntryNetOdds);
            if (odds != entry->second.end()) {
                netOdds = &odds->second;
            }
        }
    }
    if (!stake || netOdds == nullptr) {
        label->SetText(u"");
        label->SetVisible(false);
        return;
    }
    // The odds the bet sends: its odds code is these thousandths.
    label->SetText(PotentialReturnText(*stake, OddsThousandths(ToDouble(*netOdds))));
    label->SetVisible(true);
}

// Examples: "1|x\nA|B" gives the lines {"1|x", "A|B"}. "0|busy" sets `error` to "busy". A reply
// shorter than two characters sets `kNoDataText`. The status line stays at index 0, so callers
// start reading at 1.
std::optional<std::vector<std::u16string>> ReplyLines(std::u16string_view reply,
                                                      std::u16string& error) {
    if (reply.size() < 2) {
        error = kNoDataText;
        return std::nullopt;
    }
    if (reply.substr(0, 2) != u"1|") {
        error = reply.substr(2);
        return std::nullopt;
    }
    std::vector<std::u16string> lines;
    for (std::u16string_view line : Split(reply, u'\n')) {
        lines.emplace_back(line);
    }
    // A "1|" reply with no newline is a status line with no records.
    if (lines.size() < 2) {
        error = kNoRecordsText;
        return std::nullopt;
    }
    return lines;
}

// Searches depth first in child order and returns the first selected option. Non-option children
// are searched as containers; controls that are not containers give nullptr.
COptionUI* FirstSelectedOption(CControlUI* container) {
    auto* parent = dynamic_cast<CContainerUI*>(container);
    if (parent == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < parent->GetCount(); ++i) {
        CControlUI* item = parent->GetItemAt(i);
        if (item == nullptr) {
            continue;
        }
        if (std::u16string_view(item->GetClass()) == u"OptionUI") {
            auto* option = static_cast<COptionUI*>(item);
            if (option->IsSelected()) {
                return option;
            }
        } else if (COptionUI* inner = FirstSelectedOption(item)) {
            return inner;
        }
    }
    return nullptr;
}

// Checks run in this order: guest, controls, stake, pick, entry, odds. Only missing controls or a
// missing entry return without a message.
std::optional<ChosenBet> ReadChosenBet(
    WindowImplBase& dialog, std::u16string_view containerName,
    const std::map<std::u16string, std::map<int, std::u16string>>& entries) {
    if (UserContext::Get().IsGuest()) {
        MessageBox(dialog.GetHWND(), u"游客模式无法进行投注,请登陆", kPromptCaption, MB_OK);
        return std::nullopt;
    }
    CPaintManagerUI& pm = dialog.GetPaintManager();
    CControlUI* container = pm.FindControl(containerName);
    CControlUI* edit = pm.FindControl(u"editAmount");
    if (container == nullptr || edit == nullptr) {
        return std::nullopt;
    }
    const std::optional<int> amount = CheckStake(dialog.GetHWND(), edit->GetText());
    if (!amount) {
        return std::nullopt;
    }
    const COptionUI* pick = FirstSelectedOption(container);
    if (pick == nullptr) {
        MessageBox(dialog.GetHWND(), u"请选择投注内容", kPromptCaption, MB_ICONEXCLAMATION);
        return std::nullopt;
    }
    const auto entry = entries.find(pick->GetUserData());
    if (entry == entries.end() || !entry->second.contains(kEntryBetItemId) ||
        !entry->second.contains(kEntryNetOdds)) {
        return std::nullopt;
    }
    if (!UsableOdds(entry->second.at(kEntryNetOdds))) {
        MessageBox(dialog.GetHWND(), kUnusableOddsText, kPromptCaption, MB_ICONEXCLAMATION);
        return std::nullopt;
    }
    // The bet item id is zero-padded to 10 characters and the amount to six digits, so 150 becomes
    // "000150".
    return ChosenBet{ZeroPad(entry->second.at(kEntryBetItemId), 10),
                     OddsCode(entry->second.at(kEntryNetOdds)), Format("%06d", *amount)};
}

BetOutcome SendBet(const WindowImplBase& dialog, std::u16string path, BetRecordList unsettled) {
    // The server is the one found for the board's window, which owns the dialog.
    const Reply sent = RunUnderWait(dialog.GetOwner(), ServerRequest(std::move(path)));
    const HWND window = dialog.GetHWND();
    // A request that did not complete may still have placed the bet. So it is reported as
    // uncertain and the unsettled list to check is named.
    if (!sent.Completed()) {
        ShowUncertainBetFailure(window, sent, unsettled);
        return BetOutcome::Uncertain;
    }
    const std::u16string reply = sent.Text();
    if (reply.empty()) {
        MessageBox(window, kNoDataText, kPromptCaption, MB_ICONEXCLAMATION);
        return BetOutcome::Refused;
    }
    const ReplyFields fields = Split(reply, u'|');
    if (fields.size() < 2) {
        MessageBox(window, kBadFormatText, kPromptCaption, MB_ICONEXCLAMATION);
        return BetOutcome::Refused;
    }
    // A reply like "0|reason" shows the reason and counts as a refusal.
    if (fields[0] != u"1") {
        MessageBox(window, fields[1], kPromptCaption, MB_ICONEXCLAMATION);
        return BetOutcome::Refused;
    }
    // The owner is told of the bet before the confirmation box blocks.
    AnnounceBetAccepted(dialog.GetOwner());
    MessageBox(window, fields[1], kPromptCaption, MB_ICONINFORMATION);
    return BetOutcome::Accepted;
}

}  // namespace ludora
