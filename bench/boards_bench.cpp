// The handicap board from reply text to a shown list: parsing a generated market list reply
// (1,000 and 5,000 matches, as the demo service writes them) and showing the parsed sections
// in the list (its rows are virtual: controls for the rows in view only), measured separately
// and together; one wheel step on the shown board (layout and paint); and what a shown
// 5,000-match board adds to the process's memory. Parsing is measured twice: with the kick-off
// times known from an earlier parse, as on every refresh, and with none known, as on the first.
// From the bytes as they arrive, GBK decode + split + parse is measured beside a bare iconv
// decode of the same bytes and the program's own decode alone, so the ratios are read off one
// run.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <unistd.h>

#include <QApplication>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "base/text.h"
#include "boards/handicap_board.h"
#include "ui/list.h"
#include "ui/message_box.h"
#include "ui/window.h"

namespace {

using namespace ludora;

const char* const kEvents[] = {
    "英格兰超级联赛", "西班牙甲级联赛", "意大利甲级联赛", "德国甲级联赛", "法国甲级联赛",
    "中国超级联赛",   "日本职业联赛",   "欧洲冠军联赛",   "NBA",          "CBA"};
const char* const kTeams[] = {"曼彻斯特联", "利物浦",   "阿森纳", "切尔西",     "皇家马德里",
                              "巴塞罗那",   "国际米兰", "AC米兰", "拜仁慕尼黑", "上海海港"};

// A 4027 reply of `matches` handicap matches over ten events and three days, kick-off on the
// quarter hours from 12:00 as real fixtures are; two in ten matches are basketball and every
// seventh is on neutral ground.
std::u16string GeneratedReply(int matches) {
    std::string text = "1|" + std::to_string(matches * 3);
    for (int i = 0; i < matches; ++i) {
        const std::string id = std::to_string(100000 + i);
        const bool basketball = i % 10 == 8 || i % 10 == 9;
        const int day = 46368 + (i * 3) / matches;
        const std::string date = std::to_string(day + (48 + (i * 7) % 48) / 96.0);
        text += "\n" + id + "|" + (basketball ? "9" : "1") + "|" + kEvents[i % 10] + "|" + date +
                "|0|" + kTeams[i % 10] + "|" + kTeams[(i + 3) % 10] + "|" +
                (i % 7 == 0 ? "1" : "0") + "|1";
        const int code = 1 + i % 12;
        text += "\n" + id + "|0|0|" + std::to_string(2000000 + 2 * i) + "|" + std::to_string(code) +
                "|0.9" + std::to_string(i % 10) + "|190|0|0|0";
        text += "\n" + id + "|0|0|" + std::to_string(2000001 + 2 * i) + "|-" +
                std::to_string(code) + "|0.8" + std::to_string(i % 10) + "|190|0|0|0";
    }
    return Utf8ToUtf16(text);
}

class CBenchHost : public WindowImplBase {
public:
    std::u16string GetSkinFile() override {
        return u"<Window size=\"1000,700\"><VerticalLayout><List name=\"listZQRQP\" "
               u"vscrollbar=\"true\"><ListHeader height=\"26\"><ListHeaderItem text=\"时间\" "
               u"width=\"64\"/><ListHeaderItem text=\"主队\"/></ListHeader></List>"
               u"</VerticalLayout></Window>";
    }
    LPCTSTR GetWindowClassName() const override { return u"CBenchHost"; }
    CPaintManagerUI& PM() { return m_PaintManager; }
};

void Settle() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
    }
}

