// The save-file dialog, through one replaceable function so tests can answer it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/ui_base.h"

namespace ludora {

struct SaveFileRequest {
    HWND owner = nullptr;
    std::u16string title;
    std::u16string fileName;  // suggested, without a folder: the dialog starts in the home folder
    std::u16string filter;    // "CSV 文件 (*.csv)"
    std::u16string suffix;    // added when the user types a name without one: "csv"
};

// Asks where to save, owned by `owner` (disabled meanwhile). The chosen path, or nothing when
// the user cancelled. The desktop dialog asks before replacing an existing file.
std::optional<std::u16string> AskSaveFileName(const SaveFileRequest& request);

using SaveFileHandler = std::function<std::optional<std::u16string>(const SaveFileRequest&)>;
// Replaces the function that asks; returns the previous one. An empty handler restores the
// desktop dialog.
SaveFileHandler SetSaveFileHandler(SaveFileHandler handler);

}  // namespace ludora
