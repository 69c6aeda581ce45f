// The bet records dialog with a heavy user's week: a reply of 5,000 settled single bets (text
// rows) and one of 5,000 settled parlays with two legs each (rows from the item layout), each
// parsed into its list and shown; then switching between the two filled pages.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <string>

#include "base/text.h"
#include "records/bet_record_dlg.h"
#include "ui/message_box.h"
#include "ui/window.h"

namespace {

using namespace ludora;

const char* const kTeams[] = {"曼彻斯特联", "利物浦",   "阿森纳", "切尔西",     "皇家马德里",
                              "巴塞罗那",   "国际米兰", "AC米兰", "拜仁慕尼黑", "上海海港"};

std::string Field(int i) {
    return std::to_string(i);
}

// Appends one reply line: a line break, then the fields joined by "|". Built by appending
// only, which keeps the release build's string warnings quiet.
void AddLine(std::string& text, std::initializer_list<std::string> fields) {
    text += '\n';
    bool first = true;
    for (const std::string& field : fields) {
        if (!first) {
            text += '|';
        }
        text += field;
        first = false;
    }
}

std::string Money(int yuan) {
    std::string text = Field(yuan);
    text += ".00";
    return text;
}

// 4015: twenty fields a bet, over a week.
std::u16string SettledSingles(int bets) {
    std::string text = "1|";
    text += Field(bets);
    for (int i = 0; i < bets; ++i) {
        const std::string date = std::to_string(46360 + (i * 7.0) / bets);
        const int stake = 10 + i % 500;
        std::string odds = "0.9";
        odds += Field(i % 10);
        std::string score = Field(i % 4);
        score += ':';
        score += Field(i % 3);
        AddLine(text, {Field(700000 + i),
                       "demo",
                       Money(stake),
                       Money(i % 3 == 0 ? 0 : 19 + i % 500),
                       date,
                       "网上",
                       Field(90000 + i),
                       Money(i % 3 == 0 ? -stake : stake),
                       i % 17 == 0 ? "1" : "0",
                       "英格兰超级联赛",
                       "1",
                       date,
                       kTeams[i % 10],
                       kTeams[(i + 3) % 10],
                       "0",
                       "0",
                       Field(i % 4),
                       Field(1 + i % 3),
                       odds,
                       score});
    }
    return Utf8ToUtf16(text);
}

// 4030: a header of nine fields and two legs of twelve per parlay.
std::u16string SettledParlays(int parlays) {
    std::string text = "1|";
    text += Field(parlays);
    for (int i = 0; i < parlays; ++i) {
        const std::string date = std::to_string(46360 + (i * 7.0) / parlays);
        const std::string id = Field(800000 + i);
        AddLine(text, {id, "2", "10.00", "3", date, "网上", Money(i % 2 == 0 ? 0 : 35),
                       Money(i % 2 == 0 ? -30 : 5), "0"});
        for (int leg = 0; leg < 2; ++leg) {
            std::string odds = "0.8";
            odds += Field(leg);
            AddLine(text,
                    {id, Field(90000 + i + leg), "1", "英格兰超级联赛", kTeams[(i + leg) % 10],
                     kTeams[(i + leg + 5) % 10], date, Field(500000 + i), "1", "1", odds, "2:1"});
        }
    }
    return Utf8ToUtf16(text);
}

void Settle() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
    }
}

class Host {
public:
    Host() {
        m_dialog.Create(nullptr, u"投注记录", UI_WNDSTYLE_DIALOG, 0);
        m_dialog.ShowWindow(true, false);
        Settle();
        CPaintManagerUI& pm = m_dialog.GetPaintManager();
        const auto& places = RecordListPlaces();
        for (std::size_t page = 0; page < places.size(); ++page) {
            RecordListSetup setup;
            setup.owner = m_dialog.GetHWND();
            setup.list = dynamic_cast<CListUI*>(pm.FindControl(places[page].listName));
            setup.summary = pm.FindControl(u"lblSum");
            m_dialog.ListAt(page).Setup(setup);
        }
    }
    ~Host() { m_dialog.Close(IDOK); }
    CBetRecordDlg& Dialog() { return m_dialog; }
    // Parses into the page's list (emptied first, as a query does), selects the page, paints.
    void Show(std::size_t page, const std::u16string& reply) {
        CBRBase& list = m_dialog.ListAt(page);
        list.List()->RemoveAll();
        std::u16string error;
        list.ParseReply(reply, error);
        if (auto* tabs =
                dynamic_cast<CTabLayoutUI*>(m_dialog.GetPaintManager().FindControl(u"tabBR"))) {
            tabs->SelectItem(static_cast<int>(page));
        }
        m_dialog.GetPaintManager().UpdateLayout();
        m_dialog.UpdateWindow();
        Settle();
    }

private:
    CBetRecordDlg m_dialog;
};

void BM_ParseAndShow(benchmark::State& state) {
    Host host;
    const bool parlays = state.range(0) == 1;
    const std::u16string reply = parlays ? SettledParlays(5000) : SettledSingles(5000);
    const std::size_t page = parlays ? 3 : 1;
    for (auto _ : state) {
        host.Show(page, reply);
    }
    state.counters["rows"] = static_cast<double>(host.Dialog().ListAt(page).List()->GetCount());
    state.SetLabel(parlays ? "settled parlays" : "settled singles");
}

// A click on the other tab button: both lists are fresh, so nothing is asked again.
void BM_SwitchFilledPages(benchmark::State& state) {
    SetRecordsClock([] { return std::int64_t{60}; });
    Host host;
    host.Show(1, SettledSingles(5000));
    host.Show(3, SettledParlays(5000));
    CBetRecordDlg& dlg = host.Dialog();
    CControlUI* buttons[] = {dlg.GetPaintManager().FindControl(u"btnYJDS"),
                             dlg.GetPaintManager().FindControl(u"btnYJGG")};
    int next = 0;
    for (auto _ : state) {
        TNotifyUI msg;
        msg.sType = u"click";
        msg.pSender = buttons[next];
        dlg.Notify(msg);
        dlg.GetPaintManager().UpdateLayout();
        dlg.UpdateWindow();
        Settle();
        next = 1 - next;
    }
    SetRecordsClock(nullptr);
}

BENCHMARK(BM_ParseAndShow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchFilledPages)->Unit(benchmark::kMillisecond);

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
