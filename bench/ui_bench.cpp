// Building and showing a list of rows: rows from a ten-control template in the UI layer, the
// same rows as virtual rows (controls for the rows in view only, filled from data), and the
// same rows hand-built from plain Qt widgets in a scroll area; one wheel step over the
// virtual rows.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "ui/list_rows.h"
#include "ui/window.h"

namespace {

using namespace ludora;

// Six labels and four buttons, as a board row has.
const std::u16string kRow =
    u"<ListContainerElement height=\"28\" childvalign=\"vcenter\">"
    u"<Label name=\"lblTime\" width=\"60\" align=\"center\"/>"
    u"<Label name=\"lblHome\" width=\"150\"/>"
    u"<Button name=\"btnHome\" width=\"70\" height=\"22\" style=\"odds\"/>"
    u"<Label name=\"lblLine\" width=\"90\" align=\"center\"/>"
    u"<Label name=\"lblAway\" width=\"150\"/>"
    u"<Button name=\"btnAway\" width=\"70\" height=\"22\" style=\"odds\"/>"
    u"<Label name=\"lblDraw\" width=\"60\" align=\"center\"/>"
    u"<Label name=\"lblInfo\"/>"
    u"<Button name=\"btnHistory\" width=\"40\" text=\"历史\" style=\"link\"/>"
    u"<Button name=\"btnTrend\" width=\"40\" text=\"走势\" style=\"link\"/>"
    u"</ListContainerElement>";

// A window with one list named "list", which every UI layer benchmark and WarmUp fill.
class CBenchDlg : public WindowImplBase {
public:
    std::u16string GetSkinFile() override {
        return u"<Window size=\"1000,700\"><VerticalLayout><List name=\"list\"/></VerticalLayout>"
               u"</Window>";
    }
    LPCTSTR GetWindowClassName() const override { return u"CBenchDlg"; }
    CPaintManagerUI& PM() { return m_PaintManager; }
};

// Reads the second field of /proc/self/statm, the resident page count, and scales it to KiB; with
// 4096-byte pages, 25,000 pages give 100,000 KiB. Returns 0 when the file cannot be opened or
// read.
long RssKiB() {
    long pages = 0;
    long rss = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &rss) != 2) {
            // The first field may already have been read, so a short read sets the result to zero.
            rss = 0;
        }
        std::fclose(f);
    }
    return rss * (sysconf(_SC_PAGESIZE) / 1024);
}

void Settle() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
    }
}

void BM_TemplateRows(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    long rssBefore = 0;
    long rssAfter = 0;
    // Freed memory is kept by the allocator, so only the first build in a fresh process shows
    // the growth: run one size per process (--benchmark_filter) to read it.
    static long rssGrowth = -1;
    for (auto _ : state) {
        rssBefore = RssKiB();
        // A new dialog each iteration, so every timed build starts from an empty list.
        auto dlg = std::make_unique<CBenchDlg>();
        dlg->Create(nullptr, u"bench", 0, 0);
        auto* list = static_cast<CListUI*>(dlg->PM().FindControl(u"list"));
        CDialogBuilder builder;
        for (int i = 0; i < rows; ++i) {
            // The list is passed as parent, so the row is added to it as it is created.
            CControlUI* row = builder.Create(kRow, {}, nullptr, &dlg->PM(), list);
            auto* c = static_cast<CContainerUI*>(row);
            // Indices follow the child order of kRow: 0 is lblTime, 2 and 5 are the two odds
            // buttons, and 7 is lblInfo. The buttons at 8 and 9 keep their template text.
            // Reordering kRow changes which control gets which text.
            c->GetItemAt(0)->SetText(u"20:00");
            c->GetItemAt(1)->SetText(u"曼彻斯特联");
            c->GetItemAt(2)->SetText(u"1.925");
            c->GetItemAt(3)->SetText(u"半球/一球");
            c->GetItemAt(4)->SetText(u"利物浦");
            c->GetItemAt(5)->SetText(u"1.975");
            c->GetItemAt(6)->SetText(u"3.40");
            c->GetItemAt(7)->SetText(u"英超");
        }
        // Shown only after all rows exist, so layout and paint cover the full list.
        dlg->ShowWindow(true, false);
        dlg->PM().UpdateLayout();
        dlg->UpdateWindow();
        Settle();
        rssAfter = RssKiB();
        // Set on the first iteration only; later builds reuse freed memory and would show little
        // growth.
        if (rssGrowth < 0) {
            rssGrowth = rssAfter - rssBefore;
        }
        // Teardown is kept out of the timed figure.
        state.PauseTiming();
        dlg.reset();
        Settle();
        state.ResumeTiming();
    }
    state.counters["rss_growth_MiB"] = static_cast<double>(rssGrowth) / 1024.0;
    (void)rssAfter;
}

