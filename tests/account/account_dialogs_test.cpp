// The account dialogs and the web views against a scripted server: what each sends, what it
// tells, when it closes; a picture of each with an entry in error.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "access/net_wait.h"
#include "account/account_checks.h"
#include "account/change_info_dlg.h"
#include "account/register_dlg.h"
#include "account/reset_password_dlg.h"
#include "account/web_browser_dlg.h"
#include "base/text.h"
#include "net/user_context.h"
#include "support/net/temp_dir.h"
#include "support/net/test_ca.h"
#include "support/net/test_server.h"
#include "support/temp_folder.h"
#include "support/ui/message_box_recorder.h"
#include "support/ui/modal_driver.h"
#include "ui/controls.h"
#include "ui/native_controls.h"

namespace ludora {
namespace {

// One request as the scripted handler recorded it: the four form parameters it reads, each empty
// when the request does not carry it.
struct Sent {
    std::string subject, user, password, para;
};

// Points the user context at a scripted HTTPS server and records every request to its betting
// endpoint. Replies are looked up by subject in m_replies, so each test scripts only the subjects
// it exercises, and any other subject gets a failure reply.
class AccountDialogsTest : public ::testing::Test {
protected:
    // Runs once per suite: dialogs load their layouts from the skin folder, and the shared test CA
    // exists before any test builds its server.
    static void SetUpTestSuite() {
        CPaintManagerUI::SetResourcePath(u"" LUDORA_SKIN_DIR);
        test::SharedTestCa();
    }
    // m_server is declared last, so it is constructed after the mutex and maps its handler uses,
    // and destroyed before them.
    AccountDialogsTest() : m_server(Options()) {
        InstallNetWait();
        // The dialogs address their requests to this host, which makes them reach the scripted
        // server.
        UserContext::Get().m_serverHost = Utf8ToUtf16(m_server.Address());
        UserContext::Get().m_vendorCode = u"0";
        // Runs on the server's threads, hence the lock. A subject with no scripted reply gets
        // "0|?", and every reply is converted from UTF-8 to GBK before it is sent.
        auto handler = [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_lock);
            Sent s{req.get_param_value("txtSubjectID"), req.get_param_value("txtUserName"),
                   req.get_param_value("txtPwd"), req.get_param_value("txtPara")};
            m_sent.push_back(s);
            const auto it = m_replies.find(s.subject);
            res.set_content(Utf16ToGbk(Utf8ToUtf16(it != m_replies.end() ? it->second : "0|?")),
                            "text/plain");
        };
        // The same handler serves both capitalisations of the path, so a request spelled either
        // way is recorded and answered.
        m_server.Handle("/betengine/ZOReroro220.dll", handler);
        m_server.Handle("/BetEngine/ZOReroro220.dll", handler);
    }
    // Clears the process-wide task waiter and server host so nothing of this test's setup reaches
    // the next one.
    ~AccountDialogsTest() override {
        SetTaskWaiter(nullptr);
        UserContext::Get().m_serverHost.clear();
    }
    static test::TestServer::Options Options() {
        test::TestServer::Options options;
        options.port = 443;
        return options;
    }
    // Sets the UTF-8 reply for a subject; a later call replaces it, which lets a test change the
    // server's answer between runs of a dialog.
    void Answer(const std::string& subject, const std::string& reply) {
        std::lock_guard lock(m_lock);
        m_replies[subject] = reply;
    }
    // Returns a copy taken under the lock, so the caller can read it while a server thread
    // appends.
    std::vector<Sent> SentRequests() {
        std::lock_guard lock(m_lock);
        return m_sent;
    }
    // The map is taken by value, so callers can pass a braced list of control names and texts.
    static void Type(WindowImplBase& w, std::map<std::u16string, std::u16string> entries) {
        for (const auto& [name, text] : entries) {
            w.GetPaintManager().FindControl(name)->SetText(text);
        }
    }
    // Runs `Dialog` with `steps` once it is up (then cancels it if still open); returns the code.
    template <class Dialog>
    UINT Run(const std::u16string& className, const std::function<void(WindowImplBase&)>& steps) {
        // Once a window of `className` is up, the driver runs `steps` inside it; Cancel is clicked
        // only if the steps left it open, so RunDialog always returns.
        testing::ModalDriver driver;
        driver.When(className, [&](WindowImplBase& w) {
            steps(w);
            if (IsWindow(w.GetHWND())) {
                testing::ClickControl(w, u"btnCancel");
            }
        });
        Dialog dlg;
        return RunDialog(dlg, nullptr, u"test");
    }

