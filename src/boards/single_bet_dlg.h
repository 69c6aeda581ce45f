// The single bet dialog: stakes an amount on one market selection (3010) or takes a banker's
// offer (3009), under the wait indicator, and closes after the server accepted the bet.
#pragma once

#include <string>
#include <string_view>

#include "ui/window.h"

namespace ludora {

// The two bets the dialog sends.
inline constexpr int kSingleBetMode = 3010;
inline constexpr int kTakeOfferMode = 3009;

class CSingleBetDlg : public WindowImplBase {
public:
    CSingleBetDlg();

    std::u16string GetSkinFile() override { return m_strXml; }
    LPCTSTR GetWindowClassName() const override { return u"CSingleBetDlg"; }
    void Notify(TNotifyUI& msg) override;

    // Set by the opener before the modal run.
    std::u16string m_betItemId;
    std::u16string m_netOdds;  // single bets only
    std::u16string m_displayedOdds;
    std::u16string m_choice;     // the selection in words
    std::u16string m_matchText;  // the match in words
    int m_mode = kSingleBetMode;

    // The request path of a bet of `amount` in the current mode (user from the context).
    std::u16string BetRequestPath(int amount) const;

private:
    void SendBet();

    std::u16string m_strXml;
};

}  // namespace ludora
