// The lines behind one record of the bet records: the legs of a parlay, or the bets other
// users placed on a market the user opened as banker.
#pragma once

#include <string>

#include "records/record_lists.h"
#include "ui/window.h"

namespace ludora {

class CBetRecordDetailDlg : public WindowImplBase {
public:
    // `lines` belongs to the opener and must stay unchanged until the dialog has closed.
    CBetRecordDetailDlg(const BetDetailLines& lines, int detailKind);

    std::u16string GetSkinFile() override { return m_strXml; }
    LPCTSTR GetWindowClassName() const override { return u"CBetRecordDetailDlg"; }
    void Notify(TNotifyUI& msg) override;

private:
    void Fill();

    std::u16string m_strXml;
    const BetDetailLines& m_lines;
    int m_detailKind = kDetailUnsettledParlay;
};

}  // namespace ludora