    // Captures message boxes instead of showing them; tests read their text, icon type and
    // caption.
    testing::MessageBoxRecorder m_boxes;
    std::mutex m_lock;
    std::map<std::string, std::string> m_replies;
    std::vector<Sent> m_sent;
    test::TestServer m_server;
};

// A registration that passes every client-side check; each case below breaks one entry of it.
const std::map<std::u16string, std::u16string> kGoodRegistration = {
    {u"editUserName", u"new_user"},      {u"editNickName", u"newbie"},
    {u"editPassword", u"secret12"},      {u"editPassword2", u"secret12"},
    {u"editEmail", u"new@mail.test"},    {u"editWithdrawPassword", u"4321"},
    {u"editWithdrawPassword2", u"4321"}, {u"editPhone", u"13800138000"}};

// Selects an option control the way ticking its box would.
void Tick(WindowImplBase& w, const char16_t* name) {
    static_cast<COptionUI*>(w.GetPaintManager().FindControl(name))->Selected(true);
}

// Each case passes every check before its own, so its single warning shows the order: age,
// agreement, user name, nickname, password match, password, email, withdraw-password match, phone.
TEST_F(AccountDialogsTest, RegistrationChecksInOrderThenSendsTheSignedRequest) {
    struct Case {
        bool age, agreement;
        std::map<std::u16string, std::u16string> change;
        const char16_t* message;
    } cases[] = {
        {false, false, {}, u"请确认您的年龄已满18岁！"},
        {true, false, {}, u"您需要同意用户协议才能注册！"},
        {true, true, {{u"editUserName", u"a.b"}}, u"请输入正确的用户名"},
        {true, true, {{u"editNickName", u"a-b"}}, u"请输入正确的昵称"},
        {true, true, {{u"editPassword2", u"12"}}, u"两次输入的登陆密码不一致"},
        {true,
         true,
         {{u"editPassword", u"12345"}, {u"editPassword2", u"12345"}},
         u"请输入正确的密码"},
        {true, true, {{u"editEmail", u"a@b"}}, u"请输入正确的邮箱"},
        {true, true, {{u"editWithdrawPassword2", u"1"}}, u"两次输入的提彩密码不一致"},
        {true, true, {{u"editPhone", u"12800138000"}}, u"请输入正确的手机号"},
    };
    // Every case must raise exactly one warning and send nothing.
    for (const Case& c : cases) {
        m_boxes.Clear();
        Run<CRegisterDlg>(u"CRegisterDlg", [&](WindowImplBase& w) {
            Type(w, kGoodRegistration);
            Type(w, c.change);
            if (c.age)
                Tick(w, u"option18");
            if (c.agreement)
                Tick(w, u"optionAgreement");
            testing::ClickControl(w, u"btnConfirm");
            // Only the email case is photographed.
            if (c.change.count(u"editEmail") != 0) {
                EXPECT_TRUE(testing::SaveWindowShot(w, LUDORA_TEST_OUT "register-error.png"));
            }
        });
        // The expected message is printed on failure to name the case.
        ASSERT_EQ(m_boxes.Calls().size(), 1u) << Utf16ToUtf8(c.message);
        EXPECT_EQ(m_boxes.Last().text, c.message);
        EXPECT_EQ(m_boxes.Last().type, MB_ICONWARNING);
    }
    // No case reached the server: all these checks run before any request.
    EXPECT_TRUE(SentRequests().empty());

    // Refused by the server: told, and the dialog stays with its entries.
    Answer("2022", "0|用户名已存在");
    std::u16string kept;
    Run<CRegisterDlg>(u"CRegisterDlg", [&](WindowImplBase& w) {
        Type(w, kGoodRegistration);
        Tick(w, u"option18");
        Tick(w, u"optionAgreement");
        testing::ClickControl(w, u"btnConfirm");
        // Read while the dialog is still up after the refusal, proving it kept the entries.
        kept = w.GetPaintManager().FindControl(u"editUserName")->GetText();
    });
    EXPECT_EQ(m_boxes.Last().text, u"用户名已存在");
    EXPECT_EQ(kept, u"new_user");

    Answer("2022", "1|注册成功");
    const UINT code = Run<CRegisterDlg>(u"CRegisterDlg", [&](WindowImplBase& w) {
        Type(w, kGoodRegistration);
        Tick(w, u"option18");
        Tick(w, u"optionAgreement");
        testing::ClickControl(w, u"btnConfirm");
    });
    // A success closes the dialog itself with this code, unlike Run's cancel.
    EXPECT_EQ(code, 6u);
    EXPECT_EQ(m_boxes.Last().text, u"注册成功");
    EXPECT_EQ(m_boxes.Last().type, MB_ICONINFORMATION);
    const Sent sent = SentRequests().back();
    EXPECT_EQ(sent.subject, "2022");
    EXPECT_EQ(sent.user, "");
    EXPECT_EQ(sent.password, "");
    // The form goes '|'-separated: user, password, nickname, email, withdraw password, an empty
    // field, phone, two empties, then a signature from user name and password, then empties and a
    // final 0. The request carries no user or password of its own.
    EXPECT_EQ(sent.para, "new_user|secret12|newbie|new@mail.test|4321||13800138000|||" +
                             Utf16ToUtf8(RegistrationSignature(u"new_user", u"secret12")) +
                             "|||||||||||||0");
    EXPECT_TRUE(UserContext::Get().m_userName.empty());  // registering does not log in
}

// A name that passes the local check is sent as "name|0", one request per click; an invalid one is
// warned about without a request, so three clicks send two requests.
TEST_F(AccountDialogsTest, NameChecksAskTheServerOnlyForValidNames) {
    Answer("2020", "1|该用户名可以使用");
    Answer("2021", "0|该昵称已被使用");
    Run<CRegisterDlg>(u"CRegisterDlg", [&](WindowImplBase& w) {
        Type(w, {{u"editUserName", u"free_name"}, {u"editNickName", u"taken"}});
        testing::ClickControl(w, u"btnCheckUserName");
        testing::ClickControl(w, u"btnCheckNickName");
        Type(w, {{u"editUserName", u"no good"}});
        testing::ClickControl(w, u"btnCheckUserName");
    });
    // Boxes follow click order; the icon follows the reply's leading 1 or 0.
    ASSERT_EQ(m_boxes.Calls().size(), 3u);
    EXPECT_EQ(m_boxes.Calls()[0].text, u"该用户名可以使用");
    EXPECT_EQ(m_boxes.Calls()[0].type, MB_ICONINFORMATION);
    EXPECT_EQ(m_boxes.Calls()[1].text, u"该昵称已被使用");
    EXPECT_EQ(m_boxes.Calls()[1].type, MB_ICONWARNING);
    EXPECT_EQ(m_boxes.Calls()[2].text, u"请输入正确的用户名");
    const std::vector<Sent> sent = SentRequests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].para, "free_name|0");
    EXPECT_EQ(sent[1].para, "taken|0");
}

