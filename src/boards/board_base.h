// The market board interface the main window holds every tab's board by: the fetch with its
// two-minute throttle, event sections with expand and collapse, the event filter, and the
// shape every bet click shares.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "boards/odds_moves.h"
#include "boards/odds_slots.h"
#include "boards/single_bet_dlg.h"
#include "domain/dates.h"
#include "domain/odds_format.h"

#include "ui/control.h"
#include "ui/ui_base.h"

namespace ludora {

class CListUI;
class CPaintManagerUI;
class CSectionRows;
struct ShownSections;

// Sport filters of the boards that serve both sports: every match, football only (anything
// but "9"), basketball only ("9").
inline constexpr int kSportAll = -1;
inline constexpr int kSportFootball = 1;
inline constexpr int kSportBasketball = 9;
// Whether a board keeping `sport` shows a match whose sport code is `sportCode`; any other
// value of `sport` keeps nothing.
bool SportKept(int sport, std::u16string_view sportCode);

// What the main window gives a board before its first use.
struct BoardSetup {
    HWND owner = nullptr;
    CPaintManagerUI* manager = nullptr;  // the main window's
    // The board's controls in the order of its row of the board table (the first is its list);
    // nullptr where the layout lacks one.
    std::vector<CControlUI*> controls;
    // The market request, user name and password filled in.
    std::u16string requestPath;
};

// The text of the control named `name` inside a list row, when the row has one.
void SetRowText(CControlUI* row, std::u16string_view name, std::u16string_view text);

// The two sides of a two-way market (handicap, over/under) with their net odds moved by the same
// amount so that they add up to sum / 100: 0.90 and 0.95 with sum 190 become 0.925 and 0.975.
// Net odds are "%.3f" texts; each displayed odds is made from its three-decimal net text.
struct TwoWayOdds {
    std::u16string xNet, xShown, yNet, yShown;
};
TwoWayOdds AdjustTwoWay(std::u16string_view x, std::u16string_view y, std::u16string_view sum);

// The clock of board refreshes and selection, in seconds since 1970 (tests move it on).
std::int64_t BoardNow();
void SetBoardClock(std::function<std::int64_t()> now);

// Posted to the owner window when the board's event filter changed (the main window
// relabels its filter button from IsFilterActive).
inline constexpr UINT kMsgEventFilterChanged = WM_APP + 0x83;
// A throttled refresh fetches again only this long after the last completed fetch.
inline constexpr std::int64_t kRefreshInterval = 120;
// Row tags pack two indices: high part times this, plus the low part.
inline constexpr int kTagUnit = 65536;

// What the slots of a match's oddsSlots hold. Per market side: the bet item id, the net odds, the
// displayed odds and the handicap or line value; slot 0 is the bet kind code of the match's odds
// lines.
//   1-4   handicap, home: handicap, bet item id, net odds, displayed odds
//   5-8   handicap, away: the same
//   9-11  win/draw/lose, home win: bet item id, displayed odds, net odds (displayed first!)
//   12-14 draw, 15-17 home loses: as 9-11
//   18-21 over: line, bet item id, net odds, displayed odds;  22-25 under: the same
//   26-28 odd: bet item id, net odds, displayed odds;        29-31 even: the same

// One match of a board. Other windows address the fields by number: 0 matchId, 1 sportCode,
// 2 eventName, 3 startTime, 4 startTimeAgain, 5 homeName, 6 awayName, 7 oddsSlots.
struct MatchOdds {
    std::u16string matchId;
    std::u16string sportCode;  // "9" basketball, anything else football
    std::u16string eventName;
    std::u16string startTime;       // "%H:%M"
    std::u16string startTimeAgain;  // the same text; kept because readers take it from here
    std::u16string homeName;        // "(中)" appended on neutral ground by the handicap boards
    std::u16string awayName;
    OddsSlots oddsSlots;

    // The text of a slot, empty when the slot is not filled.
    std::u16string Slot(int slot) const;
};

// One event on one date: the same event on two dates makes two sections.
struct EventSection {
    std::u16string eventName;
    std::u16string date;  // "%Y-%m-%d"
    std::vector<MatchOdds> matches;
};

// One line of a market reply split on "|" without allocating: a reply holds tens of thousands
// of lines and each board reads only its first few fields. Fields past kMax are counted but
// not kept; reading one gives an empty text, as does reading past the last field.
struct LineFields {
    static constexpr std::size_t kMax = 12;
    std::array<std::u16string_view, kMax> fields{};
    std::size_t count = 0;