// The rows as data behind a virtual list: filled from the data, shown and painted.
void BM_VirtualRows(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    static long rssGrowth = -1;
    for (auto _ : state) {
        const long rssBefore = RssKiB();
        auto dlg = std::make_unique<CBenchDlg>();
        dlg->Create(nullptr, u"bench", 0, 0);
        auto* list = static_cast<CListUI*>(dlg->PM().FindControl(u"list"));
        // Rows hold their values by control name against the template; only the rows in view get
        // controls.
        auto data = std::make_unique<CListRows>(kRow);
        for (int i = 0; i < rows; ++i) {
            data->AddRow()
                .Set(u"lblTime", u"20:00")
                .Set(u"lblHome", u"曼彻斯特联")
                .Set(u"btnHome", u"1.925")
                .Set(u"lblLine", u"半球/一球")
                .Set(u"lblAway", u"利物浦")
                .Set(u"btnAway", u"1.975")
                .Set(u"lblDraw", u"3.40")
                .Set(u"lblInfo", u"英超");
        }
        // The list keeps a pointer to data, so below the dialog is destroyed before data.
        list->SetDataProvider(data.get());
        dlg->ShowWindow(true, false);
        dlg->PM().UpdateLayout();
        dlg->UpdateWindow();
        Settle();
        if (rssGrowth < 0) {
            rssGrowth = RssKiB() - rssBefore;
        }
        state.PauseTiming();
        dlg.reset();
        data.reset();
        Settle();
        state.ResumeTiming();
    }
    state.counters["rss_growth_MiB"] = static_cast<double>(rssGrowth) / 1024.0;
}

// One wheel step over the virtual rows: bound anew, laid out and painted.
void BM_VirtualWheelStep(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    CBenchDlg dlg;
    dlg.Create(nullptr, u"bench", 0, 0);
    auto* list = static_cast<CListUI*>(dlg.PM().FindControl(u"list"));
    // Without the scroll bar the wheel step below would have nothing to move.
    list->SetAttribute(u"vscrollbar", u"true");
    CListRows data(kRow);
    for (int i = 0; i < rows; ++i) {
        data.AddRow()
            .Set(u"lblTime", u"20:00")
            .Set(u"lblHome",
                 u"曼彻斯特联 " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)))
            .Set(u"btnHome", u"1.925")
            .Set(u"lblAway", u"利物浦");
    }
    list->SetDataProvider(&data);
    dlg.ShowWindow(true, false);
    dlg.UpdateWindow();
    Settle();
    // The wheel event is aimed at the middle of the list body, so the list receives it.
    const RECT body = list->GetList()->GetPos();
    const POINT mid{(body.left + body.right) / 2, (body.top + body.bottom) / 2};
    // Wheel direction flag passed with each event; it starts at 0 and flips between 0 and 1.
    WPARAM up = 0;
    for (auto _ : state) {
        const int before = list->GetList()->GetScrollPos();
        dlg.PM().HandleEvent(UIEVENT_SCROLLWHEEL, mid, up);
        dlg.UpdateWindow();
        // An unchanged position means an end of the list was reached, so the direction flips and
        // later steps keep scrolling.
        if (list->GetList()->GetScrollPos() == before) {
            up = 1 - up;
        }
    }
    dlg.Close(IDOK);
}

