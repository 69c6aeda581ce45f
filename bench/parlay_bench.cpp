// The parlay board: a generated parlay market reply (every match with its handicap pair and the
// other markets after it, as the demo service writes them) parsed and shown in one go, and the
// recomputation of every type offered for a card after a stake or a pick changes.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/text.h"
#include "boards/parlay_board.h"
#include "ui/list.h"
#include "ui/message_box.h"
#include "ui/window.h"

namespace {

using namespace ludora;

const char* const kEvents[] = {"英格兰超级联赛", "西班牙甲级联赛", "意大利甲级联赛", "NBA", "CBA"};

std::string Line(const std::string& id, int kind, int betId, int selection, const char* odds,
                 int sum) {
    return "\n" + id + "|" + std::to_string(kind) + "|0|" + std::to_string(betId) + "|" +
           std::to_string(selection) + "|" + odds + "|" + std::to_string(sum) + "|0|0|0";
}

// A 4027 reply for the parlay board: per match the match line, the handicap pair, an
// over/under pair, six win/draw/lose lines and an odd/even pair.
std::u16string GeneratedReply(int matches) {
    std::string text = "1|";
    int bet = 3000000;
    for (int i = 0; i < matches; ++i) {
        const std::string id = std::to_string(100000 + i);
        const std::string date = std::to_string(46368 + (i * 3) / matches + (48 + i % 48) / 96.0);
        text += "\n" + id + "|" + (i % 5 >= 3 ? "9" : "1") + "|" + kEvents[i % 5] + "|" + date +
                "|0|主队" + std::to_string(i) + "|客队" + std::to_string(i) + "|0|1";
        text += Line(id, 0, bet++, 1 + i % 12, "0.90", 190);
        text += Line(id, 0, bet++, -(1 + i % 12), "0.85", 0);
        text += Line(id, 3, bet++, 9, "0.88", 190);
        text += Line(id, 3, bet++, -9, "0.92", 0);
        for (int s : {1, 2, 4, 3, 5, 6}) {
            text += Line(id, 1, bet++, s, "1.5", 0);
        }
        text += Line(id, 7, bet++, 1, "0.9", 190);
        text += Line(id, 7, bet++, 2, "0.9", 0);
    }
    return Utf8ToUtf16(text);
}

class CBenchHost : public WindowImplBase {
public:
    std::u16string GetSkinFile() override {
        return u"<Window size=\"1000,700\"><HorizontalLayout><List name=\"listGG\" "
               u"vscrollbar=\"true\"><ListHeader height=\"26\"><ListHeaderItem text=\"时间\" "
               u"width=\"64\"/><ListHeaderItem text=\"主队\"/></ListHeader></List>"
               u"<VerticalLayout width=\"300\"><List name=\"listSelectedMatches\"/>"
               u"<List name=\"listGGInput\" height=\"200\"/></VerticalLayout>"
               u"</HorizontalLayout></Window>";
    }
    LPCTSTR GetWindowClassName() const override { return u"CBenchHost"; }
    CPaintManagerUI& PM() { return m_PaintManager; }
};

void Settle() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
    }
}

// Parse and build of one refresh, with a card of ten picks checked against the reply.
void BM_ParseAndShow(benchmark::State& state) {
    CBenchHost host;
    host.Create(nullptr, u"bench", 0, 0);
    host.ShowWindow(true, false);
    Settle();
    CPKGG board;
    BoardSetup setup;
    setup.owner = host.GetHWND();
    setup.controls = {host.PM().FindControl(u"listGG"),
                      host.PM().FindControl(u"listSelectedMatches"),
                      host.PM().FindControl(u"listGGInput")};
    board.Setup(setup);
    const std::u16string reply = GeneratedReply(static_cast<int>(state.range(0)));
    std::u16string error;
    board.ParseReply(reply, error);
    for (std::size_t m = 0; m < 10; ++m) {
        const MatchOdds& match = board.m_sections[m % board.m_sections.size()].matches[m / 5];
        BetCardEntry pick;
        pick.matchId = match.matchId;
        pick.betKind = u"0";
        pick.selectionValue = match.Slot(1);
        pick.betItemId = match.Slot(2);
        pick.displayedOdds = match.Slot(4);
        pick.netOdds = match.Slot(3);
        board.m_betCard.push_back(pick);
    }
    for (auto _ : state) {
        for (BetCardEntry& e : board.m_betCard) {
            e.present = 0;
        }
        board.m_sections.clear();
        board.m_allEvents.clear();
        board.m_pList->RemoveAll();
        benchmark::DoNotOptimize(board.ParseReply(reply, error));
        board.BuildList();
        host.PM().UpdateLayout();
        host.UpdateWindow();
        Settle();
    }
    state.counters["rows"] = static_cast<double>(board.m_pList->GetCount());
    state.counters["picks"] = static_cast<double>(board.m_betCard.size());
}

// Every type offered for a card of `legs` picks, as the bet button and a changed stake need.
void BM_AllTypesOfACard(benchmark::State& state) {
    const int legs = static_cast<int>(state.range(0));
    std::vector<BetCardEntry> card(static_cast<std::size_t>(legs));
    for (int i = 0; i < legs; ++i) {
        card[static_cast<std::size_t>(i)].displayedOdds = Format("%.3f", 1.8 + 0.05 * i);
    }
    for (auto _ : state) {
        float sum = 0.0f;
        for (const ParlayOffer& offer : ParlayOffers()) {
            if (offer.legs == legs) {
                sum += ComputeParlay(card, offer, 100)->maxPayout;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}

// A pick of a full card replaced on the board: the pick goes, another takes its place, the
// card and stake lists are rebuilt and the figures of every type offered are computed again.
void BM_PickChangeOnAFullCard(benchmark::State& state) {
    CBenchHost host;
    host.Create(nullptr, u"bench", 0, 0);
    host.ShowWindow(true, false);
    Settle();
    CPKGG board;
    BoardSetup setup;
    setup.owner = host.GetHWND();
    setup.controls = {host.PM().FindControl(u"listGG"),
                      host.PM().FindControl(u"listSelectedMatches"),
                      host.PM().FindControl(u"listGGInput")};
    board.Setup(setup);
    const auto pick = [](int i) {
        BetCardEntry e;
        e.matchId = Format("%d", 100000 + i);
        e.sportCode = u"1";
        e.matchTitle = Format("主队%d vs 客队%d", i, i);
        e.betKind = u"0";
        e.selectionValue = u"3";
        e.selectionText = Format("主队%d (半球)", i);
        e.betItemId = Format("%d", 3000000 + i);
        e.displayedOdds = Format("%.3f", 1.8 + 0.05 * i);
        e.netOdds = Format("%.3f", 0.8 + 0.05 * i);
        return e;
    };
    for (int i = 0; i < 10; ++i) {
        board.AddToBetCard(pick(i));
    }
    int next = 10;
    for (auto _ : state) {
        board.m_betCard.pop_back();
        board.AddToBetCard(pick(next));
        next = next == 10 ? 11 : 10;
        float sum = 0.0f;
        for (const ParlayOffer& offer : ParlayOffers()) {
            if (static_cast<std::size_t>(offer.legs) == board.m_betCard.size()) {
                sum += board.ComputeParlayType(offer.code, 100)->maxPayout;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["rows"] = static_cast<double>(board.m_pCardList->GetCount());
}

BENCHMARK(BM_ParseAndShow)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllTypesOfACard)->Arg(6)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PickChangeOnAFullCard)->Unit(benchmark::kMicrosecond);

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
