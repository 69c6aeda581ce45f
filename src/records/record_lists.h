// The ten record lists of the bet records dialog: single bets, parlays, outright and index
// bets, peer-board bets and markets opened as banker, each unsettled (WJ) and settled (YJ).
// A list knows its request, asks it under the wait indicator and turns the reply into rows of
// its list control and a one-line summary.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/request_catalogue.h"
#include "ui/list_rows.h"
#include "ui/window.h"

namespace ludora {

// The clock of the lists' "last query" times, in seconds since 1970 (tests move it on).
std::int64_t RecordsNow();
void SetRecordsClock(std::function<std::int64_t()> now);

// A list fetched less than this long ago is shown again without a request.
inline constexpr std::int64_t kRecordsFreshFor = 120;

// One line behind a parlay or opened-market record, as the detail dialog shows it. What each
// slot holds depends on the list that made it (see the list classes).
struct BetDetailLine {
    std::array<std::u16string, 7> texts;  // slots 0 to 6
};
using BetDetailLines = std::vector<BetDetailLine>;
// Record id -> its lines; the first record of an id that a reply holds twice keeps its lines.
using DetailTable = std::map<std::u16string, BetDetailLines>;

// Which detail table the detail dialog shows.
enum BetDetailKind : int {
    kDetailUnsettledParlay = 0,
    kDetailSettledParlay = 1,
    kDetailUnsettledOpened = 2,
    kDetailSettledOpened = 3,
};

// What a list is given by the dialog: the owner of its boxes and of the wait indicator, and
// the dialog's controls (the summary label and the pickers are shared by all ten lists).
struct RecordListSetup {
    HWND owner = nullptr;
    CListUI* list = nullptr;
    CControlUI* summary = nullptr;
    CDateTimeUI* from = nullptr;
    CDateTimeUI* to = nullptr;
    Credentials user;
};

class CBRBase {
public:
    explicit CBRBase(BetRecordList kind);
    virtual ~CBRBase() = default;
    CBRBase(const CBRBase&) = delete;
    CBRBase& operator=(const CBRBase&) = delete;

    void Setup(const RecordListSetup& setup);

    // A "click" that the dialog does not handle itself.
    virtual void Notify(TNotifyUI& msg) = 0;
    // Turns a reply into rows and a summary: 1, or 0 with `error` saying why.
    virtual int ParseReply(const std::u16string& reply, std::u16string& error) = 0;

    // Empties the list and fetches it again (settled lists for the pickers' range).
    void Query();

    BetRecordList Kind() const { return m_kind; }
    bool IsSettled() const { return m_settled != 0; }
    std::int64_t LastQueryTime() const { return m_lastQuery; }
    const std::u16string& Summary() const { return m_summary; }
    CListUI* List() const { return m_pList; }
    // The rows of the last reply, as the list shows them.
    const CListRows& Rows() const { return m_rows; }
    const std::u16string& QueryPrefix() const { return m_queryPrefix; }

protected:
    // Rows and summary: the parse steps shared by every kind. `Walk` gets the reply's lines
    // (line 0 is the status line) and returns the summary line.
    using LineWalk = std::function<std::u16string(const std::vector<std::u16string_view>& lines)>;
    int ParseFrame(const std::u16string& reply, std::u16string& error, const LineWalk& walk);
    virtual void ClearDetails() {}
    // A text row with `texts` in its columns, added to the list.
    CListRows::Row* AddTextRow(std::initializer_list<std::u16string> texts);

