/*
 * Shows one bet's match, choice and odds and sends the bet. As the amount is typed, it keeps a
 * potential-return label and, for a split line, a per-outcome settlement table up to date. The
 * opener sets the public fields before the modal run; window init writes them to the labels,
 * builds the table once and shows the return. Each change to the amount recomputes the return and
 * the table's amount column. Confirm checks the user, amount, balance and odds, then sends the
 * request and closes only when the server accepted it.
 */
#include "boards/single_bet_dlg.h"

#include <vector>

#include "access/placed_bets.h"
#include "access/request.h"
#include "base/text.h"
#include "domain/amounts.h"
#include "domain/bet_text.h"
#include "domain/settlement.h"
#include "domain/validation.h"
#include "net/protocol.h"
#include "net/request_catalogue.h"
#include "net/user_context.h"
#include "ui/container.h"
#include "ui/controls.h"
#include "ui/message_box.h"
#include "ui/notify_map.h"

namespace ludora {

namespace {

constexpr std::u16string_view kPromptCaption = u"提示";
// The outcome table beside the dialog's own column.
constexpr int kOutcomesWidth = 250;
// Result colours of the outcome table: wins and half wins, losses and half losses, and all other
// results.
constexpr DWORD kWinColour = 0xFF1E8E3E;
constexpr DWORD kLossColour = 0xFFD93025;
constexpr DWORD kSecondaryColour = 0xFF6B7785;

// A control missing from the layout is skipped.
void SetControlText(CPaintManagerUI& pm, std::u16string_view name, std::u16string_view text) {
    if (CControlUI* c = pm.FindControl(name)) {
        c->SetText(text);
    }
}

// The goal differences (or totals) of one row: "1", "≤ 0", "≥ 2".
std::u16string RowValues(const OutcomeRow& row) {
    // A row open below, or starting at 0 with a finite nonzero end, reads "≤ to"; a row open above
    // reads "≥ from"; any other row shows from alone. E.g. from -kOpen, to 0 gives "≤ 0"; from 2,
    // to kOpen gives "≥ 2"; from 1, to 1 gives "1".
    if (row.from == -OutcomeRow::kOpen ||
        (row.from == 0 && row.to != 0 && row.to != OutcomeRow::kOpen)) {
        return Format("≤ %d", row.to);
    }
    if (row.to == OutcomeRow::kOpen) {
        return Format("≥ %d", row.from);
    }
    return Format("%d", row.from);
}

// A positive width makes a fixed, centred cell; width 0 makes a right-aligned, padded cell taking
// the rest of the row, used for the amount column.
CLabelUI* AddCell(CContainerUI& row, std::u16string_view text, int width, DWORD colour) {
    auto* cell = new CLabelUI;
    row.Add(cell);
    if (width > 0) {
        cell->SetAttribute(u"width", Format("%d", width));
    }
    cell->SetAttribute(u"align", width > 0 ? u"center" : u"right");
    if (width == 0) {
        cell->SetAttribute(u"textpadding", u"0,0,8,0");
    }
    cell->SetTextColor(colour);
    cell->SetText(text);
    return cell;
}

}  // namespace

CSingleBetDlg::CSingleBetDlg() : m_strXml(u"UISingleBet.xml") {}

void CSingleBetDlg::Notify(TNotifyUI& msg) {
    // The table is built only here, and the return shown for the amount field's starting text; the
    // base handler runs after this dialog's own handling.
    if (msg.sType == u"windowinit") {
        SetControlText(m_PaintManager, u"lblMatchInfo", m_matchText);
        SetControlText(m_PaintManager, u"lblChoice", u"您的选择: " + m_choice);
        SetControlText(m_PaintManager, u"lblOdd", OddsLabel());
        BuildOutcomes();
        ShowReturn();
    } else {
        static const ClickMap<CSingleBetDlg> kClicks{
            {u"btnCancel", [](CSingleBetDlg& dlg) { dlg.Close(IDCANCEL); }},
            {u"btnConfirm", &CSingleBetDlg::SendBet},
        };
        static const NotifyMap<CSingleBetDlg> kEdits{u"textchanged",
                                                     {{u"editAmount", &CSingleBetDlg::ShowReturn}}};
        // A message handled as a click is not offered to the text-change map; each edit of the
        // amount recomputes the return.
        if (!kClicks.Dispatch(*this, msg)) {
            kEdits.Dispatch(*this, msg);
        }
    }
    WindowImplBase::Notify(msg);
}

std::u16string CSingleBetDlg::OddsLabel() const {
    std::u16string label = u"赔率: ";
    // Offers and the decimal format show the displayed odds as given; other formats convert from
    // net and displayed odds and name the format.
    if (m_mode != kSingleBetMode || m_oddsFormat == OddsFormat::Decimal) {
        return label + m_displayedOdds;
    }
    label += OddsInFormat(m_oddsFormat, m_netOdds, m_displayedOdds);
    label += u" (";
    label += OddsFormatName(m_oddsFormat);
    return label + u")";
}

std::u16string CSingleBetDlg::BetRequestPath(int amount) const {
    const UserContext& context = UserContext::Get();
    const Credentials user{context.m_userName, context.m_password};
    if (m_mode == kTakeOfferMode) {
        return TakeOfferRequest(user, m_betItemId, amount);
    }
    // A single bet sends the item id padded to ten digits, the odds code of the net odds and the
    // amount padded to six digits (50 becomes "000050"); an offer sends its id and the plain
    // amount.
    return SingleBetRequest(user, ZeroPad(m_betItemId, 10), OddsCode(m_netOdds),
                            Format("%06d", amount));
}

std::int64_t CSingleBetDlg::OddsThousandthsOfBet() const {
    if (m_mode == kTakeOfferMode) {
        // Takes 1000 for the stake off the displayed odds in thousandths: if 1.850 gives 1850, the
        // bet is made at 850.
        return static_cast<std::int64_t>(OddsThousandths(ToDouble(m_displayedOdds))) - 1000;
    }
    return OddsThousandths(ToDouble(m_netOdds));
}

std::optional<int> CSingleBetDlg::TypedAmount() {
    const CControlUI* edit = m_PaintManager.FindControl(u"editAmount");
    if (edit == nullptr) {
        return std::nullopt;
    }
    const std::optional<int> amount = BetAmount(edit->GetText());
    // An amount over the balance counts as none, so the return stays hidden until the amount is
    // affordable.
    if (!amount || *amount > ToDouble(UserContext::Get().m_balance)) {
        return std::nullopt;
    }
    return amount;
}

void CSingleBetDlg::BuildOutcomes() {
    const int sport = ToInt(m_line.sportCode);
    // An empty bet kind becomes -1 and HasSplitLine decides; without the table controls, nothing
    // is built or widened.
    const int kind = m_line.betKind.empty() ? -1 : ToInt(m_line.betKind);
    const std::int64_t selection = ToInt(m_line.selection);
    auto* list = dynamic_cast<CContainerUI*>(m_PaintManager.FindControl(u"listOutcomes"));
    CControlUI* panel = m_PaintManager.FindControl(u"layOutcomes");
    if (list == nullptr || panel == nullptr || !HasSplitLine(sport, kind, selection)) {
        return;
    }
    // Kind 0 uses handicap rows; other kinds use over/under rows, with a separate head word for
    // kind 6.
    const bool handicap = kind == 0;
    const std::vector<OutcomeRow> rows =
        handicap ? HandicapOutcomes(sport, selection) : OverUnderOutcomes(selection);
    if (rows.empty()) {
        return;
    }
    const std::u16string lineWords =
        handicap ? FootballHandicapText(m_line.selection) : LineText(m_line.selection, true);
    SetControlText(m_PaintManager, u"lblOutcomeTitle", u"结算一览: " + lineWords);
    SetControlText(m_PaintManager, u"lblOutcomeHead",
                   handicap ? u"净胜球" : (kind == 6 ? u"总得分" : u"总进球"));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto* row = new CHorizontalLayoutUI;
        list->Add(row);
        row->SetAttribute(u"height", u"26");
        row->SetBkColor(i % 2 == 0 ? 0xFFFFFFFF : 0xFFF4F7FB);
        const int result = rows[i].result;
        const DWORD colour = result == kSettleWin || result == kSettleHalfWin ? kWinColour
                             : result == kSettleLose || result == kSettleHalfLose
                                 ? kLossColour
                                 : kSecondaryColour;
        AddCell(*row, RowValues(rows[i]), 84, 0xFF1F2933);
        AddCell(*row, ResultWord(Format("%d", result), true), 64, colour)
            ->SetUserData(Format("%d", result));
        AddCell(*row, u"", 0, colour);
    }
    panel->SetVisible(true);
    m_hasOutcomes = true;
    const SIZE size = m_PaintManager.GetClientSize();
    // Safe only once per dialog: each call would add rows again and widen the client by another
    // scaled kOutcomesWidth.
    ResizeClient(size.cx + m_PaintManager.Scale(kOutcomesWidth), size.cy);
}

