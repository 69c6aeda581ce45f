// Replies through the ten record lists (rows, summary, the detail tables of parlays and opened
// markets) and the account records' readers. Besides crashes it checks what a read promises:
// a refused reply leaves no row and no detail; the rows never outnumber the reply's lines; a
// parlay's legs never outnumber what its header announces nor run past the reply's end; every
// money column, odds column and summary figure is a number.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "fuzz_checks.h"
#include "net/protocol.h"
#include "records/account_records_dlg.h"
#include "records/record_lists.h"
#include "ui/paint_manager.h"

namespace {

using namespace ludora;
using fuzz::HasNoBrokenFigure;
using fuzz::IsMoney;
using fuzz::IsOdds;
using fuzz::Require;

enum Page : std::size_t { WJDS, YJDS, WJGG, YJGG, WJGJ, YJGJ, WJWSP, YJWSP, WJKP, YJKP };

struct TextColumns {
    std::vector<int> money;
    int oddsAt = -1;  // a column ending in " @ " odds, or odds alone
    bool oddsAfterAt = false;
};

TextColumns ColumnsOf(std::size_t page) {
    switch (page) {
        case WJDS:
            return {{3}, 2, true};
        case YJDS:
            return {{4, 7}, 3, true};
        case WJGJ:
            return {{3}, 2, true};
        case YJGJ:
            return {{4, 7}, 3, true};
        case WJWSP:
            return {{4}, 3, false};
        case YJWSP:
            return {{5, 8}, 4, false};
        default:
            return {};
    }
}

std::u16string Cell(CListUI& list, int row, std::u16string_view name) {
    auto* r = dynamic_cast<CContainerUI*>(list.GetItemAt(row));
    CControlUI* c = r != nullptr ? r->FindSubControl(name) : nullptr;
    return c != nullptr ? std::u16string(c->GetText()) : std::u16string();
}

// "12.00(3.00)": two amounts.
bool IsAmountPair(std::u16string_view text) {
    const std::size_t open = text.find(u'(');
    return open != std::u16string_view::npos && text.ends_with(u')') &&
           IsMoney(text.substr(0, open)) && IsMoney(text.substr(open + 1, text.size() - open - 2));
}

// The rows' texts are read back as C strings: a character 0 from the reply ends one early.
void CheckTextRows(std::size_t page, CListUI& list, bool holdsZero) {
    const TextColumns columns = ColumnsOf(page);
    for (int i = 0; i < list.GetCount(); ++i) {
        auto* row = dynamic_cast<CListTextElementUI*>(list.GetItemAt(i));
        Require(row != nullptr);

        for (int column : columns.money) {
            Require(row->GetText(column) != nullptr && IsMoney(row->GetText(column)));
        }
        const std::u16string_view odds = row->GetText(columns.oddsAt);
        if (columns.oddsAfterAt) {
            const std::size_t at = odds.rfind(u" @ ");
            Require((at != std::u16string_view::npos && IsOdds(odds.substr(at + 3))) ||
                    (at == std::u16string_view::npos && holdsZero));
        } else {
            Require(IsOdds(odds));
        }
    }
}

void CheckParlays(const CBRDetailBase& records, CListUI& list, bool settled, std::size_t lines) {
    std::set<std::u16string> seen;
    std::size_t legs = 0;
    for (int i = 0; i < list.GetCount(); ++i) {
        Require(IsMoney(Cell(list, i, u"lblBRAmount")));
        if (settled) {
            Require(IsMoney(Cell(list, i, u"lblBRIncome")));
        }
        const std::u16string id = Cell(list, i, u"lblBRID");
        if (!seen.insert(id).second) {
            continue;  // a repeated id keeps the legs of its first record
        }
        const auto it = records.Details().find(id);
        Require(it != records.Details().end());
        const long long announced = ToInt64(Cell(list, i, u"lblBRMatchCount"));
        Require(announced >= 0 || it->second.empty());
        Require(it->second.size() <= static_cast<std::size_t>(announced < 0 ? 0 : announced));
        legs += it->second.size();
    }
    Require(seen.size() == records.Details().size());
    // The status line, one line per parlay and its legs: never more than the reply holds.
    Require(1 + static_cast<std::size_t>(list.GetCount()) + legs <= lines);
}

void CheckMarkets(const CBRDetailBase& records, CListUI& list, bool settled, std::size_t lines) {
    std::size_t bets = 0;
    for (int i = 0; i < list.GetCount(); ++i) {
        const std::u16string amount = Cell(list, i, u"lblBRAmount");
        Require(IsAmountPair(amount));
        if (settled) {
            Require(amount.ends_with(u"(0.00)") && IsMoney(Cell(list, i, u"lblBRIncome")));
        }
        Require(records.Details().contains(Cell(list, i, u"lblBRID")));
    }
    for (const auto& [id, detail] : records.Details()) {
        for (const BetDetailLine& line : detail) {
            Require(IsOdds(line.texts[3]) && IsMoney(line.texts[4]));
            if (settled) {
                Require(IsMoney(line.texts[5]) && IsMoney(line.texts[6]));
            }
        }
        bets += detail.size();
    }
    Require(records.Details().size() <= static_cast<std::size_t>(list.GetCount()));
    Require(1 + static_cast<std::size_t>(list.GetCount()) + bets <= lines);
}

void CheckList(std::size_t page, const std::u16string& reply) {
    auto records = RecordListPlaces()[page].create();
    auto list = std::make_unique<CListUI>();
    RecordListSetup setup;
    setup.list = list.get();
    setup.user = {u"u1", u"p1"};
    records->Setup(setup);
    std::u16string error;
    const int read = records->ParseReply(reply, error);
    auto* detailed = dynamic_cast<CBRDetailBase*>(records.get());
    if (read == 0) {
        Require(list->GetCount() == 0);
        Require(detailed == nullptr || detailed->Details().empty());
        Require(records->Summary().empty());
        return;
    }
    Require(read == 1 && reply.starts_with(u"1|"));
    const std::size_t lines = Split(std::u16string_view(reply), u'\n').size();
    Require(static_cast<std::size_t>(list->GetCount()) + 1 <= lines);
    Require(HasNoBrokenFigure(records->Summary()));
    // The summary counts the rows it made.
    const std::u16string count = Format("共%d笔", list->GetCount());
    Require(records->Summary().starts_with(count));
    switch (page) {
        case WJGG:
        case YJGG:
            CheckParlays(*detailed, *list, page == YJGG, lines);
            break;
        case WJKP:
        case YJKP:
            CheckMarkets(*detailed, *list, page == YJKP, lines);
            break;
        default:
            CheckTextRows(page, *list, reply.find(u'\0') != std::u16string::npos);
            break;
    }
}

void CheckAccountRecords(std::u16string_view reply) {
    std::u16string error;
    if (const auto movements = ReadAccountMovements(reply, error)) {
        Require(reply.starts_with(u"1|"));
        Require(movements->size() + 1 <= Split(reply, u'\n').size());
        for (const AccountMovement& m : *movements) {
            Require(IsMoney(m.texts[2]) && IsMoney(m.texts[3]));
        }
    }
    if (const auto balances = ReadAccountBalances(reply, error)) {
        Require(reply.starts_with(u"1|"));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ludora::fuzz::UseFixedTimeZone();
    // The parlay and opened-market rows are built from the item layouts of the skin.
    CPaintManagerUI::SetResourcePath(u"" LUDORA_SKIN_DIR);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string reply =
        GbkToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    for (std::size_t page = 0; page < RecordListPlaces().size(); ++page) {
        CheckList(page, reply);
    }
    CheckAccountRecords(reply);
    return 0;
}
