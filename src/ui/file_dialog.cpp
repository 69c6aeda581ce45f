/*
 * Asks the user for a save path, either through a handler installed with SetSaveFileHandler or,
 * when none is set, through a modal Qt QFileDialog. The handler sits in a global guarded by
 * g_mutex. AskSaveFileName copies the handler under the lock, then calls it outside the lock, with
 * the owner window disabled for the whole call.
 */
#include "ui/file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>
#include <mutex>

#include "ui/ui_private.h"
#include "ui/window.h"

namespace ludora {

namespace {

// An application-modal Qt save dialog that starts in the home folder with the suggested name
// selected. It gives nullopt when the user cancels or when the dialog returns no non-empty path.
std::optional<std::u16string> DesktopSaveFileName(const SaveFileRequest& r) {
    QFileDialog dialog(SurfaceOf(r.owner), Qs(r.title));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (!r.filter.empty()) {
        dialog.setNameFilter(Qs(r.filter));
    }
    if (!r.suffix.empty()) {
        dialog.setDefaultSuffix(Qs(r.suffix));
    }
    dialog.setDirectory(QDir::home());
    dialog.selectFile(Qs(r.fileName));
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) {
        return std::nullopt;
    }
    return Us(chosen.front());
}

std::mutex g_mutex;
SaveFileHandler g_handler;

}  // namespace

std::optional<std::u16string> AskSaveFileName(const SaveFileRequest& request) {
    // The handler is copied under the lock and called after the lock is released, so a handler may
    // itself call SetSaveFileHandler without deadlocking on the non-recursive mutex.
    SaveFileHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        handler = g_handler;
    }
    // The owner is disabled while the dialog is open, as with a modal window.
    const bool wasEnabled = IsWindowEnabled(request.owner);
    EnableWindow(request.owner, false);
    std::optional<std::u16string> chosen =
        handler ? handler(request) : DesktopSaveFileName(request);
    // The owner is re-enabled only if it was enabled before, so an owner that was already disabled
    // stays disabled.
    if (wasEnabled) {
        EnableWindow(request.owner, true);
    }
    return chosen;
}

SaveFileHandler SetSaveFileHandler(SaveFileHandler handler) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The old handler is moved out before the new one is stored, so the caller gets it back and
    // can reinstall it later.
    SaveFileHandler old = std::move(g_handler);
    g_handler = std::move(handler);
    return old;
}

}  // namespace ludora
