// The application loop: its transitions with stand-in windows, the fatal message box, one
// pass through the real windows (guest, back to the login, quit), and the questions the
// application answers for the lower layers.
#include "app/ludora_app.h"

#include <stdexcept>
#include <thread>

#include "app_fixture.h"
#include "net/server_discovery.h"
#include "net/update_check.h"
#include "support/net/temp_dir.h"
#include "ui/application.h"

namespace ludora {
namespace {

using apptest::AppTest;

// Stand-in windows that answer from scripts and record what was opened.
struct ScriptedWindows {
    std::vector<int> loginCodes;
    std::vector<std::int32_t> privateFlags;
    std::vector<int> mainCodes;
    std::string trace;

    CLudoraApp::Windows Windows(bool withPrivateMessages = true) {
        CLudoraApp::Windows w;
        w.login = [this](std::int32_t& flag) {
            const std::size_t i = Count('L');
            trace += 'L';
            flag = i < privateFlags.size() ? privateFlags[i] : 0;
            return loginCodes.at(i);
        };
        if (withPrivateMessages) {
            w.privateMessages = [this] { trace += 'P'; };
        }
        w.mainWindow = [this] {
            const std::size_t i = Count('M');
            trace += 'M';
            return mainCodes.at(i);
        };
        return w;
    }
    std::size_t Count(char c) const {
        return static_cast<std::size_t>(std::count(trace.begin(), trace.end(), c));
    }
};

TEST(ApplicationLoop, Transitions) {
    struct Case {
        std::vector<int> login;
        std::vector<std::int32_t> flags;
        std::vector<int> main;
        std::string trace;
    };
    const Case cases[] = {
        {{2}, {}, {}, "L"},                 // quit at the login
        {{0}, {}, {}, "L"},                 // closed some other way
        {{6}, {0}, {1}, "LM"},              // in, then exit
        {{6, 6}, {0, 0}, {10, 1}, "LMLM"},  // guest, back to the login, in, exit
        {{6, 2}, {0}, {10}, "LML"},         // guest, back to the login, quit
        {{6}, {1}, {1}, "LPM"},             // private messages before the main window
        {{6, 6}, {0, 1}, {10, 7}, "LMLPM"},
    };
    for (const Case& c : cases) {
        ScriptedWindows s{c.login, c.flags, c.main, {}};
        CLudoraApp::RunLoop(s.Windows());
        EXPECT_EQ(s.trace, c.trace);
    }
}

TEST(ApplicationLoop, WithoutThePrivateMessageDialogTheFlagIsIgnored) {
    ScriptedWindows s{{6}, {1}, {1}, {}};
    CLudoraApp::RunLoop(s.Windows(false));
    EXPECT_EQ(s.trace, "LM");
}

TEST(ApplicationLoop, EscapingStandardExceptionEndsWithTheFatalBox) {
    testing::MessageBoxRecorder boxes;
    CLudoraApp::Windows w;
    w.login = [](std::int32_t&) { return 6; };
    w.mainWindow = []() -> int { throw std::runtime_error("vector::_M_range_check"); };
    CLudoraApp::RunLoop(w);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Last().text, u"vector::_M_range_check");
    EXPECT_EQ(boxes.Last().caption, kFatalCaption);
    EXPECT_EQ(boxes.Last().type, MB_OK);
    EXPECT_EQ(boxes.Last().owner, nullptr);
}

// A window handler's exception takes the same way out: the fatal box, then the end.
TEST(ApplicationLoop, ExceptionInAClickHandlerEndsWithTheFatalBox) {
    class CThrowingDlg : public WindowImplBase {
    public:
        std::u16string GetSkinFile() override {
            return u"<Window size=\"200,100\"><VerticalLayout><Button name=\"btnGo\" "
                   u"text=\"Go\" height=\"30\"/></VerticalLayout></Window>";
        }
        LPCTSTR GetWindowClassName() const override { return u"CThrowingDlg"; }
        void Notify(TNotifyUI& msg) override {
            if (msg.sType == u"click") {
                throw std::runtime_error("map::at");
            }
            WindowImplBase::Notify(msg);
        }
    };
    testing::MessageBoxRecorder boxes;
    int ended = 0;
    CLudoraApp::InstallFatalBox([&] { ++ended; });
    CThrowingDlg dlg;
    ASSERT_NE(dlg.Create(nullptr, u"t", UI_WNDSTYLE_DIALOG, 0), nullptr);
    dlg.ShowWindow(true, false);
    ASSERT_TRUE(testing::PointerClick(dlg, u"btnGo"));
    EXPECT_EQ(ended, 1);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Last().text, u"map::at");
    EXPECT_EQ(boxes.Last().caption, kFatalCaption);
    EXPECT_EQ(boxes.Last().owner, nullptr);
    SetFatalHandler({});
}

class ApplicationWindows : public AppTest {};

TEST_F(ApplicationWindows, GuestGoesBackToTheLoginAndQuits) {
    Scripted();
    testing::ModalDriver driver;
    std::vector<std::u16string> titles;
    driver.When(u"CLoginDlg",
                [](WindowImplBase& w) { testing::ClickControl(w, u"btnFreeAccount"); });
    driver.When(u"LudoraDlg", [](WindowImplBase& w) { testing::ClickControl(w, u"btnLogin"); });
    driver.When(u"CLoginDlg", [](WindowImplBase& w) { testing::ClickControl(w, u"btnExit"); });
    CLudoraApp::RunLoop(CLudoraApp::SystemWindows());
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_TRUE(m_boxes.Calls().empty());
    EXPECT_TRUE(FindWindowsByClass(u"LudoraDlg").empty());
}

// An optional update (field 3 "0") asks the user with the application's own box; the answer
// decides whether the updater's instruction file is written.
TEST_F(ApplicationWindows, OptionalUpdateAsksTheUser) {
    Scripted().Reply("/pcupdate/version.txt", 200, "13|setup.zip|abc|0\r\n");
    test::ScopedCurrentDir cwd(m_folder.Path());  // no v.cnf: version 0, no Upgrader.exe
    CLudoraApp::InstallServices();
    const auto run = [&] {
        UpdateCheck check(Utf8ToUtf16(Scripted().Address()));
        check.m_tempFolder = m_folder.Path();
        check.m_exit = [](int) { ADD_FAILURE() << "no updater to start, nothing to end"; };
        check.Run();
        return !check.m_instructionFile.empty();
    };
    struct Case {
        int answer;
        bool goesOn;
    };
    for (const Case c : {Case{IDNO, false}, Case{IDYES, true}}) {
        m_boxes.Clear();
        m_boxes.Answer(c.answer);
        EXPECT_EQ(run(), c.goesOn) << c.answer;
        ASSERT_EQ(m_boxes.Calls().size(), 1u);
        EXPECT_EQ(m_boxes.Last().text, u"新版本已发布, 是否立即升级?");
        EXPECT_EQ(m_boxes.Last().caption, u"提示");
        EXPECT_EQ(m_boxes.Last().type, MB_YESNO | MB_ICONQUESTION);
        EXPECT_EQ(m_boxes.Last().owner, nullptr);
    }
    // Off the user-interface thread (a heartbeat's search) nothing is shown and the optional
    // update waits for another run.
    m_boxes.Clear();
    bool wentOn = true;
    std::thread beat([&] { wentOn = run(); });
    beat.join();
    EXPECT_FALSE(wentOn);
    EXPECT_TRUE(m_boxes.Calls().empty());
    UpdateCheck::SetQuestion(nullptr);
    ServerDiscovery::SetProxyPrompt(nullptr);
}

}  // namespace
}  // namespace ludora
