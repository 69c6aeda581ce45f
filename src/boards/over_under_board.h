// The over/under board (大小球 for football, 大小分 for basketball): one row per match with the
// line and the odds of the over and the under side, each a bet button.
#pragma once

#include "boards/board_base.h"

namespace ludora {

class CPKDXQ : public CPKBase {
public:
    // 1 keeps football matches and reads their odds lines of kind "3", 9 basketball matches
    // with kind "6"; any other value keeps nothing.
    int m_sportFilter = kSportAll;

    void SetSportFilter(int sport) override { m_sportFilter = sport; }
    void Notify(TNotifyUI& msg) override;
    void BuildList() override;
    // Both odds and the line.
    std::span<const OddsCell> OddsCells() const override;
    // A match is exactly three lines: the match line and two odds lines of the board's kind.
    // The over line (X) is the first odds line unless its line value starts with "-".
    bool ParseReply(std::u16string_view reply, std::u16string& error) override;

    // The bet kind the board reads: "3", "6", or empty when it keeps nothing.
    std::u16string_view BetKind() const;
    // The line of the over side in words ("2.5/3").
    static std::u16string LineOf(const MatchOdds& match);

private:
    enum class Side { Over, Under };
    // A bet on one side of the clicked row's match (slots 19-21 over, 23-25 under).
    void Bet(const TNotifyUI& click, Side side) const;
};

}  // namespace ludora
