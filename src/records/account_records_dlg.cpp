/*
 * Runs the account records dialog. On "windowinit" it sets the start date one day back, draws the
 * balance line and queries. Each query sends two server requests in turn. The movements reply goes
 * through ReadAccountMovements into the row store behind "listAR". The user-information reply goes
 * through ReadAccountBalances into the shared UserContext balances, and the balance line is then
 * redrawn. The free reading functions know only the reply format and touch no controls;
 * ParseMovements and ReadBalances put the results on screen and return 1 or 0.
 */
#include "records/account_records_dlg.h"

#include <cmath>

#include "access/request.h"
#include "base/text.h"
#include "domain/account_entries.h"
#include "domain/dates.h"
#include "net/protocol.h"
#include "net/request_catalogue.h"
#include "net/user_context.h"
#include "records/record_dates.h"
#include "records/record_export.h"
#include "records/record_lists.h"
#include "ui/header_sort.h"
#include "ui/message_box.h"
#include "ui/notify_map.h"

namespace ludora {

namespace {

constexpr std::u16string_view kPrompt = u"提示";

}  // namespace

CAccountRecordsDlg::CAccountRecordsDlg() : m_strXml(u"UIAccountRecords.xml") {}

void CAccountRecordsDlg::Notify(TNotifyUI& msg) {
    if (msg.sType == u"windowinit") {
        Init();
    } else if (msg.sType == u"headerclick") {
        SortListByHeader(msg.pSender);
    } else {
        // The table is built once for every dialog of this class. Its entries take the dialog as
        // an argument, so they capture no instance.
        static const ClickMap<CAccountRecordsDlg> kClicks{
            {u"btnQuery", &CAccountRecordsDlg::Query},
            {u"btnClose", [](CAccountRecordsDlg& dlg) { dlg.Close(IDOK); }},
            {u"btnExport",
             [](CAccountRecordsDlg& dlg) {
                 ExportRecords(dlg.GetHWND(),
                               dynamic_cast<CListUI*>(dlg.GetPaintManager().FindControl(u"listAR")),
                               u"查账");
             }},
        };
        kClicks.Dispatch(*this, msg);
    }
    // Every notification, handled here or not, also goes on to the base class.
    WindowImplBase::Notify(msg);
}

void CAccountRecordsDlg::Init() {
    if (auto* from = dynamic_cast<CDateTimeUI*>(m_PaintManager.FindControl(u"dtFrom"))) {
        // 86400 seconds puts the start one day before now. The end date keeps the skin's value.
        from->SetTime(LocalTimeBeforeNow(86400));
    }
    ShowBalanceLine();
    Query();
}

void CAccountRecordsDlg::ShowBalanceLine() {
    if (CControlUI* label = m_PaintManager.FindControl(u"lblAccountInfo")) {
        const UserContext& context = UserContext::Get();
        // The balances are kept as the server's text and turned into numbers only here: a balance
        // of "12.5" shows as 12.50.
        label->SetText(Format("%s 账户彩金:%.2f元, 冻结彩金:%.2f元", context.m_userName,
                              ToDouble(context.m_balance), ToDouble(context.m_frozenBalance)));
    }
}

void CAccountRecordsDlg::Query() {
    auto* list = dynamic_cast<CListUI*>(m_PaintManager.FindControl(u"listAR"));
    if (list == nullptr) {
        return;
    }
    // The old rows go before the date pickers are checked, so a query that stops early still
    // leaves an empty list.
    list->RemoveAll();
    m_rows.Clear();
    auto* from = dynamic_cast<CDateTimeUI*>(m_PaintManager.FindControl(u"dtFrom"));
    auto* to = dynamic_cast<CDateTimeUI*>(m_PaintManager.FindControl(u"dtTo"));
    if (from == nullptr || to == nullptr) {
        return;
    }
    const auto range = QueryRange(from->GetTime(), to->GetTime());
    if (!range) {
        MessageBox(GetHWND(), kRangeTooLongText, kPrompt, MB_ICONEXCLAMATION);
        return;
    }
    const UserContext& context = UserContext::Get();
    const Credentials user{context.m_userName, context.m_password};
    const HWND owner = GetHWND();

    // The balances are requested even when the movements request failed, so every query refreshes
    // the balance line.
    const Reply movements =
        RunUnderWait(owner, ServerRequest(AccountRecordsRequest(user, range->start, range->end)));
    // `error` is shared by both replies. Every failure path of the readers sets it, so an earlier
    // message never shows under the second reply.
    std::u16string error;
    // A reply that is neither Completed nor Failed shows no message.
    if (movements.Completed()) {
        if (ParseMovements(movements.Text(), error) == 0) {
            MessageBox(owner, error, kPrompt, MB_ICONEXCLAMATION);
        }
    } else if (movements.Failed()) {
        ShowNetworkFailure(owner, movements);
    }

    const Reply balances = RunUnderWait(
        owner, ServerRequest(UserInfoRequest(user, context.m_vendorCode, context.m_machineId)));
    if (balances.Completed()) {
        if (ReadBalances(balances.Text(), error) == 0) {
            MessageBox(owner, error, kPrompt, MB_ICONEXCLAMATION);
        }
    } else if (balances.Failed()) {
        ShowNetworkFailure(owner, balances);
    }
}

std::optional<std::vector<AccountMovement>> ReadAccountMovements(std::u16string_view reply,
                                                                 std::u16string& error) {
    // Fewer than two characters cannot hold the "1|" status prefix.
    if (reply.size() < 2) {
        error = kNoDataText;
        return std::nullopt;
    }
    // Any other status means the rest after the first two characters is the server's message:
    // "0|expired" gives "expired".
    if (!reply.starts_with(u"1|")) {
        error = reply.substr(2);
        return std::nullopt;
    }
    // The first line carries the status. Each later line is one movement: time, kind, amount,
    // serial and a fifth field.
    const ReplyFields lines = Split(reply, u'\n');
    if (lines.size() < 2) {
        error = kNoRecordsText;
        return std::nullopt;
    }
    std::vector<AccountMovement> movements;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const ReplyFields f = Split(lines[i], u'|');
        // Short lines are skipped silently. A reply made only of short lines gives an empty list,
        // not an error.
        if (f.size() < 5) {
            continue;
        }
        AccountMovement m;
        m.amount = ToDouble(f[2]);
        // The balance after is the amount plus the fifth field: -20 and "100" give 80.00. Two
        // amounts of 1e308 sum to infinity, which is not finite.
        const double after = m.amount + ToDouble(f[4]);
        if (!std::isfinite(after)) {
            // Amounts whose sum is no number: the reply is no list of movements.
            error = kBadFormatText;
            return std::nullopt;
        }
        // The last column stays empty when the serial field is empty; otherwise the serial is
        // shown with its label.
        m.texts = {DateTimeText(f[0], true), AccountEntryLabel(f[1]), Format("%.2f", m.amount),
                   Format("%.02f", after),
                   f[3].empty() ? std::u16string() : Format("流水号: %s", f[3])};
        movements.push_back(std::move(m));
    }
    return movements;
}

