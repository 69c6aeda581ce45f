// The odds history chart (走势): how the home side's handicap odds of a match moved, one point
// per recorded change, drawn by the chart control in its trend mode.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/window.h"

namespace ludora {

// One point of the chart: its label (time, value and, where the handicap changed, the handicap
// in words) and its value.
struct OddsPoint {
    std::u16string label;
    double value = 0;
};

// The points of an odds-history reply, at most `mostPoints` of the latest records; nothing,
// with `error` filled, when the reply is refused.
std::optional<std::vector<OddsPoint>> ReadOddsHistory(std::u16string_view reply, bool basketball,
                                                      std::size_t mostPoints,
                                                      std::u16string& error);

class COddHistoryChartDlg : public WindowImplBase {
public:
    // The one-shot timer that sends the query half a second after the window is initialised.
    static constexpr UINT_PTR kQueryTimer = 2020;
    static constexpr UINT kQueryDelayMs = 500;
    // At most this many of the latest records are charted.
    static constexpr std::size_t kMostPoints = 15;

    // Makes the program's own controls known to the layout.
    COddHistoryChartDlg();

    std::u16string GetSkinFile() override { return m_strXml; }
    LPCTSTR GetWindowClassName() const override { return u"COddHistoryChartDlg"; }
    void Notify(TNotifyUI& msg) override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

    // Charts an odds-history reply; false with `error` filled when it cannot.
    bool FillChart(std::u16string_view reply, std::u16string& error);

    // Set by the opener before the modal run.
    std::u16string m_matchId;
    std::u16string m_betKind = u"0";  // the handicap
    std::u16string m_homeName;
    std::u16string m_sportCode;  // "9" for basketball

private:
    void Query();

    std::u16string m_strXml;
};

}  // namespace ludora
