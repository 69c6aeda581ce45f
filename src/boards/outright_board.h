// The outright board (总冠军): one row per championship market; its button opens the outright
// bet dialog, which fetches the market's selections itself. The index board is the same board
// for another event name.
#pragma once

#include "boards/board_base.h"

namespace ludora {

class CPKGJ : public CPKBase {
public:
    void Notify(TNotifyUI& msg) override;
    void BuildList() override;
    // Every market line of the board's event becomes a row (no odds kept): the lines after it
    // with the same market id are passed over, as are short lines and markets of other events.
    bool ParseReply(std::u16string_view reply, std::u16string& error) override;

    // The event name of the markets the board keeps (field 2 of a market line).
    virtual std::u16string_view EventName() const { return u"总冠军"; }

private:
    void OpenMarket(const TNotifyUI& click) const;
};

}  // namespace ludora
