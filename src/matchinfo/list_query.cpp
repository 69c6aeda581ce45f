/*
 * Turns a list reply into rows and the rows into list entries, in three layers. ReadListRows
 * parses the reply and maps each kept record through the caller's RowMaker. FillListFromReply adds
 * one text element per row, setting column i from text i. QueryList clears the list, runs the
 * request and shows a refusal in a box. Two small helpers give the handicap words by sport and the
 * local time some seconds ago.
 */
#include "matchinfo/list_query.h"

#include <ctime>

#include "access/request.h"
#include "base/local_time.h"
#include "domain/bet_text.h"
#include "ui/message_box.h"

namespace ludora {

std::optional<std::vector<RowTexts>> ReadListRows(std::u16string_view reply,
                                                  std::size_t neededFields, const RowMaker& makeRow,
                                                  std::u16string& error) {
    const ListReply read = ReadListReply(
        reply, {.neededFields = neededFields, .skipShortRecords = true, .statusOnlyIsEmpty = true});
    if (!read.ok) {
        error = read.failure;
        return std::nullopt;
    }
    std::vector<RowTexts> rows;
    rows.reserve(read.records.size());
    for (const ReplyFields& record : read.records) {
        rows.push_back(makeRow(record));
    }
    return rows;
}

bool FillListFromReply(CListUI* list, std::u16string_view reply, std::size_t neededFields,
                       const RowMaker& makeRow, std::u16string& error) {
    if (list == nullptr) {
        error = u"list->hwnd为空";
        return false;
    }
    const std::optional<std::vector<RowTexts>> rows =
        ReadListRows(reply, neededFields, makeRow, error);
    if (!rows) {
        return false;
    }
    for (const RowTexts& texts : *rows) {
        auto* row = new CListTextElementUI;
        list->Add(row);
        for (std::size_t column = 0; column < texts.size(); ++column) {
            row->SetText(static_cast<int>(column), texts[column]);
        }
    }
    return true;
}

void QueryList(HWND owner, CListUI* list, const std::u16string& path, std::size_t neededFields,
               const RowMaker& makeRow) {
    if (list == nullptr) {
        return;
    }
    // Cleared before the request, so a failed or cancelled query never leaves the previous rows on
    // show.
    list->RemoveAll();
    const std::optional<Reply> reply = RunForReply(owner, ServerRequest(path));
    if (!reply) {
        return;
    }
    const std::u16string text = reply->Text();
    std::u16string error;
    if (!FillListFromReply(list, text, neededFields, makeRow, error)) {
        MessageBox(owner, error, u"提示", MB_ICONEXCLAMATION);
    }
}

std::u16string HandicapWords(std::u16string_view handicap, bool basketball) {
    return basketball ? BasketballHandicapText(handicap) : FootballHandicapText(handicap);
}

SYSTEMTIME LocalTimeBefore(long long secondsBack) {
    // The seconds are subtracted before the conversion, so LocalTime handles a step back over
    // midnight or a month end.
    const std::time_t when = std::time(nullptr) - static_cast<std::time_t>(secondsBack);
    std::tm local{};
    LocalTime(when, local);
    SYSTEMTIME time;
    // std::tm counts years from 1900 and months from 0; both it and SYSTEMTIME count weekdays from
    // Sunday as 0.
    time.wYear = local.tm_year + 1900;
    time.wMonth = local.tm_mon + 1;
    time.wDayOfWeek = local.tm_wday;
    time.wDay = local.tm_mday;
    time.wHour = local.tm_hour;
    time.wMinute = local.tm_min;
    time.wSecond = local.tm_sec;
    return time;
}

}  // namespace ludora
