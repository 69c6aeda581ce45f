#include "boards/board_base.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>

#include "access/request.h"
#include "base/local_time.h"
#include "base/text.h"
#include "betentry/select_events_dlg.h"
#include "boards/board_sections.h"
#include "boards/board_view.h"
#include "boards/single_bet_dlg.h"
#include "domain/bet_text.h"
#include "net/client_settings.h"
#include "net/http_task.h"
#include "net/protocol.h"
#include "net/user_context.h"
#include "ui/dialog_builder.h"
#include "ui/list.h"
#include "ui/message_box.h"
#include "ui/window.h"

namespace ludora {

namespace {

constexpr std::u16string_view kPromptCaption = u"提示";

}  // namespace

// ToInt of a reply field, without ToInt's copy and strtoll for the plain form every reply
// uses (an optional sign and at most nine digits, which no int overflows); other texts go to
// ToInt itself.
int ReplyInt(std::u16string_view text) {
    // One leading sign is skipped: "-1001" starts its digits at i = 1.
    std::size_t i = text.size() > 0 && (text[0] == u'-' || text[0] == u'+') ? 1 : 0;
    // Nine digits at most keep the value below 999999999, so no int overflows. An empty text, a
    // lone sign or a longer number goes to ToInt.
    if (text.size() == i || text.size() - i > 9) {
        return ToInt(text);
    }
    int value = 0;
    for (std::size_t k = i; k < text.size(); ++k) {
        if (text[k] < u'0' || text[k] > u'9') {
            return ToInt(text);
        }
        value = value * 10 + (text[k] - u'0');
    }
    // "-1001" accumulates 1001 and returns -1001; "+7" returns 7.
    return text[0] == u'-' ? -value : value;
}

// ToDouble of a reply field. The plain decimal form with at most fifteen digits is an
// integer below 2^53 divided by an exact power of ten, and one IEEE division of two exact
// values rounds correctly, as strtod does; other texts go to ToDouble itself.
double ReplyDouble(std::u16string_view text) {
    // Every power up to 1e15 is an exact double. The index is the count of fraction digits, which
    // the fifteen-digit limit keeps within the table.
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::size_t i = text.size() > 0 && (text[0] == u'-' || text[0] == u'+') ? 1 : 0;
    std::int64_t mantissa = 0;
    int digits = 0;
    int fraction = -1;  // digits after the point; -1 before one
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= u'0' && c <= u'9') {
            // Fifteen digits keep the mantissa below 10^15 < 2^53, so converting it to double is
            // exact.
            if (++digits > 15) {
                return ToDouble(text);
            }
            mantissa = mantissa * 10 + (c - u'0');
            if (fraction >= 0) {
                ++fraction;
            }
        } else if (c == u'.' && fraction < 0) {
            fraction = 0;
        } else {
            return ToDouble(text);
        }
    }
    if (digits == 0) {
        return ToDouble(text);
    }
    // "0.925" gives mantissa 925 and fraction 3, so 925 / 1e3. "12." has fraction 0 and divides by
    // 1e0.
    const double value = static_cast<double>(mantissa) / kPowers[fraction > 0 ? fraction : 0];
    return text[0] == u'-' ? -value : value;
}

