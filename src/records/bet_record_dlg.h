// The bet records dialog: the user's own bets in ten lists on the pages of one tab layout,
// unsettled and settled for each kind of record.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "records/record_lists.h"
#include "ui/window.h"

namespace ludora {

class CBetRecordDlg : public WindowImplBase {
public:
    CBetRecordDlg();

    std::u16string GetSkinFile() override { return m_strXml; }
    LPCTSTR GetWindowClassName() const override { return u"CBetRecordDlg"; }
    void Notify(TNotifyUI& msg) override;

    // Opens on the page of `list` instead of the first (set before the modal run).
    void StartOn(BetRecordList list);

    // The list of a tab page (0 .. 9), and the current one (nullptr before "windowinit").
    CBRBase& ListAt(std::size_t page) { return *m_lists[page]; }
    CBRBase* Current() const { return m_current; }

private:
    void Init();
    void Switch(std::size_t page);
    void CancelBet();
    // Saves the current page as a CSV file.
    void Export();

    std::u16string m_strXml;
    std::array<std::unique_ptr<CBRBase>, 10> m_lists;
    CBRBase* m_current = nullptr;
    std::size_t m_page = 0;       // the page shown
    std::size_t m_firstPage = 0;  // the page the dialog opens on
};

}  // namespace ludora
