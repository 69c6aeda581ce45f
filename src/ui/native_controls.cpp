/*
 * Backs edits, a date picker and a browser control with Qt widgets. Each control creates its
 * widget once it gets a manager with a surface, keeps it hidden, and lets SyncNative place it over
 * the control's rectangle through PlaceNative, which masks it to the visible part. Widget signals
 * copy the new value into the control's cached field and send notifications through the paint
 * manager. Without a surface, the controls keep only their fields. Pages other than local files
 * and about:blank go through one page loader shared by every browser control.
 */
#include "ui/native_controls.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegion>
#include <QTextBrowser>
#include <QUrl>
#include <mutex>

#include "ui/browser_system.h"
#include "ui/paint_manager.h"
#include "ui/render_engine.h"
#include "ui/ui_private.h"

namespace ludora {

namespace {

constexpr DWORD kEditBorder = 0xFFB9C7D8;
constexpr DWORD kFocusBorder = 0xFFF08C00;

// Places a native widget over its control, clipped to what its scrolled parents show.
void PlaceNative(CControlUI* control, QWidget* w, RECT inner) {
    if (w == nullptr) {
        return;
    }
    RECT clip = control->GetClipRect();
    RECT visible;
    // The widget is hidden when the control is hidden, its inner rectangle is empty, or no part of
    // it lies inside the clip of its scrolled parents.
    if (!control->IsVisible() || IsRectEmpty(inner) || !IntersectRect(visible, clip, inner)) {
        w->hide();
        return;
    }
    w->setGeometry(Qr(inner));
    if (visible == inner) {
        w->clearMask();
    } else {
        // The mask is in the widget's own coordinates. With inner {100,50,300,80} and clip
        // {0,0,250,400}, visible is {100,50,250,80}, giving a mask at (0,0) sized 150 by 30.
        w->setMask(QRegion(visible.left - inner.left, visible.top - inner.top,
                           visible.right - visible.left, visible.bottom - visible.top));
    }
    w->show();
}

// Shrinks a rectangle by a border and padding on each side. For example rc {10,10,110,40}, pad
// {6,1,6,1} and border 1 give {17,12,102,38}.
RECT Inner(const RECT& rc, const RECT& pad, int border) {
    return RECT{rc.left + border + pad.left, rc.top + border + pad.top,
                rc.right - border - pad.right, rc.bottom - border - pad.bottom};
}

// Enter in a multi-line edit that does not take returns.
class ReturnFilter : public QObject {
public:
    explicit ReturnFilter(CEditUI* edit, QObject* parent) : QObject(parent), m_edit(edit) {}
    // After this the filter passes every event on unchanged.
    void Forget() { m_edit = nullptr; }

protected:
    // Enter without Shift is taken only in a rich edit whose wantreturn is off: it sends "return"
    // and is swallowed. Shift+Enter passes through, so it still inserts a new line. For a plain
    // edit the RichEdit lookup gives null and the key goes on to the line edit's own
    // returnPressed.
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (m_edit != nullptr && e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
                (k->modifiers() & Qt::ShiftModifier) == 0) {
                auto* rich = static_cast<CRichEditUI*>(m_edit->GetInterface(u"RichEdit"));
                if (rich != nullptr && !rich->IsWantReturn()) {
                    m_edit->OnNativeReturn();
                    return true;
                }
            }
        }
        return QObject::eventFilter(obj, e);
    }

private:
    CEditUI* m_edit;
};

std::mutex g_loaderMutex;
CWebBrowserUI::PageLoader g_loader;

}  // namespace

// ---- edit ----

CEditUI::CEditUI() {
    m_dwBackColor = 0xFFFFFFFF;
    m_dwBorderColor = kEditBorder;
    m_nBorderSize = 1;
    m_rcTextPadding = RECT{6, 0, 6, 0};
}

LPCTSTR CEditUI::GetClass() const {
    return u"EditUI";
}

void* CEditUI::GetInterface(std::u16string_view name) {
    if (name == u"Edit") {
        return this;
    }
    return CLabelUI::GetInterface(name);
}

void CEditUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    CLabelUI::SetManager(manager, parent, init);
    // The widget is created once, on the first manager that has a surface. A tree without one
    // keeps no native widget, and PaintText then draws the text itself.
    if (GetNative() == nullptr && ManagerSurface(manager) != nullptr) {
        CreateNative();
    }
}

