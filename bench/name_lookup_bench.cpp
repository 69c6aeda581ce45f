// Control lookup by name in a window of 50,000 controls (5,000 rows of ten), and the build of
// those rows from their template: the paint manager's name index against the tree walk,
// measured side by side in one run.
//
//   name_lookup_bench --benchmark_filter=Find     lookups (goal: 1 us or less with the index)
//   name_lookup_bench --benchmark_filter=Build    5,000 rows (the index may not slow it down)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <memory>
#include <string>

#include "ui/container.h"
#include "ui/dialog_builder.h"
#include "ui/list.h"
#include "ui/paint_manager.h"

namespace {

using namespace ludora;

constexpr int kRows = 5000;

// Six labels and four buttons, as a board row has.
const std::u16string kRow =
    u"<ListContainerElement height=\"28\">"
    u"<Label name=\"lblTime\" width=\"60\"/>"
    u"<Label name=\"lblHome\" width=\"150\"/>"
    u"<Button name=\"btnHome\" width=\"70\"/>"
    u"<Label name=\"lblLine\" width=\"90\"/>"
    u"<Label name=\"lblAway\" width=\"150\"/>"
    u"<Button name=\"btnAway\" width=\"70\"/>"
    u"<Label name=\"lblDraw\" width=\"60\"/>"
    u"<Label name=\"lblInfo\"/>"
    u"<Button name=\"btnHistory\" width=\"40\"/>"
    u"<Button name=\"btnTrend\" width=\"40\"/>"
    u"</ListContainerElement>";

// A window's tree on a bare manager: a title bar, the list of rows, and a status bar whose
// controls come last in tree order (the walk's worst case).
struct Window {
    explicit Window(NameLookup lookup) : pm(lookup) {
        auto* root = new CVerticalLayoutUI;
        pm.AttachDialog(root);
        auto* title = new CLabelUI;
        title->SetName(u"lblTitle");
        root->Add(title);
        list = new CListUI;
        list->SetName(u"list");
        root->Add(list);
        auto* status = new CHorizontalLayoutUI;
        root->Add(status);
        auto* clock = new CLabelUI;
        clock->SetName(u"lblClock");
        status->Add(clock);
    }
    void BuildRows(int rows) {
        CDialogBuilder builder;
        for (int i = 0; i < rows; ++i) {
            auto* row = static_cast<CContainerUI*>(builder.Create(kRow, {}, nullptr, &pm, list));
            row->GetItemAt(1)->SetText(u"曼彻斯特联");
            row->GetItemAt(4)->SetText(u"利物浦");
        }
    }
    CPaintManagerUI pm;
    CListUI* list = nullptr;
};

// What is looked up: a control after all the rows, the template name every row repeats, and a
// name no control has.
const char16_t* const kLookups[] = {u"lblClock", u"btnTrend", u"btnMissing"};

void FindInLargeWindow(benchmark::State& state, NameLookup lookup) {
    Window w(lookup);
    w.BuildRows(kRows);
    std::u16string_view name = kLookups[state.range(0)];
    for (auto _ : state) {
        benchmark::DoNotOptimize(w.pm.FindControl(name));
    }
    state.SetLabel(std::string(name.begin(), name.end()));
}

void BM_FindByIndex(benchmark::State& state) {
    FindInLargeWindow(state, NameLookup::Index);
}
void BM_FindByWalk(benchmark::State& state) {
    FindInLargeWindow(state, NameLookup::TreeWalk);
}

void BuildRows(benchmark::State& state, NameLookup lookup) {
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<Window>(lookup);
        state.ResumeTiming();
        w->BuildRows(kRows);
        benchmark::DoNotOptimize(w->pm.FindControl(u"lblClock"));
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
}

void BM_BuildRowsIndexed(benchmark::State& state) {
    BuildRows(state, NameLookup::Index);
}
void BM_BuildRowsWalked(benchmark::State& state) {
    BuildRows(state, NameLookup::TreeWalk);
}

BENCHMARK(BM_FindByIndex)->DenseRange(0, 2);
BENCHMARK(BM_FindByWalk)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
// Five runs each show the spread of the build figures.
BENCHMARK(BM_BuildRowsWalked)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_BuildRowsIndexed)->Unit(benchmark::kMillisecond)->Repetitions(5);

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
