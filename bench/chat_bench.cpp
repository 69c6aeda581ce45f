// A chat of 2,000 messages: the time to add one more bubble (built from its template, sized to
// its text), scroll the list to it and show the window again.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <string>

#include "base/text.h"
#include "messages/chat_dlg.h"
#include "net/user_context.h"
#include "ui/message_box.h"

namespace {

using namespace ludora;

const char16_t* const kTexts[] = {
    u"您好, 请问有什么可以帮您?",
    u"我想问一下过关投注最多可以选几场比赛, 另外同一场比赛能不能在一次过关里选两个投注项目?",
    u"OK, thanks",
    u"https://example.invalid/a/very/long/unbroken/address/that/does/not/fit/on/one/line",
};

void Settle() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
    }
}

void BM_AddBubbleToLongChat(benchmark::State& state) {
    CIM0Dlg chat;
    chat.Create(nullptr, u"在线客服", 0, 0);
    chat.ShowWindow(true, false);
    Settle();
    const int existing = static_cast<int>(state.range(0));
    for (int i = 0; i < existing; ++i) {
        chat.AddBubble(i % 2 == 0 ? CIM0Dlg::Side::Agent : CIM0Dlg::Side::User, u"10:00",
                       kTexts[i % 4]);
    }
    chat.UpdateWindow();
    Settle();
    int i = 0;
    for (auto _ : state) {
        chat.AddBubble(i % 2 == 0 ? CIM0Dlg::Side::Agent : CIM0Dlg::Side::User, u"10:01",
                       kTexts[i % 4]);
        chat.UpdateWindow();
        ++i;
    }
    chat.Close(IDOK);
    Settle();
}

BENCHMARK(BM_AddBubbleToLongChat)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    CPaintManagerUI::SetResourcePath(u"" LUDORA_SKIN_DIR);
    SetMessageBoxHandler([](const MessageBoxRequest&) { return IDOK; });
    // The window's own poll goes to a host that is not listening and fails quietly.
    UserContext::Get().m_serverHost = u"127.0.0.1";
    UserContext::Get().m_userName = u"bench";
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
