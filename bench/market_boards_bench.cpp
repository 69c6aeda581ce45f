// Every single-match and outright board from reply text to a shown list, the handicap board
// among them as the yardstick: a generated reply of 1,000 or 5,000 matches in the shape the
// demo service writes for each board is parsed (reported per MiB of reply, so boards whose
// matches take more lines compare fairly), and the parsed board is built into a shown list.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "base/text.h"
#include "boards/correct_score_board.h"
#include "boards/handicap_board.h"
#include "boards/index_board.h"
#include "boards/odd_even_board.h"
#include "boards/outright_board.h"
#include "boards/over_under_board.h"
#include "boards/win_draw_lose_board.h"
#include "ui/list.h"
#include "ui/message_box.h"
#include "ui/window.h"

namespace {

using namespace ludora;

// The first eight events are football and cycle with the match index; `GeneratedReply` uses only
// indices 8 and 9, alternately, for the basketball board.
const char* const kEvents[] = {
    "英格兰超级联赛", "西班牙甲级联赛", "意大利甲级联赛", "德国甲级联赛", "法国甲级联赛",
    "中国超级联赛",   "日本职业联赛",   "欧洲冠军联赛",   "NBA",          "CBA"};
const char* const kTeams[] = {"曼彻斯特联", "利物浦",   "阿森纳", "切尔西",     "皇家马德里",
                              "巴塞罗那",   "国际米兰", "AC米兰", "拜仁慕尼黑", "上海海港"};

// Each enumerator is passed as the benchmark's first argument, and `Boards` walks from `kHandicap`
// to `kIndex` in this order, so a new board goes before `kIndex` or it is left out.
enum Board { kHandicap, kOverUnder, kWinDrawLose, kOddEven, kCorrectScore, kOutright, kIndex };

// A reply of `matches` matches of one board over ten events and three days, kick-off on the
// quarter hours from 12:00. The sport is the board's (the over/under board reads football).
std::u16string GeneratedReply(Board board, int matches) {
    // The reply opens with a status field and the match count, then one line per match and its
    // odds lines.
    std::string text = "1|" + std::to_string(matches);
    // Only the odd/even board is basketball, which changes both the sport field (9 rather than 1)
    // and the events.
    const bool basketball = board == kOddEven;
    for (int i = 0; i < matches; ++i) {
        const std::string id = std::to_string(100000 + i);
        // `(i * 3) / matches` spreads the matches over three days. For 1,000 matches, i=500 gives
        // 1500/1000 = 1, the second day.
        const int day = 46368 + (i * 3) / matches;
        // The fraction runs from 48/96 to 95/96 of a day in quarter hours. For i=1 it is (48+7)/96
        // = 55/96, which is 13:45.
        const std::string date = std::to_string(day + (48 + (i * 7) % 48) / 96.0);
        std::string event = kEvents[basketball ? 8 + i % 2 : i % 8];
        if (board == kOutright) {
            event = "总冠军";
        } else if (board == kIndex) {
            event = "股票指数";
        }
        // The match line holds id, sport, event, date, 0, home team, away team, a flag set on
        // every seventh match, and 1.
        text += "\n" + id + "|" + (basketball ? "9" : "1") + "|" + event + "|" + date + "|0|" +
                kTeams[i % 10] + "|" + kTeams[(i + 3) % 10] + "|" + (i % 7 == 0 ? "1" : "0") + "|1";
        // Appends one odds line for the current match. Its odds id `2000000 + 8 * i + n` stays
        // unique across matches because every board uses n below 8, at most 6.
        const auto odds = [&](const std::string& kind, int n, const std::string& selection,
                              const std::string& net, const std::string& sum) {
            text += "\n" + id + "|" + kind + "|0|" + std::to_string(2000000 + 8 * i + n) + "|" +
                    selection + "|" + net + "|" + sum + "|0|0|0";
        };
        const std::string digit = std::to_string(i % 10);
        switch (board) {
            case kHandicap: {
                // The handicap code runs 1 to 12, and the second line carries the same code
                // negated.
                const std::string code = std::to_string(1 + i % 12);
                odds("0", 0, code, "0.9" + digit, "190");
                odds("0", 1, "-" + code, "0.8" + digit, "190");
                break;
            }
            case kOverUnder: {
                const std::string line = std::to_string(9 + i % 8);
                odds("3", 0, line, "0.9" + digit, "190");
                odds("3", 1, "-" + line, "0.8" + digit, "190");
                break;
            }
            case kWinDrawLose:
                for (int k = 0; k < 6; ++k) {
                    // The selection codes are written in this order and not sorted.
                    static const char* const kCodes[] = {"1", "2", "4", "3", "5", "6"};
                    odds("1", k, kCodes[k], std::to_string(1 + k) + ".2" + digit, "0");
                }
                break;
            case kOddEven:
                odds("7", 0, "1", "0.9" + digit, "0");
                odds("7", 1, "2", "0.8" + digit, "0");
                break;
            case kCorrectScore:
                for (int k = 1; k <= 6; ++k) {
                    odds("2", k, std::to_string(k), std::to_string(5 + k) + ".5", "0");
                }
                break;
            case kOutright:
            case kIndex:
                for (int k = 1; k <= 4; ++k) {
                    odds("1", k, std::to_string(k), std::to_string(3 + k) + ".5", "0");
                }
                break;
        }
    }
    return Utf8ToUtf16(text);
}

// Returns a new, empty board of the asked kind. Only the handicap and over/under boards get a
// sport filter. A value outside the enum falls through to nullptr.
std::unique_ptr<CPKBase> MakeBoard(Board board) {
    switch (board) {
        case kHandicap: {
            auto b = std::make_unique<CPKRQP>();
            b->m_sportFilter = kSportFootball;
            return b;
        }
        case kOverUnder: {
            auto b = std::make_unique<CPKDXQ>();
            b->m_sportFilter = kSportFootball;
            return b;
        }
        case kWinDrawLose:
            return std::make_unique<CPKSPF>();
        case kOddEven:
            return std::make_unique<CPKDSS>();
        case kCorrectScore:
            return std::make_unique<CPKBFP>();
        case kOutright:
            return std::make_unique<CPKGJ>();
        case kIndex:
            return std::make_unique<CPKZS>();
    }
    return nullptr;
}

// A window whose inline skin holds a single list named "list", for the board to fill. `PM` exposes
// its paint manager so the benchmark can find that list.
class CBenchHost : public WindowImplBase {
public:
    std::u16string GetSkinFile() override {
        return u"<Window size=\"1000,700\"><VerticalLayout><List name=\"list\" "
               u"vscrollbar=\"true\"><ListHeader height=\"26\"><ListHeaderItem text=\"时间\" "
               u"width=\"64\"/><ListHeaderItem text=\"主队\"/></ListHeader></List>"
               u"</VerticalLayout></Window>";
    }
    LPCTSTR GetWindowClassName() const override { return u"CBenchHost"; }
    CPaintManagerUI& PM() { return m_PaintManager; }
};

// Runs queued Qt events three times so that showing, layout and painting have taken place before
// the next step or timing.
void Settle() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
    }
}

