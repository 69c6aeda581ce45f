/*
 * Runs the parlay board: handicap match rows, a bet card holding at most one pick per match, and a
 * stake list of the parlay types that fit the card's size. ParseReply files matches through
 * CPKRQP::MakeHandicapMatch and, for each match on the card, rereads that match's markets to
 * confirm or reprice the pick. Refresh first clears every pick's present flag, and RebuildBetCard
 * drops and announces the picks still unflagged. Picks are added by the row buttons, by
 * AddToBetCard and by the selection dialog. They leave through a posted removal, a declined price
 * change or an accepted parlay. ComputeParlay and ReadStakes turn the typed stakes into the
 * figures shown and sent.
 */
#include "boards/parlay_board.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "access/placed_bets.h"
#include "access/request.h"
#include "base/post.h"
#include "base/text.h"
#include "boards/handicap_board.h"
#include "boards/select_parlay_dlg.h"
#include "domain/amounts.h"
#include "domain/bet_text.h"
#include "domain/settlement.h"
#include "domain/validation.h"
#include "net/protocol.h"
#include "net/request_catalogue.h"
#include "net/user_context.h"
#include "ui/dialog_builder.h"
#include "ui/list.h"
#include "ui/message_box.h"
#include "ui/native_controls.h"
#include "ui/notify_map.h"
#include "ui/window.h"

