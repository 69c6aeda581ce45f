/*
 * Keeps one process-wide opener of the unsettled records behind a mutex. The failure box builds
 * its text from the network error and the fixed warning, and it offers the list only when an
 * opener is set.
 */
#include "access/placed_bets.h"

#include <mutex>
#include <utility>

#include "ui/message_box.h"

namespace ludora {

namespace {

std::mutex g_openerLock;
UnsettledRecordsOpener g_opener;

UnsettledRecordsOpener CurrentOpener() {
    const std::lock_guard lock(g_openerLock);
    return g_opener;
}

}  // namespace

void AnnounceBetAccepted(HWND mainWindow) {
    if (mainWindow != nullptr) {
        PostMessage(mainWindow, kMsgBetAccepted);
    }
}

void SetUnsettledRecordsOpener(UnsettledRecordsOpener opener) {
    const std::lock_guard lock(g_openerLock);
    g_opener = std::move(opener);
}

bool ShowUncertainBetFailure(HWND owner, const Reply& reply, BetRecordList unsettled) {
    // The opener is copied under the lock and then called after the lock is released. An opener
    // that replaces itself while its modal list runs therefore does not block on the mutex.
    const UnsettledRecordsOpener opener = CurrentOpener();
    std::u16string text = reply.Error();
    if (!text.empty()) {
        text += u"\r\n\r\n";
    }
    text += kUncertainBetText;
    if (!opener) {
        MessageBox(owner, text, u"网络连接失败", MB_OK | MB_ICONERROR);
        return false;
    }
    text += u"\r\n\r\n";
    text += kOpenUnsettledQuestion;
    if (MessageBox(owner, text, u"网络连接失败", MB_YESNO | MB_ICONERROR) != IDYES) {
        return false;
    }
    opener(owner, unsettled);
    return true;
}

}  // namespace ludora
