// The peer market board (对赌万事盘): bankers' markets of one bet kind at a time in a tree of
// kind, event, match and outcome; the offers of the selected outcome in a list, each taken
// through the single bet dialog; and the button that opens a market as banker.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "boards/board_base.h"
#include "ui/list_rows.h"

namespace ludora {

class CTreeNodeUI;
class CTreeViewUI;

// One banker's offer on one outcome of a match.
struct PeerOffer {
    std::u16string offerId;
    std::u16string selection;  // the selection code
    std::u16string startTime;  // the match's, "%H:%M"
    std::u16string banker;
    std::u16string displayedOdds;  // net odds + 1, "%.3f"
    std::u16string stakeText;      // "%.2f RMB"
    std::u16string availableText;  // "%d RMB"
    std::u16string homeName;
    std::u16string awayName;
    std::u16string selectionText;  // the selection in words
};

struct PeerMatch {
    std::u16string homeName;
    std::u16string awayName;
    std::u16string startTime;  // "%H:%M"
    std::vector<PeerOffer> offers;
};

// The matches of one event on one date.
struct PeerEventGroup {
    std::u16string eventName;
    std::u16string date;  // "%Y-%m-%d"
    std::vector<PeerMatch> matches;
};

class CPKWSP : public CPKBase {
public:
    // Bet kinds are indexed by their code; 1, 2, 3, 6 and 7 are the ones a market exists for.
    static constexpr int kKindSlots = 8;
    // Tree node tags: kind * 16 + level.
    static constexpr int kLevelKind = 1;
    static constexpr int kLevelEvent = 2;
    static constexpr int kLevelMatch = 3;
    static constexpr int kLevelOutcome = 4;

    // The tree of kinds and the no-data label, beside the offers list.
    CPaintManagerUI* m_pManager = nullptr;
    CTreeViewUI* m_pTree = nullptr;
    CControlUI* m_pNoData = nullptr;
    // The bet kind whose markets are requested and shown.
    int m_currentKind = 1;
    std::array<CTreeNodeUI*, kKindSlots> m_kindNodes{};
    // The last reply parsed for each kind; empty until the kind was loaded.
    std::array<std::u16string, kKindSlots> m_lastReplies;
    std::array<std::vector<PeerEventGroup>, kKindSlots> m_groups;
    // Kind, event index, match index and outcome index of the offers shown last.
    std::array<int, 4> m_lastSelection{-1, -1, -1, -1};

    // Takes the offers list, the tree and the no-data label, in that order.
    void Setup(const BoardSetup& setup) override;
    void Notify(TNotifyUI& msg) override;
    void BuildList() override;
    // The offers are found through the tree, not by a search of the match rows.
    bool Searchable() const override { return false; }
    // Reads the market reply of the current kind into its groups.
    bool ParseReply(std::u16string_view reply, std::u16string& error) override;
    // Fetches the current kind (a throttled refresh only after kRefreshInterval).
    int Refresh(int throttled) override;
    void ShowEventFilter() override;
    bool IsFilterActive() override { return false; }

    // Fills the offers list with the offers of one match on one selection code.
    void ShowOffers(int kind, int eventIndex, int matchIndex, int outcomeIndex,
                    std::u16string_view selection);
    // Selects the outcome node at that path when there is one (which shows its offers).
    void RestoreSelection(int kind, int eventIndex, int matchIndex, int outcomeIndex);
    // Opens the single bet dialog for one offer, if the indices still name it.
    void TakeOffer(int kind, int eventIndex, int matchIndex, int offerIndex,
                   std::u16string_view offerId);

    // The notice a banker confirms before opening a market.
    static const std::u16string_view kOpenNotice;

private:
    void CreateKindNodes();
    void OnTreeSelect();
    // The offers of the outcome selected in the tree, when one is and its kind is loaded.
    void ShowSelectedOffers();
    void OnFolderClick(CControlUI* sender);
    void BetClicked(const TNotifyUI& msg);
    // After the banker confirmed the notice, the open-market dialog; a market opened there
    // refreshes its kind.
    void OpenMarket();
    // The base sections mirror the current kind's groups (event name and date, no matches):
    // the main window reads them to tell whether the board has data.
    void MirrorSections();
    std::u16string RequestOfCurrentKind() const;
    // The odds of every offer of the current kind, by offer id.
    void NoteOdds() override;

    // Per kind: how the odds of its offers moved between its last two fetches.
    std::array<OddsMoves, kKindSlots> m_offerMoves;
    // The offers list's rows: the offers of the outcome shown.
    CListRows m_offerRows{u"UIListWSPItem.xml"};

    bool m_inFolderClick = false;
};

}  // namespace ludora