// An empty user name is warned about locally and the dialog stays open, so Run's cancel gives the
// code.
TEST_F(AccountDialogsTest, ResetClosesOnlyOnSuccess) {
    UINT code = Run<CResetPasswordDlg>(u"CResetPasswordDlg", [](WindowImplBase& w) {
        testing::ClickControl(w, u"btnConfirm");
        EXPECT_TRUE(testing::SaveWindowShot(w, LUDORA_TEST_OUT "reset-password.png"));
    });
    EXPECT_EQ(code, 2u);
    EXPECT_EQ(m_boxes.Last().text, u"请输入正确的用户名");
    EXPECT_TRUE(SentRequests().empty());

    // A bare "1" with no '|' and message is taken as a malformed reply, and the dialog again stays
    // open.
    Answer("2016", "1");
    code = Run<CResetPasswordDlg>(u"CResetPasswordDlg", [](WindowImplBase& w) {
        Type(w, {{u"editUserName", u"demo"}});
        testing::ClickControl(w, u"btnConfirm");
    });
    EXPECT_EQ(code, 2u);
    EXPECT_EQ(m_boxes.Last().text, u"服务器返回信息格式错误");

    Answer("2016", "1|新密码已发送到您的邮箱");
    code = Run<CResetPasswordDlg>(u"CResetPasswordDlg", [](WindowImplBase& w) {
        Type(w, {{u"editUserName", u"demo"}});
        testing::ClickControl(w, u"btnConfirm");
    });
    EXPECT_EQ(code, 6u);
    EXPECT_EQ(m_boxes.Last().text, u"新密码已发送到您的邮箱");
    // The reset carries the name as the request's user and an empty para.
    EXPECT_EQ(SentRequests().back().user, "demo");
    EXPECT_EQ(SentRequests().back().para, "");
}

