#include "ui/application.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
#include <utility>

#include "base/text.h"
#include "ui/ui_private.h"

namespace ludora {

namespace {

std::mutex g_fatalMutex;
FatalHandler g_fatalHandler;

}  // namespace

void ReportFatal(std::u16string_view what) {
    FatalHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_fatalMutex);
        handler = g_fatalHandler;
    }
    if (handler) {
        handler(what);
        return;
    }
    std::fprintf(stderr, "ludora: %s\n", Utf16ToUtf8(what).c_str());
    std::exit(EXIT_FAILURE);
}

namespace {

// Handlers run guarded where the layer calls them; every event of the UI thread is also
// delivered through notify(), the last place where what escapes anything else is caught before
// it would cross the toolkit's code.
class CatchingApplication : public QApplication {
public:
    CatchingApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            ReportFatal(Utf8ToUtf16(e.what()));
        } catch (...) {
            ReportFatal(u"unknown exception");
        }
        return true;  // the event is spent
    }
};

}  // namespace

struct UIApplication::Impl {
    Impl(int& argc, char** argv) : app(argc, argv) {}
    CatchingApplication app;
};

UIApplication::UIApplication(int& argc, char** argv) : m_impl(std::make_unique<Impl>(argc, argv)) {}

UIApplication::~UIApplication() = default;

FatalHandler SetFatalHandler(FatalHandler handler) {
    std::lock_guard<std::mutex> lock(g_fatalMutex);
    return std::exchange(g_fatalHandler, std::move(handler));
}

SIZE ScreenWorkArea() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return SIZE{0, 0};
    }
    QRect area = screen->availableGeometry();
    return SIZE{area.width(), area.height()};
}

}  // namespace ludora
