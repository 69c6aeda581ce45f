#include "matchinfo/odd_history_chart_dlg.h"

#include "access/request.h"
#include "base/text.h"
#include "domain/dates.h"
#include "matchinfo/list_query.h"
#include "net/protocol.h"
#include "net/request_catalogue.h"
#include "net/user_context.h"
#include "ui/chart_view.h"
#include "ui/custom_controls.h"
#include "ui/message_box.h"
#include "ui/window_geometry.h"

namespace ludora {

namespace {

// Net odds plus this is the point's value. It is 1.05 as a float: 0.85 shows as 1.900.
constexpr double kOddsOffset = 1.0499999523162842;

}  // namespace

std::optional<std::vector<OddsPoint>> ReadOddsHistory(std::u16string_view reply, bool basketball,
                                                      std::size_t mostPoints,
                                                      std::u16string& error) {
    // Short records are passed over only once the latest records are chosen: they still take
    // their place among them.
    const ListReply read = ReadListReply(reply, {.neededFields = 1});
    if (!read.ok) {
        error = read.failure;
        return std::nullopt;
    }
    // A line break after the last record ends it; it starts no record of its own.
    std::size_t count = read.records.size();
    if (count > 1 && read.records.back().size() == 1 && read.records.back()[0].empty()) {
        --count;
    }
    std::vector<OddsPoint> points;
    std::u16string previous;
    for (std::size_t i = count > mostPoints ? count - mostPoints : 0; i < count; ++i) {
        const ReplyFields& r = read.records[i];
        if (r.size() < 4) {
            continue;
        }
        const double value = ToDouble(r[0]) + kOddsOffset;
        const std::u16string time = DateAndTimeTexts(r[2]).time;
        std::u16string label;
        if (r[1] != previous) {
            label = Format("%s<n>%.3f<n>{c #FE5900}%s%s{/c}", time, value,
                           r[3].starts_with(u"1") ? u"受让" : u"", HandicapWords(r[1], basketball));
            previous = r.Text(1);
        } else {
            label = Format("%s<n>%.3f", time, value);
        }
        points.push_back(OddsPoint{std::move(label), value});
    }
    return points;
}

COddHistoryChartDlg::COddHistoryChartDlg() : m_strXml(u"UIOddHistoryChart.xml") {
    RegisterCustomControls();
}

void COddHistoryChartDlg::Notify(TNotifyUI& msg) {
    if (msg.sType == u"windowinit") {
        if (CControlUI* label = m_PaintManager.FindControl(u"lblTeamName")) {
            label->SetText(m_homeName + u" 赔率走势");
        }
        SetTimer(GetHWND(), kQueryTimer, kQueryDelayMs);
    }
    // The base applies the DPI and centres.
    WindowImplBase::Notify(msg);
}

LRESULT COddHistoryChartDlg::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, bool& bHandled) {
    bHandled = false;
    if (uMsg == WM_TIMER && wParam == kQueryTimer) {
        bHandled = true;
        KillTimer(GetHWND(), kQueryTimer);
        Query();
    }
    return 0;
}

void COddHistoryChartDlg::Query() {
    const UserContext& context = UserContext::Get();
    const Credentials user{context.m_userName, context.m_password};
    const std::optional<Reply> reply =
        RunForReply(GetHWND(), ServerRequest(OddsHistoryRequest(user, m_matchId, m_betKind)));
    if (!reply) {
        return;
    }
    const std::u16string text = reply->Text();
    std::u16string error;
    if (!FillChart(text, error)) {
        MessageBox(GetHWND(), error, u"提示", MB_ICONEXCLAMATION);
    }
}

bool COddHistoryChartDlg::FillChart(std::u16string_view reply, std::u16string& error) {
    auto* chart = dynamic_cast<CChartViewUI*>(m_PaintManager.FindControl(u"chartViewOdd"));
    if (chart == nullptr) {
        error = u"chartViewOdd为空";
        return false;
    }
    const std::optional<std::vector<OddsPoint>> points =
        ReadOddsHistory(reply, m_sportCode == u"9", kMostPoints, error);
    if (!points) {
        return false;
    }
    for (const OddsPoint& point : *points) {
        chart->Add(point.label, point.value);
    }
    // One pixel to the right and one wider: the window lays out and paints the chart again.
    RECT frame = GetWindowRect();
    frame.left += 1;
    frame.right += 2;
    MoveWindowFrame(*this, frame);
    return true;
}

}  // namespace ludora
