// The correct-score bet dialog: loads the score odds of one match (4028), shows them as 26
// options (25 scores and "其他比分"), and sends a single bet (3010) on the score picked.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ui/window.h"

namespace ludora {

// Close code when the odds could not be loaded.
inline constexpr UINT kLoadFailed = 7;

// Keys of one entry of the score and selection tables.
inline constexpr int kEntryName = 32;
inline constexpr int kEntryBetItemId = 33;
inline constexpr int kEntryNetOdds = 34;
inline constexpr int kEntryShownOdds = 35;

// One score of the odds reply.
struct ScoreOdds {
    std::u16string code;  // 1 to 26
    std::u16string betItemId;
    std::u16string netOdds;
    std::u16string shownOdds;  // net odds plus 1, "%.3f"
    std::u16string text;       // "2 : 1 (8.500)"
};

// The scores of match `matchId` in a 4028 reply, in reply order: lines of other matches, of
// another bet kind than "2" and of fewer than 6 fields are passed over. False with `error`
// set when the reply holds no list ("暂无数据!", the server's text, "暂无数据") or names a
// score code outside 1 to 26 (an empty error text).
bool ParseScoreOdds(std::u16string_view reply, std::u16string_view matchId,
                    std::vector<ScoreOdds>& scores, std::u16string& error);

class CSelectPKBFPDlg : public WindowImplBase {
public:
    CSelectPKBFPDlg();

    std::u16string GetSkinFile() override { return m_strXml; }
    LPCTSTR GetWindowClassName() const override { return u"CSelectPKBFPDlg"; }
    void Notify(TNotifyUI& msg) override;
    // Enter confirms, Escape cancels.
    bool OnKey(const KeyChord& key) override { return ConfirmCancelKeys().Dispatch(*this, key); }

    // Set by the opener before the modal run.
    std::u16string m_matchId;
    std::u16string m_matchTitle;  // "主 vs 客"

    // Score code -> kEntryBetItemId, kEntryNetOdds, kEntryShownOdds.
    std::map<std::u16string, std::map<int, std::u16string>> m_scores;

private:
    void LoadOdds();
    // False, with the failure text, when a score has no option of its own.
    bool ShowScores(const std::vector<ScoreOdds>& scores, std::u16string& error);
    void PlaceBet();
    // "可赢 X 元" for the amount typed on the option picked, as they change.
    void ShowReturn();

    std::u16string m_strXml;
};

}  // namespace ludora
