#include "boards/single_bet_dlg.h"

#include <gtest/gtest.h>

#include <string>

#include "base/text.h"
#include "board_host.h"
#include "net/test_server.h"
#include "net/user_context.h"
#include "ui/message_box_recorder.h"
#include "ui/modal_driver.h"

namespace ludora {
namespace {

using testing::MessageBoxRecorder;

constexpr char kPath[] = "/betengine/ZOReroro220.dll";

class SingleBetTest : public ::testing::Test {
protected:
    SingleBetTest() : m_server(Options()) {
        testing::UseSkinFolder();
        UserContext& context = UserContext::Get();
        context.m_serverHost = Utf8ToUtf16(m_server.Address());
        context.m_userName = u"u1";
        context.m_password = u"p1";
        context.m_balance = u"1000000";
        Answer("1|投注成功");
    }
    ~SingleBetTest() override {
        UserContext& context = UserContext::Get();
        context.m_serverHost.clear();
        context.m_userName.clear();
        context.m_password.clear();
        context.m_balance.clear();
    }
    static test::TestServer::Options Options() {
        test::TestServer::Options options;
        options.port = 443;
        return options;
    }
    void Answer(const std::string& utf8, int status = 200) {
        m_server.Reply(kPath, status, Utf16ToGbk(Utf8ToUtf16(utf8)));
    }
    // Opens the dialog, types `amount`, presses 确定 and then cancels if still open; returns
    // the close code.
    UINT Bet(const std::string& amount, int mode = kSingleBetMode) {
        testing::ModalDriver driver;
        driver.When(u"CSingleBetDlg", [&](WindowImplBase& dlg) {
            m_shown.clear();
            for (const char16_t* name : {u"lblMatchInfo", u"lblChoice", u"lblOdd"}) {
                m_shown.push_back(dlg.GetPaintManager().FindControl(name)->GetText());
            }
            dlg.GetPaintManager().FindControl(u"editAmount")->SetText(Utf8ToUtf16(amount));
            testing::ClickControl(dlg, u"btnConfirm");
            dlg.Close(IDCANCEL);
        });
        auto* dlg = new CSingleBetDlg;
        dlg->Create(nullptr, u"投注", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE);
        dlg->m_betItemId = u"12345";
        dlg->m_netOdds = u"0.9";
        dlg->m_displayedOdds = u"1.900";
        dlg->m_choice = u"曼城(中)";
        dlg->m_matchText = u"曼城(中) 对 利物浦 的让球为 半球";
        dlg->m_mode = mode;
        dlg->CenterWindow();
        const UINT code = dlg->ShowModal();
        delete dlg;
        return code;
    }
    std::string LastQuery() const {
        auto requests = m_server.Requests();
        return requests.empty() ? "" : requests.back().target;
    }

