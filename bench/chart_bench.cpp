// Painting a window whose chart holds 2,000 trend points (one frame: layout already done).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/text.h"
#include "ui/chart_view.h"
#include "ui/custom_controls.h"
#include "ui/window.h"

namespace {

using namespace ludora;

// The skin holds one chart control filling the window inside a 16-pixel inset, so a repaint is
// almost all the chart's own paint.
class CChartBenchDlg : public WindowImplBase {
public:
    std::u16string GetSkinFile() override {
        return u"<Window size=\"960,560\"><VerticalLayout inset=\"16,16,16,16\">"
               u"<CChartViewUI name=\"chart\" view=\"trend\" font=\"5\" bkcolor=\"#FFFFFFFF\"/>"
               u"</VerticalLayout></Window>";
    }
    LPCTSTR GetWindowClassName() const override { return u"CChartBenchDlg"; }
    // The cast relies on the skin declaring the control named "chart" as a CChartViewUI.
    CChartViewUI* Chart() {
        return static_cast<CChartViewUI*>(m_PaintManager.FindControl(u"chart"));
    }
};

void BM_TrendFrame(benchmark::State& state) {
    // Registration must come before Create, so that the skin's CChartViewUI element can be built.
    RegisterCustomControls();
    CChartBenchDlg dlg;
    dlg.Create(nullptr, u"bench", 0, 0);
    const int n = static_cast<int>(state.range(0));
    for (int k = 0; k < n; ++k) {
        const double value = 1.9 + 0.3 * std::sin(k * 0.05);
        char label[64];
        // With k = 61, the value is 1.9 + 0.3·sin(3.05) ≈ 1.927 and the label is "01:01<n>1.927".
        // Values stay between 1.6 and 2.2.
        std::snprintf(label, sizeof label, "%02d:%02d<n>%.3f", k / 60 % 24, k % 60, value);
        dlg.Chart()->Add(Utf8ToUtf16(label), value);
    }
    // The first show, layout and event processing happen before the timed loop, so the loop times
    // only repaints.
    dlg.ShowWindow(true, false);
    dlg.UpdateWindow();
    QApplication::processEvents();
    for (auto _ : state) {
        dlg.UpdateWindow();  // lays out (nothing changed) and repaints the whole window now
    }
    dlg.Close(IDOK);
    QApplication::processEvents();
}

// A 15-point chart gives a small baseline beside the 2,000-point one.
BENCHMARK(BM_TrendFrame)->Arg(15)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
