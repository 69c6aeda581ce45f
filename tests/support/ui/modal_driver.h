// Drives windows in tests: runs an action on a window once it is shown modally and
// initialised, clicks controls the way the pointer would, and waits for conditions while the
// event loop runs.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "ui/list.h"
#include "ui/message_box.h"
#include "ui/window.h"

class QTimer;

namespace ludora::testing {

class ModalDriver {
public:
    using Action = std::function<void(WindowImplBase&)>;
    ModalDriver();
    ~ModalDriver();
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    // Queues `action` for the next window of `className` that runs modally (after its
    // "windowinit"). Actions run in the order they were queued.
    void When(std::u16string className, Action action);
    // Shortcut: close that window with `code`.
    void CloseWith(std::u16string className, UINT code);
    // Actions not yet run.
    size_t Pending() const { return m_steps.size(); }

private:
    void Poll();
    struct Step {
        std::u16string className;
        Action action;
    };
    std::deque<Step> m_steps;
    QTimer* m_timer;
};

// Presses and releases the pointer over the named control, through the window's input path.
// False when the control does not exist, is not visible or is not in the window (a spare row
// control of a virtual list, which shows a row out of view).
bool ClickControl(WindowImplBase& window, std::u16string_view name);
bool ClickControl(CControlUI* control);
// Presses and releases the left button over the named control by sending pointer events to
// the window's surface through the application, as the windowing system's would arrive.
// False when the control does not exist or is not visible.
bool PointerClick(WindowImplBase& window, std::u16string_view name);
// Types `keys` into the edit `control` as key presses on its input widget, one character at a
// time ('\b' presses backspace), so that the window hears of every key as it would from the
// keyboard. False when the control has no input widget.
bool TypeKeys(CControlUI* control, std::u16string_view keys);
bool TypeKeys(WindowImplBase& window, std::u16string_view name, std::u16string_view keys);
// Presses and releases `key` in the window as the keyboard would: the events go through the
// application to the native widget of the control `focus` when one is named (an edit, say),
// otherwise to the window's surface. False when there is no such widget.
bool PressKey(WindowImplBase& window, KeyChord key, std::u16string_view focus = {});
// The control of row `row` of `list`, scrolled into view first: a list with virtual rows has
// controls only for the rows in view. nullptr when there is no such row or it is not shown.
CControlUI* ShowListRow(CListUI* list, int row);
// The control named `name` in that row.
CControlUI* ShowListRowControl(CListUI* list, int row, std::u16string_view name);
// Runs the event loop until `done` or the time is up; returns `done()`.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000);
// Runs the event loop for about `ms` milliseconds.
void RunEventsFor(int ms);
// Saves a message box as the desktop shows it (icon, caption, text and buttons) as a PNG.
bool SaveMessageBoxShot(const MessageBoxRequest& box, const std::string& path);
// Saves the window as a PNG (making its folder if needed); false on failure.
bool SaveWindowShot(WindowImplBase& window, const std::string& path);

}  // namespace ludora::testing
