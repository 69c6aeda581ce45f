// The odd/even board (单双数, basketball): one row per match with the odds of an odd and of an
// even total, each a bet button.
#pragma once

#include "boards/board_base.h"

namespace ludora {

class CPKDSS : public CPKBase {
public:
    void Notify(TNotifyUI& msg) override;
    void BuildList() override;
    std::span<const OddsCell> OddsCells() const override;
    // Basketball matches only, each exactly three lines: the match line and two odds lines of
    // kind "7". The odd line (X) is the first odds line when its selection is "1".
    bool ParseReply(std::u16string_view reply, std::u16string& error) override;

private:
    // A bet on the side whose slots start at `first` (26 odd, 29 even).
    void Bet(const TNotifyUI& click, int first, std::u16string_view choice) const;
};

}  // namespace ludora
