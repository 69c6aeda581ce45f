// The private messages dialog against a scripted server: stepping, reload and deletion.
#include "messages/private_message_dlg.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "access/net_wait.h"
#include "base/text.h"
#include "net/user_context.h"
#include "support/net/test_ca.h"
#include "support/net/test_server.h"
#include "support/ui/message_box_recorder.h"
#include "support/ui/modal_driver.h"

namespace ludora {
namespace {

// 2026-12-12 19:30:00 as the server sends dates.
constexpr const char* kSat = "46368.8125";

// Fixture for the private messages dialog. The server answers one path and chooses by
// txtSubjectID: 4002 lists m_messages after a "1|" header, 2002 records txtPara as a deletion and
// returns m_deleteReply, and anything else gets "0|unknown". Replies are sent GBK-encoded. The
// network wait is installed for each test and removed again in the destructor.
class PrivateMessagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        CPaintManagerUI::SetResourcePath(u"" LUDORA_SKIN_DIR);
        test::SharedTestCa();
    }
    PrivateMessagesTest() : m_server(Options()) {
        InstallNetWait();
        UserContext& c = UserContext::Get();
        c.m_serverHost = Utf8ToUtf16(m_server.Address());
        c.m_userName = u"demo";
        c.m_password = u"demo123";
        m_server.Handle("/betengine/ZOReroro220.dll",
                        [this](const httplib::Request& req, httplib::Response& res) {
                            // The whole reply is built under the lock, since Hold and
                            // m_deleteReply can change between dialog runs.
                            std::lock_guard lock(m_lock);
                            const std::string subject = req.get_param_value("txtSubjectID");
                            std::string body = "0|unknown";
                            if (subject == "4002") {
                                body = "1|";
                                for (const std::string& line : m_messages) {
                                    body += "\n" + line;
                                }
                            } else if (subject == "2002") {
                                m_deleted.push_back(req.get_param_value("txtPara"));
                                body = m_deleteReply;
                            }
                            // Written as UTF-8 here, converted through UTF-16 to GBK for the wire.
                            res.set_content(Utf16ToGbk(Utf8ToUtf16(body)), "text/plain");
                        });
    }
    ~PrivateMessagesTest() override {
        SetTaskWaiter(nullptr);
        UserContext& c = UserContext::Get();
        c.m_serverHost.clear();
        c.m_userName.clear();
        c.m_password.clear();
    }
    static test::TestServer::Options Options() {
        test::TestServer::Options options;
        options.port = 443;
        return options;
    }
    // Replaces the list that later 4002 requests return.
    void Hold(std::vector<std::string> lines) {
        std::lock_guard lock(m_lock);
        m_messages = std::move(lines);
    }
    static std::string Line(const std::string& id) {
        // Builds a four-field line: id, title, body and the server date.
        return id + "|标题" + id + "|正文" + id + "|" + kSat;
    }
    // Runs the dialog with `steps` done once it is up; returns its close code.
    UINT Run(const std::function<void(CPrivateMessageDlg&)>& steps) {
        // When the dialog opens, the driver runs the steps. It then clicks Confirm only if the
        // steps left the window open.
        testing::ModalDriver driver;
        driver.When(u"CPrivateMessageDlg", [&](WindowImplBase& w) {
            steps(static_cast<CPrivateMessageDlg&>(w));
            if (IsWindow(w.GetHWND())) {
                testing::ClickControl(w, u"btnConfirm");
            }
        });
        CPrivateMessageDlg dlg;
        // Blocks until the dialog closes and returns its close code.
        return RunDialog(dlg, nullptr, u"私人消息");
    }
    static std::u16string Title(CPrivateMessageDlg& w) {
        return w.GetPaintManager().FindControl(u"lblMsgTitle")->GetText();
    }
    static std::u16string Body(CPrivateMessageDlg& w) {
        return w.GetPaintManager().FindControl(u"textMsgBody")->GetText();
    }

    // Message boxes are recorded here, with their text and type, so tests can check them.
    testing::MessageBoxRecorder m_boxes;
    // What the server's handler uses outlives the server.
    std::mutex m_lock;
    std::vector<std::string> m_messages;
    std::vector<std::string> m_deleted;
    std::string m_deleteReply = "1|删除成功";
    test::TestServer m_server;
};

TEST_F(PrivateMessagesTest, StepsThroughTheMessagesAndPassesOverShortLines) {
    Hold({Line("11"), "12|只有|三段", Line("13"), Line("14")});
    std::vector<std::u16string> titles;
    std::u16string firstBody;
    const UINT code = Run([&](CPrivateMessageDlg& w) {
        firstBody = Body(w);
        titles.push_back(Title(w));
        for (int i = 0; i < 3; ++i) {
            testing::ClickControl(w, u"btnNext");
            titles.push_back(Title(w));
        }
        for (int i = 0; i < 3; ++i) {
            testing::ClickControl(w, u"btnLast");
            titles.push_back(Title(w));
        }
        testing::SaveWindowShot(w, LUDORA_TEST_OUT "private-messages.png");
    });
    EXPECT_EQ(code, 1u);
    // Next skips 12 and stops at 14; Last goes back and stops at 11.
    EXPECT_EQ(titles, (std::vector<std::u16string>{u"标题11", u"标题13", u"标题14", u"标题14",
                                                   u"标题13", u"标题11", u"标题11"}));
    // The text box keeps line breaks as "\n".
    std::erase(firstBody, u'\r');
    // The body is the message text, a blank line, then the time line.
    EXPECT_EQ(firstBody, u"正文11\n\n时间: 2026-12-12 19:30:00");
    EXPECT_TRUE(m_boxes.Calls().empty());
}

