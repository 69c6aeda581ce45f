/*
 * Gives each WindowImplBase a Qt widget, WindowSurface, that turns paint, resize, mouse, wheel,
 * key and close events into calls on the window's paint manager and HandleMessage, and implements
 * the window-level free functions (enable state, timers, DPI steps) on top of the registry that
 * maps handles to windows. Create builds the skin, registers the window and defers showing; the
 * first show queues DPI, centring and the "windowinit" notify. Close posts WM_CLOSE, whose default
 * handling calls Destroy, which unregisters, stops timers, hides the surface, ends any modal loop
 * and calls OnFinalMessage; the destructor deletes the surface. ShowModal runs a nested event loop
 * with the window on a modal stack that RouteKey uses to block keys to windows beneath it.
 */
#include "ui/window.h"
#include "ui/window_geometry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPalette>
#include <QScreen>
#include <QStyleFactory>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "base/text.h"
#include "ui/ui_private.h"
#include "ui/window_registry.h"

namespace ludora {

namespace {

// Innermost modal window at the back; ShowModal pushes and removes its window, and the destructor
// removes it too.
std::vector<WindowImplBase*> g_modalStack;  // UI thread
// Runs once per process, and only once a QApplication exists; a call before that leaves `done`
// false, so a later call still applies the look.
void EnsureAppLook() {
    static bool done = false;
    if (done || qApp == nullptr) {
        return;
    }
    done = true;
    // One look for the native pieces (edits, menus, message boxes): no style sheet, the
    // skin's font and accent colour.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(fusion);
    }
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(12);
    QApplication::setFont(font);
    QPalette pal = QApplication::palette();
    pal.setColor(QPalette::Highlight, QColor(0xF0, 0x8C, 0x00));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::Window, QColor(0xF4, 0xF7, 0xFB));
    pal.setColor(QPalette::WindowText, QColor(0x1F, 0x29, 0x33));
    pal.setColor(QPalette::Text, QColor(0x1F, 0x29, 0x33));
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Button, Qt::white);
    pal.setColor(QPalette::ButtonText, QColor(0x1F, 0x29, 0x33));
    QApplication::setPalette(pal);
}

}  // namespace

// ---- the native side of a window ----

class WindowSurface final : public QWidget {
public:
    // A window with a parent surface becomes a Qt::Dialog and stays above its owner. Mouse
    // tracking delivers moves with no button held, for hover. WA_OpaquePaintEvent is possible
    // because paintEvent fills the whole exposed rectangle itself.
    explicit WindowSurface(WindowImplBase* owner, QWidget* parent)
        : QWidget(parent, parent != nullptr ? Qt::Dialog : Qt::Window), m_owner(owner) {
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
    }
    // Set by Destroy, the destructor and a failed Create; from then on close events are accepted
    // and keys pass through untouched.
    bool m_destroying = false;
    // Keeps the windowinit sequence to the first show only, so the hide and show in ShowModal do
    // not queue it again.
    bool m_initQueued = false;

