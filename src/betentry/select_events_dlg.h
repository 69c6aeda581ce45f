// The event filter dialog: one check box per event a board lists; confirming rewrites the
// board's chosen events.
#pragma once

#include <string>
#include <vector>

#include "ui/window.h"

namespace ludora {

// Close code of a confirmed choice (a cancel closes with IDCANCEL).
inline constexpr UINT kEventsConfirmed = 6;

class CSelectEventsDlg : public WindowImplBase {
public:
    // Both lists belong to the board and must outlive the dialog. `allEvents` is only read;
    // `chosenEvents` is rewritten when the user confirms and left alone otherwise.
    CSelectEventsDlg(const std::vector<std::u16string>& allEvents,
                     std::vector<std::u16string>& chosenEvents);

    std::u16string GetSkinFile() override { return m_strXml; }
    LPCTSTR GetWindowClassName() const override { return u"CSelectEventsDlg"; }
    void Notify(TNotifyUI& msg) override;
    // Enter confirms, Escape cancels.
    bool OnKey(const KeyChord& key) override { return ConfirmCancelKeys().Dispatch(*this, key); }

private:
    void BuildOptions();
    void Confirm();

    std::u16string m_strXml;
    const std::vector<std::u16string>& m_allEvents;
    std::vector<std::u16string>& m_chosenEvents;
};

}  // namespace ludora
