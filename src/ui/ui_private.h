// Qt-side pieces shared by the UI layer's sources; never included outside src/ui.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <exception>
#include <map>
#include <string>
#include <string_view>

#include "base/text.h"
#include "ui/control.h"
#include "ui/paint_manager.h"

namespace ludora {

struct UIPaintDC {
    QPainter* painter = nullptr;
    int clipDepth = 0;
};

// The native widget of a control. Deleted with the control.
struct NativeHost {
    QPointer<QWidget> widget;
    ~NativeHost();
};

struct CPaintManagerUI::Impl {
    QPointer<QWidget> surface;
    std::map<int, QFont> fontCache;  // by font id, at the current DPI
    struct Timer {
        CControlUI* control;
        UINT id;
        int qtId;
    };
    std::vector<Timer> timers;
    QObject* timerHost = nullptr;  // receives the Qt timer events of control timers
    bool inLayout = false;
};

inline QString Qs(std::u16string_view s) {
    return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}
inline std::u16string Us(const QString& s) {
    return s.toStdU16String();
}
inline QRect Qr(const RECT& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}
inline RECT Rr(const QRect& r) {
    return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}
inline QColor Qc(DWORD c) {
    return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, (c >> 24) & 0xFF);
}
inline QColor QcOpaque(DWORD c) {
    return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

// Hands the text of what a window handler threw to the fatal handler (ui/application.h).
void ReportFatal(std::u16string_view what);
// Runs a window's handler: what it throws is reported here, in the UI layer's own frame, before
// it could unwind through the toolkit's code (which does not clean up behind exceptions).
template <class F>
void GuardHandler(F&& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        ReportFatal(Utf8ToUtf16(e.what()));
    } catch (...) {
        ReportFatal(u"unknown exception");
    }
}

// The font of index `id` at the manager's DPI (the default font for -1 or unknown ids).
const QFont& ManagerFont(CPaintManagerUI* manager, int id);
// A skin image by file name, cached for the process; null when missing.
const QImage* LoadSkinImage(std::u16string_view file);
// Places every native widget of the manager after layout or scrolling.
void SyncNatives(CPaintManagerUI* manager);
QWidget* ManagerSurface(CPaintManagerUI* manager);

}  // namespace ludora

class QKeyEvent;

namespace ludora {
struct KeyChord;
// A key event as a chord of the key maps; key 0 for a key no map names.
KeyChord ChordOf(const QKeyEvent& e);
// The arrows, PageUp, PageDown, Home and End.
bool MovesCaret(const KeyChord& chord);
// Whether `widget` is a text field (or spin box, combo box), which uses those keys itself.
bool EditsText(const QWidget* widget);
}  // namespace ludora

class QMessageBox;

namespace ludora {
// The native surface of a live window, or nullptr.
QWidget* SurfaceOf(HWND hwnd);

struct MessageBoxRequest;
// Gives `box` the icon, caption, text and buttons the desktop message box shows for `r`.
void SetUpMessageBox(QMessageBox& box, const MessageBoxRequest& r);
}  // namespace ludora
