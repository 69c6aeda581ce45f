// Password reset: the user names the account, the server does the rest.
#pragma once

#include "ui/window.h"

namespace ludora {

class CResetPasswordDlg : public WindowImplBase {
public:
    std::u16string GetSkinFile() override { return u"UIResetPassword.xml"; }
    LPCTSTR GetWindowClassName() const override { return u"CResetPasswordDlg"; }
    void Notify(TNotifyUI& msg) override;

private:
    void Confirm();
};

}  // namespace ludora
