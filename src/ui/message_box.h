// The program's modal message box and opening addresses in the user's browser, each through
// one replaceable function so tests can record and answer.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "ui/ui_base.h"

namespace ludora {

struct MessageBoxRequest {
    HWND owner = nullptr;
    std::u16string text;
    std::u16string caption;  // "提示" when the caller gave none
    UINT type = MB_OK;       // one of MB_OK, MB_OKCANCEL, MB_YESNO plus one MB_ICON*
};

// Shows a modal message box owned by `owner` (disabled meanwhile) and returns IDOK, IDCANCEL,
// IDYES or IDNO. An empty caption gives "提示".
int MessageBox(HWND owner, std::u16string_view text, std::u16string_view caption = {},
               UINT type = MB_OK);

using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;
// Replaces the function that shows message boxes; returns the previous one. An empty
// handler restores the desktop message box.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// Opens an address in the user's browser (xdg-open). False when it could not be started.
bool OpenUrl(std::u16string_view url);
using OpenUrlHandler = std::function<bool(const std::u16string&)>;
OpenUrlHandler SetOpenUrlHandler(OpenUrlHandler handler);

}  // namespace ludora
