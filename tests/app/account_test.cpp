// The account windows against the demo service: a new account registered from the client, its
// login, a change of its password and a login with the new one; a reset request; the app QR
// dialog with the service's image.
#include <gtest/gtest.h>

#include <fstream>

#include "account/change_info_dlg.h"
#include "account/register_dlg.h"
#include "account/reset_password_dlg.h"
#include "account/web_browser_dlg.h"
#include "app_fixture.h"
#include "ui/controls.h"

namespace ludora {
namespace {

using apptest::AppTest;

// Drives one account dialog per call: fills entries, ticks options, clicks one button, and closes
// the dialog with 2 if it stayed open, returning the dialog's code.
class AccountDemoTest : public AppTest {
protected:
    template <class Dialog>
    UINT Run(const std::u16string& className, std::map<std::u16string, std::u16string> entries,
             std::vector<const char16_t*> ticks = {}, const char16_t* button = u"btnConfirm") {
        testing::ModalDriver driver;
        driver.When(className, [&](WindowImplBase& w) {
            for (const auto& [name, text] : entries) {
                w.GetPaintManager().FindControl(name)->SetText(text);
            }
            for (const char16_t* name : ticks) {
                static_cast<COptionUI*>(w.GetPaintManager().FindControl(name))->Selected(true);
            }
            testing::ClickControl(w, button);
            // A dialog that closed itself on success keeps its own code; one left open, as on an
            // error, returns 2.
            if (IsWindow(w.GetHWND())) {
                w.Close(2);
            }
        });
        Dialog dlg;
        return RunDialog(dlg, nullptr, u"test");
    }
    // The context is cleared first so the outcome rests only on the typed credentials;
    // kLoginEntered means the login went through.
    UINT Login(const char16_t* user, const char16_t* password) {
        UserContext::Get().m_userName.clear();
        UserContext::Get().m_password.clear();
        return Run<CLoginDlg>(u"CLoginDlg", {{u"editUserName", user}, {u"editPassword", password}},
                              {}, u"btnLogin");
    }
};

// Demo() starts the in-process service and aims the host at it; the steps share one account, so
// each relies on the one before.
TEST_F(AccountDemoTest, RegisterLogInChangeThePasswordAndLogInAgain) {
    Demo();
    EXPECT_EQ(Run<CRegisterDlg>(u"CRegisterDlg",
                                {{u"editUserName", u"e2e_user"},
                                 {u"editNickName", u"e2enick"},
                                 {u"editPassword", u"first123"},
                                 {u"editPassword2", u"first123"},
                                 {u"editEmail", u"e2e@mail.test"},
                                 {u"editWithdrawPassword", u"2468"},
                                 {u"editWithdrawPassword2", u"2468"},
                                 {u"editPhone", u"13912345678"}},
                                {u"option18", u"optionAgreement"}),
              6u)
        << Utf16ToUtf8(m_boxes.Last().text);
    // Registering leaves the context logged out.
    EXPECT_TRUE(UserContext::Get().m_userName.empty());

    ASSERT_EQ(Login(u"e2e_user", u"first123"), kLoginEntered) << Utf16ToUtf8(m_boxes.Last().text);
    // The demo service gives a new account a balance of 1000.
    EXPECT_DOUBLE_EQ(ToDouble(UserContext::Get().m_balance), 1000.0);

    EXPECT_EQ(Run<CChangeInfoDlg>(u"CChangeInfoDlg", {{u"editUserName", u"e2e_user"},
                                                      {u"etOldPassword", u"first123"},
                                                      {u"etOldWithdrawPassword", u"2468"},
                                                      {u"editPassword", u"second456"},
                                                      {u"editPassword2", u"second456"},
                                                      {u"editEmail", u"e2e@mail.test"},
                                                      {u"editWithdrawPassword", u"1357"},
                                                      {u"editWithdrawPassword2", u"1357"}}),
              6u)
        << Utf16ToUtf8(m_boxes.Last().text);
    // The changed account is the logged-in one, so the context now holds the new password.
    EXPECT_EQ(UserContext::Get().m_password, u"second456");

    // After the change the service refuses the old password and accepts the new one.
    EXPECT_NE(Login(u"e2e_user", u"first123"), kLoginEntered);
    EXPECT_EQ(Login(u"e2e_user", u"second456"), kLoginEntered);
}

TEST_F(AccountDemoTest, AResetIsRecordedByTheService) {
    demo::DemoServer& demo = Demo();
    EXPECT_EQ(Run<CResetPasswordDlg>(u"CResetPasswordDlg", {{u"editUserName", u"lucky88"}}), 6u);
    EXPECT_NE(m_boxes.Last().text.find(u"重置密码的邮件已发送"), std::u16string::npos);
    // Reads the service's own record of the reset, beyond the message box the dialog showed.
    const std::int64_t requested = demo.WithState([](demo::Store& store, demo::Book&) {
        return store.Scalar(0, "SELECT reset_requested FROM accounts WHERE name = 'lucky88'");
    });
    EXPECT_GT(requested, 0);
}

TEST_F(AccountDemoTest, TheAppCodeDialogStoresTheServicesImage) {
    Demo();
    test::TempFolder skin;
    for (const char* f : {"UIWebBrowser.xml", "UINetWait.xml", "bc.html", "bciphone.png"}) {
        std::filesystem::copy_file(std::string(LUDORA_SKIN_DIR) + f, skin / f);
    }
    CPaintManagerUI::SetResourcePath(Utf8ToUtf16((skin.Path() / "").string()));
    testing::ModalDriver driver;
    std::u16string title;
    driver.When(u"CAppBarCodeDlg", [&](WindowImplBase& w) {
        title = w.GetPaintManager().FindControl(u"lblTitle")->GetText();
        testing::SaveWindowShot(w, LUDORA_TEST_OUT "app-code.png");
        w.Close(IDOK);
    });
    CAppBarCodeDlg dlg;
    dlg.m_caption = u"原生手机APP二维码";
    // A real file address into the copied skin, so the page loads there.
    dlg.m_address = u"file:///" + Utf8ToUtf16(skin.Path().string()) + u"/bc.html";
    EXPECT_EQ(RunDialog(dlg, nullptr, u"原生手机APP二维码"), static_cast<UINT>(IDOK));
    // Restored before the checks so a failing check below cannot leave the copy as the resource
    // path.
    CPaintManagerUI::SetResourcePath(u"" LUDORA_SKIN_DIR);
    EXPECT_EQ(title, u"LUDORA · 原生手机APP二维码");
    std::ifstream in(skin / "bcandroid.png", std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(png.size(), 8u);
    // Bytes 1 to 3 of a PNG signature read "PNG", so the stored file is an image, not an error
    // body.
    EXPECT_EQ(png.substr(1, 3), "PNG");
}

}  // namespace
}  // namespace ludora
