/*
 * Lets the user pick which of a board's events to show. Each event gets one check box, ticked if
 * the event is already in the board's chosen list. Confirming replaces that list with the texts of
 * the ticked boxes and closes with `kEventsConfirmed`. Cancelling closes with IDCANCEL and leaves
 * the list alone.
 */
#include "betentry/select_events_dlg.h"

#include <algorithm>

#include "ui/notify_map.h"

namespace ludora {

CSelectEventsDlg::CSelectEventsDlg(const std::vector<std::u16string>& allEvents,
                                   std::vector<std::u16string>& chosenEvents)
    : m_strXml(u"UISelectEvents.xml"), m_allEvents(allEvents), m_chosenEvents(chosenEvents) {}

void CSelectEventsDlg::Notify(TNotifyUI& msg) {
    if (msg.sType == u"windowinit") {
        BuildOptions();
    } else {
        static const ClickMap<CSelectEventsDlg> kClicks{
            {u"btnConfirm", &CSelectEventsDlg::Confirm},
            {u"btnCancel", [](CSelectEventsDlg& dlg) { dlg.Close(IDCANCEL); }},
        };
        kClicks.Dispatch(*this, msg);
    }
    // The base applies the DPI and centres, after the options are in place.
    WindowImplBase::Notify(msg);
}

void CSelectEventsDlg::BuildOptions() {
    auto* tiles = dynamic_cast<CContainerUI*>(m_PaintManager.FindControl(u"tileLayoutContainer"));
    if (tiles == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < m_allEvents.size(); ++i) {
        auto* option = new COptionUI;
        tiles->Add(option);
        // The tag holds the event's index, but `Confirm` reads the option text, not the tag.
        option->SetTag(i);
        option->SetAttribute(u"textpadding", u"34, 0, 0, 0");
        option->SetAttribute(u"normalimage", u"file='check_box.png' dest='0,0,30,30'");
        option->SetAttribute(u"selectedimage", u"file='check_box_ac.png' dest='0,0,30,30'");
        option->SetAttribute(u"padding", u"0,20,0,0");
        option->SetAttribute(u"height", u"30");
        option->SetAttribute(u"width", u"284");
        option->SetAttribute(u"align", u"left");
        option->SetText(m_allEvents[i]);
        // The match is by text. If the same name appears twice in `allEvents`, both boxes start
        // ticked.
        const bool chosen = std::find(m_chosenEvents.begin(), m_chosenEvents.end(),
                                      m_allEvents[i]) != m_chosenEvents.end();
        option->Selected(chosen, true);
    }
}

void CSelectEventsDlg::Confirm() {
    m_chosenEvents.clear();
    if (auto* tiles =
            dynamic_cast<CContainerUI*>(m_PaintManager.FindControl(u"tileLayoutContainer"))) {
        for (int i = 0; i < tiles->GetCount(); ++i) {
            CControlUI* item = tiles->GetItemAt(i);
            // Skips children that are not options, so only check boxes count.
            if (item == nullptr || std::u16string_view(item->GetClass()) != u"OptionUI") {
                continue;
            }
            if (static_cast<COptionUI*>(item)->IsSelected()) {
                // Options are added in `allEvents` order, so the new list follows that order and
                // not the order of the old choice.
                m_chosenEvents.push_back(item->GetText());
            }
        }
    }
    Close(kEventsConfirmed);
}

}  // namespace ludora
