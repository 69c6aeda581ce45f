/*
 * Exports what a records list shows to a CSV file the user picks. It refuses an empty list,
 * suggests a name ending in today's date, writes the table and reports success or failure in a
 * message box.
 */
#include "records/record_export.h"

#include <ctime>
#include <filesystem>
#include <string>

#include "base/csv.h"
#include "base/file_util.h"
#include "base/local_time.h"
#include "base/text.h"
#include "records/record_lists.h"
#include "ui/file_dialog.h"
#include "ui/list_table.h"
#include "ui/message_box.h"

namespace ludora {

namespace {

constexpr std::u16string_view kPrompt = u"提示";

// The local date by the records clock, as year, month and day zero-padded to 4, 2 and 2 digits, so
// exported names sort by date.
std::u16string Today() {
    const std::time_t now = static_cast<std::time_t>(RecordsNow());
    std::tm local{};
    LocalTime(now, local);
    return Format("%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

}  // namespace

void ExportRecords(HWND owner, const CListUI* list, std::u16string_view name) {
    if (list == nullptr || list->GetCount() == 0) {
        MessageBox(owner, u"当前页没有可导出的记录.", kPrompt, MB_ICONEXCLAMATION);
        return;
    }
    SaveFileRequest request;
    request.owner = owner;
    request.title = u"导出记录";
    request.fileName = std::u16string(name) + u"-" + Today() + u".csv";
    request.filter = u"CSV 文件 (*.csv)";
    request.suffix = u"csv";
    const std::optional<std::u16string> path = AskSaveFileName(request);
    // A cancelled or empty choice ends silently, with no message.
    if (!path || path->empty()) {
        return;
    }
    const std::string bytes = CsvDocument(ListTable(*list));
    if (!WriteFileAtomically(PathFromUtf16(*path), bytes)) {
        MessageBox(owner, Format("无法保存到 %s, 请换一个位置再试.", *path), kPrompt,
                   MB_ICONEXCLAMATION);
        return;
    }
    MessageBox(owner, Format("已导出 %d 条记录到 %s", list->GetCount(), *path), kPrompt,
               MB_ICONINFORMATION);
}

}  // namespace ludora