void CSingleBetDlg::ShowReturn() {
    const std::optional<int> amount = TypedAmount();
    const std::int64_t odds = OddsThousandthsOfBet();
    if (CControlUI* label = m_PaintManager.FindControl(u"lblReturn")) {
        label->SetText(amount ? PotentialReturnText(*amount, odds) : u"");
        label->SetVisible(amount.has_value());
    }
    if (!m_hasOutcomes) {
        return;
    }
    auto* list = dynamic_cast<CContainerUI*>(m_PaintManager.FindControl(u"listOutcomes"));
    for (int i = 0; list != nullptr && i < list->GetCount(); ++i) {
        auto* row = dynamic_cast<CContainerUI*>(list->GetItemAt(i));
        if (row == nullptr || row->GetCount() < 3) {
            continue;
        }
        std::u16string text;
        if (amount) {
            // Net is in cents: 1234 shows "+12.34", -5000 "-50.00", and zero "0.00" without a
            // sign. With no usable amount, every amount cell is cleared.
            const std::int64_t net =
                NetCents(*amount, ToInt(row->GetItemAt(1)->GetUserData()), odds);
            text = net == 0 ? std::u16string(u"0.00")
                            : Format("%+.2f", static_cast<double>(net) / 100.0);
        }
        row->GetItemAt(2)->SetText(text);
    }
}