    // A key pressed in this window or in one of its native controls: the window's OnKey first.
    // True when the key is used up.
    bool RouteKey(const QKeyEvent& e, const QWidget* target = nullptr) {
        if (m_destroying) {
            return false;
        }
        // The owner is disabled while a modal child is open; a modal window other than this one
        // blocks keys as well.
        const WindowImplBase* modal = GetActiveModalWindow();
        if (!IsWindowEnabled(m_owner->GetHWND()) || (modal != nullptr && modal != m_owner)) {
            // Blocked by a window over it: the key goes nowhere.
            return true;
        }
        const KeyChord chord = ChordOf(e);
        // For example, Left in a line edit returns false so the edit moves its caret, while Left
        // with the surface focused (EditsText false) goes to OnKey.
        if (chord.key == 0 || (MovesCaret(chord) && EditsText(target))) {
            // The arrows, Home and End move the caret of a text field, not the window's lists.
            return false;
        }
        bool taken = false;
        // If OnKey throws, the exception is reported and `taken` stays false.
        GuardHandler([&] { taken = m_owner->OnKey(chord); });
        return taken;
    }

protected:
    // Layout is brought up to date first so controls paint at the current size; the fill uses the
    // palette's Window colour, and clips a control saved but never restored are popped before the
    // painter ends.
    void paintEvent(QPaintEvent* e) override {
        CPaintManagerUI& pm = m_owner->GetPaintManager();
        pm.UpdateLayout();
        QPainter p(this);
        p.fillRect(e->rect(), QColor(0xF4, 0xF7, 0xFB));
        UIPaintDC dc{&p};
        if (CControlUI* root = pm.GetRoot()) {
            root->DoPaint(&dc, Rr(e->rect()));
        }
        while (dc.clipDepth > 0) {
            CRenderEngine::RestoreClip(&dc);
        }
    }
    // Marking the layout dirty first makes UpdateLayout place controls for the new client size.
    void resizeEvent(QResizeEvent*) override {
        CPaintManagerUI& pm = m_owner->GetPaintManager();
        pm.NeedUpdate();
        pm.UpdateLayout();
    }
    // Qt's layout request is answered by the paint manager's layout and consumed, so QWidget does
    // not handle it.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::LayoutRequest) {
            m_owner->GetPaintManager().UpdateLayout();
            return true;
        }
        return QWidget::event(e);
    }
    void showEvent(QShowEvent* e) override {
        QWidget::showEvent(e);
        // The screen signal is connected once, as soon as a native window exists. Moving to
        // another screen sends WM_DPICHANGED with the new DPI in both words; the default handling
        // snaps LOWORD.
        if (windowHandle() != nullptr && !m_screenHooked) {
            m_screenHooked = true;
            QObject::connect(windowHandle(), &QWindow::screenChanged, this, [this](QScreen*) {
                int dpi = m_owner->GetMonitorDpi();
                bool handled = false;
                m_owner->HandleMessage(WM_DPICHANGED, MAKEWPARAM(dpi, dpi), 0, handled);
            });
        }
        if (!m_initQueued) {
            m_initQueued = true;
            // After the first show, from the event loop (as a first paint would): handlers
            // may run modal loops of their own.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // The window takes its size for the monitor and its place before its
                    // own start-up runs: that may fetch under the wait window, which must not
                    // find it small and off centre, to jump once the fetch is done.
                    m_owner->ApplyMonitorDpi();
                    m_owner->CenterWindow();
                    CPaintManagerUI& pm = m_owner->GetPaintManager();
                    pm.SendNotify(pm.GetRoot(), u"windowinit");
                    m_owner->m_bInitSent = true;
                },
                Qt::QueuedConnection);
        }
    }
    // While not destroying, the close box never closes the widget directly; with the event
    // ignored, the default WM_CLOSE handling calls Destroy with code 0, unless HandleCustomMessage
    // takes the message.
    void closeEvent(QCloseEvent* e) override {
        if (m_destroying) {
            e->accept();
            return;
        }
        // The title bar's close box asks the window, as a close request with parameter 0.
        e->ignore();
        bool handled = false;
        m_owner->HandleMessage(WM_CLOSE, 0, 0, handled);
    }
    void keyPressEvent(QKeyEvent* e) override {
        // Only reached when RouteKey left the key unused. Escape closes with IDOK through a post,
        // not at once.
        if (e->key() == Qt::Key_Escape) {
            m_owner->Close(IDOK);
            return;
        }
        QWidget::keyPressEvent(e);
    }
    // Any button other than the right one, the middle one included, counts as a left press;
    // release and double click are only sent for the left button.
    void mousePressEvent(QMouseEvent* e) override {
        Send(e->button() == Qt::RightButton ? UIEVENT_RBUTTONDOWN : UIEVENT_BUTTONDOWN,
             e->position());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) {
            Send(UIEVENT_BUTTONUP, e->position());
        }
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) {
            Send(UIEVENT_DBLCLICK, e->position());
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override { Send(UIEVENT_MOUSEMOVE, e->position()); }
    // (-1, -1) lies outside every control, so hover state is cleared.
    void leaveEvent(QEvent*) override {
        m_owner->GetPaintManager().HandleEvent(UIEVENT_MOUSELEAVE, POINT{-1, -1});
    }
    // The third argument is 1 for a wheel turned up (positive vertical delta) and 0 otherwise,
    // including a purely horizontal scroll whose y delta is 0.
    void wheelEvent(QWheelEvent* e) override {
        QPointF p = e->position();
        m_owner->GetPaintManager().HandleEvent(
            UIEVENT_SCROLLWHEEL,
            POINT{static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y()))},
            e->angleDelta().y() > 0 ? 1 : 0);
    }

