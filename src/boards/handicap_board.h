// The handicap board (让球盘 / 让分盘): one row per match with the handicap in words and the
// odds of both sides; its buttons bet on either side or open the match's history and trend.
#pragma once

#include "boards/board_base.h"

namespace ludora {

class CPKRQP : public CPKBase {
public:
    // -1 keeps every match, 1 football only, 9 basketball only, anything else nothing.
    int m_sportFilter = kSportAll;

    void SetSportFilter(int sport) override { m_sportFilter = sport; }
    void Notify(TNotifyUI& msg) override;
    void BuildList() override;
    std::span<const OddsCell> OddsCells() const override { return HandicapCells(); }
    // The cells of a handicap row: both odds and the handicap.
    static std::span<const OddsCell> HandicapCells();
    // A handicap match is exactly three lines: the match line and two odds lines of kind
    // "0". The home line (X) is the first odds line when its handicap code h has
    // 0 < h <= 1000 or h < -1000, otherwise the second.
    bool ParseReply(std::u16string_view reply, std::u16string& error) override;

    // "主 对 客 的让球为 半球" (" 的让分为 " and points for basketball).
    static std::u16string MatchText(const MatchOdds& match);
    // Fills `match` from a match line v and its two handicap lines u and w (at least 10
    // fields each, the match id, kind "0"): fields and slots 0 to 8. Returns the match's start
    // texts, or nullptr when u or w is no such line.
    static const DateAndTime* MakeHandicapMatch(const LineFields& v, const LineFields& u,
                                                const LineFields& w, StartTimes& startTimes,
                                                MatchOdds& match);
    // The handicap of slot 1 in words, by the match's sport.
    static std::u16string HandicapText(const MatchOdds& match);

private:
    enum class Side { Home, Away };
    // A bet on one side of the clicked row's match (slots 2-4 home, 6-8 away).
    void Bet(const TNotifyUI& click, Side side) const;
    // The match history of the clicked row's match.
    void OpenHistory(const TNotifyUI& click) const;
    // The odds history chart of the clicked row's match.
    void OpenTrend(const TNotifyUI& click) const;
    bool KeepsSport(std::u16string_view sportCode) const;
};

}  // namespace ludora
