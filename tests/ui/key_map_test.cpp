// Keys of a window: the window's key map sees a key before the focused control, keys it does
// not name go on to the control, and a window under a modal one takes no keys.
#include "ui/key_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/ui/modal_driver.h"
#include "test_window.h"

namespace ludora {
namespace {

using testing::ModalDriver;
using testing::PressKey;
using testing::TestWindow;

// Layout shared by the bet-style tests: an amount edit, then the confirm and cancel buttons whose
// clicks KeyWindow turns into IDOK and IDCANCEL.
const std::u16string kBetLike = testing::Dialog(
    u"<VerticalLayout bkcolor=\"#FFFFFFFF\"><Edit name=\"editAmount\" height=\"26\"/>"
    u"<Button name=\"btnConfirm\" text=\"确定\" height=\"30\"/>"
    u"<Button name=\"btnCancel\" text=\"取消\" height=\"30\"/><Control/></VerticalLayout>");

// A test window whose keys are the confirm and cancel keys of the bet dialogs; its buttons
// close it with IDOK and IDCANCEL.
class KeyWindow : public TestWindow {
public:
    // The class name "CKeyDlg" is what RunWith's driver waits for; withKeys false gives a window
    // with no key map of its own.
    explicit KeyWindow(std::u16string layout, bool withKeys = true)
        : TestWindow(std::move(layout), u"CKeyDlg"), m_withKeys(withKeys) {
        // Any notification other than a click on one of the two named buttons is ignored.
        onNotify = [this](TNotifyUI& msg) {
            if (msg.sType == u"click" && msg.pSender->GetName() == u"btnConfirm") {
                Close(IDOK);
            } else if (msg.sType == u"click" && msg.pSender->GetName() == u"btnCancel") {
                Close(IDCANCEL);
            }
        };
    }
    // True means the map took the key and the focused control never sees it; with m_withKeys false
    // every key goes on to the default handling.
    bool OnKey(const KeyChord& key) override {
        return m_withKeys && ConfirmCancelKeys().Dispatch(*this, key);
    }
    // Counts exact log entries, so one confirm click gives Count("click:btnConfirm") == 1.
    int Count(const std::string& entry) const {
        return static_cast<int>(std::count(log.begin(), log.end(), entry));
    }

private:
    bool m_withKeys;
};

// The action is registered before Create and ShowModal because ShowModal blocks until the window
// closes; Pending() of zero checks that the action really ran inside the modal loop.
UINT RunWith(KeyWindow& w, const ModalDriver::Action& action) {
    ModalDriver driver;
    driver.When(u"CKeyDlg", action);
    EXPECT_NE(w.Create(nullptr, u"测试", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE), nullptr);
    const UINT code = w.ShowModal();
    EXPECT_EQ(driver.Pending(), 0u);
    return code;
}

TEST(KeyMap, NamesChordsAsTheUserReadsThem) {
    // Each chord with the name KeyName must give for it, modifiers first as in "Ctrl+Shift+S".
    const std::pair<KeyChord, const char16_t*> cases[] = {
        {KeyChord{VK_F5}, u"F5"},        {KeyChord{VK_F12}, u"F12"},
        {Ctrl('1'), u"Ctrl+1"},          {Ctrl('0'), u"Ctrl+0"},
        {Ctrl(VK_OEM_MINUS), u"Ctrl+-"}, {Ctrl('F'), u"Ctrl+F"},
        {KeyChord{VK_RETURN}, u"Enter"}, {KeyChord{VK_ESCAPE}, u"Esc"},
        {KeyChord{VK_PRIOR}, u"PageUp"}, {KeyChord{VK_END}, u"End"},
        {KeyChord{VK_DOWN}, u"Down"},    {KeyChord{'S', kModControl | kModShift}, u"Ctrl+Shift+S"},
    };
    for (const auto& [chord, name] : cases) {
        EXPECT_EQ(KeyName(chord), name);
    }
}

// The '5' reaches the edit and turns "100" into "1005", while the Enter is taken by the map and
// clicks confirm exactly once.
TEST(KeyMap, EnterInAnEditConfirmsOnceAndOtherKeysReachTheEdit) {
    KeyWindow w(kBetLike);
    const UINT code = RunWith(w, [](WindowImplBase& dlg) {
        dlg.GetPaintManager().FindControl(u"editAmount")->SetText(u"100");
        ASSERT_TRUE(PressKey(dlg, KeyChord{'5'}, u"editAmount"));
        ASSERT_TRUE(PressKey(dlg, KeyChord{VK_RETURN}, u"editAmount"));
    });
    EXPECT_EQ(code, static_cast<UINT>(IDOK));
    EXPECT_EQ(w.Find<CControlUI>(u"editAmount")->GetText(), u"1005");
    EXPECT_EQ(w.Count("click:btnConfirm"), 1);
    // The edit never saw the Enter: no "return" of its own besides the confirm.
    EXPECT_EQ(w.Count("return:editAmount"), 0);
}

// With confirm disabled the Enter clicks nothing, so the dialog stays open until the Escape from
// the edit clicks cancel.
TEST(KeyMap, EscapeCancelsAndEnterLeavesADisabledConfirmAlone) {
    KeyWindow w(kBetLike);
    const UINT code = RunWith(w, [](WindowImplBase& dlg) {
        dlg.GetPaintManager().FindControl(u"btnConfirm")->SetEnabled(false);
        ASSERT_TRUE(PressKey(dlg, KeyChord{VK_RETURN}));
        ASSERT_TRUE(PressKey(dlg, KeyChord{VK_ESCAPE}, u"editAmount"));
    });
    EXPECT_EQ(code, static_cast<UINT>(IDCANCEL));
    EXPECT_EQ(w.Count("click:btnConfirm"), 0);
    EXPECT_EQ(w.Count("click:btnCancel"), 1);
}

// A window with only a confirm button, so Escape has no cancel button to click.
TEST(KeyMap, EscapeClosesWithCancelWithoutACancelButtonAndWithOkWithoutAMap) {
    const std::u16string noCancel = testing::Dialog(
        u"<VerticalLayout><Button name=\"btnConfirm\" height=\"30\"/></VerticalLayout>");
    struct Case {
        bool withKeys;
        UINT code;
    } cases[] = {{true, IDCANCEL}, {false, IDOK}};
    for (const Case& c : cases) {
        KeyWindow w(noCancel, c.withKeys);
        EXPECT_EQ(RunWith(w, [](WindowImplBase& dlg) { PressKey(dlg, KeyChord{VK_ESCAPE}); }),
                  c.code)
            << c.withKeys;
    }
}

TEST(KeyMap, AWindowUnderAModalOneTakesNoKeys) {
    KeyWindow owner(kBetLike);
    bool childClosed = false;
    // Keys are pressed at the owner while its child is modal; the owner is then closed with 7, a
    // code neither button gives, so a result of 7 and zero clicks show the owner took none of
    // them.
    const UINT code = RunWith(owner, [&](WindowImplBase& ownerWindow) {
        ModalDriver inner;
        // The child is a plain TestWindow, so its driver waits for "CTestDlg" rather than
        // "CKeyDlg".
        inner.When(u"CTestDlg", [&](WindowImplBase& child) {
            PressKey(ownerWindow, KeyChord{VK_ESCAPE});
            PressKey(ownerWindow, KeyChord{VK_RETURN}, u"editAmount");
            child.Close(IDOK);
        });
        TestWindow child(testing::Dialog(u"<VerticalLayout/>"));
        child.Create(ownerWindow.GetHWND(), u"子窗口", UI_WNDSTYLE_DIALOG, 0);
        childClosed = child.ShowModal() == static_cast<UINT>(IDOK);
        ownerWindow.Close(7);
    });
    EXPECT_TRUE(childClosed);
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(owner.Count("click:btnCancel"), 0);
    EXPECT_EQ(owner.Count("click:btnConfirm"), 0);
}

}  // namespace
}  // namespace ludora
