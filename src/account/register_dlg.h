// Registration of a new account: every entry checked locally, the names' availability on
// request, and the signed registration request. Registering does not log the user in.
#pragma once

#include "ui/window.h"

namespace ludora {

class CRegisterDlg : public WindowImplBase {
public:
    std::u16string GetSkinFile() override { return u"UIRegister.xml"; }
    LPCTSTR GetWindowClassName() const override { return u"CRegisterDlg"; }
    void Notify(TNotifyUI& msg) override;

private:
    void CheckUserName();
    void CheckNickname();
    void ShowAgreement();
    void Register();
};

}  // namespace ludora