    std::size_t size() const { return count; }
    std::u16string_view operator[](std::size_t i) const {
        return i < kMax && i < count ? fields[i] : std::u16string_view();
    }
};
LineFields SplitLine(std::u16string_view line);

// ToInt and ToDouble of a reply field, the same results computed without a copy or the C
// library for the plain forms replies use ("-1001", "0.925"): a large board reads several
// numbers per match.
int ReplyInt(std::u16string_view text);
double ReplyDouble(std::u16string_view text);

// "%.3f" of a value, as printf writes it, without printf's cost: a large board formats four
// odds per match. `rounded` receives the value of the text written, as reading it back gives.
std::u16string ThreeDecimals(double value, double& rounded);

// DisplayedOdds of a net odds text (its value plus 1, "%.3f"), the same text made with
// ReplyDouble and ThreeDecimals: boards show one or two per match.
std::u16string ShownOdds(std::u16string_view netOdds);

// Date and time texts of the start values of one reply. Converting a server date asks the C
// library's time zone code, which re-reads the zone file on every call when TZ is not set.
// Every refresh of every board brings mostly the same kick-off times, so conversions are kept
// for the process while the zone stays the same (TZ, TZDIR and the zone files, looked at once
// per StartTimes); within one reply each distinct value is looked up once. The texts viewed
// must outlive the object (they are fields of the reply being parsed).
class StartTimes {
public:
    StartTimes();
    const DateAndTime& Get(std::u16string_view serverDate);
    // Drops the conversions kept so far: the next reply converts its values afresh.
    static void Forget();

private:
    std::unordered_map<std::u16string_view, DateAndTime> m_known;
};

// A control of a board row that shows one slot of its match: a value that moved since the
// fetch before is marked there (ShowOddsMove).
struct OddsCell {
    std::u16string_view control;
    int slot = 0;
    SlotValue value = SlotValue::Odds;
};

// Where the user is in a board's list: the row at the top (a match by id, or else a section
// header by event and date) with the pixels of it scrolled off, and the selected row.
struct BoardPlace {
    bool hasTop = false;
    std::u16string topMatch;  // empty for a section header
    std::u16string topEvent, topDate;
    int hiddenPixels = 0;
    bool hasSelection = false;
    std::u16string selectedMatch;
    std::u16string selectedEvent, selectedDate;
};

class CPKBase {
public:
    CPKBase();
    virtual ~CPKBase();
    CPKBase(const CPKBase&) = delete;
    CPKBase& operator=(const CPKBase&) = delete;

    // 1 while a fetch runs: timer ticks and clicks still arrive while the wait indicator
    // pumps messages, and a second fetch must not start inside the first.
    int m_busy = 0;
    // The main window: owner of every message box and dialog of the board, receiver of
    // kMsgEventFilterChanged.
    HWND m_hOwner = nullptr;
    // The tab's list, owned by the main window.
    CListUI* m_pList = nullptr;
    // Seconds since 1970 (UTC) at which the last fetch completed; 0 before the first.
    std::int64_t m_lastFetchTime = 0;
    // Server path of the market request, user name and password filled in
    // (MarketListRequest of the request catalogue).
    std::u16string m_requestPath;
    // The matches of the last reply that passed the filters, in reply order.
    std::vector<EventSection> m_sections;
    // Every event name of the last reply (before the event filter), first appearance first.
    std::vector<std::u16string> m_allEvents;
    // The event filter: names to show; empty shows everything.
    std::vector<std::u16string> m_selectedEvents;
    // Set by a parse as soon as one match passes the event filter.
    int m_matched = 0;