private:
    // Rounds the fractional Qt position to the nearest pixel, e.g. (10.5, 3.4) becomes (11, 3).
    void Send(int type, QPointF p) {
        m_owner->GetPaintManager().HandleEvent(type, POINT{static_cast<int>(std::lround(p.x())),
                                                           static_cast<int>(std::lround(p.y()))});
    }
    WindowImplBase* m_owner;
    bool m_screenHooked = false;
};

namespace {

// Hands every key pressed in a window, whichever of its widgets has the focus, to the window
// first: installed once on the application, it sees a key event before the widget it is for.
class KeyRouter final : public QObject {
public:
    using QObject::QObject;

protected:
    // window() gives the target's top-level widget; keys in top-levels that are not a
    // WindowSurface, such as a QMessageBox, fail the cast and pass through.
    bool eventFilter(QObject* target, QEvent* e) override {
        if (e->type() != QEvent::KeyPress || !target->isWidgetType()) {
            return false;
        }
        auto* surface = dynamic_cast<WindowSurface*>(static_cast<QWidget*>(target)->window());
        return surface != nullptr &&
               surface->RouteKey(*static_cast<QKeyEvent*>(e), static_cast<QWidget*>(target));
    }
};

void EnsureKeyRouter() {
    // The router is a child of qApp, so the QPointer turns null when the application deletes it,
    // and a later application gets a new router.
    static QPointer<KeyRouter> router;  // goes with the application object
    if (router != nullptr || qApp == nullptr) {
        return;
    }
    router = new KeyRouter(qApp);
    qApp->installEventFilter(router);
}

}  // namespace

// Window timers: WM_TIMER with the caller's id.
class WindowTimers : public QObject {
public:
    explicit WindowTimers(WindowImplBase* owner) : m_owner(owner) {}
    // Caller's timer id mapped to the id Qt's startTimer returned.
    std::map<UINT_PTR, int> timers;  // id -> Qt timer

protected:
    // Linear search by Qt id; an event for a timer that is no longer in the map finds nothing and
    // is dropped.
    void timerEvent(QTimerEvent* e) override {
        for (const auto& [id, qt] : timers) {
            if (qt == e->timerId()) {
                bool handled = false;
                m_owner->HandleMessage(WM_TIMER, id, 0, handled);
                return;
            }
        }
    }

private:
    WindowImplBase* m_owner;
};

// `loop` points at ShowModal's local event loop while it runs, `enabled` backs IsWindowEnabled,
// and `destroyed` is set once by Destroy.
struct WindowImplBase::Native {
    QPointer<WindowSurface> surface;
    std::unique_ptr<WindowTimers> timers;
    QEventLoop* loop = nullptr;
    HWND parent = nullptr;
    HWND modalOwner = nullptr;
    bool enabled = true;
    bool destroyed = false;
};

// ---- free functions ----

QWidget* SurfaceOf(HWND hwnd) {
    WindowImplBase* w = WindowFromHandle(hwnd);
    return w != nullptr ? ManagerSurface(&w->GetPaintManager()) : nullptr;
}

// An unregistered handle, whether unknown or destroyed, counts as disabled.
bool IsWindowEnabled(HWND hwnd) {
    WindowImplBase* w = WindowFromHandle(hwnd);
    return w != nullptr && w->NativeState()->enabled;
}

void EnableWindow(HWND hwnd, bool enable) {
    if (WindowImplBase* w = WindowFromHandle(hwnd)) {
        w->NativeState()->enabled = enable;
    }
}

