// What the match information windows share: filling a list from one query under the wait
// indicator, and the handicap texts their rows show.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/protocol.h"
#include "ui/window.h"

namespace ludora {

// The column texts of one row, made from one record of a reply.
using RowTexts = std::vector<std::u16string>;
using RowMaker = std::function<RowTexts(const ReplyFields& record)>;

// The rows of a list reply, one per record: records with fewer than `neededFields` fields are
// passed over, and a reply of its status line alone has none. Nothing, with `error` filled,
// when the reply is refused ("暂无数据!" or the server's own text).
std::optional<std::vector<RowTexts>> ReadListRows(std::u16string_view reply,
                                                  std::size_t neededFields, const RowMaker& makeRow,
                                                  std::u16string& error);

// Adds one row per record of a list reply to `list` (see ReadListRows): records with fewer than
// `neededFields` fields are passed over, and a reply of its status line alone leaves the list
// empty. False with `error` filled when the reply is refused ("暂无数据!", the server's own text,
// or "list->hwnd为空" when there is no list).
bool FillListFromReply(CListUI* list, std::u16string_view reply, std::size_t neededFields,
                       const RowMaker& makeRow, std::u16string& error);

// Empties `list`, sends `path` under the wait indicator over `owner` and fills the list from
// the reply. A refused reply is shown in a warning box, a network failure in the
// "网络连接失败" box; a cancel ends quietly. Nothing happens without a list.
void QueryList(HWND owner, CListUI* list, const std::u16string& path, std::size_t neededFields,
               const RowMaker& makeRow);

// The handicap of a value in words, by sport: the basketball text when `basketball`, else the
// football text.
std::u16string HandicapWords(std::u16string_view handicap, bool basketball);

// The local time of this machine now, less `secondsBack`, in whole seconds.
SYSTEMTIME LocalTimeBefore(long long secondsBack);

}  // namespace ludora
