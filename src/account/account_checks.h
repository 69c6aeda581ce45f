// What the account dialogs share: the entry patterns, checking entries in order, and sending a
// request whose one-line reply is told to the user.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "ui/ui_base.h"

namespace ludora {

struct Request;
class CPaintManagerUI;

// The text of the named control ("" when the layout lacks it), and whether the named check
// box is ticked.
std::u16string EntryText(CPaintManagerUI& manager, std::u16string_view name);
bool IsTicked(CPaintManagerUI& manager, std::u16string_view name);

inline constexpr std::u16string_view kUserNamePattern = u"^[a-zA-Z0-9_-]{1,20}$";
inline constexpr std::u16string_view kNicknamePattern = u"^[a-zA-Z0-9_]{1,20}$";
inline constexpr std::u16string_view kLoginPasswordPattern = u"^[\\S]{6,12}$";
inline constexpr std::u16string_view kEmailPattern =
    u"^[a-zA-Z0-9_.+-]+@[a-zA-Z0-9_-]+(\\.[a-zA-Z0-9_-]+)+$";
inline constexpr std::u16string_view kWithdrawalPasswordPattern = u"^[\\S]{4,6}$";
inline constexpr std::u16string_view kMobilePattern = u"^[1]([3-9])[0-9]{9}$";

inline constexpr std::u16string_view kPromptCaption = u"提示";

struct EntryCheck {
    bool passes;
    std::u16string_view message;  // shown when it does not
    std::u16string_view field;    // the entry it is about, marked when it fails
};
// The message of the first check that does not pass, in order.
const EntryCheck* FirstFailure(std::initializer_list<EntryCheck> checks);
// Runs the checks; the first failure is shown in a warning box over the window of `manager`,
// and its entry is outlined in red (the others lose the mark of an earlier check). True when all
// pass.
bool CheckEntries(CPaintManagerUI& manager, std::initializer_list<EntryCheck> checks);

// Sends `request` under the wait indicator and tells its one-line reply: the success text in an
// information box, the failure text in a warning box, a network failure in its own box. True
// on success.
bool SendAndTell(HWND owner, const Request& request);

// The registration signature: MD5 over MD5("537" "481wren" user) " " MD5(password "20170623")
// " ", every text in GBK, as 32 lower-case hexadecimal digits.
std::u16string RegistrationSignature(std::u16string_view userName, std::u16string_view password);

}  // namespace ludora