// Killing first is what restarts an existing id. An elapse of 0 becomes 1 ms. If startTimer fails
// (returns 0), the old timer of that id has already been stopped.
bool SetTimer(HWND hwnd, UINT_PTR id, UINT elapse) {
    WindowImplBase* w = WindowFromHandle(hwnd);
    if (w == nullptr) {
        return false;
    }
    KillTimer(hwnd, id);
    auto& t = *w->NativeState()->timers;
    // Never early, as the platform's timers: a coarse two-minute timer may fire a second early,
    // and a refresh throttled to two minutes would then wait a whole period more.
    int qt = t.startTimer(static_cast<int>(std::max<UINT>(elapse, 1)), Qt::PreciseTimer);
    if (qt == 0) {
        return false;
    }
    t.timers[id] = qt;
    return true;
}

// False for an unknown window or an id with no running timer.
bool KillTimer(HWND hwnd, UINT_PTR id) {
    WindowImplBase* w = WindowFromHandle(hwnd);
    if (w == nullptr) {
        return false;
    }
    auto& t = *w->NativeState()->timers;
    auto it = t.timers.find(id);
    if (it == t.timers.end()) {
        return false;
    }
    t.killTimer(it->second);
    t.timers.erase(it);
    return true;
}

// Steps are tried from the largest down, e.g. 150 gives 144, 240 gives 192 and 119 gives 96.
int SnapDpi(int dpi) {
    static const int steps[] = {192, 168, 144, 120};
    for (int s : steps) {
        if (dpi >= s) {
            return s;
        }
    }
    return 96;
}

WindowImplBase* GetActiveModalWindow() {
    return g_modalStack.empty() ? nullptr : g_modalStack.back();
}

// Layout is updated first so the grabbed picture shows the current control positions; false when
// the window has no surface or the PNG cannot be written.
bool SaveWindowImage(WindowImplBase& window, std::u16string_view pngPath) {
    QWidget* s = ManagerSurface(&window.GetPaintManager());
    if (s == nullptr) {
        return false;
    }
    window.GetPaintManager().UpdateLayout();
    return s->grab().save(Qs(pngPath), "PNG");
}

// ---- WindowImplBase ----

WindowImplBase::WindowImplBase() : m_pNative(std::make_unique<Native>()) {
    m_pNative->timers = std::make_unique<WindowTimers>(this);
}

// The registry entry goes first, so lookups by handle fail during teardown. Timers are deleted
// before the surface, and the surface is flagged as destroying so its closeEvent accepts instead
// of calling back into this window.
WindowImplBase::~WindowImplBase() {
    {
        std::lock_guard<std::mutex> lock(WindowRegistry::Mutex());
        WindowRegistry::Map().erase(IdFromHwnd(m_hWnd));
    }
    g_modalStack.erase(std::remove(g_modalStack.begin(), g_modalStack.end(), this),
                       g_modalStack.end());
    m_pNative->timers.reset();
    m_PaintManager.RemoveNotifier(this);
    m_PaintManager.ReapObjects();
    if (m_pNative->surface) {
        m_pNative->surface->m_destroying = true;
        delete m_pNative->surface.data();
    }
}

