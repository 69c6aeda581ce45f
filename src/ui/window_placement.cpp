// The window's state on the screen and the screens themselves, for windows that remember
// where they were.
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "ui/ui_private.h"
#include "ui/window_geometry.h"

namespace ludora {

bool IsWindowMaximized(const WindowImplBase& window) {
    const QWidget* s = SurfaceOf(window.GetHWND());
    return s != nullptr && s->isMaximized();
}

RECT NormalFrameOf(const WindowImplBase& window) {
    const QWidget* s = SurfaceOf(window.GetHWND());
    if (s == nullptr) {
        return RECT{};
    }
    if (!s->isMaximized() && !s->isMinimized() && !s->isFullScreen()) {
        return Rr(s->frameGeometry());
    }
    // The restored geometry covers the client area; the frame around it is the same as now.
    const QRect normal = s->normalGeometry();
    const QRect frame = s->frameGeometry();
    const QRect client = s->geometry();
    return Rr(normal.adjusted(frame.left() - client.left(), frame.top() - client.top(),
                              frame.right() - client.right(), frame.bottom() - client.bottom()));
}

std::vector<RECT> ScreenWorkAreas() {
    std::vector<RECT> areas;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary != nullptr) {
        areas.push_back(Rr(primary->availableGeometry()));
    }
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) {
            areas.push_back(Rr(screen->availableGeometry()));
        }
    }
    return areas;
}

}  // namespace ludora