    HWND m_hOwner = nullptr;
    CListUI* m_pList = nullptr;
    CControlUI* m_pSum = nullptr;
    CDateTimeUI* m_pFrom = nullptr;
    CDateTimeUI* m_pTo = nullptr;
    std::int64_t m_lastQuery = 0;
    std::u16string m_queryPrefix;
    int m_settled = 0;
    std::u16string m_summary;
    // The list's rows: the list makes controls only for those in view.
    CListRows m_rows;

private:
    BetRecordList m_kind;
};

// Single bets (4054 unsettled, 4015 settled).
class CBRWJDS : public CBRBase {
public:
    CBRWJDS() : CBRBase(BetRecordList::kUnsettledSingle) {}
    void Notify(TNotifyUI&) override {}
    int ParseReply(const std::u16string& reply, std::u16string& error) override;
};
class CBRYJDS : public CBRBase {
public:
    CBRYJDS() : CBRBase(BetRecordList::kSettledSingle) {}
    void Notify(TNotifyUI&) override {}
    int ParseReply(const std::u16string& reply, std::u16string& error) override;
};

// Outright and index bets (4050, 4051): a bet line and its item line per bet.
class CBRWJGJ : public CBRBase {
public:
    CBRWJGJ() : CBRBase(BetRecordList::kUnsettledOutright) {}
    void Notify(TNotifyUI&) override {}
    int ParseReply(const std::u16string& reply, std::u16string& error) override;
};
class CBRYJGJ : public CBRBase {
public:
    CBRYJGJ() : CBRBase(BetRecordList::kSettledOutright) {}
    void Notify(TNotifyUI&) override {}
    int ParseReply(const std::u16string& reply, std::u16string& error) override;
};

// Bets on the peer board (4018, 4019).
class CBRWJWSP : public CBRBase {
public:
    CBRWJWSP() : CBRBase(BetRecordList::kUnsettledPeer) {}
    void Notify(TNotifyUI&) override {}
    int ParseReply(const std::u16string& reply, std::u16string& error) override;
};
class CBRYJWSP : public CBRBase {
public:
    CBRYJWSP() : CBRBase(BetRecordList::kSettledPeer) {}
    void Notify(TNotifyUI&) override {}
    int ParseReply(const std::u16string& reply, std::u16string& error) override;
};

// The lists whose rows carry a details button: a detail table beside the rows.
class CBRDetailBase : public CBRBase {
public:
    CBRDetailBase(BetRecordList kind, BetDetailKind detailKind)
        : CBRBase(kind), m_detailKind(detailKind) {}
    // The details button of a row opens the detail dialog over the owner.
    void Notify(TNotifyUI& msg) override;
    const DetailTable& Details() const { return m_details; }

protected:
    void ClearDetails() override { m_details.clear(); }
    // A row of the item layout, added to the list.
    CListRows::Row* AddTemplateRow(std::u16string_view layout);

    DetailTable m_details;
    BetDetailKind m_detailKind;
};

// Parlays (4029, 4030): a header line, then the number of leg lines it announces.
class CBRWJGG : public CBRDetailBase {
public:
    CBRWJGG() : CBRDetailBase(BetRecordList::kUnsettledParlay, kDetailUnsettledParlay) {}
    int ParseReply(const std::u16string& reply, std::u16string& error) override;
};
class CBRYJGG : public CBRDetailBase {
public:
    CBRYJGG() : CBRDetailBase(BetRecordList::kSettledParlay, kDetailSettledParlay) {}
    int ParseReply(const std::u16string& reply, std::u16string& error) override;
};

// Markets opened as banker (4020, 4021): a header line, then the bets taken on it.
class CBRWJKP : public CBRDetailBase {
public:
    CBRWJKP() : CBRDetailBase(BetRecordList::kUnsettledOpened, kDetailUnsettledOpened) {}
    int ParseReply(const std::u16string& reply, std::u16string& error) override;
};
class CBRYJKP : public CBRDetailBase {
public:
    CBRYJKP() : CBRDetailBase(BetRecordList::kSettledOpened, kDetailSettledOpened) {}
    int ParseReply(const std::u16string& reply, std::u16string& error) override;
};

// Where each list lives in the dialog, in the order of the tab layout's pages.
struct RecordListPlace {
    std::u16string_view tabButton;
    std::u16string_view listName;
    std::function<std::unique_ptr<CBRBase>()> create;
};
const std::array<RecordListPlace, 10>& RecordListPlaces();

// Colours of the figures and words of the records.
inline constexpr DWORD kProfitColor = 0xFF1E8E3E;
inline constexpr DWORD kLossColor = 0xFFD93025;
inline constexpr DWORD kQuietColor = 0xFF6B7785;
// Green for a gain, red for a loss, grey for neither.
DWORD MoneyColor(double amount);

}  // namespace ludora
