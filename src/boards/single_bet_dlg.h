// The single bet dialog: stakes an amount on one market selection (3010) or takes a banker's
// offer (3009), under the wait indicator, and closes after the server accepted the bet. While
// the amount is typed it shows what the bet can win, and for a pick on a split line how it
// settles for each goal difference or total that matters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/odds_format.h"
#include "ui/window.h"

namespace ludora {

// The two bets the dialog sends.
inline constexpr int kSingleBetMode = 3010;
inline constexpr int kTakeOfferMode = 3009;

// The line of a handicap or over/under pick, for the outcome table: the sport code, the bet
// kind code ("0", "3", "6") and the selection code the odds line carries.
struct PickLine {
    std::u16string sportCode;
    std::u16string betKind;
    std::u16string selection;
};

class CSingleBetDlg : public WindowImplBase {
public:
    CSingleBetDlg();

    std::u16string GetSkinFile() override { return m_strXml; }
    LPCTSTR GetWindowClassName() const override { return u"CSingleBetDlg"; }
    void Notify(TNotifyUI& msg) override;
    // Enter confirms, Escape cancels.
    bool OnKey(const KeyChord& key) override { return ConfirmCancelKeys().Dispatch(*this, key); }

    // Set by the opener before the modal run.
    std::u16string m_betItemId;
    std::u16string m_netOdds;  // single bets only
    std::u16string m_displayedOdds;
    std::u16string m_choice;     // the selection in words
    std::u16string m_matchText;  // the match in words
    int m_mode = kSingleBetMode;
    PickLine m_line;  // empty for picks without a line
    // How the odds are shown (a two-way pick in an Asian format); the bet is the same.
    OddsFormat m_oddsFormat = OddsFormat::Decimal;
    // "赔率: " and the odds as the format writes them, with the format named unless decimal.
    std::u16string OddsLabel() const;

    // The request path of a bet of `amount` in the current mode (user from the context).
    std::u16string BetRequestPath(int amount) const;
    // The net odds in thousandths the bet is made at: the odds code of a single bet; for an
    // offer, whose net odds the opener does not give, the displayed odds less the stake.
    std::int64_t OddsThousandthsOfBet() const;

private:
    void SendBet();
    // The amount typed, when it is one the dialog would send; nothing otherwise.
    std::optional<int> TypedAmount();
    // "可赢 X 元" and the amounts of the outcome table for the amount typed now.
    void ShowReturn();
    // Builds the outcome table of a split line and widens the window for it.
    void BuildOutcomes();

    std::u16string m_strXml;
    bool m_hasOutcomes = false;
};

}  // namespace ludora