TEST_F(PrivateMessagesTest, DeletingShowsTheFirstMessageAndTheLastOneLeavesNone) {
    Hold({Line("1"), Line("2"), Line("3")});
    std::u16string afterDelete;
    std::size_t left = 0;
    Run([&](CPrivateMessageDlg& w) {
        testing::ClickControl(w, u"btnNext");
        testing::ClickControl(w, u"btnNext");  // message 2 of three
        testing::ClickControl(w, u"btnDelete");
        afterDelete = Title(w);
        left = w.Messages().size();
    });
    // After two Next clicks from the first message, the deletion sent is for id "3".
    EXPECT_EQ(m_deleted, std::vector<std::string>{"3"});
    EXPECT_EQ(afterDelete, u"标题1");
    EXPECT_EQ(left, 2u);
    EXPECT_EQ(m_boxes.Last().text, u"删除成功");
    EXPECT_EQ(m_boxes.Last().type, MB_ICONINFORMATION);

    // A single message: deleting it leaves an empty list.
    Hold({Line("5")});
    m_boxes.Clear();
    std::u16string title = u"?";
    Run([&](CPrivateMessageDlg& w) {
        testing::ClickControl(w, u"btnDelete");
        title = Title(w);
        testing::ClickControl(w, u"btnDelete");  // nothing left: nothing sent
        testing::ClickControl(w, u"btnLast");
    });
    EXPECT_EQ(title, u"");
    // Two boxes: the server's success text, then the empty-list notice.
    ASSERT_EQ(m_boxes.Calls().size(), 2u);
    EXPECT_EQ(m_boxes.Calls()[0].text, u"删除成功");
    EXPECT_EQ(m_boxes.Calls()[1].text, u"暂无数据");
    // Two ids across both runs, "3" and "5". The second run sent only one deletion.
    EXPECT_EQ(m_deleted.size(), 2u);
}

TEST_F(PrivateMessagesTest, RefusalsAndEmptyListsAreTold) {
    // An empty list reports the empty notice once, when the dialog opens.
    Hold({});
    Run([](CPrivateMessageDlg&) {});
    ASSERT_EQ(m_boxes.Calls().size(), 1u);
    EXPECT_EQ(m_boxes.Last().text, u"暂无数据");
    EXPECT_EQ(m_boxes.Last().type, MB_ICONINFORMATION);

    // A refused deletion keeps the list; reloading twice shows what one reload shows.
    Hold({Line("1"), Line("2")});
    {
        std::lock_guard lock(m_lock);
        // A refusal: "0|" followed by the text to show.
        m_deleteReply = "0|消息不存在";
    }
    std::size_t afterRefusal = 0;
    std::size_t afterReloads = 0;
    m_boxes.Clear();
    Run([&](CPrivateMessageDlg& w) {
        testing::ClickControl(w, u"btnDelete");
        afterRefusal = w.Messages().size();
        testing::ClickControl(w, u"btnReload");
        testing::ClickControl(w, u"btnReload");
        afterReloads = w.Messages().size();
    });
    EXPECT_EQ(afterRefusal, 2u);
    // Reloading replaces the list rather than adding to it, so two reloads still give 2.
    EXPECT_EQ(afterReloads, 2u);
    ASSERT_EQ(m_boxes.Calls().size(), 1u);
    EXPECT_EQ(m_boxes.Last().text, u"消息不存在");
    // Only the refusal was reported, with the server's text and a warning icon; the reloads report
    // nothing.
    EXPECT_EQ(m_boxes.Last().type, MB_ICONWARNING);
}

// A reply starts with 1 (list follows) or 0 (error text follows). An empty reply is an error with
// its own text, and lines with fewer than four fields are skipped.
TEST(PrivateMessageReply, ReadsTheListRules) {
    struct Case {
        const char* reply;
        bool ok;
        std::size_t messages;
        const char* error;
    } cases[] = {
        {"", false, 0, "暂无数据!"},
        {"0|请先登陆", false, 0, "请先登陆"},
        {"1|", true, 0, ""},
        {"1|\n1|a|b", true, 0, ""},
        {"1|\n1|a|b|46368.8125\n2|c|d|46368.8125", true, 2, ""},
    };
    for (const Case& c : cases) {
        std::vector<PrivateMessage> messages;
        std::u16string error;
        EXPECT_EQ(ReadPrivateMessages(Utf8ToUtf16(c.reply), messages, error), c.ok) << c.reply;
        EXPECT_EQ(messages.size(), c.messages) << c.reply;
        EXPECT_EQ(Utf16ToUtf8(error), c.error) << c.reply;
    }
}

}  // namespace
}  // namespace ludora