// A second call returns the existing handle. Ids come from the registry's counter and are not
// handed out twice.
HWND WindowImplBase::Create(HWND parent, std::u16string_view title, DWORD style, DWORD, int x,
                            int y, int cx, int cy) {
    if (m_hWnd != nullptr) {
        return m_hWnd;
    }
    EnsureAppLook();
    EnsureKeyRouter();
    InstallPostDelivery();
    WindowId id = WindowRegistry::NextId()++;
    HWND hwnd = HwndFromId(id);
    // A null or gone parent gives a null parent surface and so a top-level window.
    QWidget* parentSurface = SurfaceOf(parent);
    auto* surface = new WindowSurface(this, parentSurface);
    surface->setWindowTitle(Qs(title));
    m_pNative->surface = surface;
    m_pNative->parent = parent;
    m_PaintManager.Init(hwnd, surface);

    CDialogBuilder builder;
    CControlUI* root = builder.Create(GetSkinFile(), {}, this, &m_PaintManager);
    // On failure everything set up so far is undone and m_hWnd stays null, so Create may be called
    // again.
    if (root == nullptr) {
        m_sError = builder.GetLastErrorMessage();
        std::fprintf(stderr, "ludora: window %s: %s\n", Utf16ToUtf8(GetWindowClassName()).c_str(),
                     Utf16ToUtf8(m_sError).c_str());
        m_pNative->surface = nullptr;
        surface->m_destroying = true;
        delete surface;
        m_PaintManager.Init(nullptr, nullptr);
        return nullptr;
    }
    m_PaintManager.AttachDialog(root);
    m_PaintManager.AddNotifier(this);
    // The handle and registry entry are set only after the skin loaded, so WindowFromHandle finds
    // the window only once it has a root.
    m_hWnd = hwnd;
    m_PaintManager.m_hWnd = hwnd;
    {
        std::lock_guard<std::mutex> lock(WindowRegistry::Mutex());
        WindowRegistry::Map()[id] = this;
    }
    // CW_USEDEFAULT takes the skin's initial size scaled to the manager's DPI; explicit sizes are
    // used in pixels as given.
    SIZE init = m_PaintManager.GetInitSize();
    SIZE minInfo = m_PaintManager.GetMinInfo();
    if (minInfo.cx > 0 || minInfo.cy > 0) {
        surface->setMinimumSize(m_PaintManager.Scale(minInfo.cx), m_PaintManager.Scale(minInfo.cy));
    }
    surface->resize(cx == CW_USEDEFAULT ? m_PaintManager.Scale(init.cx) : cx,
                    cy == CW_USEDEFAULT ? m_PaintManager.Scale(init.cy) : cy);
    // The position is applied only when both coordinates are given; otherwise Qt places the window
    // until the queued centring.
    if (x != CW_USEDEFAULT && y != CW_USEDEFAULT) {
        surface->move(x, y);
    }
    InitWindow();
    // Showing waits for the event loop; the guard skips it if the widget was deleted, is being
    // destroyed or is already visible (e.g. ShowModal showed it first).
    if ((style & WS_VISIBLE) != 0) {
        QPointer<WindowSurface> guard = surface;
        QTimer::singleShot(0, surface, [guard] {
            if (guard && !guard->isVisible() && !guard->m_destroying) {
                guard->show();
            }
        });
    }
    return m_hWnd;
}

// Centres the outer frame on a visible owner's frame, else on the available area of the surface's
// screen. For example, area (0,0)-(1919,1039) has centre (959,519), and a 400x300 frame gets its
// top-left corner at (759,369), plus the offset between pos() and the frame corner.
void WindowImplBase::CenterWindow() {
    QWidget* s = m_pNative->surface;
    if (s == nullptr) {
        return;
    }
    QRect area;
    QWidget* owner = SurfaceOf(m_pNative->parent);
    if (owner != nullptr && owner->isVisible()) {
        area = owner->frameGeometry();
    } else {
        QScreen* screen = s->screen() != nullptr ? s->screen() : QGuiApplication::primaryScreen();
        if (screen == nullptr) {
            return;
        }
        area = screen->availableGeometry();
    }
    QRect frame = s->frameGeometry();
    s->move(area.center() - QPoint(frame.width() / 2, frame.height() / 2) +
            (s->pos() - frame.topLeft()));
}

void WindowImplBase::ShowWindow(bool show, bool takeFocus) {
    QWidget* s = m_pNative->surface;
    if (s == nullptr) {
        return;
    }
    if (show) {
        s->show();
        if (takeFocus) {
            s->activateWindow();
        }
    } else {
        s->hide();
    }
}