// Bytes of the reply as it arrives (GBK: two per Chinese character, like the UTF-16 form),
// as a rate and as the time per MiB the board's target is stated in.
void CountBytes(benchmark::State& state, const std::u16string& reply) {
    const auto bytes = static_cast<std::int64_t>(Utf16ToGbk(reply).size());
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["s_per_MiB"] = benchmark::Counter(
        static_cast<double>(bytes) / (1024.0 * 1024.0),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The periodic refresh: the kick-off times were converted by an earlier parse.
void BM_ParseReply(benchmark::State& state) {
    const std::u16string reply = GeneratedReply(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CPKRQP board;
        std::u16string error;
        benchmark::DoNotOptimize(board.ParseReply(reply, error));
        benchmark::DoNotOptimize(board.m_sections.data());
    }
    CountBytes(state, reply);
}

// The first parse of the session: every kick-off time is converted by the C library.
void BM_ParseReplyNewTimes(benchmark::State& state) {
    const std::u16string reply = GeneratedReply(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        StartTimes::Forget();
        state.ResumeTiming();
        CPKRQP board;
        std::u16string error;
        benchmark::DoNotOptimize(board.ParseReply(reply, error));
        benchmark::DoNotOptimize(board.m_sections.data());
    }
    CountBytes(state, reply);
}

// A refresh from the bytes as they arrive: GBK decoded, split into lines and fields, parsed.
void BM_DecodeAndParse(benchmark::State& state) {
    const std::u16string reply = GeneratedReply(static_cast<int>(state.range(0)));
    const std::string bytes = Utf16ToGbk(reply);
    for (auto _ : state) {
        const std::u16string text = GbkToUtf16(bytes);
        CPKRQP board;
        std::u16string error;
        benchmark::DoNotOptimize(board.ParseReply(text, error));
        benchmark::DoNotOptimize(board.m_sections.data());
    }
    CountBytes(state, reply);
}

// The program's table decode of the same bytes, nothing else.
void BM_DecodeOnly(benchmark::State& state) {
    const std::u16string reply = GeneratedReply(static_cast<int>(state.range(0)));
    const std::string bytes = Utf16ToGbk(reply);
    for (auto _ : state) {
        const std::u16string text = GbkToUtf16(bytes);
        benchmark::DoNotOptimize(text.data());
    }
    CountBytes(state, reply);
}

// Decodes `bytes` into `out` (sized for them); the number of code units, or -1 on an error.
std::ptrdiff_t IconvInto(iconv_t cd, std::string& bytes, std::u16string& out) {
    char* in = bytes.data();
    std::size_t inLeft = bytes.size();
    auto* to = reinterpret_cast<char*>(out.data());
    std::size_t outLeft = out.size() * sizeof(char16_t);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1)) {
        return -1;
    }
    return static_cast<std::ptrdiff_t>(out.size() - outLeft / sizeof(char16_t));
}

// The C library's converter on the same bytes into a buffer made once: the least a decode
// costs. It must give the text the table decode gives, or the two would not be the same work.
void BM_IconvDecode(benchmark::State& state) {
    const std::u16string reply = GeneratedReply(static_cast<int>(state.range(0)));
    std::string bytes = Utf16ToGbk(reply);
    iconv_t cd = iconv_open("UTF-16LE", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("no GBK converter");
        return;
    }
    std::u16string out(bytes.size(), u'\0');
    const std::ptrdiff_t units = IconvInto(cd, bytes, out);
    if (units < 0 || std::u16string_view(out.data(), static_cast<std::size_t>(units)) != reply) {
        state.SkipWithError("iconv and the table decode disagree");
    } else {
        for (auto _ : state) {
            benchmark::DoNotOptimize(IconvInto(cd, bytes, out));
            benchmark::DoNotOptimize(out.data());
        }
        CountBytes(state, reply);
    }
    iconv_close(cd);
}

// A shown board window with the handicap board set up on its list.
struct ShownBoard {
    ShownBoard() {
        host.Create(nullptr, u"bench", 0, 0);
        host.ShowWindow(true, false);
        Settle();
        BoardSetup setup;
        setup.owner = host.GetHWND();
        setup.controls = {host.PM().FindControl(u"listZQRQP")};
        board.Setup(setup);
    }
    ~ShownBoard() { host.Close(IDOK); }
    // Builds the list from the sections and paints it.
    void Show() {
        board.BuildList();
        host.UpdateWindow();
        Settle();
    }
    CBenchHost host;
    CPKRQP board;
};

long RssKiB() {
    long pages = 0;
    long rss = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &rss) != 2) {
            rss = 0;
        }
        std::fclose(f);
    }
    return rss * (sysconf(_SC_PAGESIZE) / 1024);
}

