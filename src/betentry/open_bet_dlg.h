// The open-market dialog (开盘): a banker picks a bet kind, an event and a match, ticks the
// outcomes to offer, adjusts the suggested odds, types his stake and sends the market. Every
// ticked outcome is checked against fixed limits before anything is sent.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "ui/window.h"

namespace ludora {

struct OpenMatch {
    std::u16string matchId;
    std::u16string eventName;
    std::u16string date;  // "%Y-%m-%d"
    std::u16string time;  // "%H:%M"
    std::u16string homeName;
    std::u16string awayName;
};

// An event with its matches, in reply order.
struct OpenEvent {
    std::u16string name;
    std::vector<OpenMatch> matches;
};

// An outcome of the selected match that may be offered.
struct OpenOutcome {
    std::u16string betItemId;
    std::u16string selection;     // the selection code
    std::u16string suggestedNet;  // the server's net odds, as sent
    std::u16string selectionText;
};

// Why the entered odds of one outcome cannot be offered, or empty when they can: the format
// (two decimals at most, one on the correct-score kind 2), the minimum (1.01, or 1.1), at most
// 20 % away from the suggested net odds, and a stake of at least ten times the net odds.
// Values are compared as the decimals they are written as, so a value at a limit passes.
std::u16string CheckOfferedOdds(int kind, std::u16string_view entered,
                                std::u16string_view suggestedNet, int stake);
// The seven-digit odds code of accepted entered odds: (odds - 1) x 1000, "1.95" -> "0000950".
std::u16string OfferedOddsCode(std::u16string_view entered);

// Close code after the server accepted a market (2 is the cancel button's).
inline constexpr UINT kMarketOpened = 1;

class COpenBetDlg : public WindowImplBase {
public:
    static constexpr int kKindSlots = 8;

    COpenBetDlg();
    std::u16string GetSkinFile() override { return m_strXml; }
    LPCTSTR GetWindowClassName() const override { return u"COpenBetDlg"; }
    void Notify(TNotifyUI& msg) override;
    // Enter confirms, Escape cancels.
    bool OnKey(const KeyChord& key) override { return ConfirmCancelKeys().Dispatch(*this, key); }

    // The bet kind of the page shown: 1, 3, 2, 6 or 7.
    int m_currentKind = 1;
    // By bet kind code: the events and matches, the outcomes of the selected match, and that
    // match's id (empty until its outcomes were loaded).
    std::array<std::vector<OpenEvent>, kKindSlots> m_events;
    std::array<std::vector<OpenOutcome>, kKindSlots> m_outcomes;
    std::array<std::u16string, kKindSlots> m_selectedMatch;

    // Read the 4016 and 4032 replies into the current kind's lists; false with the text to
    // show when the reply holds nothing (the lists are then left as they were).
    bool ParseEvents(std::u16string_view reply, std::u16string& error);
    bool ParseOutcomes(std::u16string_view reply, std::u16string& error);

private:
    void ShowPage(int kind);
    void LoadEvents();
    void FillEventCombo();
    void FillMatches(int eventIndex);
    void LoadOutcomes(CControlUI* list);
    void ShowOutcomeRows();
    void HideOutcomeRows();
    void OnCheckChanged(CControlUI* check);
    void Confirm();

    // The current page's outcome container, and its control named `prefix` + the page's
    // suffix ("list" -> "listSPF").
    CContainerUI* PageContainer();
    CControlUI* PageControl(const char16_t* prefix);

    std::u16string m_strXml;
};

}  // namespace ludora