std::u16string ThreeDecimals(double value, double& rounded) {
    std::uint64_t bits = 0;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    // Splits the IEEE bits into sign, biased exponent and mantissa. Only normal numbers get the
    // implicit leading bit; subnormals (biased 0) do not.
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased != 0) {
        mantissa |= std::uint64_t{1} << 52;
    }
    // value = mantissa * 2^exponent exactly. Below 2^53 the exact thousandths fit 64 bits:
    // round them to the nearest, a tie to even, as printf does with the exact binary value.
    const int exponent = biased == 0 ? -1074 : biased - 1075;
    // This path takes only finite values with exponent <= 0, that is values below 2^53. Infinity,
    // NaN (biased 0x7FF) and larger values go to to_chars below.
    if (biased != 0x7FF && exponent <= 0) {
        const std::uint64_t scaled = mantissa * 1000;  // below 2^63
        const int shift = -exponent;
        std::uint64_t thousandths = 0;
        if (shift == 0) {
            thousandths = scaled;
        } else if (shift < 64) {
            // Tie example: 0.0625 is mantissa 2^52 with shift 56. That gives thousandths 1000 *
            // 2^52 >> 56 = 62 and a rest of exactly half, so the even 62 stays and the text is
            // "0.062".
            thousandths = scaled >> shift;
            const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
            const std::uint64_t half = std::uint64_t{1} << (shift - 1);
            if (rest > half || (rest == half && (thousandths & 1) != 0)) {
                ++thousandths;
            }
        }  // from 2^64 on the value is below half a thousandth
        // Past 2^53 thousandths the division below would not be exact, so such values use
        // to_chars.
        if (thousandths < (std::uint64_t{1} << 53)) {
            char digits[32];
            // The integer part first, then three fraction digits: thousandths 1925 writes "1" and
            // ".925".
            char* end = std::to_chars(digits, digits + sizeof digits, thousandths / 1000).ptr;
            const auto fraction = static_cast<unsigned>(thousandths % 1000);
            *end++ = '.';
            *end++ = static_cast<char>('0' + fraction / 100);
            *end++ = static_cast<char>('0' + fraction / 10 % 10);
            *end++ = static_cast<char>('0' + fraction % 10);
            // An integer below 2^53 and 1000 are exact, so one division rounds correctly,
            // as reading the text does.
            const double read = static_cast<double>(thousandths) / 1000.0;
            // The sign is applied after rounding, so -0.0001 writes "-0.000", as printf does.
            rounded = negative ? -read : read;
            std::u16string text;
            text.reserve(static_cast<std::size_t>(end - digits) + 1);
            if (negative) {
                text += u'-';
            }
            text.append(digits, end);
            return text;
        }
    }
    // The buffer holds the longest fixed form of a double with three decimals. If the written text
    // does not read back, `rounded` is 0.0.
    char buffer[400];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    if (std::from_chars(buffer, end.ptr, rounded).ec != std::errc()) {
        rounded = 0.0;
    }
    return std::u16string(buffer, end.ptr);
}

std::u16string ShownOdds(std::u16string_view netOdds) {
    // "0.925" becomes 1.925 and "1.925". A value that is not finite after adding 1 is left to
    // DisplayedOdds.
    const double value = ReplyDouble(netOdds) + 1.0;
    if (!std::isfinite(value)) {
        return DisplayedOdds(netOdds);
    }
    double unused = 0.0;
    return ThreeDecimals(value, unused);
}

LineFields SplitLine(std::u16string_view line) {
    LineFields out;
    std::size_t start = 0;
    const std::size_t n = line.size();
    // Running to i == n emits the field after the last '|': "a|b|" gives three fields, the last
    // empty, and "" gives one empty field. The count goes on past kMax, but only kMax views are
    // stored.
    for (std::size_t i = 0; i <= n; ++i) {
        if (i == n || line[i] == u'|') {
            if (out.count < LineFields::kMax) {
                out.fields[out.count] = line.substr(start, i - start);
            }
            ++out.count;
            start = i + 1;
        }
    }
    return out;
}

namespace {

// The table every StartTimes shares. `zone` is the time zone stamp under which `texts` were
// converted; the mutex guards both.
struct KeptStartTimes {
    std::mutex mutex;
    std::string zone;
    std::unordered_map<std::u16string, DateAndTime> texts;
};

KeptStartTimes& Kept() {
    // A function-local static, built on first use.
    static KeptStartTimes kept;
    return kept;
}

// A long-running session sees new kick-off times every day; past this many the old ones go.
constexpr std::size_t kMaxKeptStartTimes = 16384;

}  // namespace

