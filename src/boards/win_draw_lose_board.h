// The win/draw/lose board (胜平负, football): one row per match with the odds of a home win, a
// draw and a home loss, each a bet button.
#pragma once

#include "boards/board_base.h"

namespace ludora {

class CPKSPF : public CPKBase {
public:
    void Notify(TNotifyUI& msg) override;
    void BuildList() override;
    std::span<const OddsCell> OddsCells() const override;
    // A match is exactly seven lines: the match line and six odds lines. The usable lines of
    // kind "1" for selections "1" (home win), "2" (draw) and "4" (home loses) fill the slots;
    // the double-chance selections are not kept. A match without a usable line for one of the
    // three is left out: its button would have nothing to bet on.
    bool ParseReply(std::u16string_view reply, std::u16string& error) override;

private:
    // A bet on the outcome whose slots start at `first` (9 home win, 12 draw, 15 home loses),
    // named by the home team followed by `word`.
    void Bet(const TNotifyUI& click, int first, std::u16string_view word) const;
};

}  // namespace ludora
