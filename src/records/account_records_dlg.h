// The account records: the movements of the user's account over at most seven days, with the
// balance line. Every query also refreshes the balances of the user context.
#pragma once

#include <string>

#include "ui/window.h"

namespace ludora {

class CAccountRecordsDlg : public WindowImplBase {
public:
    CAccountRecordsDlg();

    std::u16string GetSkinFile() override { return m_strXml; }
    LPCTSTR GetWindowClassName() const override { return u"CAccountRecordsDlg"; }
    void Notify(TNotifyUI& msg) override;

    // The movements of a 4011 reply into "listAR": 1, or 0 with `error` saying why.
    int ParseMovements(const std::u16string& reply, std::u16string& error);
    // A 4012 reply into the user context's balances and the balance line.
    int ReadBalances(const std::u16string& reply, std::u16string& error);

private:
    void Init();
    void Query();
    void ShowBalanceLine();

    std::u16string m_strXml;
};

}  // namespace ludora