// The zone is checked once per object. Under another stamp, every kept conversion is dropped
// before this reply uses any.
StartTimes::StartTimes() {
    std::string zone = TimeZoneStamp();
    KeptStartTimes& kept = Kept();
    const std::lock_guard lock(kept.mutex);
    if (kept.zone != zone) {
        kept.texts.clear();
        kept.zone = std::move(zone);
    }
}

// Clears the stamp too, so the next constructor stores the current one afresh.
void StartTimes::Forget() {
    KeptStartTimes& kept = Kept();
    const std::lock_guard lock(kept.mutex);
    kept.texts.clear();
    kept.zone.clear();
}

// Reads the object's own map first, without the lock, and the shared table only on a miss.
// m_known's keys view the reply; the shared table owns copies of its keys.
const DateAndTime& StartTimes::Get(std::u16string_view serverDate) {
    auto it = m_known.find(serverDate);
    if (it == m_known.end()) {
        KeptStartTimes& kept = Kept();
        const std::lock_guard lock(kept.mutex);
        std::u16string key(serverDate);
        auto found = kept.texts.find(key);
        if (found == kept.texts.end()) {
            // When full, the whole table is cleared rather than one entry evicted.
            if (kept.texts.size() >= kMaxKeptStartTimes) {
                kept.texts.clear();
            }
            found = kept.texts.emplace(std::move(key), DateAndTimeTexts(serverDate)).first;
        }
        it = m_known.emplace(serverDate, found->second).first;
    }
    // unordered_map references survive later inserts, so the returned reference stays valid for
    // the object's life.
    return it->second;
}

TwoWayOdds AdjustTwoWay(std::u16string_view x, std::u16string_view y, std::u16string_view sum) {
    const double a = ReplyDouble(x);
    const double b = ReplyDouble(y);
    // adj is half the gap between sum / 100 and a + b, so both sides move equally and meet the sum
    // exactly.
    const double adj = (ReplyDouble(sum) - (a + b) * 100) / 200;
    TwoWayOdds out;
    double xRounded = 0.0;
    double yRounded = 0.0;
    double unused = 0.0;
    out.xNet = ThreeDecimals(a + adj, xRounded);
    out.yNet = ThreeDecimals(b + adj, yRounded);
    // A value that is no finite number is left to DisplayedOdds.
    out.xShown =
        std::isfinite(xRounded) ? ThreeDecimals(xRounded + 1.0, unused) : DisplayedOdds(out.xNet);
    out.yShown =
        std::isfinite(yRounded) ? ThreeDecimals(yRounded + 1.0, unused) : DisplayedOdds(out.yNet);
    return out;
}

std::u16string MatchOdds::Slot(int slot) const {
    auto it = oddsSlots.find(slot);
    return it == oddsSlots.end() ? std::u16string() : it->second;
}

CPKBase::CPKBase() = default;
CPKBase::~CPKBase() = default;

LRESULT CPKBase::HandleMessage(UINT, WPARAM, LPARAM, bool&) {
    return 0;
}

LRESULT CPKBase::HandleTimer(WPARAM, LPARAM) {
    return 0;
}

void CPKBase::Setup(const BoardSetup& setup) {
    m_hOwner = setup.owner;
    // m_pList stays nullptr when there are no controls or the first one is no CListUI; Refresh
    // checks for that before RemoveAll.
    m_pList = setup.controls.empty() ? nullptr : dynamic_cast<CListUI*>(setup.controls.front());
    m_requestPath = setup.requestPath;
}

void CPKBase::SetSportFilter(int) {}

bool SportKept(int sport, std::u16string_view sportCode) {
    switch (sport) {
        case kSportAll:
            return true;
        case kSportFootball:
            return sportCode != u"9";
        case kSportBasketball:
            return sportCode == u"9";
        default:
            return false;
    }
}

std::optional<MatchOdds> CPKBase::ClickedMatch(const TNotifyUI& msg) const {
    if (const MatchOdds* match = MatchFromTag(msg.pSender)) {
        return *match;
    }
    return std::nullopt;
}

