// A window for UI tests: its layout is given as text, and its handlers are hooks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/text.h"
#include "ui/window.h"

namespace ludora::testing {

// GetSkinFile returns the layout given to the constructor, and GetWindowClassName returns the
// class name; tests use the class name to match the window, as the modal driver does.
class TestWindow : public WindowImplBase {
public:
    explicit TestWindow(std::u16string layout, std::u16string className = u"CTestDlg")
        : m_layout(std::move(layout)), m_className(std::move(className)) {}

    std::u16string GetSkinFile() override { return m_layout; }
    LPCTSTR GetWindowClassName() const override { return m_className.c_str(); }

    // Logs "type:name", with an empty name when there is no sender, before the hook runs; the base
    // Notify is called last so that its own handling still happens.
    void Notify(TNotifyUI& msg) override {
        std::string name = msg.pSender != nullptr ? Utf16ToUtf8(msg.pSender->GetName()) : "";
        log.push_back(Utf16ToUtf8(msg.sType) + ":" + name);
        if (onNotify) {
            onNotify(msg);
        }
        WindowImplBase::Notify(msg);
    }
    // With no hook set, this returns 0 and leaves bHandled as it was.
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override {
        if (onMessage) {
            return onMessage(uMsg, wParam, lParam, bHandled);
        }
        return 0;
    }
    // Counts final messages so that a test can check that the window's end was reached.
    void OnFinalMessage(HWND) override { ++finalMessages; }

    CPaintManagerUI& PM() { return m_PaintManager; }
    template <class T>
    T* Find(std::u16string_view name) {
        // The cast is unchecked: the caller must ask for the type that the named control really
        // has, and an unknown name gives null.
        return static_cast<T*>(m_PaintManager.FindControl(name));
    }

    std::function<void(TNotifyUI&)> onNotify;
    std::function<LRESULT(UINT, WPARAM, LPARAM, bool&)> onMessage;
    std::vector<std::string> log;
    int finalMessages = 0;

private:
    std::u16string m_layout;
    std::u16string m_className;
};

// Wraps the body in a Window element, e.g. Dialog(u"<Label/>") gives <Window
// size="400,300"><Label/></Window>.
inline std::u16string Dialog(std::u16string_view body, std::u16string_view size = u"400,300") {
    return u"<Window size=\"" + std::u16string(size) + u"\">" + std::u16string(body) + u"</Window>";
}

}  // namespace ludora::testing
