/*
 * Drives the UI in tests by synthesising input. ModalDriver polls every 5 ms and runs the action
 * at the head of its queue once the active modal window is initialised and has that class. Its
 * timer fires only while a Qt event loop runs, such as a modal window's own loop or the one
 * WaitUntil and RunEventsFor pump. Clicks go either straight into a control's paint manager or as
 * Qt mouse events to the window's surface. Keys go as Qt key events to a native widget.
 */
#include "support/ui/modal_driver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <filesystem>

#include "ui/ui_private.h"

namespace ludora::testing {

ModalDriver::ModalDriver() : m_timer(new QTimer) {
    QObject::connect(m_timer, &QTimer::timeout, [this] { Poll(); });
    m_timer->start(5);
}

ModalDriver::~ModalDriver() {
    delete m_timer;
}

void ModalDriver::When(std::u16string className, Action action) {
    m_steps.push_back(Step{std::move(className), std::move(action)});
}

void ModalDriver::CloseWith(std::u16string className, UINT code) {
    When(std::move(className), [code](WindowImplBase& w) { w.Close(code); });
}

// Only the head step is tried, so steps run in the order they were queued. A modal window of
// another class, or one not yet initialised, is left alone and checked again on the next tick. The
// step leaves the queue before its action runs.
void ModalDriver::Poll() {
    if (m_steps.empty()) {
        return;
    }
    WindowImplBase* w = GetActiveModalWindow();
    if (w == nullptr || !w->HasInitialized() ||
        m_steps.front().className != w->GetWindowClassName()) {
        return;
    }
    Step step = std::move(m_steps.front());
    m_steps.pop_front();
    step.action(*w);
}

// A control whose topmost ancestor is not the manager's root, such as a spare row of a virtual
// list, is refused. Layout is updated first so GetPos is current. The events go to the centre,
// e.g. (40,10) for left 20, right 60, top 0 and bottom 20.
bool ClickControl(CControlUI* c) {
    if (c == nullptr || c->GetManager() == nullptr) {
        return false;
    }
    CPaintManagerUI* pm = c->GetManager();
    pm->UpdateLayout();
    const CControlUI* top = c;
    while (top->GetParent() != nullptr) {
        top = top->GetParent();
    }
    if (!c->IsVisible() || top != pm->GetRoot()) {
        return false;
    }
    const RECT& r = c->GetPos();
    POINT pt{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    pm->HandleEvent(UIEVENT_MOUSEMOVE, pt);
    pm->HandleEvent(UIEVENT_BUTTONDOWN, pt);
    pm->HandleEvent(UIEVENT_BUTTONUP, pt);
    return true;
}

// Rows outside 0..count-1, or hidden by the list, give nullptr. Scrolling and the layout update
// come first, so a virtual list has a control for the row when it is asked.
CControlUI* ShowListRow(CListUI* list, int row) {
    if (list == nullptr || row < 0 || row >= list->GetCount() || !list->IsRowShown(row)) {
        return nullptr;
    }
    list->EnsureVisible(row);
    if (list->GetManager() != nullptr) {
        list->GetManager()->UpdateLayout();
    }
    return list->GetRowControl(row);
}

// Returns the row control itself when it has the name. Otherwise it searches inside it, which
// works only when the row control is a container.
CControlUI* ShowListRowControl(CListUI* list, int row, std::u16string_view name) {
    CControlUI* c = ShowListRow(list, row);
    if (c == nullptr || c->GetName() == name) {
        return c;
    }
    auto* container = dynamic_cast<CContainerUI*>(c);
    return container != nullptr ? container->FindSubControl(name) : nullptr;
}

bool ClickControl(WindowImplBase& window, std::u16string_view name) {
    return ClickControl(window.GetPaintManager().FindControl(name));
}

// The control's centre is taken as a point in the surface's coordinates and mapped to the screen
// for the global position. Visibility is checked after the layout update.
bool PointerClick(WindowImplBase& window, std::u16string_view name) {
    CControlUI* c = window.GetPaintManager().FindControl(name);
    QWidget* surface = SurfaceOf(window.GetHWND());
    if (c == nullptr || surface == nullptr) {
        return false;
    }
    window.GetPaintManager().UpdateLayout();
    if (!c->IsVisible()) {
        return false;
    }
    const RECT& r = c->GetPos();
    const QPointF local((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    const QPointF global = surface->mapToGlobal(local);
    QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(surface, &move);
    QCoreApplication::sendEvent(surface, &press);
    QCoreApplication::sendEvent(surface, &release);
    return true;
}

// Qt's key codes for letters are their upper-case code points, so the code is upper-cased while
// the event text keeps the character as typed. '\b' becomes Key_Backspace with no text. An empty
// `keys` sends nothing and still returns true.
bool TypeKeys(CControlUI* control, std::u16string_view keys) {
    NativeHost* native = control != nullptr ? control->GetNative() : nullptr;
    QWidget* widget = native != nullptr ? native->widget.data() : nullptr;
    if (widget == nullptr) {
        return false;
    }
    for (char16_t key : keys) {
        const bool back = key == u'\b';
        const int code =
            back ? Qt::Key_Backspace : static_cast<int>(QChar(key).toUpper().unicode());
        const QString text = back ? QString() : QString(QChar(key));
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
        QCoreApplication::sendEvent(widget, &press);
        QCoreApplication::sendEvent(widget, &release);
    }
    return true;
}

// A `focus` that names no control, or names one without a native widget, leaves no target and
// returns false; it does not fall back to the surface.
bool PressKey(WindowImplBase& window, KeyChord key, std::u16string_view focus) {
    QWidget* target = SurfaceOf(window.GetHWND());
    if (!focus.empty()) {
        CControlUI* c = window.GetPaintManager().FindControl(focus);
        target =
            c != nullptr && c->GetNative() != nullptr ? c->GetNative()->widget.data() : nullptr;
    }
    if (target == nullptr) {
        return false;
    }
    int qtKey = 0;
    QString text;
    // Digits and letters have the same codes in both schemes, and they get the lower-case
    // character as text. F1 to F12 are consecutive in both, e.g. VK_F5 gives Key_F1 + 4. Any other
    // key returns false with nothing sent.
    if ((key.key >= '0' && key.key <= '9') || (key.key >= 'A' && key.key <= 'Z')) {
        qtKey = static_cast<int>(key.key);
        text = QChar(static_cast<char16_t>(key.key >= 'A' ? key.key - 'A' + 'a' : key.key));
    } else if (key.key >= VK_F1 && key.key <= VK_F12) {
        qtKey = Qt::Key_F1 + static_cast<int>(key.key - VK_F1);
    } else if (key.key == VK_OEM_MINUS) {
        qtKey = Qt::Key_Minus;
        text = QStringLiteral("-");
    } else if (key.key == VK_RETURN) {
        qtKey = Qt::Key_Return;
        text = QStringLiteral("\r");
    } else if (key.key == VK_ESCAPE) {
        qtKey = Qt::Key_Escape;
    } else if (key.key == VK_UP || key.key == VK_DOWN || key.key == VK_PRIOR ||
               key.key == VK_NEXT || key.key == VK_HOME || key.key == VK_END) {
        qtKey = key.key == VK_UP      ? Qt::Key_Up
                : key.key == VK_DOWN  ? Qt::Key_Down
                : key.key == VK_PRIOR ? Qt::Key_PageUp
                : key.key == VK_NEXT  ? Qt::Key_PageDown
                : key.key == VK_HOME  ? Qt::Key_Home
                                      : Qt::Key_End;
    } else {
        return false;
    }
    Qt::KeyboardModifiers mods;
    if ((key.modifiers & kModControl) != 0) {
        mods |= Qt::ControlModifier;
        text.clear();  // a chord with Ctrl types nothing
    }
    if ((key.modifiers & kModShift) != 0) {
        mods |= Qt::ShiftModifier;
    }
    if ((key.modifiers & kModAlt) != 0) {
        mods |= Qt::AltModifier;
    }
    // The QPointer turns null if the press destroyed the widget, e.g. when Escape closes the
    // window.
    QPointer<QWidget> guard = target;
    QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
    QCoreApplication::sendEvent(target, &press);
    if (guard != nullptr) {  // the key may have closed the window
        QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
        QCoreApplication::sendEvent(guard, &release);
    }
    return true;
}

bool TypeKeys(WindowImplBase& window, std::u16string_view name, std::u16string_view keys) {
    return TypeKeys(window.GetPaintManager().FindControl(name), keys);
}

// On timeout `done` is checked once more, so a condition met during the last pass still counts.
// Each pass runs events for up to 10 ms and then sleeps 1 ms.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) {
            return done();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

void RunEventsFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

// The 50 ms of events let the box lay itself out and paint before grab.
bool SaveMessageBoxShot(const MessageBoxRequest& r, const std::string& path) {
    QMessageBox box;
    SetUpMessageBox(box, r);
    box.show();
    RunEventsFor(50);
    const QPixmap picture = box.grab();
    box.hide();
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    return picture.save(QString::fromStdString(path), "PNG");
}

// Each byte of `path` is widened to one UTF-16 unit, so only an ASCII path arrives unchanged.
bool SaveWindowShot(WindowImplBase& window, const std::string& path) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    return SaveWindowImage(window, std::u16string(path.begin(), path.end()));
}

}  // namespace ludora::testing