namespace {
// While empty, BoardNow uses std::time.
std::function<std::int64_t()> g_boardClock;
}  // namespace

std::int64_t BoardNow() {
    return g_boardClock ? g_boardClock() : static_cast<std::int64_t>(std::time(nullptr));
}

void SetBoardClock(std::function<std::int64_t()> now) {
    g_boardClock = std::move(now);
}

int CPKBase::Refresh(int throttled) {
    // A refresh arriving during a fetch, for example from a timer tick while the wait indicator
    // pumps messages, returns without fetching.
    if (m_busy != 0) {
        return kWaitCancelled;
    }
    // Example: with a last fetch at t = 1000, a throttled call at 1100 does nothing, and one at
    // 1120 fetches.
    if (throttled != 0 && BoardNow() - m_lastFetchTime < kRefreshInterval) {
        return kWaitCancelled;
    }
    m_busy = 1;
    // The rows of the last fetch stay in view until a reply replaces them: a fetch that fails
    // or is cancelled leaves the board as it was, with the time of its data.
    const Reply fetched = RunUnderWait(m_hOwner, ServerRequest(m_requestPath));
    const int result = static_cast<int>(fetched.Outcome());
    if (fetched.Completed()) {
        // Where the user is now (the rows stayed in view while the fetch ran), for the rows
        // of the reply.
        const BoardPlace place = CapturePlace();
        // Sections, event names and m_matched are reset before ParseReply, because FileMatch and
        // AddEventName only append.
        m_sections.clear();
        if (m_pList != nullptr) {
            m_pList->RemoveAll();
        }
        m_failedFetchTime = 0;
        m_lastFetchTime = BoardNow();
        m_matched = 0;
        m_allEvents.clear();
        const std::u16string reply = fetched.Text();
        std::u16string error;
        // On a parse failure the list is already empty. The sections are dropped and the odds
        // moves settled, so the next fetch does not compare against this one.
        if (!ParseReply(reply, error)) {
            m_sections.clear();
            m_oddsMoves.Settle();
            MessageBox(m_hOwner, error, kPromptCaption, MB_ICONEXCLAMATION);
        } else {
            if (m_matched == 0 && !m_selectedEvents.empty()) {
                // The filter names only events this reply no longer holds: drop it rather
                // than show an empty board, and let the main window relabel its button.
                m_selectedEvents.clear();
                m_allEvents.clear();
                m_sections.clear();
                // The second parse runs with the filter empty, so every event passes. Its result
                // is not checked, because the same reply already parsed once.
                ParseReply(reply, error);
                PostMessage(m_hOwner, kMsgEventFilterChanged);
            }
            NoteOdds();
            BuildList();
            RestorePlace(place);
        }
    } else if (fetched.Failed()) {
        // The sections and rows of the fetch before stay in view; only the failure time is
        // recorded.
        m_failedFetchTime = BoardNow();
        ShowNetworkFailure(m_hOwner, fetched);
    }
    // Cleared on every path that started a fetch, so the next refresh can run.
    m_busy = 0;
    return result;
}

void CPKBase::ShowEventFilter() {
    // The dialog needs at least two events to choose between.
    if (m_allEvents.size() < 2) {
        MessageBox(m_hOwner, u"赛事筛选仅在有两个或以上赛事时使用.", kPromptCaption, MB_OK);
        return;
    }
    const std::size_t before = m_selectedEvents.size();
    CSelectEventsDlg dlg(m_allEvents, m_selectedEvents);
    const UINT code = RunDialog(dlg, m_hOwner, u"选择赛事");
    // Confirming with no events chosen, when none were chosen before, changes nothing and posts
    // nothing. Otherwise an unthrottled refetch re-parses the reply under the new selection.
    if (code == kEventsConfirmed && (before != 0 || !m_selectedEvents.empty())) {
        PostMessage(m_hOwner, kMsgEventFilterChanged);
        Refresh(0);
    }
}