    // Toolkit notifications forwarded by the main window ("click" it does not handle itself,
    // "itemselect"). Every board passes them to OnExpandClick first.
    virtual void Notify(TNotifyUI& msg) = 0;
    // Window-message hooks: no board takes messages of its own; both answer 0.
    virtual LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT HandleTimer(WPARAM wParam, LPARAM lParam);
    // Rebuilds the list from the sections.
    virtual void BuildList() = 0;
    // Turns a market list reply into sections; false with `error` filled when it cannot.
    virtual bool ParseReply(std::u16string_view reply, std::u16string& error) = 0;
    // Fetches and shows the market list. A throttled refresh (the periodic timer) does
    // nothing within kRefreshInterval of the last completed fetch. Returns 6 when a fetch
    // completed, 2 when none ran or it was cancelled, 7 when it failed; the last two leave
    // the sections and rows of the fetch before.
    virtual int Refresh(int throttled);
    // Runs the event filter dialog over the events of the last reply.
    virtual void ShowEventFilter();
    // True while the event filter narrows the board.
    virtual bool IsFilterActive();

    // What the main window gives a board before its first use. The base keeps the owner, the
    // request and the first control as the list; a board with more controls takes them too.
    virtual void Setup(const BoardSetup& setup);
    // The sport a board serving both sports keeps (kSportFootball, say); others ignore it.
    virtual void SetSportFilter(int sport);
    bool HasSections() const { return !m_sections.empty(); }

    // The search of this board: the rows show only matches whose team or league names hold
    // it (board_view.h). It stays through refreshes; another search shows the rows it finds
    // from the top. False for a board whose rows are no match sections (they ignore it).
    virtual bool Searchable() const { return true; }
    const std::u16string& Search() const { return m_search; }
    void SetSearch(std::u16string_view search);
    // Stars or unstars the match of the selected row, or the league of a selected section
    // header; false when no such row is selected.
    bool ToggleSelectedFavourite();
    // Arranges the rows again when the favourites changed since they were last arranged (a
    // star set on another board, a finished match dropped), keeping the user's place.
    void FollowFavourites();
    std::int64_t GetLastFetchTime() const { return m_lastFetchTime; }
    // When the last fetch failed on the network (seconds since 1970), 0 when the last fetch
    // that ended did not fail. The board then still shows the data of GetLastFetchTime.
    std::int64_t GetFailedFetchTime() const { return m_failedFetchTime; }

    // The controls of a row that show odds or lines, by slot; none for a board whose rows
    // show no odds.
    virtual std::span<const OddsCell> OddsCells() const { return {}; }
    // The list's rows made from the sections (BuildSections): which match each row shows.
    CSectionRows& SectionRows();
    // The match the list's row `row` shows (the rows as the favourites and the search arrange
    // them); nullptr for a section header or a row past the end.
    const MatchOdds* MatchOfRow(int row) const;
    // How slot `slot` of match `matchId` moved between the last two fetches.
    OddsMove MoveOf(std::u16string_view matchId, int slot) const {
        return m_oddsMoves.Move(matchId, slot);
    }

protected:
    // Records the odds and lines of the reply just read, for the marks of BuildList: by
    // default every OddsCells slot of every match of the sections.
    virtual void NoteOdds();
    // The user's place in the list, taken before a refresh empties it and given back after
    // the new rows are in: the same match at the top, the same row selected. Collapsed
    // sections stay collapsed by themselves (the rows remember them by event and date).
    BoardPlace CapturePlace() const;
    void RestorePlace(const BoardPlace& place);

    // The values of the fetches compared by NoteOdds.
    OddsMoves m_oddsMoves;
    std::int64_t m_failedFetchTime = 0;

    // Section expand/collapse ("click" on "btnExpand") and the favourite stars ("btnStar" of a
    // match row, "btnStarLeague" of a section header); true when it was one of them.
    bool OnExpandClick(TNotifyUI& msg);
    void AddEventName(std::u16string_view name);
    bool IsEventSelected(std::u16string_view name) const;

    // --- Pieces of the boards' parsers and bet clicks ---

