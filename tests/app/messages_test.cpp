// Private messages and the chat against the demo service: the login loop's step that shows the
// messages, a deletion that sticks, and a chat message answered by the service's agent.
#include <gtest/gtest.h>

#include "app/ludora_app.h"
#include "app_fixture.h"
#include "messages/chat_dlg.h"
#include "messages/private_message_dlg.h"
#include "ui/container.h"
#include "ui/list.h"

namespace ludora {
namespace {

using apptest::AppTest;

class MessagesDemoTest : public AppTest {
protected:
    // Counts the undeleted messages of the account named 'demo' straight from the demo store, so
    // the test can check what the service itself kept.
    std::int64_t DemoMessages() {
        return Demo().WithState([](demo::Store& store, demo::Book&) {
            return store.Scalar(-1,
                                "SELECT COUNT(*) FROM messages m JOIN accounts a ON a.id = "
                                "m.account_id WHERE a.name = 'demo' AND m.deleted = 0");
        });
    }
};

TEST_F(MessagesDemoTest, LoginThatAsksForThemShowsTheMessagesAndADeletionSticks) {
    Demo();
    const std::int64_t before = DemoMessages();
    // At least two messages are needed so that one remains in the list after the deletion.
    ASSERT_GT(before, 1);
    testing::ModalDriver driver;
    // The login dialog is filled with the demo credentials, and its login button starts the step
    // that shows the messages.
    driver.When(u"CLoginDlg", [](WindowImplBase& w) {
        w.GetPaintManager().FindControl(u"editUserName")->SetText(u"demo");
        w.GetPaintManager().FindControl(u"editPassword")->SetText(u"demo123");
        testing::ClickControl(w, u"btnLogin");
    });
    std::size_t shown = 0;
    std::size_t afterReload = 0;
    std::u16string title;
    driver.When(u"CPrivateMessageDlg", [&](WindowImplBase& w) {
        auto& dlg = static_cast<CPrivateMessageDlg&>(w);
        shown = dlg.Messages().size();
        title = w.GetPaintManager().FindControl(u"lblMsgTitle")->GetText();
        testing::ClickControl(w, u"btnDelete");
        // Reloading after the delete shows whether the deletion reached the service, not just the
        // dialog's own list.
        testing::ClickControl(w, u"btnReload");
        afterReload = dlg.Messages().size();
        testing::ClickControl(w, u"btnConfirm");
    });
    CLudoraApp::Windows windows = CLudoraApp::SystemWindows();
    bool reachedMain = false;
    // The main window is replaced by a lambda returning kMainExit, so the loop ends as soon as it
    // gets that far.
    windows.mainWindow = [&] {
        reachedMain = true;
        return static_cast<int>(kMainExit);
    };
    CLudoraApp::RunLoop(windows);
    EXPECT_TRUE(reachedMain);
    EXPECT_EQ(shown, static_cast<std::size_t>(before));
    EXPECT_FALSE(title.empty());
    EXPECT_EQ(afterReload, shown - 1);
    // The store also holds one message fewer, so the deletion persisted.
    EXPECT_EQ(DemoMessages(), before - 1);
}

TEST_F(MessagesDemoTest, AMessageSentAppearsOnceAndTheAgentsAnswerFollows) {
    demo::DemoServer& demo = Demo();
    // The demo clock is fixed, so the agent's answer appears only when the test advances it.
    demo.GetClock().Fix(1'800'000'000);
    LogIn();
    CIM0Dlg chat;
    ASSERT_NE(chat.Create(nullptr, u"在线客服", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE), nullptr);
    chat.ShowWindow();
    auto* list = static_cast<CListUI*>(chat.GetPaintManager().FindControl(u"listMSG"));
    auto texts = [&] {
        std::vector<std::u16string> out;
        for (int i = 0; i < list->GetCount(); ++i) {
            out.push_back(
                static_cast<CContainerUI*>(list->GetItemAt(i))->FindSubControl(u"text")->GetText());
        }
        return out;
    };
    auto poll = [&] {
        bool handled = false;
        // The poll timer message is sent directly, so polls happen only when the test calls this.
        chat.HandleMessage(WM_TIMER, kTimerChatPoll, 0, handled);
    };
    ASSERT_TRUE(testing::WaitUntil([&] { return list->GetCount() == 1; }));  // the welcome

    chat.GetPaintManager().FindControl(u"editInput")->SetText(u"请问充值多久到账");
    ASSERT_TRUE(testing::ClickControl(chat, u"btnSend"));
    ASSERT_TRUE(testing::WaitUntil([&] { return list->GetCount() == 2; }, 5000));
    EXPECT_EQ(texts().back(), u"请问充值多久到账");

    // Six seconds are enough to pass the agent's delay, and the next poll brings the answer.
    demo.GetClock().Advance(6);  // the agent answers about five seconds later
    poll();
    ASSERT_TRUE(testing::WaitUntil([&] { return list->GetCount() == 3; }, 5000));
    EXPECT_NE(texts().back().find(u"充值"), std::u16string::npos);
    // A second poll with time to run must not add the answer again: the list stays at three
    // entries.
    poll();
    testing::RunEventsFor(500);
    EXPECT_EQ(list->GetCount(), 3);
    chat.Close(IDOK);
}

}  // namespace
}  // namespace ludora
