// The parlay board (过关): every parlay match of both sports with its handicap odds, and beside
// it the bet card the user builds from them (one pick per match, at most ten), the parlay
// types offered for the number of picks with a stake field each, and the bet button that sends
// the whole parlay in one request. Every refresh checks the card against the new odds.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "boards/board_base.h"
#include "domain/parlay.h"
#include "ui/list_rows.h"

namespace ludora {

// One pick of the bet card.
struct BetCardEntry {
    std::u16string matchId;
    std::u16string sportCode;
    std::u16string matchTitle;  // home name, " vs ", away name
    std::u16string betKind;     // "0" handicap, "1" win/draw/lose, "2" correct score, ...
    std::u16string selectionValue;
    std::u16string selectionText;
    std::u16string betItemId;
    std::u16string displayedOdds;
    std::u16string netOdds;
    // 1 when added or confirmed by the latest reply; a refresh starts by clearing it.
    int present = 1;
};

// What one parlay type with one stake per bet comes to on a card.
struct ParlayFigures {
    int bets = 0;
    long long totalStake = 0;  // bets x stake
    // The net return if every pick wins: per combination (product of its displayed odds - 1)
    // x stake, summed in single precision.
    float maxPayout = 0.0f;
    std::u16string maskText;     // "%08d"
    std::u16string description;  // "二串一 单注彩金：100"
};

// The figures of `type` over the first type.legs picks of `card`; nothing when the card holds
// fewer picks.
std::optional<ParlayFigures> ComputeParlay(std::span<const BetCardEntry> card,
                                           const ParlayOffer& type, int stake);

// The stakes typed on the card's parlay types, read as the bet button sends them.
struct CardStakes {
    std::u16string amounts;       // "%06d" per counting type
    std::u16string masks;         // the type masks, "%08d" each
    std::u16string descriptions;  // "二串一 单注彩金：100\r\n" per counting type
    long long total = 0;          // the whole stake
    double payout = 0.0;          // the net return if every pick wins
    int types = 0;                // the types with a stake of at least 1
    // A stake field holds text that is no whole amount (letters, a sign, a fraction, a value
    // too large): nothing may be sent until it is corrected.
    bool unreadable = false;
};

class CPKGG : public CPKBase {
public:
    static constexpr std::size_t kMaxEntries = 10;
    // Results of AddToBetCard.
    static constexpr int kAdded = 0;
    static constexpr int kCardFull = -1;
    static constexpr int kSameMatch = -2;
    static constexpr int kUnusableOdds = -3;  // odds at which no bet can be sent

    CPKGG();
    ~CPKGG() override;

    int m_sportFilter = kSportAll;
    CListUI* m_pCardList = nullptr;   // "listSelectedMatches"
    CListUI* m_pStakeList = nullptr;  // "listGGInput"
    // The last market reply that parsed, whole: the parlay selection dialog reads it.
    std::u16string m_lastReply;
    std::vector<BetCardEntry> m_betCard;  // in the order the picks were added

    // Takes the market list, the card list and the stake list, in that order.
    void Setup(const BoardSetup& setup) override;
    void SetSportFilter(int sport) override { m_sportFilter = sport; }
    void Notify(TNotifyUI& msg) override;
    // The match rows; when at least one section was built the card is rebuilt as well.
    void BuildList() override;
    // The handicap board's: both odds and the handicap.
    std::span<const OddsCell> OddsCells() const override;
    // Lists the matches whose first two odds lines are a handicap pair and checks every pick
    // of the card against the odds of its match.
    bool ParseReply(std::u16string_view reply, std::u16string& error) override;
    // Marks every pick absent before fetching: what the reply does not confirm goes at the
    // rebuild. A fetch that does not complete leaves the card as it was.
    int Refresh(int throttled) override;

    // Adds a pick (from a row's odds button or the parlay selection dialog): kAdded, or
    // kCardFull / kSameMatch / kUnusableOdds after telling the user.
    int AddToBetCard(const BetCardEntry& pick);
    // Refills the card list and the stake list from the card; picks no reply confirmed are
    // removed with a message. A type offered again gets back the stake typed for it.
    void RebuildBetCard();
    // The figures of the type with `typeCode` on the current card; nothing for an unknown code
    // or a card with too few picks.
    std::optional<ParlayFigures> ComputeParlayType(int typeCode, int stake) const;
    // Confirms the pick of one selection against new odds. True when the user was asked about
    // a change (the pick then has the new odds, or is gone after a "no").
    bool CheckCardOdds(std::u16string_view matchId, std::u16string_view betKind,
                       std::u16string_view selectionValue, std::u16string_view displayedOdds,
                       std::u16string_view netOdds);
    // "btnGGBet": confirms and sends the parlay of the card and the stakes typed.
    void SubmitParlay();
    // The stakes typed now, with what they come to.
    CardStakes ReadStakes() const;
    // "可赢 X 元" under the stakes for the return the confirmation would name, while the stakes
    // are enough to send; hidden otherwise.
    void ShowCardReturn();
    // Which odds button of a match row shows a pick of the card: "btnBetHome" or "btnBetAway"
    // for a handicap pick of that side, "btnMore" for a pick of another market of the match;
    // empty when the card holds no pick of the match.
    std::u16string_view PickedButton(const MatchOdds& match) const;

private:
    enum class Side { Home, Away };
    void Pick(const TNotifyUI& click, Side side);
    void OpenSelection(const TNotifyUI& click);
    void RemovePick(const TNotifyUI& click);
    // Checks the picks of the match whose match line is lines[at] against its odds lines.
    void RefreshCardFromMatch(const std::vector<std::u16string_view>& lines, std::size_t at);
    void ClearCardLists();
    // Notes the stakes typed in the stake list by type code, before its rows go.
    void KeepTypedStakes();
    bool KeepsSport(std::u16string_view sportCode) const;
    // Marks the picked odds button of a match row (the look of a pressed odds button).
    void MarkPick(CControlUI* row, const MatchOdds& match) const;
    // The match rows in view show the card as it is now.
    void ShowPicks();

    // The card's rows, one per pick.
    CListRows m_cardRows{u"UIListBetCardItem.xml"};

    // Set by BuildList: the refresh that cleared the card lists has shown a reply.
    bool m_built = false;
    // The stakes typed by type code, as the stake list last showed them.
    std::map<int, std::u16string> m_typedStakes;
    // Lets work posted for later find the board, or find it gone.
    std::shared_ptr<CPKGG*> m_alive;
};

}  // namespace ludora
