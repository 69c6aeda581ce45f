/*
 * Shows modal message boxes and opens addresses, each through a replaceable handler kept in a
 * global behind one mutex, with a desktop fallback. MessageBox builds a request, disables the
 * owner and calls the installed handler or DesktopMessageBox. DesktopMessageBox uses
 * SetUpMessageBox to turn the type bits into an icon and buttons, then maps the clicked button's
 * role back to an ID. OpenUrl likewise prefers its handler over SystemOpenUrl.
 */
#include "ui/message_box.h"

#include <QMessageBox>
#include <mutex>

#include "ui/browser_system.h"
#include "ui/ui_private.h"
#include "ui/window.h"

namespace ludora {

void SetUpMessageBox(QMessageBox& box, const MessageBoxRequest& r) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Only the icon bits are read; any icon value other than the four listed leaves the box with
    // no icon.
    switch (r.type & MB_ICONMASK) {
        case MB_ICONERROR:
            icon = QMessageBox::Critical;
            break;
        case MB_ICONQUESTION:
            icon = QMessageBox::Question;
            break;
        case MB_ICONWARNING:
            icon = QMessageBox::Warning;
            break;
        case MB_ICONINFORMATION:
            icon = QMessageBox::Information;
            break;
        default:
            break;
    }
    box.setIcon(icon);
    box.setWindowTitle(Qs(r.caption));
    box.setText(Qs(r.text));
    // Any button type other than yes/no and OK/cancel gets a single accept button, which matches
    // the IDOK default in DesktopMessageBox.
    switch (r.type & MB_TYPEMASK) {
        case MB_YESNO:
            box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
            box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
            break;
        case MB_OKCANCEL:
            box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
            box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
            break;
        default:
            box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
            break;
    }
}

namespace {

int DesktopMessageBox(const MessageBoxRequest& r) {
    QMessageBox box(SurfaceOf(r.owner));
    SetUpMessageBox(box, r);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    QMessageBox::ButtonRole role =
        clicked != nullptr ? box.buttonRole(clicked) : QMessageBox::RejectRole;
    switch (r.type & MB_TYPEMASK) {
        case MB_YESNO:
            return role == QMessageBox::YesRole ? IDYES : IDNO;
        case MB_OKCANCEL:
            return role == QMessageBox::AcceptRole ? IDOK : IDCANCEL;
        default:
            return IDOK;
    }
}

std::mutex g_mutex;
MessageBoxHandler g_box;
OpenUrlHandler g_open;

}  // namespace

int MessageBox(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type) {
    MessageBoxRequest r;
    r.owner = owner;
    r.text = text;
    r.caption = caption.empty() ? std::u16string(u"提示") : std::u16string(caption);
    r.type = type;
    MessageBoxHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // The handler is copied under the lock and called after the lock is released, so a handler
        // that runs a long modal loop or calls SetMessageBoxHandler itself does not re-take the
        // non-recursive mutex.
        handler = g_box;
    }
    // The owner is disabled while the box is open, as with a modal window.
    bool wasEnabled = IsWindowEnabled(owner);
    EnableWindow(owner, false);
    int result = handler ? handler(r) : DesktopMessageBox(r);
    // Re-enabled only if it was enabled before, so an owner that the caller had already disabled
    // stays disabled.
    if (wasEnabled) {
        EnableWindow(owner, true);
    }
    return result;
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard<std::mutex> lock(g_mutex);
    MessageBoxHandler old = std::move(g_box);
    g_box = std::move(handler);
    return old;
}

bool OpenUrl(std::u16string_view url) {
    OpenUrlHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        handler = g_open;
    }
    std::u16string u(url);
    return handler ? handler(u) : SystemOpenUrl(u);
}

OpenUrlHandler SetOpenUrlHandler(OpenUrlHandler handler) {
    std::lock_guard<std::mutex> lock(g_mutex);
    OpenUrlHandler old = std::move(g_open);
    g_open = std::move(handler);
    return old;
}

}  // namespace ludora
