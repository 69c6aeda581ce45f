// The client over a distant link: the demo service behind a relay that adds 50 ms each way (a
// round trip of 100 ms, a user some way from the operator), the real windows offscreen. One
// iteration is a whole session from a cold start (no kept connection): the login button
// pressed until the main window shows its first board filled; a switch to each of the other
// ten boards; a single bet from OK until "投注成功"; the bet records. Reported in round trips
// of 100 ms (wall time, so a loaded machine shows in them) and as the number of connections
// the session opened at the relay. The private-message window, where the login opens it, is
// closed by the driver at once.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "access/net_wait.h"
#include "app/board_table.h"
#include "app/login_dialog.h"
#include "app/ludora_app.h"
#include "app/main_window.h"
#include "base/text.h"
#include "net/http_task.h"
#include "net/slow_link.h"
#include "net/test_server.h"
#include "net/user_context.h"
#include "server/demo_server.h"
#include "support/ui/message_box_recorder.h"
#include "support/ui/modal_driver.h"
#include "ui/application.h"
#include "ui/list.h"

namespace {

using namespace ludora;
using Clock = std::chrono::steady_clock;
constexpr auto kOneWay = std::chrono::milliseconds(50);
constexpr double kRoundTripMs = 100.0;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Service {
    std::unique_ptr<demo::DemoServer> demo;
    std::unique_ptr<test::SlowLink> link;
    std::string address;
};

Service& TheService() {
    static Service* s = [] {
        auto* service = new Service;
        demo::ServerOptions options;
        options.address = test::FreshLoopbackAddress();
        options.httpsPort = 0;
        options.httpPort = 0;
        options.dataDir = (std::filesystem::temp_directory_path() /
                           ("ludora-session-bench-" + std::to_string(getpid())))
                              .string();
        options.database = ":memory:";
        options.liveMarket = false;
        service->demo = std::make_unique<demo::DemoServer>(options);
        std::string error;
        if (!service->demo->Start(error)) {
            std::fprintf(stderr, "demo service: %s\n", error.c_str());
            std::exit(1);
        }
        setenv("SSL_CERT_FILE", service->demo->Certificates().caPath.c_str(), 1);
        service->link = std::make_unique<test::SlowLink>(options.address, 443, options.address,
                                                         service->demo->HttpsPort(), kOneWay);
        service->address = options.address;
        return service;
    }();
    return *s;
}

void BM_SessionOverSlowLink(benchmark::State& state) {
    Service& service = TheService();
    CPaintManagerUI::SetResourcePath(u"" LUDORA_SKIN_DIR);
    InstallNetWait();
    testing::MessageBoxRecorder boxes;
    double loginMs = 0, switchMs = 0, betMs = 0, connections = 0;
    int switches = 0, sessions = 0;
    for (auto _ : state) {
        // A cold start: the kept connections of the last session are closed.
        const auto idleLimit = HttpTask::ConnectionIdleLimit();
        HttpTask::SetConnectionIdleLimit(std::chrono::milliseconds(1));
        testing::RunEventsFor(100);
        HttpTask::SetConnectionIdleLimit(idleLimit);
        UserContext& c = UserContext::Get();
        c.m_userName.clear();
        c.m_password.clear();
        c.m_updateDone = 1;
        c.m_serverHost = Utf8ToUtf16(service.address);
        CLoginDlg::SetNoticeHost(Utf8ToUtf16(service.address));
        const std::size_t before = service.link->Connections();

        Clock::time_point pressed;
        bool ok = true;
        std::string failure;
        testing::ModalDriver driver;
        driver.When(u"CLoginDlg", [&](WindowImplBase& w) {
            w.GetPaintManager().FindControl(u"editUserName")->SetText(u"demo");
            w.GetPaintManager().FindControl(u"editPassword")->SetText(u"demo123");
            pressed = Clock::now();
            testing::ClickControl(w, u"btnLogin");
        });
        driver.When(u"CPrivateMessageDlg", [](WindowImplBase& w) { w.Close(1); });
        driver.When(u"LudoraDlg", [&](WindowImplBase& window) {
            auto& w = static_cast<LudoraDlg&>(window);
            ok = testing::WaitUntil([&] { return w.Board(0)->HasSections(); });
            loginMs += Ms(Clock::now() - pressed);
            failure = ok ? "" : "the first board stayed empty";
            for (int i = 1; i < kBoardCount && ok; ++i) {
                const std::int64_t fetched = w.Board(i)->GetLastFetchTime();
                const Clock::time_point start = Clock::now();
                testing::ClickControl(w, kBoardTable[i].selectButton);
                // The outright and index boards share one fetch and keep no time of it: their
                // switch is not timed, but their requests count with the connections.
                if (testing::WaitUntil([&] { return w.Board(i)->GetLastFetchTime() != fetched; },
                                       3000)) {
                    switchMs += Ms(Clock::now() - start);
                    ++switches;
                }
            }
            testing::ClickControl(w, u"btn_ZQ_RQP");
            auto* list = static_cast<CListUI*>(w.GetPaintManager().FindControl(u"listZQRQP"));
            testing::ModalDriver bet;
            bet.When(u"CSingleBetDlg", [&](WindowImplBase& dlg) {
                testing::TypeKeys(dlg, u"editAmount", u"10");
                const Clock::time_point start = Clock::now();
                testing::ClickControl(dlg, u"btnConfirm");  // returns once "投注成功" is shown
                betMs += Ms(Clock::now() - start);
            });
            if (ok && list->GetCount() > 1) {
                auto* row = static_cast<CContainerUI*>(list->GetItemAt(1));
                testing::ClickControl(row->FindSubControl(u"btnBetHome"));
            }
            if (ok && !boxes.Last().text.starts_with(u"投注成功")) {
                ok = false;
                failure = "the bet ended with " + Utf16ToUtf8(boxes.Last().text);
            }
            testing::ModalDriver records;
            records.When(u"CBetRecordDlg", [](WindowImplBase& dlg) {
                testing::RunEventsFor(300);
                dlg.Close(1);
            });
            testing::ClickControl(w, u"btnBetRecords");
            w.Close(1);
        });
        CLudoraApp::RunLoop(CLudoraApp::SystemWindows());
        connections += static_cast<double>(service.link->Connections() - before);
        ++sessions;
        if (!ok) {
            state.SkipWithError(("the session did not get through: " + failure).c_str());
            break;
        }
    }
    if (sessions > 0 && switches > 0) {
        state.counters["login_to_board_ms"] = loginMs / sessions;
        state.counters["login_to_board_rtt"] = loginMs / sessions / kRoundTripMs;
        state.counters["board_switch_rtt"] = switchMs / switches / kRoundTripMs;
        state.counters["bet_rtt"] = betMs / sessions / kRoundTripMs;
        state.counters["connections"] = connections / sessions;
        state.counters["timed_switches"] = static_cast<double>(switches) / sessions;
    }
}
BENCHMARK(BM_SessionOverSlowLink)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    ludora::UIApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
