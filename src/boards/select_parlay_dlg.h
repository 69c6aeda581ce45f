// The parlay selection dialog (过关投注): every parlay market of one match on tabbed pages
// (football: handicap, win/draw/lose, correct score, over/under goals; basketball: handicap,
// over/under points, odd/even), read from the market reply the parlay board already holds.
// The user picks one outcome and confirms; the pick goes to the board's bet card.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "boards/parlay_board.h"
#include "ui/window.h"

namespace ludora {

// Close code when the market text could not be read.
inline constexpr UINT kSelectionFailed = 7;

class CSelectPKGGDlg : public WindowImplBase {
public:
    // `layout` is "UISelectGGZQ.xml" (football) or "UISelectGGLQ.xml" (basketball). The
    // dialog fills the match's empty odds slots 9 to 31 from `marketText`; `match` and
    // `board` outlive it.
    CSelectPKGGDlg(std::u16string layout, std::u16string marketText, MatchOdds& match,
                   CPKGG& board);

    std::u16string GetSkinFile() override { return m_layout; }
    LPCTSTR GetWindowClassName() const override { return u"CSelectPKGGDlg"; }
    void Notify(TNotifyUI& msg) override;
    // Enter confirms, Escape cancels.
    bool OnKey(const KeyChord& key) override { return ConfirmCancelKeys().Dispatch(*this, key); }

    // Fills the pages from the market text; false with the text to show when it is unusable.
    bool FillPages(std::u16string& error);
    // The pick of the current page: nothing when none is selected (`warn` set) or when the
    // page cannot make one.
    std::optional<BetCardEntry> BuildPick(bool& warn);

    // Correct-score code -> 33 bet item id, 34 net odds, 35 displayed odds.
    std::map<std::u16string, std::map<int, std::u16string>> m_scores;

private:
    using Lines = std::vector<std::u16string_view>;
    void FillHandicap();
    void FillWinDrawLose(const Lines& lines, std::size_t first);
    void FillCorrectScore(const Lines& lines, std::size_t first);
    void FillOverUnder(const Lines& lines, std::size_t first);
    void FillOddEven(const Lines& lines, std::size_t first);
    void Show(std::u16string_view name, std::u16string_view text);
    bool IsSelected(std::u16string_view name);
    void SelectPage(int page);
    void Confirm();
    std::u16string Title() const;

    std::u16string m_layout;
    std::u16string m_marketText;
    MatchOdds& m_match;
    CPKGG& m_board;
};

}  // namespace ludora
