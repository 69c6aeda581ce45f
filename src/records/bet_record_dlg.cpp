/*
 * Runs the bet records dialog over ten record lists, one per tab page. The lists are made in
 * RecordListPlaces order, so page index, tab button and list control line up. On "windowinit"
 * every list gets the owner window, summary label, date pickers and login, and the dialog switches
 * to the start page. Switching selects the tab and shows the dates only for settled lists. It
 * queries the list again when it is empty or older than kRecordsFreshFor. Clicks that match
 * neither a dialog button nor a tab go to the current list.
 */
#include "records/bet_record_dlg.h"

#include "access/request.h"
#include "base/text.h"
#include "net/protocol.h"
#include "net/user_context.h"
#include "records/record_dates.h"
#include "records/record_export.h"
#include "ui/header_sort.h"
#include "ui/message_box.h"
#include "ui/notify_map.h"

namespace ludora {

namespace {

constexpr std::u16string_view kPrompt = u"提示";
// The page of the unsettled opened markets, the one with the withdraw button.
constexpr std::size_t kOpenedMarketsPage = 8;

}  // namespace

// The lists are made before the window exists; they get their controls only in Init.
CBetRecordDlg::CBetRecordDlg() : m_strXml(u"UIBetRecords.xml") {
    const auto& places = RecordListPlaces();
    for (std::size_t page = 0; page < places.size(); ++page) {
        m_lists[page] = places[page].create();
    }
}

// If no list has that kind, m_firstPage keeps its value. Call this before "windowinit", which is
// when Init reads it.
void CBetRecordDlg::StartOn(BetRecordList list) {
    for (std::size_t page = 0; page < m_lists.size(); ++page) {
        if (m_lists[page]->Kind() == list) {
            m_firstPage = page;
        }
    }
}

void CBetRecordDlg::Notify(TNotifyUI& msg) {
    if (msg.sType == u"windowinit") {
        Init();
    } else if (msg.sType == u"headerclick") {
        SortListByHeader(msg.pSender);
    } else if (msg.sType == u"click" && msg.pSender != nullptr) {
        static const ClickMap<CBetRecordDlg> kClicks{
            {u"btnQuery",
             [](CBetRecordDlg& dlg) {
                 if (dlg.m_current != nullptr) {
                     dlg.m_current->Query();
                 }
             }},
            {u"btnClose", [](CBetRecordDlg& dlg) { dlg.Close(IDOK); }},
            {u"btnCancelBet", &CBetRecordDlg::CancelBet},
            {u"btnExport", &CBetRecordDlg::Export},
        };
        // Dispatch returns false for names not in the table. The sender's name is then matched
        // against the tab buttons, and anything still unmatched goes to the current list.
        if (!kClicks.Dispatch(*this, msg)) {
            const auto& places = RecordListPlaces();
            std::size_t page = 0;
            while (page < places.size() && places[page].tabButton != msg.pSender->GetName()) {
                ++page;
            }
            if (page < places.size()) {
                Switch(page);
            } else if (m_current != nullptr) {
                m_current->Notify(msg);
            }
        }
    }
    WindowImplBase::Notify(msg);
}

void CBetRecordDlg::Init() {
    if (auto* from = dynamic_cast<CDateTimeUI*>(m_PaintManager.FindControl(u"dtFrom"))) {
        from->SetTime(LocalTimeBeforeNow(86400));
    }
    const UserContext& context = UserContext::Get();
    RecordListSetup setup;
    setup.owner = GetHWND();
    setup.summary = m_PaintManager.FindControl(u"lblSum");
    setup.from = dynamic_cast<CDateTimeUI*>(m_PaintManager.FindControl(u"dtFrom"));
    setup.to = dynamic_cast<CDateTimeUI*>(m_PaintManager.FindControl(u"dtTo"));
    // The login is copied here. Each list builds its request prefix from it in Setup, so a later
    // change in the user context does not reach these lists.
    setup.user = {context.m_userName, context.m_password};
    const auto& places = RecordListPlaces();
    for (std::size_t page = 0; page < places.size(); ++page) {
        // A missing control leaves that list with a null list pointer.
        setup.list = dynamic_cast<CListUI*>(m_PaintManager.FindControl(places[page].listName));
        m_lists[page]->Setup(setup);
    }
    Switch(m_firstPage);
}

void CBetRecordDlg::Switch(std::size_t page) {
    if (CControlUI* cancel = m_PaintManager.FindControl(u"btnCancelBet")) {
        // The withdraw button shows only on page 8, the unsettled opened markets.
        cancel->SetVisible(page == kOpenedMarketsPage);
    }
    if (auto* tabs = dynamic_cast<CTabLayoutUI*>(m_PaintManager.FindControl(u"tabBR"))) {
        tabs->SelectItem(static_cast<int>(page));
    }
    // The tab buttons show which page is current.
    const auto& places = RecordListPlaces();
    if (auto* option =
            dynamic_cast<COptionUI*>(m_PaintManager.FindControl(places[page].tabButton))) {
        option->Selected(true, false);
    }
    CBRBase& list = *m_lists[page];
    m_current = &list;
    m_page = page;
    if (CControlUI* range = m_PaintManager.FindControl(u"horizontalLayoutTimeSelect")) {
        // Unsettled lists are queried without dates, so the date range is hidden for them.
        range->SetVisible(list.IsSettled());
    }
    const bool empty = list.List() == nullptr || list.List()->GetCount() == 0;
    // If kRecordsFreshFor were 60, a list last queried at 1000 is queried again when shown at 1061
    // or later. An empty list is always queried.
    if (RecordsNow() - list.LastQueryTime() > kRecordsFreshFor || empty) {
        list.Query();
    }
    // Each list keeps its own summary, so the label changes with the page.
    if (CControlUI* sum = m_PaintManager.FindControl(u"lblSum")) {
        sum->SetText(list.Summary());
    }
}

void CBetRecordDlg::Export() {
    if (m_current == nullptr) {
        return;
    }
    // The file is named for the page: 投注记录-未结单式-20260315.csv.
    std::u16string name = u"投注记录";
    // The tab's caption is added to the name; with no tab control the name is only the base label.
    if (CControlUI* tab = m_PaintManager.FindControl(RecordListPlaces()[m_page].tabButton)) {
        name += u"-" + tab->GetText();
    }
    ExportRecords(GetHWND(), m_current->List(), name);
}

void CBetRecordDlg::CancelBet() {
    // This always works on "listWJKP", the list on the one page where the button shows.
    auto* list = dynamic_cast<CListUI*>(m_PaintManager.FindControl(u"listWJKP"));
    if (list == nullptr) {
        return;
    }
    const int selected = list->GetCurSel();
    if (selected < 0 || selected >= list->GetCount()) {
        MessageBox(GetHWND(), u"请选择您要撤单的开盘.", kPrompt, MB_ICONEXCLAMATION);
        return;
    }
    auto* row = dynamic_cast<CContainerUI*>(list->GetItemAt(selected));
    // Cell 0 holds the match, 1 the kind and 4 the market id. A row with fewer than six cells is
    // ignored without a message.
    if (row == nullptr || row->GetCount() < 6) {
        return;
    }
    const std::u16string match = row->GetItemAt(0)->GetText();
    const std::u16string kind = row->GetItemAt(1)->GetText();
    const std::u16string marketId = row->GetItemAt(4)->GetText();
    const std::u16string question =
        Format("您将撤掉在比赛 %s 中开出的 %s 中所有的盘口.\r\n撤单彩金将以最新未受注彩金为准.",
               match, kind);
    if (MessageBox(GetHWND(), question, kPrompt, MB_YESNO) != IDYES) {
        return;
    }
    const UserContext& context = UserContext::Get();
    const auto reply = RunForReply(
        GetHWND(),
        ServerRequest(WithdrawMarketRequest({context.m_userName, context.m_password}, marketId)));
    // When RunForReply gives no reply, the withdraw ends here without a message.
    if (!reply) {
        return;
    }
    const std::u16string text = reply->Text();
    if (text.empty()) {
        MessageBox(GetHWND(), kNoDataText, kPrompt, MB_ICONEXCLAMATION);
        return;
    }
    // The reply is status|message. Status "1" shows the message as information, and any other
    // status shows it as a warning.
    const ReplyFields fields = Split(std::u16string_view(text), u'|');
    if (fields.size() < 2) {
        MessageBox(GetHWND(), kBadFormatText, kPrompt, MB_ICONEXCLAMATION);
        return;
    }
    if (fields[0] == u"1") {
        MessageBox(GetHWND(), fields[1], kPrompt, MB_ICONINFORMATION);
        // The withdrawn markets leave the list at once rather than on the next query.
        if (m_current != nullptr && m_current->Kind() == BetRecordList::kUnsettledOpened) {
            m_current->Query();
        }
    } else {
        MessageBox(GetHWND(), fields[1], kPrompt, MB_ICONEXCLAMATION);
    }
}

}  // namespace ludora