    MessageBoxRecorder m_boxes;
    test::TestServer m_server;
    std::vector<std::u16string> m_shown;
};

TEST_F(SingleBetTest, ShowsTheSelectionAndSendsThePaddedParameters) {
    EXPECT_EQ(Bet("100"), static_cast<UINT>(IDOK));
    EXPECT_EQ(m_shown, (std::vector<std::u16string>{u"曼城(中) 对 利物浦 的让球为 半球",
                                                    u"您的选择: 曼城(中)", u"赔率: 1.900"}));
    EXPECT_EQ(LastQuery(),
              "/betengine/ZOReroro220.dll?DATA_TRANS&txtLanguage=1&txtSubjectID=3010"
              "&txtUserName=u1&txtPwd=p1&txtPara=1|0000012345|00000900|1|00000001|000100|0");
    ASSERT_EQ(m_boxes.Calls().size(), 1u);
    EXPECT_EQ(m_boxes.Last().text, u"投注成功");
    EXPECT_EQ(m_boxes.Last().type, MB_ICONINFORMATION);
}

TEST_F(SingleBetTest, TakingAnOfferSendsTheIdAndThePlainAmount) {
    EXPECT_EQ(Bet("250", kTakeOfferMode), static_cast<UINT>(IDOK));
    EXPECT_EQ(LastQuery(),
              "/betengine/ZOReroro220.dll?DATA_TRANS&txtLanguage=1&txtSubjectID=3009"
              "&txtUserName=u1&txtPwd=p1&txtPara=12345|250");
}

TEST_F(SingleBetTest, AmountsOutsideTheRulesAreRefusedBeforeSending) {
    UserContext::Get().m_balance = u"1000000.00";
    struct Case {
        const char* amount;
        const char* box;  // nullptr: the bet is sent
    } cases[] = {
        {"9", "请输入正确的金额"},
        {"1000000", "请输入正确的金额"},
        {"05", "请输入正确的金额"},
        {"", "请输入正确的金额"},
        {"1e3", "请输入正确的金额"},
        {" 100", "请输入正确的金额"},
        {"10", nullptr},
        {"999999", nullptr},
    };
    for (const Case& c : cases) {
        m_boxes.Clear();
        const std::size_t before = m_server.RequestCount();
        const UINT code = Bet(c.amount);
        ASSERT_FALSE(m_boxes.Calls().empty()) << c.amount;
        if (c.box != nullptr) {
            EXPECT_EQ(Utf16ToUtf8(m_boxes.Last().text), c.box) << c.amount;
            EXPECT_EQ(m_boxes.Last().type, MB_ICONEXCLAMATION) << c.amount;
            EXPECT_EQ(m_server.RequestCount(), before) << c.amount;
            EXPECT_EQ(code, static_cast<UINT>(IDCANCEL)) << c.amount;
        } else {
            EXPECT_EQ(m_server.RequestCount(), before + 1) << c.amount;
            EXPECT_EQ(code, static_cast<UINT>(IDOK)) << c.amount;
        }
    }
    EXPECT_NE(LastQuery().find("|999999|0"), std::string::npos);
}

TEST_F(SingleBetTest, AmountMayEqualTheBalanceButNotExceedIt) {
    UserContext::Get().m_balance = u"100";
    EXPECT_EQ(Bet("101"), static_cast<UINT>(IDCANCEL));
    EXPECT_EQ(m_boxes.Last().text, u"投注彩金不能超过可用金");
    EXPECT_EQ(m_server.RequestCount(), 0u);
    EXPECT_EQ(Bet("100"), static_cast<UINT>(IDOK));
    EXPECT_EQ(m_server.RequestCount(), 1u);
}

TEST_F(SingleBetTest, EveryReplyIsShownAndOnlyASuccessCloses) {
    struct Case {
        const char* reply;
        int status;
        const char* box;
        const char* caption;
        UINT icon;
        UINT code;
    } cases[] = {
        {"1|下注成功,单号123", 200, "下注成功,单号123", "提示", MB_ICONINFORMATION, IDOK},
        {"0|赔率已变化", 200, "赔率已变化", "提示", MB_ICONEXCLAMATION, IDCANCEL},
        {"2|", 200, "", "提示", MB_ICONEXCLAMATION, IDCANCEL},
        {"1", 200, "服务器返回信息格式错误", "提示", MB_ICONEXCLAMATION, IDCANCEL},
        {"", 200, "暂无数据!", "提示", MB_ICONEXCLAMATION, IDCANCEL},
        {"1|ok", 500, "HTTP状态错误[500]", "网络连接失败", MB_ICONERROR, IDCANCEL},
    };
    for (const Case& c : cases) {
        Answer(c.reply, c.status);
        m_boxes.Clear();
        EXPECT_EQ(Bet("100"), c.code) << c.reply;
        ASSERT_EQ(m_boxes.Calls().size(), 1u) << c.reply;
        EXPECT_EQ(Utf16ToUtf8(m_boxes.Last().text), c.box) << c.reply;
        EXPECT_EQ(Utf16ToUtf8(m_boxes.Last().caption), c.caption) << c.reply;
        EXPECT_EQ(m_boxes.Last().type, c.icon) << c.reply;
    }
}

TEST_F(SingleBetTest, GuestIsToldToLogInAndCancelCloses) {
    UserContext::Get().m_password.clear();
    EXPECT_EQ(Bet("100"), static_cast<UINT>(IDCANCEL));
    EXPECT_EQ(m_boxes.Last().text, u"游客模式无法进行投注,请登陆");
    EXPECT_EQ(m_boxes.Last().type, MB_OK);
    EXPECT_EQ(m_server.RequestCount(), 0u);

    testing::ModalDriver driver;
    driver.When(u"CSingleBetDlg",
                [](WindowImplBase& dlg) { testing::ClickControl(dlg, u"btnCancel"); });
    CSingleBetDlg dlg;
    dlg.Create(nullptr, u"投注", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE);
    EXPECT_EQ(dlg.ShowModal(), static_cast<UINT>(IDCANCEL));
}

}  // namespace
}  // namespace ludora