// Returns the stored close code at once when there is no surface or the window is already
// destroyed. Without a parent, the innermost modal window becomes the owner, which is disabled for
// the loop and re-enabled only if it was enabled before. The surface is hidden before modality is
// set because Qt applies a new modality on show. The destroyed check before exec covers a Destroy
// during show or activation; Destroy ends the loop and sets the returned code.
UINT WindowImplBase::ShowModal() {
    QWidget* s = m_pNative->surface;
    if (s == nullptr || m_pNative->destroyed) {
        return m_nCloseCode;
    }
    HWND owner = m_pNative->parent;
    if (owner == nullptr && GetActiveModalWindow() != nullptr) {
        owner = GetActiveModalWindow()->GetHWND();
    }
    bool ownerWasEnabled = IsWindowEnabled(owner);
    EnableWindow(owner, false);
    m_pNative->modalOwner = owner;
    if (s->isVisible()) {
        s->hide();
    }
    s->setWindowModality(Qt::ApplicationModal);
    s->show();
    s->activateWindow();
    QEventLoop loop;
    m_pNative->loop = &loop;
    g_modalStack.push_back(this);
    if (!m_pNative->destroyed) {
        loop.exec(QEventLoop::DialogExec);
    }
    g_modalStack.erase(std::remove(g_modalStack.begin(), g_modalStack.end(), this),
                       g_modalStack.end());
    m_pNative->loop = nullptr;
    if (ownerWasEnabled) {
        EnableWindow(owner, true);
    }
    return m_nCloseCode;
}

// Posting makes the window close from the event loop rather than inside the caller's handler;
// `code` becomes WM_CLOSE's wParam and so the close code. Ignored before creation and after
// destruction.
void WindowImplBase::Close(UINT code) {
    if (m_hWnd == nullptr || m_pNative->destroyed) {
        return;
    }
    PostMessage(m_hWnd, WM_CLOSE, code, 0);
}

// Runs once. After unregistration, posts to the handle are dropped and IsWindow is false. The
// surface is only hidden here; the destructor deletes it. OnFinalMessage runs last, after the
// modal loop has been told to exit.
void WindowImplBase::Destroy(UINT code) {
    if (m_pNative->destroyed) {
        return;
    }
    m_pNative->destroyed = true;
    m_nCloseCode = code;
    {
        std::lock_guard<std::mutex> lock(WindowRegistry::Mutex());
        WindowRegistry::Map().erase(IdFromHwnd(m_hWnd));
    }
    for (const auto& [id, qt] : m_pNative->timers->timers) {
        m_pNative->timers->killTimer(qt);
    }
    m_pNative->timers->timers.clear();
    if (m_pNative->surface) {
        m_pNative->surface->m_destroying = true;
        m_pNative->surface->hide();
    }
    if (m_pNative->loop != nullptr) {
        m_pNative->loop->exit(0);
    }
    OnFinalMessage(m_hWnd);
}

void WindowImplBase::SetWindowText(std::u16string_view title) {
    if (m_pNative->surface) {
        m_pNative->surface->setWindowTitle(Qs(title));
    }
}

// The size is in pixels as given, not scaled by DPI.
void WindowImplBase::ResizeClient(int cx, int cy) {
    if (m_pNative->surface) {
        m_pNative->surface->resize(cx, cy);
    }
}

// Rr turns Qt's inclusive right and bottom into exclusive ones.
RECT WindowImplBase::GetWindowRect() const {
    if (!m_pNative->surface) {
        return RECT{};
    }
    return Rr(m_pNative->surface->frameGeometry());
}

// Subtracts the decoration sizes to get the client size, at least 1. For example, a 500x400 frame
// with 0x30 decoration gives a 500x370 client.
void MoveWindowFrame(WindowImplBase& window, const RECT& frame) {
    QWidget* s = window.NativeState()->surface;
    if (s == nullptr) {
        return;
    }
    const QRect outer = s->frameGeometry();
    const int extraWidth = outer.width() - s->width();
    const int extraHeight = outer.height() - s->height();
    s->move(frame.left, frame.top);
    s->resize(std::max(1, frame.right - frame.left - extraWidth),
              std::max(1, frame.bottom - frame.top - extraHeight));
}

// Screen coordinates of the client area's top-left corner; (0,0) without a surface.
POINT ClientOriginOf(const WindowImplBase& window) {
    QWidget* s = window.NativeState()->surface;
    if (s == nullptr) {
        return POINT{};
    }
    const QPoint origin = s->mapToGlobal(QPoint(0, 0));
    return POINT{origin.x(), origin.y()};
}