// The rows shown from sections already parsed: list, layout, paint.
void BM_BuildList(benchmark::State& state) {
    ShownBoard shown;
    std::u16string error;
    shown.board.ParseReply(GeneratedReply(static_cast<int>(state.range(0))), error);
    for (auto _ : state) {
        shown.Show();
    }
    state.counters["rows"] = static_cast<double>(shown.board.m_pList->GetCount());
    state.counters["controls"] = static_cast<double>(shown.board.m_pList->GetList()->GetCount());
}

// A refresh from the reply text to the painted list: parse, then the rows shown.
void BM_ParseAndShow(benchmark::State& state) {
    ShownBoard shown;
    const std::u16string reply = GeneratedReply(static_cast<int>(state.range(0)));
    std::u16string error;
    shown.board.ParseReply(reply, error);  // the kick-off times known, as on every refresh
    for (auto _ : state) {
        shown.board.m_sections.clear();
        shown.board.m_allEvents.clear();
        shown.board.m_pList->RemoveAll();
        benchmark::DoNotOptimize(shown.board.ParseReply(reply, error));
        shown.Show();
    }
    state.counters["rows"] = static_cast<double>(shown.board.m_pList->GetCount());
}

// One wheel step over the middle of a shown board: the rows bound anew, laid out and painted.
// The steps go down the list and, at its end, back up.
void BM_WheelStep(benchmark::State& state) {
    ShownBoard shown;
    std::u16string error;
    shown.board.ParseReply(GeneratedReply(static_cast<int>(state.range(0))), error);
    shown.Show();
    CListUI* list = shown.board.m_pList;
    const RECT body = list->GetList()->GetPos();
    const POINT mid{(body.left + body.right) / 2, (body.top + body.bottom) / 2};
    WPARAM up = 0;
    for (auto _ : state) {
        const int before = list->GetList()->GetScrollPos();
        shown.host.PM().HandleEvent(UIEVENT_SCROLLWHEEL, mid, up);
        shown.host.UpdateWindow();
        if (list->GetList()->GetScrollPos() == before) {
            up = 1 - up;
        }
    }
    state.counters["rows"] = static_cast<double>(list->GetCount());
}

// One key typed into the search box of a shown board: the rows arranged again from the
// parsed sections (a tenth of the matches found, then all of them again) and painted.
void BM_SearchKeystroke(benchmark::State& state) {
    ShownBoard shown;
    std::u16string error;
    shown.board.ParseReply(GeneratedReply(static_cast<int>(state.range(0))), error);
    shown.Show();
    bool narrowed = false;
    for (auto _ : state) {
        narrowed = !narrowed;
        shown.board.SetSearch(narrowed ? u"阿森" : u"");
        shown.host.UpdateWindow();
    }
    state.counters["rows"] = static_cast<double>(shown.board.m_pList->GetCount());
}

// What a shown board of parsed matches adds to the process: the first build in a fresh
// process (freed memory stays with the allocator, so run it alone with --benchmark_filter).
void BM_MemoryGrowth(benchmark::State& state) {
    const std::u16string reply = GeneratedReply(static_cast<int>(state.range(0)));
    static long growth = -1;
    for (auto _ : state) {
        state.PauseTiming();
        Settle();
        const long before = RssKiB();
        state.ResumeTiming();
        {
            ShownBoard shown;
            std::u16string error;
            shown.board.ParseReply(reply, error);
            shown.Show();
            if (growth < 0) {
                growth = RssKiB() - before;
            }
            state.PauseTiming();
        }
        Settle();
        state.ResumeTiming();
    }
    state.counters["rss_growth_MiB"] = static_cast<double>(growth) / 1024.0;
}

BENCHMARK(BM_ParseReply)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseReplyNewTimes)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAndParse)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOnly)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconvDecode)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildList)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndShow)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WheelStep)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystroke)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryGrowth)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    CPaintManagerUI::SetResourcePath(u"" LUDORA_SKIN_DIR);
    SetMessageBoxHandler([](const MessageBoxRequest&) { return IDOK; });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