std::optional<AccountBalances> ReadAccountBalances(std::u16string_view reply,
                                                   std::u16string& error) {
    if (reply.empty()) {
        error = kNoDataText;
        return std::nullopt;
    }
    const ReplyFields fields = Split(reply, u'|');
    // The field count is checked before the status, so a short refusal such as "0|msg" is reported
    // as a bad format, not with its message.
    if (fields.size() < 6) {
        error = kBadFormatText;
        return std::nullopt;
    }
    if (fields[0] != u"1") {
        error = fields.Text(1);
        return std::nullopt;
    }
    // Field 4 is the balance and field 3 the frozen amount: "1|a|b|5.00|120.00|c" gives balance
    // "120.00" and frozen "5.00".
    return AccountBalances{fields.Text(4), fields.Text(3)};
}

int CAccountRecordsDlg::ParseMovements(const std::u16string& reply, std::u16string& error) {
    const std::optional<std::vector<AccountMovement>> movements =
        ReadAccountMovements(reply, error);
    if (!movements) {
        return 0;
    }
    auto* list = dynamic_cast<CListUI*>(m_PaintManager.FindControl(u"listAR"));
    if (list == nullptr) {
        error = u"list->hwnd为空";
        return 0;
    }
    // Each movement becomes one stored row. Only column 2, the amount, is coloured, by its sign.
    for (const AccountMovement& m : *movements) {
        CListRows::Row& row = m_rows.AddRow();
        for (std::size_t column = 0; column < m.texts.size(); ++column) {
            row.SetText(static_cast<int>(column), m.texts[column]);
        }
        row.SetTextColor(2, MoneyColor(m.amount));
    }
    // The list gets the row store only when there are rows; with none it stays as RemoveAll left
    // it.
    if (!m_rows.Empty()) {
        list->SetDataProvider(&m_rows);
    }
    return 1;
}

int CAccountRecordsDlg::ReadBalances(const std::u16string& reply, std::u16string& error) {
    const std::optional<AccountBalances> balances = ReadAccountBalances(reply, error);
    if (!balances) {
        return 0;
    }
    UserContext& context = UserContext::Get();
    // These writes go to the shared context, so later readers of the balances see the new values.
    context.m_balance = balances->balance;
    context.m_frozenBalance = balances->frozen;
    ShowBalanceLine();
    return 1;
}

}  // namespace ludora
