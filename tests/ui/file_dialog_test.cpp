// The desktop save dialog: a typed name comes back as a path in the chosen folder with the
// suffix added, a cancel comes back as nothing, and a handler answers instead of the dialog.
#include "ui/file_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <functional>
#include <memory>

#include "temp_folder.h"

namespace ludora {
namespace {

// Runs `act` on the file dialog once it is open; gives up after a few seconds so that a
// dialog that never shows fails the test instead of hanging it.
void WhenDialogOpens(std::function<void(QFileDialog&)> act) {
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act = std::move(act)] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(*dialog);
        } else if (++*tries > 250) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the save dialog did not open";
            if (QWidget* other = QApplication::activeModalWidget()) {
                other->close();
            }
        }
    });
    timer->start(20);
}

TEST(FileDialogTest, TheDesktopDialogAnswersWithThePathOrNothing) {
    test::TempFolder folder;
    SaveFileRequest request;
    request.title = u"导出记录";
    request.fileName = u"投注记录.csv";
    request.filter = u"CSV 文件 (*.csv)";
    request.suffix = u"csv";

    const QString dir = QString::fromStdString(folder.Path().string());
    WhenDialogOpens([dir](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("导出记录"));
        dialog.setDirectory(dir);
        dialog.selectFile(QStringLiteral("本周"));
        static_cast<QDialog&>(dialog).accept();
    });
    const auto chosen = AskSaveFileName(request);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(QString::fromStdU16String(*chosen), QDir(dir).filePath(QStringLiteral("本周.csv")));

    WhenDialogOpens([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(AskSaveFileName(request).has_value());
}

TEST(FileDialogTest, AHandlerAnswersInsteadAndCanBeTakenBack) {
    SaveFileRequest seen;
    SetSaveFileHandler([&seen](const SaveFileRequest& r) -> std::optional<std::u16string> {
        seen = r;
        return u"/tmp/x.csv";
    });
    SaveFileRequest request;
    request.fileName = u"查账.csv";
    EXPECT_EQ(AskSaveFileName(request), std::optional<std::u16string>(u"/tmp/x.csv"));
    EXPECT_EQ(seen.fileName, u"查账.csv");
    SetSaveFileHandler(nullptr);
    WhenDialogOpens([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(AskSaveFileName(request).has_value());
}

}  // namespace
}  // namespace ludora