// The first case breaks both the old withdraw password and the new password yet gets the
// old-withdraw warning, so that check comes first; an empty phone passes.
TEST_F(AccountDialogsTest, ChangeOfDetailsChecksTheCurrentPasswordsFirst) {
    const std::map<std::u16string, std::u16string> good = {{u"editUserName", u"demo"},
                                                           {u"etOldPassword", u"demo123"},
                                                           {u"etOldWithdrawPassword", u"8888"},
                                                           {u"editPassword", u"demo456"},
                                                           {u"editPassword2", u"demo456"},
                                                           {u"editEmail", u"demo@mail.test"},
                                                           {u"editWithdrawPassword", u"9999"},
                                                           {u"editWithdrawPassword2", u"9999"},
                                                           {u"editPhone", u""}};
    struct Case {
        std::map<std::u16string, std::u16string> change;
        const char16_t* message;
    } cases[] = {
        {{{u"etOldWithdrawPassword", u"1234567"}, {u"editPassword", u""}},
         u"请输入正确的原提彩密码"},
        {{{u"etOldPassword", u"123"}}, u"请输入正确的原登陆密码"},
        {{{u"editPassword", u""}, {u"editPassword2", u""}}, u"请输入正确的登陆密码"},
        {{{u"editPhone", u"123"}}, u"请输入正确的手机号"},
    };
    // Each case is one run; its last box is the warning, and no case sends a request.
    for (const Case& c : cases) {
        Run<CChangeInfoDlg>(u"CChangeInfoDlg", [&](WindowImplBase& w) {
            Type(w, good);
            Type(w, c.change);
            testing::ClickControl(w, u"btnConfirm");
            if (c.change.count(u"editPhone") != 0) {
                EXPECT_TRUE(testing::SaveWindowShot(w, LUDORA_TEST_OUT "change-info-error.png"));
            }
        });
        EXPECT_EQ(m_boxes.Last().text, c.message);
    }
    EXPECT_TRUE(SentRequests().empty());

    // The logged-in account changing its own password goes on with the new one.
    UserContext::Get().m_userName = u"demo";
    // Sent as the request's password; para does not carry the old login password.
    UserContext::Get().m_password = u"demo123";
    Answer("2004", "1|修改成功");
    const UINT code = Run<CChangeInfoDlg>(u"CChangeInfoDlg", [&](WindowImplBase& w) {
        Type(w, good);
        testing::ClickControl(w, u"btnConfirm");
    });
    EXPECT_EQ(code, 6u);
    const Sent sent = SentRequests().back();
    EXPECT_EQ(sent.subject, "2004");
    EXPECT_EQ(sent.user, "demo");
    EXPECT_EQ(sent.password, "demo123");
    // Old withdraw password, new password, new withdraw password and email, then empty fields.
    EXPECT_EQ(sent.para, "8888|demo456|9999|demo@mail.test||||||||||||||||");
    EXPECT_EQ(UserContext::Get().m_password, u"demo456");
    // The context is process-wide; clearing it leaves later tests logged out.
    UserContext::Get().m_userName.clear();
    UserContext::Get().m_password.clear();
}