void CEditUI::CreateNative() {
    auto* w = new QLineEdit(ManagerSurface(m_pManager));
    w->setFrame(false);
    w->setFont(ManagerFont(m_pManager, m_iFont));
    w->setText(Qs(m_sText));
    w->setMaxLength(m_nMaxChar);
    w->setEchoMode(m_bPasswordMode ? QLineEdit::Password : QLineEdit::Normal);
    w->setReadOnly(m_bReadOnly);
    w->setPlaceholderText(Qs(m_sTipValue));
    w->setEnabled(IsEnabled());
    w->hide();
    // textChanged also fires for programmatic setText and only keeps m_sText current. textEdited
    // fires only for user edits, so only those send "textchanged".
    QObject::connect(w, &QLineEdit::textChanged, [this](const QString& t) { m_sText = Us(t); });
    QObject::connect(w, &QLineEdit::textEdited, [this](const QString& t) { OnNativeText(Us(t)); });
    QObject::connect(w, &QLineEdit::returnPressed, [this] { OnNativeReturn(); });
    auto host = std::make_unique<NativeHost>();
    host->widget = w;
    SetNative(std::move(host));
    // The filter is parented to the widget, so it is deleted with it.
    w->installEventFilter(new ReturnFilter(this, w));
}

std::u16string CEditUI::GetText() const {
    return m_sText;
}

void CEditUI::SetText(std::u16string_view text) {
    // m_sText is set before the widget, so the rich edit's change handler finds the widget text
    // equal to it and sends no "textchanged" for a programmatic set.
    m_sText = text;
    if (GetNative() != nullptr && GetNative()->widget) {
        QWidget* w = GetNative()->widget;
        if (auto* line = qobject_cast<QLineEdit*>(w)) {
            line->setText(Qs(text));
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
            plain->setPlainText(Qs(text));
        }
    }
    Invalidate();
}

// Echo mode, like the maximum length, applies only to a line edit. A rich edit just stores the
// flag.
void CEditUI::SetPasswordMode(bool password) {
    m_bPasswordMode = password;
    if (GetNative() != nullptr) {
        if (auto* line = qobject_cast<QLineEdit*>(GetNative()->widget.data())) {
            line->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
        }
    }
}

void CEditUI::SetReadOnly(bool readOnly) {
    m_bReadOnly = readOnly;
    if (GetNative() != nullptr && GetNative()->widget) {
        if (auto* line = qobject_cast<QLineEdit*>(GetNative()->widget.data())) {
            line->setReadOnly(readOnly);
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(GetNative()->widget.data())) {
            plain->setReadOnly(readOnly);
        }
    }
}

void CEditUI::SetMaxChar(int max) {
    m_nMaxChar = max;
    if (GetNative() != nullptr) {
        if (auto* line = qobject_cast<QLineEdit*>(GetNative()->widget.data())) {
            line->setMaxLength(max);
        }
    }
}

void CEditUI::SetTipValue(std::u16string_view tip) {
    m_sTipValue = tip;
    if (GetNative() != nullptr && GetNative()->widget) {
        if (auto* line = qobject_cast<QLineEdit*>(GetNative()->widget.data())) {
            line->setPlaceholderText(Qs(tip));
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(GetNative()->widget.data())) {
            plain->setPlaceholderText(Qs(tip));
        }
    }
}

void CEditUI::SetFocus() {
    if (GetNative() != nullptr && GetNative()->widget) {
        GetNative()->widget->setFocus();
    }
}

bool CEditUI::IsFocused() const {
    // The focus inside its window, whether or not that window is the active one.
    const QWidget* w = GetNative() != nullptr ? GetNative()->widget.data() : nullptr;
    return w != nullptr && w->window()->focusWidget() == w;
}

void CEditUI::SetEnabled(bool enable) {
    CLabelUI::SetEnabled(enable);
    if (GetNative() != nullptr && GetNative()->widget) {
        GetNative()->widget->setEnabled(enable);
    }
}

void CEditUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    if (name == u"password") {
        SetPasswordMode(ParseBool(value));
    } else if (name == u"readonly") {
        SetReadOnly(ParseBool(value));
    } else if (name == u"maxchar") {
        SetMaxChar(ParseSize(value).cx);
    } else if (name == u"tipvalue" || name == u"prompttext") {
        SetTipValue(value);
    } else {
        CLabelUI::SetAttribute(name, value);
        // The base class first updates m_iFont, which is then pushed to the existing widget.
        if (name == u"font" && GetNative() != nullptr && GetNative()->widget) {
            GetNative()->widget->setFont(ManagerFont(m_pManager, m_iFont));
        }
    }
}