namespace ludora {

namespace {

constexpr std::u16string_view kPromptCaption = u"提示";
// Sport code of basketball; it selects the handicap wording and the selection dialog's layout.
constexpr char16_t kBasketball[] = u"9";
// A picked side looks like a pressed odds button: the pressed background, the orange border.
constexpr DWORD kPickedBkColor = 0xFFFFE3B3;
constexpr DWORD kPickedBorderColor = 0xFFF08C00;
// Stakes adding up to less than this total show no return and are not sent.
constexpr int kMinimumTotal = 10;

// Returns null when the row is not a container or has no control of that name; callers then skip
// the step.
CControlUI* Child(CControlUI* row, std::u16string_view name) {
    auto* container = dynamic_cast<CContainerUI*>(row);
    return container != nullptr ? container->FindSubControl(name) : nullptr;
}

void SetChildText(CControlUI* row, std::u16string_view name, std::u16string_view text) {
    if (CControlUI* c = Child(row, name)) {
        c->SetText(text);
    }
}

std::u16string_view FieldZero(std::u16string_view line) {
    // Gives the text before the first '|', or the whole line when it has none.
    return line.substr(0, std::min(line.find(u'|'), line.size()));
}

// True when `line` starts with the match id and "|".
bool OfMatch(std::u16string_view line, std::u16string_view id) {
    // Checking the size first keeps line[id.size()] in range. For example, id "12" matches
    // "12|0|…" but not "123|…" or "12".
    return line.size() > id.size() && line[id.size()] == u'|' && line.starts_with(id);
}

// True when `line` starts with the match id, "|", the bet kind and "|".
bool OfMarket(std::u16string_view line, std::u16string_view id, std::u16string_view kind) {
    // With id "12" and kind "0", "12|0|…" matches, but "12|07|…" does not, because the character
    // after the kind must be '|'.
    return OfMatch(line, id) && line.size() > id.size() + 1 + kind.size() &&
           line.substr(id.size() + 1, kind.size()) == kind &&
           line[id.size() + 1 + kind.size()] == u'|';
}

std::u16string HandicapWords(std::u16string_view sport, std::u16string_view code) {
    return sport == kBasketball ? BasketballHandicapText(code) : FootballHandicapText(code);
}

// The removal of a pick, run after the click that asked for it: its row holds the button that
// was clicked, and rebuilding the card deletes that row.
class DeferredRemoval final : public PostPayload, public PostedCall {
public:
    // Holds only a weak reference to the board's alive token, which dies with the board, so a
    // removal run after the board is gone does nothing.
    DeferredRemoval(std::weak_ptr<CPKGG*> board, std::u16string betItemId)
        : m_board(std::move(board)), m_betItemId(std::move(betItemId)) {}
    void Run() override {
        if (auto board = m_board.lock()) {
            // The token holds the board's own pointer, so a double dereference gives the board
            // itself.
            CPKGG& b = **board;
            auto it =
                std::find_if(b.m_betCard.begin(), b.m_betCard.end(),
                             [&](const BetCardEntry& e) { return e.betItemId == m_betItemId; });
            // When no pick has that id, for example after the same check button was clicked twice,
            // nothing happens.
            if (it != b.m_betCard.end()) {
                b.m_betCard.erase(it);
                b.RebuildBetCard();
            }
        }
    }

private:
    std::weak_ptr<CPKGG*> m_board;
    std::u16string m_betItemId;
};

}  // namespace

// Uses the displayed odds of the first type.legs picks. For each k whose bit k-1 is set in the
// mask, every k-pick combination adds (product - 1) × stake. Example: odds 1.9 and 2.0, mask 3,
// stake 10. The singles give 9 + 10, the double gives (3.8 - 1) × 10 = 28, so maxPayout is 47.
std::optional<ParlayFigures> ComputeParlay(std::span<const BetCardEntry> card,
                                           const ParlayOffer& type, int stake) {
    const int n = type.legs;
    // Zero or negative legs, or more legs than picks, give no figures.
    if (n < 1 || static_cast<std::size_t>(n) > card.size()) {
        return std::nullopt;
    }
    std::array<float, CPKGG::kMaxEntries> odds{};
    const int used = std::min(n, static_cast<int>(odds.size()));
    for (int i = 0; i < used; ++i) {
        odds[static_cast<std::size_t>(i)] =
            static_cast<float>(ToDouble(card[static_cast<std::size_t>(i)].displayedOdds));
    }
    const float a = static_cast<float>(stake);
    ParlayFigures figures;
    for (int k = 1; k <= used; ++k) {
        if ((type.mask & (1 << (k - 1))) == 0) {
            continue;
        }
        float sum = 0.0f;
        ForEachCombination(used, k, [&](std::span<const int> positions) {
            float product = 1.0f;
            for (int p : positions) {
                product *= odds[static_cast<std::size_t>(p)];
            }
            sum += (product - 1.0f) * a;
        });
        figures.maxPayout += sum;
    }
    figures.bets = type.bets;
    // Example: 3 bets at a stake of 10 cost 30. The mask is written as 8 zero-padded digits, so
    // mask 3 gives "00000003".
    figures.totalStake = static_cast<long long>(type.bets) * stake;
    figures.maskText = Format("%08d", type.mask);
    figures.description = Format("%s 单注彩金：%d", type.name, stake);
    return figures;
}

// m_alive holds a pointer to this board; posted removals watch it through a weak_ptr.
CPKGG::CPKGG() : m_alive(std::make_shared<CPKGG*>(this)) {}
CPKGG::~CPKGG() = default;

void CPKGG::Setup(const BoardSetup& setup) {
    CPKBase::Setup(setup);
    // Setup controls 1 and 2 are the card list and the stake list. A missing index or another
    // control type leaves the pointer null, and the code that uses each pointer checks for null.
    const auto list = [&](std::size_t i) {
        return i < setup.controls.size() ? dynamic_cast<CListUI*>(setup.controls[i]) : nullptr;
    };
    m_pCardList = list(1);
    m_pStakeList = list(2);
}

int CPKGG::Refresh(int throttled) {
    // Returns kWaitCancelled without fetching while m_busy is set, or, when throttled, within
    // kRefreshInterval of the last fetch.
    if (m_busy != 0) {
        return kWaitCancelled;
    }
    if (throttled != 0 && BoardNow() - m_lastFetchTime < kRefreshInterval) {
        return kWaitCancelled;
    }
    // Marks every pick absent. While the reply is parsed, CheckCardOdds marks each pick still
    // offered, and the rebuild from BuildList drops the rest.
    for (BetCardEntry& entry : m_betCard) {
        entry.present = 0;
    }
    ClearCardLists();
    // ClearCardLists stores the typed stakes before emptying the lists. m_built shows afterwards
    // whether BuildList ran for this reply.
    m_built = false;
    const int result = CPKBase::Refresh(0);
    if (!m_built) {
        // No reply was shown (a failed or cancelled fetch, a refused reply): the card stays
        // as it was rather than vanish from view while it still holds the picks.
        for (BetCardEntry& entry : m_betCard) {
            entry.present = 1;
        }
        RebuildBetCard();
    }
    return result;
}

bool CPKGG::KeepsSport(std::u16string_view sportCode) const {
    return SportKept(m_sportFilter, sportCode);
}

bool CPKGG::ParseReply(std::u16string_view reply, std::u16string& error) {
    std::vector<std::u16string_view> lines;
    if (!CheckReply(reply, lines, error)) {
        return false;
    }
    m_lastReply.assign(reply);
    StartTimes startTimes;
    for (std::size_t i = 1; i + 2 < lines.size(); ++i) {
        // Lines of the current match (line 0 is the status line, not a match).
        if (i > 1 && FieldZero(lines[i]) == FieldZero(lines[i - 1])) {
            continue;
        }
        const LineFields v = SplitLine(lines[i]);
        // A short match line stops the parse with the error text set, yet the call still returns
        // true.
        if (v.size() < 9) {
            error = kBadFormatText;
            return true;
        }
        if (!KeepsSport(v[1])) {
            continue;
        }
        // The event name is added for every kept sport, whether or not that event is selected.
        AddEventName(v[2]);
        if (!IsEventSelected(v[2])) {
            continue;
        }
        m_matched = 1;
        MatchOdds match;
        // A match that MakeHandicapMatch refuses is not filed, but the pick for it on the card is
        // still rechecked below.
        if (const DateAndTime* start = CPKRQP::MakeHandicapMatch(
                v, SplitLine(lines[i + 1]), SplitLine(lines[i + 2]), startTimes, match)) {
            FileMatch(start->date, std::move(match));
        }
        const std::u16string_view id = v[0];
        if (std::any_of(m_betCard.begin(), m_betCard.end(),
                        [&](const BetCardEntry& e) { return e.matchId == id; })) {
            RefreshCardFromMatch(lines, i);
        }
    }
    return true;
}

// Walks the market lines after line `at` while they carry this match's id. The walk stops after
// the first market where a price change was put to the user.
void CPKGG::RefreshCardFromMatch(const std::vector<std::u16string_view>& lines, std::size_t at) {
    const std::u16string id(FieldZero(lines[at]));
    std::size_t j = at + 1;
    while (j < lines.size() && OfMatch(lines[j], id)) {
        const LineFields first = SplitLine(lines[j]);
        const std::u16string kind(first[1]);
        std::size_t size = 0;  // lines of the market
        // Kinds 0, 3, 6 and 7 have two lines, kind 1 has 6 and kind 2 has 26. Any other kind is
        // skipped one line at a time.
        if (kind == u"0" || kind == u"3" || kind == u"6" || kind == u"7") {
            size = 2;
        } else if (kind == u"1") {
            size = 6;
        } else if (kind == u"2") {
            size = 26;
        } else {
            ++j;
            continue;
        }
        // The market is the run of adjacent lines of this kind, at most `size` of them.
        std::size_t run = 1;
        // A market cut short in the reply gives a shorter run. For example, a kind 1 market with 4
        // lines gives run 4, and j then moves on 4 lines.
        while (run < size && j + run < lines.size() && OfMarket(lines[j + run], id, kind)) {
            ++run;
        }
        bool asked = false;
        if (size == 2) {
            // When j+1 is past the end, the first line is split again. run is 1 then, so the
            // market is passed over.
            const LineFields second = SplitLine(lines[j + 1 < lines.size() ? j + 1 : j]);
            if (run == 2 && first.size() >= 10 && second.size() >= 10) {
                if (kind == u"7") {
                    // Odd/even odds are used as sent, and the selection dialog keeps the odd
                    // pick as "1" and the even one as "2", whatever the even line says.
                    const bool firstIsOdd = first[4] == u"1";
                    const LineFields& odd = firstIsOdd ? first : second;
                    const LineFields& even = firstIsOdd ? second : first;
                    asked = CheckCardOdds(id, kind, u"1", DisplayedOdds(odd[5]), odd[5]) ||
                            CheckCardOdds(id, kind, u"2", DisplayedOdds(even[5]), even[5]);
                } else {
                    bool firstIsX = true;
                    if (kind == u"0") {
                        const int h = ReplyInt(first[4]);
                        // For kind 0, X is the line whose field 4 parses to 1–1000 or to below
                        // -1000. So 250 or -1250 make the first line X, while -250 or 1250 make
                        // the second line X.
                        firstIsX = (h > 0 && h <= 1000) || h < -1000;
                    } else {
                        firstIsX = !first[4].starts_with(u'-');
                    }
                    const LineFields& x = firstIsX ? first : second;
                    const LineFields& y = firstIsX ? second : first;
                    const TwoWayOdds odds = AdjustTwoWay(x[5], y[5], x[6]);
                    // The || short-circuits: once the X side has asked the user, the Y side is not
                    // checked.
                    asked = CheckCardOdds(id, kind, x[4], odds.xShown, odds.xNet) ||
                            CheckCardOdds(id, kind, y[4], odds.yShown, odds.yNet);
                }
            }
        } else {
            // Win/draw/lose lines are read with at least 10 fields, as the boards and the
            // selection dialog read them; correct-score lines with at least 6.
            const std::size_t fewest = kind == u"1" ? 10 : 6;
            for (std::size_t k = 0; k < run && !asked; ++k) {
                const LineFields f = SplitLine(lines[j + k]);
                if (f.size() < fewest) {
                    continue;
                }
                // Kind 1 keeps only lines whose field 4 is 1, 2 or 4.
                if (kind == u"1" && f[4] != u"1" && f[4] != u"2" && f[4] != u"4") {
                    continue;
                }
                asked = CheckCardOdds(id, kind, f[4], DisplayedOdds(f[5]), f[5]);
            }
        }
        // After a question, the card may have changed under the walk, so it ends here.
        if (asked) {
            return;
        }
        j += run;
    }
}

// Returns true only when a price change was put to the user. It returns false when no pick
// matches, when the net odds are unusable (the pick then stays absent), or when the price is
// unchanged (the pick is marked present).
bool CPKGG::CheckCardOdds(std::u16string_view matchId, std::u16string_view betKind,
                          std::u16string_view selectionValue, std::u16string_view displayedOdds,
                          std::u16string_view netOdds) {
    const auto find = [&] {
        return std::find_if(m_betCard.begin(), m_betCard.end(), [&](const BetCardEntry& e) {
            return e.matchId == matchId && e.betKind == betKind &&
                   e.selectionValue == selectionValue;
        });
    };
    auto it = find();
    // Odds no bet can be sent at do not confirm the pick: it goes as no longer offered.
    if (it == m_betCard.end() || !UsableOdds(netOdds)) {
        return false;
    }
    it->present = 1;
    if (it->displayedOdds == displayedOdds) {
        return false;
    }
    const std::u16string question =
        Format("在 %s 的比赛中 %s 的赔率从 %s 变化为 %s, 是否继续您的选择?", it->matchTitle,
               it->selectionText, it->displayedOdds, displayedOdds);
    // The modal box runs a message loop in which other handlers may change m_betCard, so the pick
    // is looked up again afterwards.
    const int answer = MessageBox(m_hOwner, question, u"确认", MB_YESNO | MB_ICONQUESTION);
    it = find();  // the card as it is after the box
    if (it != m_betCard.end()) {
        // Yes takes both new prices. No removes the pick, so no missing-pick message follows for
        // it.
        if (answer == IDYES) {
            it->displayedOdds = displayedOdds;
            it->netOdds = netOdds;
        } else {
            m_betCard.erase(it);
        }
    }
    return true;
}

std::span<const OddsCell> CPKGG::OddsCells() const {
    return CPKRQP::HandicapCells();
}

void CPKGG::BuildList() {
    // Tells Refresh that this reply reached the rows.
    m_built = true;
    BuildSections(u"UIListGGItem.xml", [this](CControlUI* row, const MatchOdds& match) {
        SetChildText(row, u"lblTime", match.startTime);
        SetChildText(row, u"lblHome", match.homeName);
        SetChildText(row, u"lblHomeOdd", match.Slot(4));
        const std::u16string handicap = CPKRQP::HandicapText(match);
        if (CControlUI* position = Child(row, u"lblPosition")) {
            position->SetText(handicap);
            // A received handicap stands out in red, as on the handicap boards.
            if (handicap.starts_with(u"受让")) {
                position->SetAttribute(u"textcolor", u"#FFD93025");
            }
        }
        SetChildText(row, u"lblAway", match.awayName);
        SetChildText(row, u"lblAwayOdd", match.Slot(8));
        MarkPick(row, match);
    });
    if (!m_sections.empty()) {
        // Rebuilding after the rows are built drops and announces every pick that no parsed market
        // confirmed.
        RebuildBetCard();
    }
}

// A kind 0 pick whose bet item id equals slot 2 or slot 6 marks the home or away button. Any other
// pick of the match marks btnMore, and only the first pick found for the match counts.
std::u16string_view CPKGG::PickedButton(const MatchOdds& match) const {
    for (const BetCardEntry& entry : m_betCard) {
        if (entry.matchId != match.matchId) {
            continue;
        }
        if (entry.betKind == u"0") {
            if (entry.betItemId == match.Slot(2)) {
                return u"btnBetHome";
            }
            if (entry.betItemId == match.Slot(6)) {
                return u"btnBetAway";
            }
        }
        return u"btnMore";
    }
    return {};
}

void CPKGG::MarkPick(CControlUI* row, const MatchOdds& match) const {
    const std::u16string_view name = PickedButton(match);
    if (CControlUI* button = name.empty() ? nullptr : Child(row, name)) {
        button->SetBkColor(kPickedBkColor);
        button->SetBorderColor(kPickedBorderColor);
    }
}

void CPKGG::ShowPicks() {
    if (m_pList != nullptr) {
        // Redraws the rows so the pick marks follow the card.
        m_pList->RefreshRows();
    }
}

void CPKGG::KeepTypedStakes() {
    if (m_pStakeList == nullptr || m_pStakeList->GetCount() == 0) {
        return;  // nothing shown: what was kept before still stands
    }
    m_typedStakes.clear();
    // Stakes are keyed by each edit's tag, which RebuildBetCard sets to the parlay type code.
    for (int r = 0; r < m_pStakeList->GetCount(); ++r) {
        if (CControlUI* edit = Child(m_pStakeList->GetItemAt(r), u"editAmount")) {
            m_typedStakes[static_cast<int>(edit->GetTag())] = edit->GetText();
        }
    }
}

void CPKGG::ClearCardLists() {
    // Stakes are read before the stake list is emptied, so a rebuild can restore them. The rows
    // are redrawn so no pick mark outlives the card.
    KeepTypedStakes();
    if (m_pCardList != nullptr) {
        m_pCardList->RemoveAll();
    }
    m_cardRows.Clear();
    ShowPicks();
    if (m_pStakeList != nullptr) {
        m_pStakeList->RemoveAll();
    }
    ShowCardReturn();
}

void CPKGG::RebuildBetCard() {
    ClearCardLists();
    // Removes absent picks one at a time, with a message for each. After an erase, i stays put
    // because the next pick has moved into its place.
    for (std::size_t i = 0; i < m_betCard.size();) {
        if (m_betCard[i].present != 0) {
            ++i;
            continue;
        }
        const BetCardEntry gone = m_betCard[i];
        m_betCard.erase(m_betCard.begin() + static_cast<std::ptrdiff_t>(i));
        MessageBox(m_hOwner,
                   Format("在%s 的比赛中您选择的\"%s\"已不存在,请选择新的投注.", gone.matchTitle,
                          gone.selectionText),
                   kPromptCaption, MB_ICONEXCLAMATION);
    }
    CDialogBuilder builder;
    if (m_pCardList != nullptr) {
        for (const BetCardEntry& entry : m_betCard) {
            // Each card row carries its pick's bet item id as user data on the check button, and
            // RemovePick reads it back.
            m_cardRows.AddRow()
                .Set(u"lblMatchName", entry.matchTitle)
                .Set(u"lblWanFa", BetKindName(entry.betKind))
                .Set(u"lblChoice", entry.selectionText)
                .Set(u"lblOdd", entry.displayedOdds)
                .SetUserData(u"btnBetCardCheck", entry.betItemId);
        }
        if (!m_cardRows.Empty()) {
            m_pCardList->SetDataProvider(&m_cardRows);
        }
    }
    if (m_pStakeList != nullptr) {
        for (const ParlayOffer& offer : ParlayOffers()) {
            // Only offers with exactly as many legs as there are picks get a stake row; for
            // example, three picks show only the three-leg offers.
            if (static_cast<std::size_t>(offer.legs) != m_betCard.size()) {
                continue;
            }
            CControlUI* row = builder.Create(u"UIListCombetItem.xml", {}, nullptr,
                                             m_pStakeList->GetManager(), nullptr);
            if (row == nullptr) {
                // A row that fails to build ends the stake list there.
                break;
            }
            m_pStakeList->Add(row);
            SetChildText(row, u"lblCombType", offer.name);
            SetChildText(row, u"lblBetCount", Format("%d", offer.bets));
            if (CControlUI* amount = Child(row, u"editAmount")) {
                amount->SetTag(static_cast<UINT_PTR>(offer.code));
                // The stake typed for this type before the card was rebuilt stays.
                const auto typed = m_typedStakes.find(offer.code);
                if (typed != m_typedStakes.end()) {
                    amount->SetText(typed->second);
                }
            }
        }
    }
    ShowPicks();
    ShowCardReturn();
}

int CPKGG::AddToBetCard(const BetCardEntry& pick) {
    // The checks run in order: full card, a second pick from the same match, unusable net odds.
    // Each one shows a message and returns its code without changing the card.
    if (m_betCard.size() >= kMaxEntries) {
        MessageBox(m_hOwner, u"在一次过关中, 最多只能选择十场比赛...", kPromptCaption,
                   MB_ICONEXCLAMATION);
        return kCardFull;
    }
    if (std::any_of(m_betCard.begin(), m_betCard.end(),
                    [&](const BetCardEntry& e) { return e.matchId == pick.matchId; })) {
        MessageBox(m_hOwner, u"在一次过关中, 您不能投注于同一场比赛...", kPromptCaption,
                   MB_ICONEXCLAMATION);
        return kSameMatch;
    }
    if (!UsableOdds(pick.netOdds)) {
        MessageBox(m_hOwner, kUnusableOddsText, kPromptCaption, MB_ICONEXCLAMATION);
        return kUnusableOdds;
    }
    m_betCard.push_back(pick);
    // A new pick counts as present, so the rebuild keeps it.
    m_betCard.back().present = 1;
    RebuildBetCard();
    return kAdded;
}

std::optional<ParlayFigures> CPKGG::ComputeParlayType(int typeCode, int stake) const {
    const ParlayOffer* offer = FindParlayOffer(typeCode);
    // An unknown type code gives no figures.
    if (offer == nullptr) {
        return std::nullopt;
    }
    return ComputeParlay(m_betCard, *offer, stake);
}

void CPKGG::Notify(TNotifyUI& msg) {
    if (OnExpandClick(msg)) {
        return;
    }
    static const ClickMap<CPKGG> kClicks{
        {u"btnBetHome", [](CPKGG& b, TNotifyUI& m) { b.Pick(m, Side::Home); }},
        {u"btnBetAway", [](CPKGG& b, TNotifyUI& m) { b.Pick(m, Side::Away); }},
        {u"btnMore", &CPKGG::OpenSelection},
        {u"btnBetCardCheck", &CPKGG::RemovePick},
        {u"btnGGBet", &CPKGG::SubmitParlay},
    };
    static const NotifyMap<CPKGG> kEdits{u"textchanged", {{u"editAmount", &CPKGG::ShowCardReturn}}};
    // Clicks are tried first. Otherwise a text change in any stake edit recomputes the shown
    // return.
    if (!kClicks.Dispatch(*this, msg)) {
        kEdits.Dispatch(*this, msg);
    }
}

void CPKGG::Pick(const TNotifyUI& click, Side side) {
    const std::optional<MatchOdds> match = ClickedMatch(click);
    if (!match) {
        return;
    }
    // Home reads slots 1–4 and away reads 5–8, in the order selection value, bet item id, net
    // odds, shown odds. So an away pick takes 5, 6, 7 and 8.
    const int first = side == Side::Home ? 1 : 5;
    BetCardEntry pick;
    pick.matchId = match->matchId;
    pick.sportCode = match->sportCode;
    pick.matchTitle = match->homeName + u" vs " + match->awayName;
    pick.betKind = u"0";
    pick.selectionValue = match->Slot(first);
    pick.selectionText = Format("%s (%s)", side == Side::Home ? match->homeName : match->awayName,
                                HandicapWords(match->sportCode, match->Slot(first)));
    pick.betItemId = match->Slot(first + 1);
    pick.displayedOdds = match->Slot(first + 3);
    pick.netOdds = match->Slot(first + 2);
    AddToBetCard(pick);
}

void CPKGG::OpenSelection(const TNotifyUI& click) {
    const std::optional<MatchOdds> clicked = ClickedMatch(click);
    if (!clicked) {
        return;
    }
    // The dialog works on a copy: its modal loop may see the sections replaced. What it adds
    // to the match's slots goes back to the board's record if that is still there.
    MatchOdds match = *clicked;
    CSelectPKGGDlg dlg(match.sportCode == kBasketball ? u"UISelectGGLQ.xml" : u"UISelectGGZQ.xml",
                       m_lastReply, match, *this);
    RunDialog(dlg, m_hOwner, u"过关投注");
    for (EventSection& section : m_sections) {
        for (MatchOdds& kept : section.matches) {
            if (kept.matchId == match.matchId) {
                // emplace keeps the texts the board already had, so only slots the dialog newly
                // filled are added, and only to the first record with that id.
                for (const auto& [slot, text] : match.oddsSlots) {
                    kept.oddsSlots.emplace(slot, text);
                }
                return;
            }
        }
    }
}

void CPKGG::RemovePick(const TNotifyUI& click) {
    // The removal is posted because rebuilding the card deletes the clicked button's row while its
    // click is still being handled. Without an owner window it runs at once.
    auto removal = std::make_unique<DeferredRemoval>(m_alive, click.pSender->GetUserData());
    PostedMessage post;
    post.payload = std::move(removal);
    if (m_hOwner == nullptr) {
        static_cast<DeferredRemoval&>(*post.payload).Run();
        return;
    }
    PostToWindow(IdFromHwnd(m_hOwner), std::move(post));
}

CardStakes CPKGG::ReadStakes() const {
    CardStakes stakes;
    const int rows = m_pStakeList != nullptr ? m_pStakeList->GetCount() : 0;
    for (int r = 0; r < rows; ++r) {
        auto* edit = dynamic_cast<CEditUI*>(Child(m_pStakeList->GetItemAt(r), u"editAmount"));
        // A blank edit or a stake below 1 is skipped. Text that is not a whole amount marks the
        // stakes unreadable instead.
        if (edit == nullptr || IsBlank(edit->GetText())) {
            continue;
        }
        const std::optional<int> typed = WholeAmount(edit->GetText());
        if (!typed) {
            stakes.unreadable = true;  // never sent as another amount than the one typed
            continue;
        }
        const int stake = *typed;
        if (stake < 1) {
            continue;
        }
        const std::optional<ParlayFigures> figures =
            ComputeParlayType(static_cast<int>(edit->GetTag()), stake);
        if (!figures) {
            continue;
        }
        // Example: stake 10 on a type with 3 bets adds "000010" to amounts, 30 to the total and
        // the type's 8-digit mask to masks.
        stakes.amounts += Format("%06d", stake);
        stakes.descriptions += figures->description + u"\r\n";
        stakes.total += figures->totalStake;
        stakes.masks += figures->maskText;
        stakes.payout += static_cast<double>(figures->maxPayout);
        ++stakes.types;
    }
    return stakes;
}

void CPKGG::ShowCardReturn() {
    if (m_pStakeList == nullptr || m_pStakeList->GetManager() == nullptr) {
        return;
    }
    CControlUI* label = m_pStakeList->GetManager()->FindControl(u"lblGGReturn");
    if (label == nullptr) {
        return;
    }
    // What the bet button would send: shown once the stakes reach the least it accepts.
    const CardStakes stakes = ReadStakes();
    // Example: one type of 3 bets at a stake of 3 totals 9, which is below 10, so the label is
    // hidden and emptied.
    const bool valid = !m_betCard.empty() && !stakes.unreadable && stakes.total >= kMinimumTotal;
    label->SetText(valid ? PotentialReturnText(stakes.payout) : u"");
    label->SetVisible(valid);
}

void CPKGG::SubmitParlay() {
    if (!CheckLoggedIn() || m_betCard.empty()) {
        return;
    }
    const CardStakes stakes = ReadStakes();
    const long long total = stakes.total;
    const double payout = stakes.payout;
    std::u16string confirmation = Format("您共串%lu场比赛，选择的投注如下：\r\n",
                                         static_cast<unsigned long>(m_betCard.size())) +
                                  stakes.descriptions;
    // An unreadable stake, or a total below the minimum, sends nothing.
    if (stakes.unreadable || total < kMinimumTotal) {
        MessageBox(m_hOwner, u"请输入投注金额", kPromptCaption, MB_ICONINFORMATION);
        return;
    }
    if (!std::all_of(m_betCard.begin(), m_betCard.end(),
                     [](const BetCardEntry& e) { return UsableOdds(e.netOdds); })) {
        MessageBox(m_hOwner, kUnusableOddsText, kPromptCaption, MB_ICONEXCLAMATION);
        return;
    }
    ParlayBet bet;
    bet.entryCount = static_cast<unsigned long>(m_betCard.size());
    // Each pick adds its bet item id padded to 10 characters, plus its odds code. Amounts and
    // masks hold one entry per stake row read, in stake-list order.
    for (const BetCardEntry& entry : m_betCard) {
        bet.betItemIds += ZeroPad(entry.betItemId, 10);
        bet.oddsCodes += OddsCode(entry.netOdds);
    }
    bet.typeCount = stakes.types;
    bet.typeMasks = stakes.masks;
    bet.amounts = stakes.amounts;
    confirmation += Format("总投注彩金：%lld元\r\n理论最高派彩：%.2f元", total, payout);
    if (MessageBox(m_hOwner, confirmation, u"确认信息", MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return;
    }
    const UserContext& context = UserContext::Get();
    const Reply reply = RunUnderWait(
        m_hOwner, ServerRequest(ParlayBetRequest({context.m_userName, context.m_password}, bet)));
    if (!reply.Completed()) {
        // A failed or cancelled wait: the parlay may have reached the server. The card and
        // its stakes stay: the user looks at the unsettled parlays first.
        ShowUncertainBetFailure(m_hOwner, reply, BetRecordList::kUnsettledParlay);
        return;
    }
    const std::u16string text = reply.Text();
    if (text.empty()) {
        MessageBox(m_hOwner, kNoDataText, kPromptCaption, MB_ICONEXCLAMATION);
        return;
    }
    // The reply reads "status|message|…". A status of "1" means accepted, and the message is the
    // text up to the next '|', or the rest of the reply.
    const std::size_t bar = text.find(u'|');
    if (bar == std::u16string::npos) {
        MessageBox(m_hOwner, kBadFormatText, kPromptCaption, MB_ICONEXCLAMATION);
        return;
    }
    const std::u16string_view rest = std::u16string_view(text).substr(bar + 1);
    const std::u16string message(rest.substr(0, std::min(rest.find(u'|'), rest.size())));
    if (text.substr(0, bar) == u"1") {
        AnnounceBetAccepted(m_hOwner);
        // On acceptance the picks, the card lists and the kept stakes are all cleared before the
        // server's message is shown.
        m_betCard.clear();
        ClearCardLists();
        m_typedStakes.clear();  // a new card starts without stakes
        MessageBox(m_hOwner, message, kPromptCaption, MB_ICONINFORMATION);
    } else {
        MessageBox(m_hOwner, message, kPromptCaption, MB_ICONEXCLAMATION);
    }
}

}  // namespace ludora