bool CPKBase::IsFilterActive() {
    return !m_selectedEvents.empty();
}

void CPKBase::NoteOdds() {
    // Begin and End bracket one fetch's values. A match lacking a cell's slot records nothing for
    // that slot.
    m_oddsMoves.Begin();
    const std::span<const OddsCell> cells = OddsCells();
    if (!cells.empty()) {
        for (const EventSection& section : m_sections) {
            for (const MatchOdds& match : section.matches) {
                for (const OddsCell& cell : cells) {
                    const auto slot = match.oddsSlots.find(cell.slot);
                    if (slot != match.oddsSlots.end()) {
                        m_oddsMoves.Note(match.matchId, cell.slot, cell.value, slot->second);
                    }
                }
            }
        }
    }
    m_oddsMoves.End();
}

void CPKBase::AddEventName(std::u16string_view name) {
    // The linear search keeps names unique and in order of first appearance.
    if (std::find(m_allEvents.begin(), m_allEvents.end(), name) == m_allEvents.end()) {
        m_allEvents.emplace_back(name);
    }
}

bool CPKBase::IsEventSelected(std::u16string_view name) const {
    // An empty selection means every event is shown.
    return m_selectedEvents.empty() || std::find(m_selectedEvents.begin(), m_selectedEvents.end(),
                                                 name) != m_selectedEvents.end();
}

bool CPKBase::CheckReply(std::u16string_view reply, std::vector<std::u16string_view>& lines,
                         std::u16string& error) const {
    lines.clear();
    // A reply must open with the status "1|". Otherwise the text after its first two characters is
    // the error: "0|closed" shows "closed".
    if (reply.size() < 2) {
        error = kNoDataText;
        return false;
    }
    if (reply.substr(0, 2) != u"1|") {
        error = reply.substr(2);
        return false;
    }
    lines.reserve(static_cast<std::size_t>(std::count(reply.begin(), reply.end(), u'\n')) + 1);
    std::size_t start = 0;
    // Splits only on '\n', so any '\r' stays in the line. A trailing newline adds an empty last
    // line.
    for (std::size_t k = 0; k < reply.size(); ++k) {
        if (reply[k] == u'\n') {
            lines.push_back(reply.substr(start, k - start));
            start = k + 1;
        }
    }
    lines.push_back(reply.substr(start));
    // A status line alone means no records.
    if (lines.size() < 2) {
        error = kNoRecordsText;
        return false;
    }
    return true;
}

namespace {

// Fields 0 to 6 of a match from its match line; the home name as sent.
MatchOdds MatchFromLine(const LineFields& v, const DateAndTime& start) {
    MatchOdds match;
    match.matchId = v[0];
    match.sportCode = v[1];
    match.eventName = v[2];
    match.startTime = start.time;
    match.startTimeAgain = start.time;
    match.homeName = v[5];
    match.awayName = v[6];
    return match;
}

// The number of lines from `first` on that start with `id` and "|".
std::size_t CountGroup(const std::vector<std::u16string_view>& lines, std::size_t first,
                       std::u16string_view id) {
    std::size_t n = 0;
    // The character at id.size() must be '|', so id "12" does not take the line "123|x".
    while (first + n < lines.size() && lines[first + n].size() > id.size() &&
           lines[first + n][id.size()] == u'|' && lines[first + n].starts_with(id)) {
        ++n;
    }
    return n;
}

}  // namespace