TEST_F(AccountDialogsTest, BrowserShowsTheLocalPageWithItsCaption) {
    // Started from another folder: the help pages are still found beside the skin (here the
    // source tree's "skin" and "www").
    test::TempFolder elsewhere;
    // Only the working directory moves, so finding the page proves the path is not taken from it.
    test::ScopedCurrentDir away(elsewhere.Path());
    std::u16string title;
    std::u16string url;
    std::u16string shown;
    testing::ModalDriver driver;
    driver.When(u"CWebBrowserDlg", [&](WindowImplBase& w) {
        title = w.GetPaintManager().FindControl(u"lblTitle")->GetText();
        auto* browser = static_cast<CWebBrowserUI*>(w.GetPaintManager().FindControl(u"ie"));
        url = browser->GetUrl();
        shown = browser->ShownText();
        // Lets the page render before the screenshot.
        testing::RunEventsFor(100);
        EXPECT_TRUE(testing::SaveWindowShot(w, LUDORA_TEST_OUT "help-page.png"));
        w.Close(IDOK);
    });
    // Blocks until the driver closes the dialog, so the captured strings are set afterwards.
    ShowLocalPage(nullptr, u"Q2.html");
    EXPECT_EQ(title, u"LUDORA · 详细信息");
    EXPECT_TRUE(url.starts_with(u"file:///"));
    EXPECT_TRUE(url.ends_with(u"\\www\\Q2.html"));
    EXPECT_NE(shown.find(u"让球盘"), std::u16string::npos) << Utf16ToUtf8(url);

    // The app's QR page is the skin's own.
    const std::u16string qr = LocalPageAddress(LocalPages::kSkin, u"bc.html");
    // Strips the scheme and turns backslashes into slashes so the file can be checked on disk.
    std::u16string path = qr.substr(std::u16string_view(u"file:///").size());
    std::replace(path.begin(), path.end(), u'\\', u'/');
    EXPECT_TRUE(std::filesystem::exists(Utf16ToUtf8(path))) << Utf16ToUtf8(qr);
}

TEST_F(AccountDialogsTest, AppCodeDialogStoresTheFreshImageOrCloses) {
    // A private copy of the skin files the dialog needs; the downloaded image lands here, not in
    // the source skin.
    test::TempFolder skin;
    for (const char* f : {"UIWebBrowser.xml", "UINetWait.xml", "bc.html", "bciphone.png"}) {
        std::filesystem::copy_file(std::string(LUDORA_SKIN_DIR) + f, skin / f);
    }
    const std::u16string previous = CPaintManagerUI::GetResourcePath();
    // Appending an empty component leaves a trailing separator on the resource path.
    CPaintManagerUI::SetResourcePath(Utf8ToUtf16((skin.Path() / "").string()));
    auto run = [&] {
        testing::ModalDriver driver;
        driver.When(u"CAppBarCodeDlg", [](WindowImplBase& w) { w.Close(IDOK); });
        CAppBarCodeDlg dlg;
        dlg.m_caption = u"原生手机APP二维码";
        dlg.m_address = u"file:///nowhere/bc.html";
        return RunDialog(dlg, nullptr, u"原生手机APP二维码");
    };
    const std::string image = (skin / "bcandroid.png").string();
    m_server.Reply("/img/bcandroid.png", 200, "PNG-1");
    EXPECT_EQ(run(), static_cast<UINT>(IDOK));
    // A second download with new content must overwrite the stored file, as the read below checks.
    m_server.Reply("/img/bcandroid.png", 200, "PNG-two");
    EXPECT_EQ(run(), static_cast<UINT>(IDOK));
    std::ifstream in(image, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "PNG-two");

    // On a 503 two boxes appear, a network failure and then a download failure, and the run
    // returns 7 rather than the driver's IDOK.
    m_server.Reply("/img/bcandroid.png", 503, "busy");
    m_boxes.Clear();
    EXPECT_EQ(run(), 7u);
    ASSERT_EQ(m_boxes.Calls().size(), 2u);
    EXPECT_EQ(m_boxes.Calls()[0].caption, u"网络连接失败");
    EXPECT_EQ(m_boxes.Calls()[1].text, u"下载图片失败, 请稍后再试.");
    // Puts the suite's resource path back for later tests.
    CPaintManagerUI::SetResourcePath(previous);
}

}  // namespace
}  // namespace ludora