void CEditUI::SyncNative() {
    if (GetNative() == nullptr) {
        return;
    }
    QWidget* w = GetNative()->widget;
    if (w == nullptr) {
        return;
    }
    RECT pad = ScaleRect(m_rcTextPadding);
    // A single-line edit gets 1 pixel above and below, and a multi-line edit gets its scaled
    // padding plus 2. For example m_rcItem {0,0,200,30} with scaled padding {6,0,6,0} and border 1
    // gives {7,2,193,28}.
    RECT inner = Inner(m_rcItem,
                       RECT{pad.left, m_bMultiLine ? pad.top + 2 : 1, pad.right,
                            m_bMultiLine ? pad.bottom + 2 : 1},
                       1);
    // The font is set only when it differs, so each layout pass does not reset the widget's font.
    if (w->font() != ManagerFont(m_pManager, m_iFont)) {
        w->setFont(ManagerFont(m_pManager, m_iFont));
    }
    PlaceNative(this, w, inner);
}

void CEditUI::PaintText(HDC hDC) {
    if (GetNative() == nullptr) {
        // Without a surface (a tree built for a test), show the text as a label would.
        CLabelUI::PaintText(hDC);
    }
}

void CEditUI::PaintBorder(HDC hDC) {
    // The focus color wins. A border color of 0 falls back to the default edit border.
    bool focus = GetNative() != nullptr && GetNative()->widget && GetNative()->widget->hasFocus();
    CRenderEngine::DrawRect(
        hDC, m_rcItem, 1,
        focus ? kFocusBorder : (m_dwBorderColor != 0 ? m_dwBorderColor : kEditBorder));
}

void CEditUI::OnNativeText(std::u16string text) {
    m_sText = std::move(text);
    if (m_pManager != nullptr) {
        m_pManager->SendNotify(this, u"textchanged");
    }
}

void CEditUI::OnNativeReturn() {
    if (m_pManager != nullptr) {
        m_pManager->SendNotify(this, u"return");
    }
}

// ---- rich edit ----

CRichEditUI::CRichEditUI() {
    m_bMultiLine = true;
    m_rcTextPadding = RECT{4, 2, 4, 2};
}

LPCTSTR CRichEditUI::GetClass() const {
    return u"RichEditUI";
}

void* CRichEditUI::GetInterface(std::u16string_view name) {
    if (name == u"RichEdit") {
        return this;
    }
    return CEditUI::GetInterface(name);
}

void CRichEditUI::CreateNative() {
    auto* w = new QPlainTextEdit(ManagerSurface(m_pManager));
    w->setFrameShape(QFrame::NoFrame);
    w->setFont(ManagerFont(m_pManager, m_iFont));
    w->setPlainText(Qs(m_sText));
    w->setReadOnly(m_bReadOnly);
    w->setPlaceholderText(Qs(m_sTipValue));
    w->setEnabled(IsEnabled());
    w->hide();
    // This signal also fires for setPlainText and AppendText. The comparison drops changes whose
    // text already equals m_sText, so only a real difference sends "textchanged".
    QObject::connect(w, &QPlainTextEdit::textChanged, [this, w] {
        std::u16string t = Us(w->toPlainText());
        if (t != m_sText) {
            OnNativeText(std::move(t));
        }
    });
    auto host = std::make_unique<NativeHost>();
    host->widget = w;
    SetNative(std::move(host));
    w->installEventFilter(new ReturnFilter(this, w));
}

void CRichEditUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    if (name == u"wantreturn") {
        // Read by ReturnFilter on each Enter, so a change applies at once to an existing widget.
        m_bWantReturn = ParseBool(value);
    } else if (name == u"multiline" || name == u"rich" || name == u"vscrollbar" ||
               name == u"autovscroll") {
        // always multi-line with a scroll bar when needed
    } else {
        CEditUI::SetAttribute(name, value);
    }
}

void CRichEditUI::AppendText(std::u16string_view text) {
    if (GetNative() != nullptr) {
        if (auto* plain = qobject_cast<QPlainTextEdit*>(GetNative()->widget.data())) {
            // Moving to the end first puts the text after everything, wherever the user's caret
            // is. Because insertion fires textChanged before m_sText is reread, an append with a
            // widget sends "textchanged".
            plain->moveCursor(QTextCursor::End);
            plain->insertPlainText(Qs(text));
            m_sText = Us(plain->toPlainText());
            return;
        }
    }
    // Without a widget the text is only appended to the cached field.
    m_sText += text;
}

// ---- date picker ----

