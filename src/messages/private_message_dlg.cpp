/*
 * Loads the logged-in user's private messages from the server when the dialog's window is
 * initialised, keeps them in m_messages and shows one at a time in the lblMsgTitle and textMsgBody
 * controls. Notify sends clicks through a static table that maps control names to members.
 * Previous and Next go through Show, which ignores an index out of range and records the index
 * shown in m_current. Deleting sends the current message's id to the server, and only on a
 * successful status removes it locally and shows the first message left. Each server call runs
 * through RunForReply with this window as owner, and the method returns early when no reply comes
 * back.
 */
#include "messages/private_message_dlg.h"

#include "access/request.h"
#include "domain/dates.h"
#include "net/protocol.h"
#include "net/request_catalogue.h"
#include "net/user_context.h"
#include "ui/message_box.h"
#include "ui/notify_map.h"

namespace ludora {

namespace {

constexpr std::u16string_view kPromptCaption = u"提示";

// Built anew for each request from the shared UserContext, so every request carries the user name
// and password current at that moment.
Credentials CurrentUser() {
    const UserContext& context = UserContext::Get();
    return {context.m_userName, context.m_password};
}

}  // namespace

bool ReadPrivateMessages(std::u16string_view reply, std::vector<PrivateMessage>& messages,
                         std::u16string& error) {
    // Cleared first, so a refused reply leaves the caller an empty list rather than entries from
    // an earlier call.
    messages.clear();
    ListReplyRules rules;
    // Fields 0 to 3 are indexed below, so four is the fewest a record may carry.
    rules.neededFields = 4;
    rules.skipShortRecords = true;
    rules.statusOnlyIsEmpty = true;
    const ListReply list = ReadListReply(reply, rules);
    if (!list.ok) {
        error = list.failure;
        return false;
    }
    for (const ReplyFields& f : list.records) {
        // Field order is id, title, body, then the time, which is passed through DateTimeText.
        messages.push_back({std::u16string(f[0]), std::u16string(f[1]), std::u16string(f[2]),
                            DateTimeText(f[3], true)});
    }
    return true;
}

void CPrivateMessageDlg::Notify(TNotifyUI& msg) {
    // Built once for all dialogs; Dispatch finds the clicked control's name and calls the member
    // bound to it, and btnConfirm closes the dialog with result 1.
    static const ClickMap<CPrivateMessageDlg> kClicks{
        {u"btnReload", &CPrivateMessageDlg::Reload},
        {u"btnLast", &CPrivateMessageDlg::Previous},
        {u"btnNext", &CPrivateMessageDlg::Next},
        {u"btnDelete", &CPrivateMessageDlg::DeleteCurrent},
        {u"btnConfirm", [](CPrivateMessageDlg& dlg) { dlg.Close(1); }},
    };
    if (msg.sType == u"windowinit") {
        // The base centres first, so the wait indicator shows over a placed window.
        WindowImplBase::Notify(msg);
        Load();
        return;
    }
    // After dispatch, the base Notify still receives every message, clicks included.
    kClicks.Dispatch(*this, msg);
    WindowImplBase::Notify(msg);
}

void CPrivateMessageDlg::Load() {
    // Emptied before the request, so a failed or refused load leaves nothing to step through.
    m_messages.clear();
    const std::optional<Reply> reply =
        RunForReply(GetHWND(), ServerRequest(MessageListRequest(CurrentUser())));
    if (!reply) {
        return;
    }
    std::u16string error;
    if (!ReadPrivateMessages(reply->Text(), m_messages, error)) {
        // There are three outcomes: a refusal shows the server's text as a warning, an empty list
        // shows the no-records notice, and otherwise the first message is shown.
        MessageBox(GetHWND(), error, kPromptCaption, MB_ICONWARNING);
    } else if (m_messages.empty()) {
        MessageBox(GetHWND(), kNoRecordsText, kPromptCaption, MB_ICONINFORMATION);
    } else {
        Show(0);
    }
}

void CPrivateMessageDlg::Reload() {
    // Load writes to the controls only when messages arrive, so clearing first keeps a reload that
    // returns nothing from leaving the old message on screen.
    ClearShown();
    Load();
}

void CPrivateMessageDlg::ClearShown() {
    // Each control is looked up by name, and one the skin lacks is skipped.
    for (const char16_t* name : {u"lblMsgTitle", u"textMsgBody"}) {
        if (CControlUI* c = m_PaintManager.FindControl(name)) {
            c->SetText(u"");
        }
    }
}

void CPrivateMessageDlg::Show(int index) {
    // The bounds check turns stepping past either end into a no-op: with three messages and
    // m_current 2, Next calls Show(3), which returns and leaves m_current at 2.
    if (index < 0 || index >= static_cast<int>(m_messages.size())) {
        return;
    }
    const PrivateMessage& m = m_messages[static_cast<std::size_t>(index)];
    if (CControlUI* title = m_PaintManager.FindControl(u"lblMsgTitle")) {
        title->SetText(m.title);
    }
    if (CControlUI* body = m_PaintManager.FindControl(u"textMsgBody")) {
        body->SetText(m.body + u"\r\n\r\n时间: " + m.time);
    }
    // Set only after a successful show, so m_current always names a message that was displayed.
    m_current = index;
}

void CPrivateMessageDlg::DeleteCurrent() {
    // While nothing is shown, m_current is -1 and no request is sent.
    if (m_current < 0 || m_current >= static_cast<int>(m_messages.size())) {
        return;
    }
    const std::size_t at = static_cast<std::size_t>(m_current);
    const std::optional<Reply> reply = RunForReply(
        GetHWND(), ServerRequest(DeleteMessageRequest(CurrentUser(), m_messages[at].id)));
    if (!reply) {
        return;
    }
    const StatusReply status = ReadStatusReply(reply->Text());
    // On a refusal the list and the display are kept as they were.
    if (!status.ok) {
        MessageBox(GetHWND(), status.text, kPromptCaption, MB_ICONWARNING);
        return;
    }
    MessageBox(GetHWND(), status.text, kPromptCaption, MB_ICONINFORMATION);
    // Erased only after the server confirmed. Deleting the second of three messages leaves two and
    // shows the first, not the one that followed.
    m_messages.erase(m_messages.begin() + static_cast<std::ptrdiff_t>(at));
    ClearShown();
    if (m_messages.empty()) {
        MessageBox(GetHWND(), kNoRecordsText, kPromptCaption, MB_ICONINFORMATION);
        return;
    }
    Show(0);
}

}  // namespace ludora