// A fresh board each iteration means every parse starts empty. `matches` is recounted each time
// and keeps the last parse's figure.
void BM_Parse(benchmark::State& state) {
    const auto board = static_cast<Board>(state.range(0));
    const std::u16string reply = GeneratedReply(board, static_cast<int>(state.range(1)));
    std::size_t matches = 0;
    for (auto _ : state) {
        std::unique_ptr<CPKBase> b = MakeBoard(board);
        std::u16string error;
        benchmark::DoNotOptimize(b->ParseReply(reply, error));
        matches = 0;
        for (const EventSection& s : b->m_sections) {
            matches += s.matches.size();
        }
    }
    // Bytes are counted in GBK, the reply's encoding on the wire, and not in the UTF-16 string
    // that is parsed.
    const auto bytes = static_cast<std::int64_t>(Utf16ToGbk(reply).size());
    state.SetBytesProcessed(state.iterations() * bytes);
    // An iteration-invariant rate is bytes in MiB times iterations over time, and `kInvert` turns
    // that into seconds per MiB. A 2 MiB reply parsed in 10 ms reports 0.005.
    state.counters["s_per_MiB"] = benchmark::Counter(
        static_cast<double>(bytes) / (1024.0 * 1024.0),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["matches"] = static_cast<double>(matches);
}

// The window is shown and the reply parsed once, outside the loop. Each iteration rebuilds the
// list from the same parsed board, and the timing includes layout, painting and event processing.
void BM_BuildList(benchmark::State& state) {
    const auto board = static_cast<Board>(state.range(0));
    CBenchHost host;
    host.Create(nullptr, u"bench", 0, 0);
    host.ShowWindow(true, false);
    Settle();
    std::unique_ptr<CPKBase> b = MakeBoard(board);
    BoardSetup setup;
    setup.owner = host.GetHWND();
    setup.controls = {host.PM().FindControl(u"list")};
    b->Setup(setup);
    std::u16string error;
    b->ParseReply(GeneratedReply(board, static_cast<int>(state.range(1))), error);
    for (auto _ : state) {
        b->BuildList();
        host.PM().UpdateLayout();
        host.UpdateWindow();
        Settle();
    }
    state.counters["rows"] = static_cast<double>(b->m_pList->GetCount());
}

// Registers all seven boards at 1,000 and 5,000 matches, fourteen argument pairs in all.
void Boards(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"board", "matches"});
    for (int board = kHandicap; board <= kIndex; ++board) {
        for (int matches : {1000, 5000}) {
            bench->Args({board, matches});
        }
    }
}

BENCHMARK(BM_Parse)->Apply(Boards)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildList)->Apply(Boards)->Unit(benchmark::kMillisecond);

}  // namespace

// Qt runs offscreen unless a platform is already set. Every message box is answered IDOK at once,
// so none can block a benchmark.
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