namespace {
QDateTime ToQt(const SYSTEMTIME& t) {
    // An impossible date such as February 30 gives an invalid QDateTime, which SetTime checks for.
    // Milliseconds are not carried over.
    return QDateTime(QDate(t.wYear, t.wMonth, t.wDay), QTime(t.wHour, t.wMinute, t.wSecond));
}
SYSTEMTIME FromQt(const QDateTime& d) {
    SYSTEMTIME t;
    t.wYear = d.date().year();
    t.wMonth = d.date().month();
    t.wDay = d.date().day();
    // Qt numbers Monday 1 to Sunday 7, so the modulo maps Sunday to 0 and leaves Monday to
    // Saturday as 1 to 6.
    t.wDayOfWeek = d.date().dayOfWeek() % 7;
    t.wHour = d.time().hour();
    t.wMinute = d.time().minute();
    t.wSecond = d.time().second();
    return t;
}
}  // namespace

CDateTimeUI::CDateTimeUI() {
    m_sysTime = FromQt(QDateTime::currentDateTime());
    m_sysTime.wMilliseconds = 0;
    m_dwBackColor = 0xFFFFFFFF;
    m_dwBorderColor = kEditBorder;
    m_nBorderSize = 1;
}

LPCTSTR CDateTimeUI::GetClass() const {
    return u"DateTimeUI";
}

void* CDateTimeUI::GetInterface(std::u16string_view name) {
    if (name == u"DateTime") {
        return this;
    }
    return CLabelUI::GetInterface(name);
}

SYSTEMTIME& CDateTimeUI::GetTime() {
    return m_sysTime;
}

void CDateTimeUI::SetTime(const SYSTEMTIME& time) {
    QDateTime d = ToQt(time);
    if (!d.isValid()) {
        return;  // an impossible date leaves the picker as it was
    }
    // Stored through FromQt so the day of the week is recomputed from the date, not taken from the
    // caller.
    m_sysTime = FromQt(d);
    if (GetNative() != nullptr) {
        if (auto* w = qobject_cast<QDateTimeEdit*>(GetNative()->widget.data())) {
            // Blocking signals keeps a programmatic set from reaching OnNativeTime and sending
            // "datetimechanged".
            QSignalBlocker block(w);
            w->setDateTime(d);
        }
    }
    Invalidate();
}

std::u16string CDateTimeUI::GetText() const {
    // Uses the same format as the picker's display, so the text matches what the user sees.
    return Us(ToQt(m_sysTime).toString(Qs(m_sFormat)));
}

void CDateTimeUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    CLabelUI::SetManager(manager, parent, init);
    // As with the edit, the picker is created once and only when the manager has a surface.
    if (GetNative() != nullptr || ManagerSurface(manager) == nullptr) {
        return;
    }
    auto* w = new QDateTimeEdit(ToQt(m_sysTime), ManagerSurface(manager));
    w->setCalendarPopup(true);
    w->setFrame(false);
    w->setDisplayFormat(Qs(m_sFormat));
    w->setFont(ManagerFont(manager, m_iFont));
    w->setEnabled(IsEnabled());
    w->hide();
    QObject::connect(w, &QDateTimeEdit::dateTimeChanged,
                     [this](const QDateTime& d) { OnNativeTime(FromQt(d)); });
    auto host = std::make_unique<NativeHost>();
    host->widget = w;
    SetNative(std::move(host));
}

void CDateTimeUI::SetEnabled(bool enable) {
    CLabelUI::SetEnabled(enable);
    if (GetNative() != nullptr && GetNative()->widget) {
        GetNative()->widget->setEnabled(enable);
    }
}

void CDateTimeUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    if (name == u"format") {
        m_sFormat = value;
        if (GetNative() != nullptr) {
            if (auto* w = qobject_cast<QDateTimeEdit*>(GetNative()->widget.data())) {
                w->setDisplayFormat(Qs(m_sFormat));
            }
        }
    } else {
        CLabelUI::SetAttribute(name, value);
    }
}

void CDateTimeUI::SyncNative() {
    if (GetNative() != nullptr && GetNative()->widget) {
        if (GetNative()->widget->font() != ManagerFont(m_pManager, m_iFont)) {
            GetNative()->widget->setFont(ManagerFont(m_pManager, m_iFont));
        }
        // The picker is indented 4 pixels from the left edge inside a 1-pixel border, with no
        // other padding.
        PlaceNative(this, GetNative()->widget, Inner(m_rcItem, RECT{4, 0, 0, 0}, 1));
    }
}

void CDateTimeUI::OnNativeTime(const SYSTEMTIME& time) {
    // Reached only from the picker's own signal, so every "datetimechanged" reflects a user
    // change.
    m_sysTime = time;
    if (m_pManager != nullptr) {
        m_pManager->SendNotify(this, u"datetimechanged");
    }
}