    // The common checks of a market list reply before any data line is read: on failure
    // `error` holds the text to show. On success `lines` holds the reply split on "\n".
    bool CheckReply(std::u16string_view reply, std::vector<std::u16string_view>& lines,
                    std::u16string& error) const;
    // The parse of the boards that read a match as a fixed group: the match line and
    // `groupSize` - 1 odds lines that start with its id and "|". A group of another size is
    // skipped whole, as is one whose sport `keepsSport` refuses; then the event filter; then
    // `read` gets the match line, the odds lines and the match with its fields 0 to 6 filled
    // (home name as sent) and fills the slots, or answers false to leave the match out.
    // A match line of fewer than 9 fields ends the parse with kBadFormatText in `error`
    // (still true, keeping what came before).
    using SportRule = std::function<bool(std::u16string_view sportCode)>;
    using GroupReader = std::function<bool(
        const LineFields& matchLine, const std::vector<LineFields>& oddsLines, MatchOdds& match)>;
    bool ParseGroups(std::u16string_view reply, std::u16string& error, std::size_t groupSize,
                     const SportRule& keepsSport, const GroupReader& read);
    // The parse of the boards that keep only the match lines (correct score, outright, index):
    // a line whose field 0 repeats the previous line's belongs to the match before and is
    // passed over. With `onlyEvent` empty a new match line of fewer than 9 fields ends the
    // parse with kBadFormatText in `error` (still true); otherwise such a line, and one of
    // another event than `onlyEvent`, is passed over silently.
    bool ParseMatchLines(std::u16string_view reply, std::u16string& error,
                         std::u16string_view onlyEvent);
    // Files a match under the section of its event and date (appended when new).
    void FileMatch(std::u16string_view date, MatchOdds&& match);
    // Fills the list: per section a header from "UIListSection.xml", then one row per match
    // from `itemLayout`, filled by `fill`; every button of a row is tagged
    // match index * 65536 + section index (in m_sections), each header's "btnExpand"
    // match count * 65536 + the header's list index and "btnStarLeague" the section index.
    // The sections are shown as the favourites and the search arrange them (board_view.h):
    // favourites first, matches the search does not find left out. No sections: "暂无赛事"
    // (none when the search hides them all). The rows are
    // virtual: `fill` runs for the rows in view, again whenever a control is reused for
    // another match, on a control that has the item layout's own look (colours, borders).
    using RowFiller = std::function<void(CControlUI* row, const MatchOdds& match)>;
    void BuildSections(std::u16string_view itemLayout, const RowFiller& fill);
    // The match a row control's tag names, or nullptr when the tag points past the current
    // sections (the list was rebuilt meanwhile).
    const MatchOdds* MatchFromTag(CControlUI* control) const;
    // False, after telling the user, when nobody is logged in.
    bool CheckLoggedIn() const;
    // The match of a clicked row button, copied: the dialogs a click opens run modal loops in
    // which a refresh may replace the sections. Empty when the tag names no match any more.
    std::optional<MatchOdds> ClickedMatch(const TNotifyUI& msg) const;
    // Opens the single bet dialog for one selection (mode 3010) and waits for it. A handicap
    // or over/under pick gives its line, for the dialog's outcome table.
    // A two-way pick (handicap, over/under, odd/even) shows its odds in `format`; the bet
    // itself is made at the net odds whatever the format.
    void OpenSingleBet(std::u16string_view betItemId, std::u16string_view netOdds,
                       std::u16string_view displayedOdds, std::u16string_view choice,
                       std::u16string_view matchText, const PickLine& line = {},
                       OddsFormat format = OddsFormat::Decimal) const;
    // The odds format the two-way boards show (the user's choice in the main window).
    static OddsFormat TwoWayFormat();
    // The odds of one side of a two-way market in that format, from the match's slots of its
    // net and its decimal odds.
    static std::u16string OddsShown(const MatchOdds& match, int netSlot, int decimalSlot);

private:
    // The sections as the list shows them (arranged from m_sections) and their arrangement
    // again, keeping the user's place (a star) or from the top (another search).
    const ShownSections& Shown();
    void ArrangeShown();
    void Rearrange(bool keepPlace);
    bool OnStarClick(const TNotifyUI& msg);
    // Stars or unstars match `match` of section `section` of m_sections, or with `match` -1
    // the section's league; the rows arranged again.
    void ToggleFavourite(std::size_t section, int match);

    std::unique_ptr<CSectionRows> m_sectionRows;
    std::unique_ptr<ShownSections> m_shown;
    std::u16string m_search;
    unsigned m_favouritesArranged = 0;
};

}  // namespace ludora
