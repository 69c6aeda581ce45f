// The peer market board from reply text to a shown tree: parsing a generated 4017 reply (200
// and 1,000 matches, five offers each on three outcomes, as bankers open them) and building
// the kind's tree from the parsed groups, which selects the first outcome and lists its offers.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <string>

#include "base/text.h"
#include "boards/peer_board.h"
#include "ui/list.h"
#include "ui/message_box.h"
#include "ui/window.h"

namespace {

using namespace ludora;

// Eight names taken in turn by i % 8, so match i and match i + 8 share an event.
const char* const kEvents[] = {"英格兰超级联赛", "西班牙甲级联赛", "意大利甲级联赛",
                               "德国甲级联赛",   "法国甲级联赛",   "中国超级联赛",
                               "日本职业联赛",   "欧洲冠军联赛"};
// Home is kTeams[i % 10] and away kTeams[(i + 3) % 10]; an offset of 3 is never a multiple of 10,
// so no match puts a team against itself.
const char* const kTeams[] = {"曼彻斯特联", "利物浦",   "阿森纳", "切尔西",     "皇家马德里",
                              "巴塞罗那",   "国际米兰", "AC米兰", "拜仁慕尼黑", "上海海港"};
// One name for each offer index k from 0 to 4, so every match has one offer from each of the five.
const char* const kBankers[] = {"WangDaZhuang", "Lucky88", "TigerLi", "ZhaoQian", "SunHK"};

// A 4017 reply of win/draw/lose markets: `matches` matches over eight events and three days,
// each with five offers spread over three selection codes.
std::u16string GeneratedReply(int matches) {
    // The number after "1|" is matches * 6, which equals the lines that follow: one match line and
    // five offer lines per match.
    std::string text = "1|" + std::to_string(matches * 6);
    // Offer ids run on across all matches, so no two offers in the reply share one.
    int offer = 500000;
    for (int i = 0; i < matches; ++i) {
        const std::string id = std::to_string(100000 + i);
        // Integer division spreads the matches over three consecutive days: with 200 matches, i
        // from 0 to 66 adds 0, 67 to 133 adds 1 and 134 to 199 adds 2.
        const int day = 46368 + (i * 3) / matches;
        // (i * 7) % 48 lies in 0..47, so the added fraction lies between 48/96 and 95/96; for i =
        // 1 it is 55/96 and std::to_string prints six decimals, giving "46368.572917".
        const std::string date = std::to_string(day + (48 + (i * 7) % 48) / 96.0);
        text += "\n" + id + "|" + date + "|0|" + kEvents[i % 8] + "|" + kTeams[i % 10] + "|" +
                kTeams[(i + 3) % 10];
        for (int k = 0; k < 5; ++k) {
            // k = 0..4 gives codes 1, 3, 4, 1, 3: codes 1 and 3 get two offers each and code 4
            // gets one.
            const int selection = k % 3 == 0 ? 1 : (k % 3 == 1 ? 3 : 4);
            // Offer k carries the amount 500 + 100k with ".00", the text "0.9" then k then "0",
            // for example "0.920" for k = 2, and 10k with ".00".
            text += "\n" + id + "|1|" + std::to_string(9000 + i) + "|" + std::to_string(offer++) +
                    "|" + std::to_string(selection) + "|" + std::to_string(500 + 100 * k) +
                    ".00|0.9" + std::to_string(k) + "0|" + std::to_string(10 * k) + ".00|" +
                    kBankers[k] + "|0";
        }
    }
    // The literals are UTF-8, and ParseReply takes UTF-16 text.
    return Utf8ToUtf16(text);
}

// Gives the board the three controls it is set up with; the names in the skin must match the
// lookups in BM_PeerBuildTree.
class CBenchHost : public WindowImplBase {
public:
    std::u16string GetSkinFile() override {
        return u"<Window size=\"1000,700\"><HorizontalLayout>"
               u"<TreeView name=\"treeViewWSP\" width=\"300\" vscrollbar=\"true\"/>"
               u"<VerticalLayout><List name=\"listWSP\" vscrollbar=\"true\">"
               u"<ListHeader height=\"26\"><ListHeaderItem text=\"时间\" width=\"64\"/>"
               u"<ListHeaderItem text=\"庄家\"/></ListHeader></List>"
               u"<Label name=\"lblWSPNoData\" visible=\"false\"/></VerticalLayout>"
               u"</HorizontalLayout></Window>";
    }
    LPCTSTR GetWindowClassName() const override { return u"CBenchHost"; }
    // Exposes the window's paint manager so the benchmark can find controls and force a layout.
    CPaintManagerUI& PM() { return m_PaintManager; }
    // The tree's selection reaches the board, as on the main window.
    void Notify(TNotifyUI& msg) override {
        // Only item selections are passed on, and only while a board is attached.
        if (board != nullptr && msg.sType == u"itemselect") {
            board->Notify(msg);
        }
        // The base still handles every message, including the ones passed to the board.
        WindowImplBase::Notify(msg);
    }
    // Not owned; BM_PeerBuildTree sets it to its stack board and clears it before that board goes
    // away.
    CPKWSP* board = nullptr;
};

// processEvents runs three times, so events posted while earlier ones are handled are also handled
// before the timing stops.
void Settle() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
    }
}

// A fresh board each iteration makes every parse start from empty groups; building the board falls
// inside the timed loop.
void BM_PeerParseReply(benchmark::State& state) {
    const std::u16string reply = GeneratedReply(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CPKWSP board;
        std::u16string error;
        benchmark::DoNotOptimize(board.ParseReply(reply, error));
        // Reading a parsed group keeps the parse from being optimized away.
        benchmark::DoNotOptimize(board.m_groups[1].data());
    }
    // Throughput is counted against the reply's GBK byte size, not its UTF-16 size.
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(Utf16ToGbk(reply).size()));
}

void BM_PeerBuildTree(benchmark::State& state) {
    CBenchHost host;
    host.Create(nullptr, u"bench", 0, 0);
    host.ShowWindow(true, false);
    Settle();
    CPKWSP board;
    host.board = &board;
    BoardSetup setup;
    setup.owner = host.GetHWND();
    setup.manager = &host.PM();
    // Pushed in this order; Setup receives them as a vector in the same order.
    for (const char16_t* name : {u"listWSP", u"treeViewWSP", u"lblWSPNoData"}) {
        setup.controls.push_back(host.PM().FindControl(name));
    }
    board.Setup(setup);
    // The window initialization the board would get from its window is sent by hand before the
    // reply is parsed.
    TNotifyUI init;
    init.sType = u"windowinit";
    board.Notify(init);
    std::u16string error;
    // Parsed once outside the loop, so each iteration times only building the tree and list from
    // the same groups, plus layout and paint.
    board.ParseReply(GeneratedReply(static_cast<int>(state.range(0))), error);
    for (auto _ : state) {
        board.BuildList();
        host.PM().UpdateLayout();
        host.UpdateWindow();
        Settle();
    }
    state.counters["nodes"] = static_cast<double>(board.m_pTree->GetCount());
    state.counters["offer_rows"] = static_cast<double>(board.m_pList->GetCount());
    // Detached before the board is destroyed, since the host outlives it and may still deliver
    // notifications.
    host.board = nullptr;
}

BENCHMARK(BM_PeerParseReply)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerBuildTree)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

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