// ---- browser ----

CWebBrowserUI::CWebBrowserUI() = default;

LPCTSTR CWebBrowserUI::GetClass() const {
    return u"WebBrowserUI";
}

void* CWebBrowserUI::GetInterface(std::u16string_view name) {
    if (name == u"WebBrowser") {
        return this;
    }
    return CControlUI::GetInterface(name);
}

// The loader is process-wide and shared by every browser control. The mutex guards it against a
// swap while Navigate2 copies it.
void CWebBrowserUI::SetPageLoader(PageLoader loader) {
    std::lock_guard<std::mutex> lock(g_loaderMutex);
    g_loader = std::move(loader);
}

void CWebBrowserUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    CControlUI::SetManager(manager, parent, init);
    if (GetNative() != nullptr || ManagerSurface(manager) == nullptr) {
        return;
    }
    auto* w = new QTextBrowser(ManagerSurface(manager));
    w->setFrameShape(QFrame::NoFrame);
    // Links are not followed by the widget itself. A click goes through Navigate2, so it updates
    // m_sUrl and takes the same file, blank or loader path.
    w->setOpenLinks(false);
    w->setFont(ManagerFont(manager, -1));
    w->hide();
    QObject::connect(w, &QTextBrowser::anchorClicked,
                     [this](const QUrl& url) { Navigate2(Us(url.toString())); });
    auto host = std::make_unique<NativeHost>();
    host->widget = w;
    SetNative(std::move(host));
    // The home page is opened only if nothing was navigated to before the widget existed.
    if (!m_sHomePage.empty() && m_sUrl.empty()) {
        Navigate2(m_sHomePage);
    }
}

void CWebBrowserUI::Navigate2(std::u16string_view url) {
    // The address is recorded even when nothing can be shown, so GetUrl reports the last request.
    m_sUrl = url;
    auto* w =
        GetNative() != nullptr ? qobject_cast<QTextBrowser*>(GetNative()->widget.data()) : nullptr;
    QString u = Qs(url);
    // The prefix test ignores case.
    if (u.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
        // Addresses are formed as "file:///<dir>\www\<page>": take the backslashes as the
        // separators they mean.
        const QString path = Qs(FileUrlToPath(url));
        if (w != nullptr) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly)) {
                // The file's folder becomes the search path, so images and other relative
                // references in the page resolve next to it.
                w->setSearchPaths({QFileInfo(path).absolutePath()});
                w->setHtml(QString::fromUtf8(f.readAll()));
            } else {
                // A file that cannot be read shows an empty page, so ShownText then gives empty
                // text.
                w->setHtml(QString());
            }
        }
        return;
    }
    if (u == QStringLiteral("about:blank")) {
        if (w != nullptr) {
            w->clear();
        }
        return;
    }
    PageLoader loader;
    {
        std::lock_guard<std::mutex> lock(g_loaderMutex);
        // Copied under the lock and called outside it, as with the message box handler. The loader
        // is called only while the control has a manager, whose window handle it receives.
        loader = g_loader;
    }
    if (loader && m_pManager != nullptr) {
        loader(m_pManager->GetPaintWindow(), this, m_sUrl);
    }
}

std::u16string CWebBrowserUI::ShownText() const {
    const auto* w =
        GetNative() != nullptr ? qobject_cast<QTextBrowser*>(GetNative()->widget.data()) : nullptr;
    // Empty when the control has no widget.
    return w != nullptr ? Us(w->toPlainText()) : std::u16string();
}

void CWebBrowserUI::SetHtml(std::u16string_view html, std::u16string_view) {
    if (GetNative() != nullptr) {
        if (auto* w = qobject_cast<QTextBrowser*>(GetNative()->widget.data())) {
            w->setHtml(Qs(html));
        }
    }
}

void CWebBrowserUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    if (name == u"homepage") {
        // Only stored here. The page is opened in SetManager once the widget exists.
        m_sHomePage = value;
    } else if (name == u"autonavi") {
        // the home page is opened as soon as the control has its window
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

void CWebBrowserUI::SyncNative() {
    if (GetNative() != nullptr && GetNative()->widget) {
        if (GetNative()->widget->font() != ManagerFont(m_pManager, -1)) {
            GetNative()->widget->setFont(ManagerFont(m_pManager, -1));
        }
        // The browser covers the whole item rectangle, with no border or padding.
        PlaceNative(this, GetNative()->widget, m_rcItem);
    }
}

}  // namespace ludora