// Repaints synchronously, and only while visible.
void WindowImplBase::UpdateWindow() {
    m_PaintManager.UpdateLayout();
    if (m_pNative->surface && m_pNative->surface->isVisible()) {
        m_pNative->surface->repaint();
    }
}

void WindowImplBase::Maximize() {
    if (m_pNative->surface) {
        m_pNative->surface->showMaximized();
    }
}

// 96 before creation or without a screen; otherwise the screen's logical DPI, rounded.
int WindowImplBase::GetMonitorDpi() const {
    QWidget* s = m_pNative->surface;
    if (s == nullptr || m_hWnd == nullptr) {
        return 96;
    }
    QScreen* screen = s->screen();
    if (screen == nullptr) {
        return 96;
    }
    return static_cast<int>(std::lround(screen->logicalDotsPerInch()));
}

// The surface is scaled in proportion with integer division, e.g. 800x600 going from 96 to 144 DPI
// becomes 1200x900.
void WindowImplBase::ApplyDpi(int dpi) {
    const int old = m_PaintManager.GetDPI();
    m_PaintManager.SetDPI(dpi);
    if (dpi != old && m_pNative->surface) {
        QSize sz = m_pNative->surface->size();
        m_pNative->surface->resize(sz.width() * dpi / old, sz.height() * dpi / old);
    }
}

void WindowImplBase::ApplyMonitorDpi() {
    ApplyDpi(SnapDpi(GetMonitorDpi()));
}

void WindowImplBase::Notify(TNotifyUI& msg) {
    if (msg.sType == u"windowinit") {
        // Applied before the window's own handling already; a window that changed its size
        // meanwhile is centred again.
        ApplyMonitorDpi();
        CenterWindow();
    } else if (msg.sType == u"click" && msg.pSender != nullptr) {
        std::u16string name = msg.pSender->GetName();
        if (name == u"closebtn") {
            Close(IDOK);
        } else if (name == u"minbtn" && m_pNative->surface) {
            m_pNative->surface->showMinimized();
        } else if (name == u"maxbtn" && m_pNative->surface) {
            m_pNative->surface->showMaximized();
        } else if (name == u"restorebtn" && m_pNative->surface) {
            m_pNative->surface->showNormal();
        }
    }
}

// Default has no custom handling, so HandleMessage falls through to its own cases.
LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, bool& bHandled) {
    bHandled = false;
    return 0;
}

// The custom handler runs first under GuardHandler; setting bHandled skips the defaults. The
// WM_CLOSE wParam is the close code: 0 from the close box, the caller's code from Close.
LRESULT WindowImplBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    bHandled = false;
    LRESULT r = 0;
    GuardHandler([&] { r = HandleCustomMessage(uMsg, wParam, lParam, bHandled); });
    if (bHandled) {
        return r;
    }
    switch (uMsg) {
        case WM_CLOSE:
            Destroy(static_cast<UINT>(wParam));
            break;
        case WM_DPICHANGED:
            // Applied without moving the window.
            ApplyDpi(SnapDpi(static_cast<int>(LOWORD(wParam))));
            break;
        default:
            break;
    }
    return r;
}

// Empty by default; it is called last in Destroy.
void WindowImplBase::OnFinalMessage(HWND) {}

CControlUI* WindowImplBase::CreateControl(std::u16string_view) {
    return nullptr;
}

// The parent handle given to Create, which may be null or a window already gone.
HWND WindowImplBase::GetOwner() const {
    return m_pNative->parent;
}

// Returns 0 when the skin fails to load, the same value the close box gives. The window is centred
// before ShowModal and again by the queued start-up after its first show.
UINT RunDialog(WindowImplBase& dialog, HWND owner, std::u16string_view title) {
    if (dialog.Create(owner, title, UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE) == nullptr) {
        return 0;
    }
    dialog.CenterWindow();
    return dialog.ShowModal();
}

}  // namespace ludora
