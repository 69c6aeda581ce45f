// The correct-score board (比分盘, football): one row per match; its button opens the
// correct-score bet dialog, which fetches the odds of the match itself.
#pragma once

#include "boards/board_base.h"

namespace ludora {

class CPKBFP : public CPKBase {
public:
    void Notify(TNotifyUI& msg) override;
    void BuildList() override;
    // Every match line becomes a row (no odds kept): the lines after it with the same match id
    // are passed over. A new match line of fewer than 9 fields ends the parse.
    bool ParseReply(std::u16string_view reply, std::u16string& error) override;

private:
    void OpenScores(const TNotifyUI& click) const;
};

}  // namespace ludora