// The same row built from Qt widgets, with the template's widths and heights, as a reference for
// the two UI layer builds.
void BM_PlainQtRows(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    long rssBefore = 0;
    long rssAfter = 0;
    // Freed memory is kept by the allocator, so only the first build in a fresh process shows
    // the growth: run one size per process (--benchmark_filter) to read it.
    static long rssGrowth = -1;
    for (auto _ : state) {
        rssBefore = RssKiB();
        auto area = std::make_unique<QScrollArea>();
        area->resize(1000, 700);
        // Created without a parent; setWidget hands it to the area, and the row widgets are
        // reparented to it through the layouts, so resetting area frees all of them.
        auto* content = new QWidget;
        auto* vbox = new QVBoxLayout(content);
        vbox->setSpacing(0);
        vbox->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < rows; ++i) {
            auto* row = new QWidget;
            // 28 matches the template row height.
            row->setFixedHeight(28);
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(0);
            // A width of 0 leaves the label unfixed, like lblInfo, which has no width in kRow.
            auto label = [&](const char16_t* t, int w) {
                auto* l = new QLabel(QString::fromUtf16(t));
                if (w > 0) {
                    l->setFixedWidth(w);
                }
                h->addWidget(l);
            };
            auto button = [&](const char16_t* t, int w) {
                auto* b = new QPushButton(QString::fromUtf16(t));
                // 22 matches the button height in the template.
                b->setFixedSize(w, 22);
                h->addWidget(b);
            };
            label(u"20:00", 60);
            label(u"曼彻斯特联", 150);
            button(u"1.925", 70);
            label(u"半球/一球", 90);
            label(u"利物浦", 150);
            button(u"1.975", 70);
            label(u"3.40", 60);
            label(u"英超", 0);
            button(u"历史", 40);
            button(u"走势", 40);
            vbox->addWidget(row);
        }
        area->setWidget(content);
        // Lets the content take the area's width, as the list's rows do.
        area->setWidgetResizable(true);
        area->show();
        // repaint paints at once instead of waiting for a later paint event.
        area->repaint();
        Settle();
        rssAfter = RssKiB();
        if (rssGrowth < 0) {
            rssGrowth = rssAfter - rssBefore;
        }
        state.PauseTiming();
        area.reset();
        Settle();
        state.ResumeTiming();
    }
    state.counters["rss_growth_MiB"] = static_cast<double>(rssGrowth) / 1024.0;
    (void)rssAfter;
}

// The argument is the number of rows built per iteration.
BENCHMARK(BM_TemplateRows)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VirtualRows)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainQtRows)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
// Run at 5,000 rows only, enough for the list to scroll in either direction.
BENCHMARK(BM_VirtualWheelStep)->Arg(5000)->Unit(benchmark::kMillisecond);

// Loads what every window needs once per process (platform, style, the CJK font) so the
// memory figures count the rows, not the first window.
void WarmUp() {
    {
        // Each window sits in its own scope, so it is destroyed before any benchmark starts.
        CBenchDlg dlg;
        dlg.Create(nullptr, u"warm", 0, 0);
        auto* list = static_cast<CListUI*>(dlg.PM().FindControl(u"list"));
        CDialogBuilder builder;
        CControlUI* row = builder.Create(kRow, {}, nullptr, &dlg.PM(), list);
        // CJK text is set so the font for those glyphs is loaded here and not during a measured
        // build.
        static_cast<CContainerUI*>(row)->GetItemAt(1)->SetText(u"曼彻斯特联 1.925");
        dlg.ShowWindow(true, false);
        dlg.UpdateWindow();
    }
    {
        QScrollArea area;
        auto* l = new QLabel(QString::fromUtf16(u"曼彻斯特联 1.925"));
        area.setWidget(l);
        area.show();
        area.repaint();
        // A button is shown as well, so button styling is loaded before BM_PlainQtRows.
        QPushButton b(QString::fromUtf16(u"历史"));
        b.show();
        b.repaint();
    }
    Settle();
}

}  // namespace

int main(int argc, char** argv) {
    // Falls back to the offscreen platform only when the variable is unset, so a platform given by
    // the caller is kept.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    // Runs after the QApplication exists and before any benchmark, so the first benchmark's memory
    // figure does not include one-time loading.
    WarmUp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
