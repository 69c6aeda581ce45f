// Change of account details: login password, withdrawal password, e-mail and mobile number,
// proven by the current passwords; works without a login.
#pragma once

#include "ui/window.h"

namespace ludora {

class CChangeInfoDlg : public WindowImplBase {
public:
    std::u16string GetSkinFile() override { return u"UIChangeInfo.xml"; }
    LPCTSTR GetWindowClassName() const override { return u"CChangeInfoDlg"; }
    void Notify(TNotifyUI& msg) override;

private:
    void Confirm();
};

}  // namespace ludora
