#include "app/platform.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <system_error>

#include "base/text.h"

namespace ludora {

std::filesystem::path ExecutablePath() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self;
}

std::filesystem::path ExecutableFolder() {
    return ExecutablePath().parent_path();
}

std::u16string ExecutableFileName() {
    return Utf8ToUtf16(ExecutablePath().filename().string());
}

struct Platform::Impl {
    Impl(int& argc, char** argv) : app(argc, argv) {}
    QApplication app;
};

Platform::Platform(int& argc, char** argv) : m_impl(std::make_unique<Impl>(argc, argv)) {}

Platform::~Platform() = default;

SIZE ScreenWorkArea() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return SIZE{0, 0};
    }
    QRect area = screen->availableGeometry();
    return SIZE{area.width(), area.height()};
}

}  // namespace ludora