void CSingleBetDlg::SendBet() {
    const UserContext& context = UserContext::Get();
    if (context.IsGuest()) {
        MessageBox(GetHWND(), u"游客模式无法进行投注,请登陆", kPromptCaption, MB_OK);
        return;
    }
    std::u16string text;
    if (CControlUI* edit = m_PaintManager.FindControl(u"editAmount")) {
        text = edit->GetText();
    }
    const std::optional<int> amount = BetAmount(text);
    if (!amount) {
        MessageBox(GetHWND(), u"请输入正确的金额", kPromptCaption, MB_ICONEXCLAMATION);
        return;
    }
    if (*amount > ToDouble(context.m_balance)) {
        MessageBox(GetHWND(), u"投注彩金不能超过可用金", kPromptCaption, MB_ICONEXCLAMATION);
        return;
    }
    // Offers skip this check, as their net odds are not given.
    if (m_mode != kTakeOfferMode && !UsableOdds(m_netOdds)) {
        MessageBox(GetHWND(), kUnusableOddsText, kPromptCaption, MB_ICONEXCLAMATION);
        return;
    }

    // The server is the one found for the board's window, which owns this dialog.
    const Reply sent = RunUnderWait(GetOwner(), ServerRequest(BetRequestPath(*amount)));
    if (!sent.Completed()) {
        // A failed or cancelled wait: the bet may have reached the server. The amount stays
        // typed: the user looks at the unsettled bets before trying again.
        ShowUncertainBetFailure(GetHWND(), sent,
                                m_mode == kTakeOfferMode ? BetRecordList::kUnsettledPeer
                                                         : BetRecordList::kUnsettledSingle);
        return;
    }
    const StatusReply reply = ReadStatusReply(sent.Text());
    if (reply.ok) {
        // The owner is told of the accepted bet before the server's message is shown; only then
        // does the dialog close.
        AnnounceBetAccepted(GetOwner());
        MessageBox(GetHWND(), reply.text, kPromptCaption, MB_ICONINFORMATION);
        Close(IDOK);
    } else {
        // A refused bet leaves the dialog open with the amount for another try.
        MessageBox(GetHWND(), reply.text, kPromptCaption, MB_ICONEXCLAMATION);
    }
}

}  // namespace ludora