bool CPKBase::ParseGroups(std::u16string_view reply, std::u16string& error, std::size_t groupSize,
                          const SportRule& keepsSport, const GroupReader& read) {
    std::vector<std::u16string_view> lines;
    if (!CheckReply(reply, lines, error)) {
        return false;
    }
    // Lives only for this parse, whose views into `reply` it keeps.
    StartTimes startTimes;
    std::vector<LineFields> odds;
    std::size_t i = 1;
    // Only a full group can still fit: with groupSize 3, lines i to i + 2 must exist. Fewer lines
    // at the end are ignored.
    while (i + groupSize - 1 < lines.size()) {
        const LineFields v = SplitLine(lines[i]);
        if (v.size() < 9) {
            error = kBadFormatText;
            // Returns true with the error set, so the matches filed so far stay.
            return true;
        }
        const std::size_t first = i;
        const std::size_t group = 1 + CountGroup(lines, i + 1, v[0]);
        i += group;
        // A group of the wrong size is passed over whole, because `i` already moved past every
        // line of it.
        if (group != groupSize || !keepsSport(v[1])) {
            continue;
        }
        AddEventName(v[2]);
        if (!IsEventSelected(v[2])) {
            continue;
        }
        // Set before `read` runs, so a match that `read` refuses still counts as matched.
        m_matched = 1;
        odds.clear();
        for (std::size_t k = 1; k < group; ++k) {
            odds.push_back(SplitLine(lines[first + k]));
        }
        const DateAndTime& start = startTimes.Get(v[3]);
        MatchOdds match = MatchFromLine(v, start);
        if (read(v, odds, match)) {
            FileMatch(start.date, std::move(match));
        }
    }
    return true;
}

bool CPKBase::ParseMatchLines(std::u16string_view reply, std::u16string& error,
                              std::u16string_view onlyEvent) {
    std::vector<std::u16string_view> lines;
    if (!CheckReply(reply, lines, error)) {
        return false;
    }
    StartTimes startTimes;
    std::u16string_view previous;
    bool first = true;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const LineFields v = SplitLine(lines[i]);
        // `previous` is updated even for lines that are then skipped, so the odds lines of a
        // skipped match are passed over too.
        if (!first && v[0] == previous) {
            continue;
        }
        first = false;
        previous = v[0];
        if (v.size() < 9) {
            // A short line with an `onlyEvent` given is skipped, not an error.
            if (onlyEvent.empty()) {
                error = kBadFormatText;
                return true;
            }
            continue;
        }
        if (!onlyEvent.empty() && v[2] != onlyEvent) {
            continue;
        }
        AddEventName(v[2]);
        if (!IsEventSelected(v[2])) {
            continue;
        }
        m_matched = 1;
        const DateAndTime& start = startTimes.Get(v[3]);
        FileMatch(start.date, MatchFromLine(v, start));
    }
    return true;
}

OddsFormat CPKBase::TwoWayFormat() {
    // Read from the current settings on every call, so a format change applies at the next fill.
    return CurrentSettings().oddsFormat;
}

std::u16string CPKBase::OddsShown(const MatchOdds& match, int netSlot, int decimalSlot) {
    return OddsInFormat(TwoWayFormat(), match.Slot(netSlot), match.Slot(decimalSlot));
}

bool CPKBase::CheckLoggedIn() const {
    // Guests get the prompt and no bet dialog.
    if (UserContext::Get().IsGuest()) {
        MessageBox(m_hOwner, u"游客模式无法进行投注,请登陆", kPromptCaption, MB_OK);
        return false;
    }
    return true;
}

void CPKBase::OpenSingleBet(std::u16string_view betItemId, std::u16string_view netOdds,
                            std::u16string_view displayedOdds, std::u16string_view choice,
                            std::u16string_view matchText, const PickLine& line,
                            OddsFormat format) const {
    // The dialog is filled from the pick, then runs modally over the owner; the call returns when
    // it closes.
    CSingleBetDlg dlg;
    dlg.m_line = line;
    dlg.m_oddsFormat = format;
    dlg.m_betItemId = betItemId;
    dlg.m_netOdds = netOdds;
    dlg.m_displayedOdds = displayedOdds;
    dlg.m_choice = choice;
    dlg.m_matchText = matchText;
    RunDialog(dlg, m_hOwner, u"投注");
}

}  // namespace ludora
