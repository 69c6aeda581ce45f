/*
 * Helpers the account dialogs combine. They read a control's text or tick by name, run an ordered
 * list of entry checks that outline and announce the first failure, send a request whose status
 * reply is shown, and build the registration signature. The caller evaluates every check before
 * passing the list, so CheckEntries only picks and reports.
 */
#include "account/account_checks.h"

#include "access/request.h"
#include "base/crypto.h"
#include "base/text.h"
#include "net/protocol.h"
#include "ui/controls.h"
#include "ui/message_box.h"
#include "ui/paint_manager.h"

namespace ludora {

std::u16string EntryText(CPaintManagerUI& manager, std::u16string_view name) {
    CControlUI* c = manager.FindControl(name);
    return c != nullptr ? c->GetText() : std::u16string();
}

bool IsTicked(CPaintManagerUI& manager, std::u16string_view name) {
    // A control of another type reads as unticked, just as a missing one does.
    auto* option = dynamic_cast<COptionUI*>(manager.FindControl(name));
    return option != nullptr && option->IsSelected();
}

const EntryCheck* FirstFailure(std::initializer_list<EntryCheck> checks) {
    for (const EntryCheck& check : checks) {
        if (!check.passes) {
            return &check;
        }
    }
    return nullptr;
}

bool CheckEntries(CPaintManagerUI& manager, std::initializer_list<EntryCheck> checks) {
    constexpr std::u16string_view kNormalBorder = u"#FFB9C7D8";
    constexpr std::u16string_view kErrorBorder = u"#FFD93025";
    for (const EntryCheck& check : checks) {
        // Every field is reset first, so the mark of an earlier failed attempt disappears; a check
        // with an empty field marks nothing.
        if (CControlUI* c = check.field.empty() ? nullptr : manager.FindControl(check.field)) {
            c->SetAttribute(u"bordercolor", kNormalBorder);
        }
    }
    const EntryCheck* failure = FirstFailure(checks);
    if (failure == nullptr) {
        return true;
    }
    if (CControlUI* c = failure->field.empty() ? nullptr : manager.FindControl(failure->field)) {
        c->SetAttribute(u"bordercolor", kErrorBorder);
    }
    // The box goes over the form's own window, so it stays modal to that dialog.
    MessageBox(manager.GetPaintWindow(), failure->message, kPromptCaption, MB_ICONWARNING);
    return false;
}

bool SendAndTell(HWND owner, const Request& request) {
    const std::optional<Reply> reply = RunForReply(owner, request);
    if (!reply) {
        return false;
    }
    // A network failure or a cancel was already handled by RunForReply; only the server's status
    // line is shown here.
    const StatusReply status = ReadStatusReply(reply->Text());
    MessageBox(owner, status.text, kPromptCaption, status.ok ? MB_ICONINFORMATION : MB_ICONWARNING);
    return status.ok;
}

std::u16string RegistrationSignature(std::u16string_view userName, std::u16string_view password) {
    const std::string a = Md5Hex("537481wren" + Utf16ToGbk(userName));
    const std::string b = Md5Hex(Utf16ToGbk(password) + "20170623");
    return AsciiToUtf16(Md5Hex(a + " " + b + " "));
}

}  // namespace ludora
