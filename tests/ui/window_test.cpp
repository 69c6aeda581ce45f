/*
 * Exercises the windowing layer through a test window built from a small inline layout, covering
 * modal loops, closing, handler exceptions, timers, cross-thread posting with owned payloads, DPI
 * snapping and scaling, message boxes and URL opening. Most tests queue scripted actions on a
 * ModalDriver or install hooks on the window's onNotify and onMessage before ShowModal, because
 * ShowModal runs the event loop that delivers them. Process-wide replaceable handlers (fatal,
 * message box, URL) are swapped in for a test and the previous one restored afterwards. Windows
 * are matched by class name, which defaults to CTestDlg.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/ui/message_box_recorder.h"
#include "support/ui/modal_driver.h"
#include "test_window.h"
#include "ui/application.h"

namespace ludora {
namespace {

using testing::ModalDriver;
using testing::TestWindow;

// One white vertical layout holding a 30-pixel-high button named btnOK and an empty filler
// control; every test clicks or closes through btnOK.
const std::u16string kSimple = testing::Dialog(
    u"<VerticalLayout bkcolor=\"#FFFFFFFF\"><Button name=\"btnOK\" text=\"确定\" height=\"30\"/>"
    u"<Control/></VerticalLayout>");

// A payload that counts how often it was freed.
struct CountingPayload : PostPayload {
    // Holds a pointer, not ownership, so the counter must outlive every payload posted with it.
    explicit CountingPayload(std::atomic<int>* freed) : m_freed(freed) {}
    // Each destruction adds one, so a count of 1 after delivery proves the payload was freed
    // exactly once and not leaked or double freed.
    ~CountingPayload() override { ++*m_freed; }
    std::atomic<int>* m_freed;
};

TEST(Modal, ReturnsTheCodeGivenToClose) {
    // A fresh driver and window per code, so one iteration's queued close cannot leak into the
    // next.
    for (UINT code : {1u, 2u, 6u, 7u, 10u}) {
        ModalDriver driver;
        driver.CloseWith(u"CTestDlg", code);
        TestWindow w(kSimple);
        ASSERT_NE(w.Create(nullptr, u"测试", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE), nullptr);
        EXPECT_EQ(w.ShowModal(), code);
        EXPECT_EQ(w.finalMessages, 1);
        EXPECT_FALSE(IsWindow(w.GetHWND()));
    }
}

TEST(Modal, ClickOnAButtonClosesFromNotify) {
    ModalDriver driver;
    driver.When(u"CTestDlg", [](WindowImplBase& w) { testing::ClickControl(w, u"btnOK"); });
    TestWindow w(kSimple);
    // Closing from inside the notify callback must end ShowModal with the code passed to Close.
    w.onNotify = [&w](TNotifyUI& msg) {
        if (msg.sType == u"click" && msg.pSender->GetName() == u"btnOK") {
            w.Close(6);
        }
    };
    w.Create(nullptr, u"测试", UI_WNDSTYLE_DIALOG, 0);
    EXPECT_EQ(w.ShowModal(), 6u);
    // "windowinit" first, once; then the click.
    ASSERT_GE(w.log.size(), 2u);
    EXPECT_EQ(w.log[0], "windowinit:");
    EXPECT_EQ(w.log[1], "click:btnOK");
}

TEST(Modal, NestedRunsReturnTheirOwnCodesAndDisableTheOwner) {
    ModalDriver driver;
    bool ownerEnabledDuringInner = true;
    UINT innerCode = 0;
    TestWindow outer(kSimple, u"COuter");
    // The inner dialog is created and run inside the outer's windowinit, so its modal loop nests
    // inside the outer one.
    outer.onNotify = [&](TNotifyUI& msg) {
        if (msg.sType != u"windowinit") {
            return;
        }
        TestWindow inner(kSimple, u"CInner");
        inner.Create(outer.GetHWND(), u"内", UI_WNDSTYLE_DIALOG, 0);
        driver.When(u"CInner", [&](WindowImplBase& w) {
            // Sampled while the inner loop runs: the owner must be disabled then.
            ownerEnabledDuringInner = IsWindowEnabled(outer.GetHWND());
            w.Close(7);
        });
        innerCode = inner.ShowModal();
        // Closing with 10 only if the owner was enabled again after the inner loop returned; 99
        // would flag an owner left disabled.
        outer.Close(IsWindowEnabled(outer.GetHWND()) ? 10 : 99);
    };
    outer.Create(nullptr, u"外", UI_WNDSTYLE_DIALOG, 0);
    EXPECT_EQ(outer.ShowModal(), 10u);
    EXPECT_EQ(innerCode, 7u);
    EXPECT_FALSE(ownerEnabledDuringInner);
}

TEST(Modal, RefusedCloseKeepsTheWindowOpen) {
    // As a window that asks before closing: any code but 10 is refused the first time.
    ModalDriver driver;
    // Two queued closes for the same class are delivered in order, the refused 1 and then the
    // accepted 10.
    driver.CloseWith(u"CTestDlg", 1);
    driver.CloseWith(u"CTestDlg", 10);
    TestWindow w(kSimple);
    int refused = 0;
    w.onMessage = [&](UINT msg, WPARAM wParam, LPARAM, bool& handled) -> LRESULT {
        // The requested code arrives in wParam; setting handled stops the default close, so the
        // window stays and the next queued close is tried.
        if (msg == WM_CLOSE && wParam != 10) {
            ++refused;
            handled = true;
        }
        return 0;
    };
    w.Create(nullptr, u"测试", UI_WNDSTYLE_DIALOG, 0);
    EXPECT_EQ(w.ShowModal(), 10u);
    EXPECT_EQ(refused, 1);
}

// What a handler throws is caught where the toolkit delivers the event and handed to the fatal
// handler (the program's shows its fatal box and ends); it never crosses the event loop.
TEST(HandlerExceptions, ReachTheFatalHandlerFromARealClickAndAPostedMessage) {
    std::vector<std::u16string> fatal;
    // Handler exceptions are collected here; the previous handler is kept to restore at the end.
    FatalHandler saved =
        SetFatalHandler([&](std::u16string_view what) { fatal.emplace_back(what); });
    TestWindow w(kSimple);
    bool throwOnClick = true;
    w.onNotify = [&](TNotifyUI& msg) {
        if (msg.sType == u"click" && throwOnClick) {
            throw std::out_of_range("第 3 行: vector::_M_range_check");
        }
    };
    w.onMessage = [&](UINT msg, WPARAM, LPARAM, bool&) -> LRESULT {
        // A custom message number that only this handler reacts to, used to reach the handler
        // through posting rather than a click.
        if (msg == 0x8066) {
            throw 42;  // not a std::exception
        }
        return 0;
    };
    ASSERT_NE(w.Create(nullptr, u"测试", UI_WNDSTYLE_DIALOG, 0), nullptr);
    w.ShowWindow(true, false);

    // A real pointer click is delivered synchronously, so the fatal entry is already there when it
    // returns.
    ASSERT_TRUE(testing::PointerClick(w, u"btnOK"));
    ASSERT_EQ(fatal.size(), 1u);
    EXPECT_EQ(fatal[0], u"第 3 行: vector::_M_range_check");

    PostedMessage m;
    m.message = 0x8066;
    ASSERT_TRUE(PostToWindow(IdFromHwnd(w.GetHWND()), std::move(m)));
    // Posted messages are handled later by the event loop, so the test polls instead of checking
    // at once.
    ASSERT_TRUE(testing::WaitUntil([&] { return fatal.size() == 2; }));
    EXPECT_EQ(fatal[1], u"unknown exception");

    // The window still answers.
    throwOnClick = false;
    // Clearing the log lets the next click prove that notifications still arrive after both
    // exceptions.
    w.log.clear();
    ASSERT_TRUE(testing::PointerClick(w, u"btnOK"));
    EXPECT_EQ(w.log, std::vector<std::string>{"click:btnOK"});
    EXPECT_EQ(fatal.size(), 2u);
    SetFatalHandler(std::move(saved));
}

TEST(Timers, ATimerClosesTheWindow) {
    TestWindow w(kSimple);
    int ticks = 0;
    w.onNotify = [&](TNotifyUI& msg) {
        if (msg.sType == u"windowinit") {
            // The timer is started once the window is initialised, and its id, 2019, is matched in
            // onMessage.
            EXPECT_TRUE(SetTimer(w.GetHWND(), 2019, 10));
        }
    };
    w.onMessage = [&](UINT msg, WPARAM id, LPARAM, bool&) -> LRESULT {
        // On the third tick the timer is killed before closing, so no further tick reaches a
        // closing window.
        if (msg == WM_TIMER && id == 2019 && ++ticks == 3) {
            KillTimer(w.GetHWND(), 2019);
            w.Close(5);
        }
        return 0;
    };
    w.Create(nullptr, u"测试", UI_WNDSTYLE_DIALOG, 0);
    EXPECT_EQ(w.ShowModal(), 5u);
    EXPECT_EQ(ticks, 3);
    // SetTimer must fail on a handle whose window was destroyed by the modal return.
    EXPECT_FALSE(SetTimer(w.GetHWND(), 1, 10));  // the window is gone
}

TEST(Posting, FromAWorkerThreadTheHandlerAdoptsThePayload) {
    std::atomic<int> freed{0};
    TestWindow w(kSimple);
    std::intptr_t seenLParam = 0;
    std::uintptr_t seenTag = 0;
    w.onMessage = [&](UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) -> LRESULT {
        if (msg == 0x8065) {
            seenTag = wParam;
            seenLParam = lParam;
            auto task = AdoptPayload<CountingPayload>(lParam);
            EXPECT_EQ(freed.load(), 0);
            handled = true;
            w.Close(6);
        }
        return 0;
    };
    w.onNotify = [&](TNotifyUI& msg) {
        if (msg.sType == u"windowinit") {
            WindowId id = IdFromHwnd(w.GetHWND());
            // The worker is joined inside windowinit, so the message is already queued before
            // ShowModal starts pumping.
            std::thread([id, &freed] {
                PostedMessage m;
                m.message = 0x8065;
                m.wparam = 5008;
                m.payload = std::make_unique<CountingPayload>(&freed);
                EXPECT_TRUE(PostToWindow(id, std::move(m)));
            }).join();
        }
    };
    w.Create(nullptr, u"测试", UI_WNDSTYLE_DIALOG, 0);
    EXPECT_EQ(w.ShowModal(), 6u);
    EXPECT_EQ(seenTag, 5008u);
    EXPECT_NE(seenLParam, 0);
    // Exactly one free: the handler's adoption freed it and nothing else did.
    EXPECT_EQ(freed.load(), 1);
}

TEST(Posting, AnUnhandledPayloadIsFreedByTheLayer) {
    std::atomic<int> freed{0};
    TestWindow w(kSimple);
    int seen = 0;
    // This handler never adopts the payload, so the layer itself must free it after delivery.
    w.onMessage = [&](UINT msg, WPARAM, LPARAM, bool&) -> LRESULT {
        if (msg == WM_APP + 1) {
            ++seen;
            w.Close(1);
        }
        return 0;
    };
    w.Create(nullptr, u"测试", 0, 0);
    PostedMessage m;
    m.message = WM_APP + 1;
    m.payload = std::make_unique<CountingPayload>(&freed);
    // Queued before ShowModal; the modal loop delivers it.
    ASSERT_TRUE(PostToWindow(IdFromHwnd(w.GetHWND()), std::move(m)));
    EXPECT_EQ(w.ShowModal(), 1u);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(freed.load(), 1);
}

TEST(Posting, ToAWindowThatIsGoneDropsAndFrees) {
    std::atomic<int> freed{0};
    auto w = std::make_unique<TestWindow>(kSimple);
    int delivered = 0;
    w->onMessage = [&](UINT, WPARAM, LPARAM, bool&) -> LRESULT {
        ++delivered;
        return 0;
    };
    w->Create(nullptr, u"测试", 0, 0);
    WindowId id = IdFromHwnd(w->GetHWND());

    // Queued while the window lived, delivered after it went.
    PostedMessage queued;
    queued.message = 0x8065;
    queued.payload = std::make_unique<CountingPayload>(&freed);
    ASSERT_TRUE(PostToWindow(id, std::move(queued)));
    // Destroying the window with the message still queued; the pump below must drop it undelivered
    // yet still free its payload.
    w.reset();
    testing::RunEventsFor(20);
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(freed.load(), 1);

    // Posted after it went, from another thread.
    std::thread([id, &freed] {
        PostedMessage late;
        late.message = 0x8065;
        late.payload = std::make_unique<CountingPayload>(&freed);
        // Posting to a vanished id fails and the payload is freed on the spot, which raises freed
        // to 2 right after the join.
        EXPECT_FALSE(PostToWindow(id, std::move(late)));
    }).join();
    EXPECT_EQ(freed.load(), 2);
    // The id no longer maps to a live handle, so a raw post fails too.
    EXPECT_FALSE(PostMessage(HwndFromId(id), WM_APP));
    EXPECT_FALSE(IsWindow(HwndFromId(id)));
}

TEST(Posting, ManyThreadsManyMessagesAllArriveInOrderPerThread) {
    TestWindow w(kSimple);
    constexpr int kThreads = 4;
    constexpr int kEach = 200;
    // Starts at -1 so the first message from each thread must carry sequence 0.
    std::vector<int> last(kThreads, -1);
    int total = 0;
    bool ordered = true;
    w.onMessage = [&](UINT msg, WPARAM thread, LPARAM seq, bool&) -> LRESULT {
        if (msg == WM_APP + 7) {
            // Ordering is checked per thread only: messages from different threads may interleave,
            // but each thread's 0..199 must arrive consecutively.
            ordered = ordered && seq == last[thread] + 1;
            last[thread] = static_cast<int>(seq);
            // 4 threads times 200 messages gives 800; the last one closes the window.
            if (++total == kThreads * kEach) {
                w.Close(1);
            }
        }
        return 0;
    };
    w.Create(nullptr, u"测试", 0, 0);
    HWND h = w.GetHWND();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([h, t] {
            for (int i = 0; i < kEach; ++i) {
                PostMessage(h, WM_APP + 7, static_cast<WPARAM>(t), i);
            }
        });
    }
    // All 800 posts are queued before the modal loop starts.
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(w.ShowModal(), 1u);
    EXPECT_EQ(total, kThreads * kEach);
    EXPECT_TRUE(ordered);
}

TEST(Dpi, SnapsToTheSkinSteps) {
    struct Case {
        int in;
        int out;
    } cases[] = {{0, 96},    {72, 96},   {96, 96},   {119, 96},  {120, 120}, {143, 120}, {144, 144},
                 {150, 144}, {167, 144}, {168, 168}, {191, 168}, {192, 192}, {240, 192}, {-5, 96}};
    for (const Case& c : cases) {
        EXPECT_EQ(SnapDpi(c.in), c.out) << c.in;
    }
}

TEST(Dpi, DpiChangeIsAppliedWithoutRecentring) {
    TestWindow w(kSimple);
    RECT before{};
    RECT after{};
    int dpiAtInit = 0;
    w.onNotify = [&](TNotifyUI& msg) {
        if (msg.sType == u"windowinit") {
            // The base handler runs after this one: check on the next message.
            PostMessage(w.GetHWND(), WM_APP + 2);
        }
    };
    w.onMessage = [&](UINT msg, WPARAM, LPARAM, bool&) -> LRESULT {
        if (msg == WM_APP + 2) {
            dpiAtInit = w.PM().GetDPI();
            // Move away from the centre, then change the DPI: the window must stay put.
            before = w.GetWindowRect();
            PostMessage(w.GetHWND(), WM_DPICHANGED, MAKEWPARAM(150, 150));
            // Posted after the DPI change, so by the time it is handled the change has been
            // applied.
            PostMessage(w.GetHWND(), WM_APP + 3);
        } else if (msg == WM_APP + 3) {
            after = w.GetWindowRect();
            w.Close(1);
        }
        return 0;
    };
    w.Create(nullptr, u"测试", UI_WNDSTYLE_DIALOG, 0);
    w.ShowModal();
    EXPECT_EQ(dpiAtInit, SnapDpi(w.GetMonitorDpi()));
    EXPECT_EQ(w.PM().GetDPI(), 144);
    // Only the top-left corner is compared: the window may grow with the new scale but must not be
    // moved back to the centre.
    EXPECT_EQ(before.left, after.left);
    EXPECT_EQ(before.top, after.top);
}

// Meant for a screen above 96 DPI: ctest runs it again as ui_tests_high_dpi on one of 144.
TEST(Dpi, AWindowIsScaledAndCentredBeforeItsOwnStartUp) {
    TestWindow w(kSimple);  // 400 x 300 at 96 DPI
    int monitor = 0;
    int dpiAtInit = 0;
    RECT atInit{};
    SIZE clientAtInit{};
    w.onNotify = [&](TNotifyUI& msg) {
        // The window's own "windowinit" runs before the base handler: this is where windows
        // send their first requests.
        if (msg.sType == u"windowinit") {
            // Read inside the window's own windowinit, before the base handler, to prove scaling
            // and centring happen earlier.
            monitor = SnapDpi(w.GetMonitorDpi());
            dpiAtInit = w.PM().GetDPI();
            atInit = w.GetWindowRect();
            clientAtInit = w.PM().GetClientSize();
            w.Close(1);
        }
    };
    ASSERT_NE(w.Create(nullptr, u"测试", UI_WNDSTYLE_DIALOG, 0), nullptr);
    w.ShowModal();
    // On a 96-DPI screen scaling is a no-op, so the test is skipped after running.
    if (monitor < 120) {
        GTEST_SKIP() << "the screen has 96 DPI";
    }
    EXPECT_EQ(dpiAtInit, monitor);
    // At 144 DPI the 400 by 300 client becomes 600 by 450.
    EXPECT_EQ(clientAtInit.cx, 400 * monitor / 96);
    EXPECT_EQ(clientAtInit.cy, 300 * monitor / 96);
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // Up to 2 pixels of slack for integer halving and rounding of the scaled size.
    EXPECT_NEAR((atInit.left + atInit.right) / 2, centre.x(), 2);
    EXPECT_NEAR((atInit.top + atInit.bottom) / 2, centre.y(), 2);
}

TEST(MessageBoxes, RecorderAnswersAndTheOwnerIsDisabledMeanwhile) {
    testing::MessageBoxRecorder recorder;
    TestWindow w(kSimple);
    w.Create(nullptr, u"测试", 0, 0);
    bool enabledInside = true;
    // This handler replaces the recorder's answer for this call and reports whether the owner was
    // disabled while the box was up.
    MessageBoxHandler saved = SetMessageBoxHandler([&](const MessageBoxRequest& r) {
        enabledInside = IsWindowEnabled(r.owner);
        return IDNO;
    });
    EXPECT_EQ(MessageBox(w.GetHWND(), u"您确定要退出吗?", u"确认", MB_YESNO | MB_ICONQUESTION),
              IDNO);
    SetMessageBoxHandler(saved);
    EXPECT_FALSE(enabledInside);
    // After the box returns, the owner must be enabled again.
    EXPECT_TRUE(IsWindowEnabled(w.GetHWND()));
}

TEST(MessageBoxes, DefaultTitleAndTheFiveKinds) {
    testing::MessageBoxRecorder recorder;
    recorder.Answer(IDCANCEL);
    const UINT kinds[] = {MB_OK | MB_ICONWARNING, MB_OK | MB_ICONERROR, MB_OK | MB_ICONINFORMATION,
                          MB_YESNO | MB_ICONQUESTION, MB_OKCANCEL | MB_ICONINFORMATION};
    // An empty caption must give the default caption, checked on call 0.
    EXPECT_EQ(MessageBox(nullptr, u"暂无数据", {}, kinds[4]), IDCANCEL);
    for (UINT k : kinds) {
        MessageBox(nullptr, u"x", {}, k);
    }
    EXPECT_EQ(MessageBox(nullptr, u"x", u"网络连接失败", MB_OK | MB_ICONERROR), IDOK);
    // Seven calls: one before the loop, five in it, one after.
    ASSERT_EQ(recorder.Calls().size(), 7u);
    EXPECT_EQ(recorder.Calls()[0].caption, u"提示");
    EXPECT_EQ(recorder.Calls()[0].text, u"暂无数据");
    // Index 4 is the loop's fourth kind, the yes/no question.
    EXPECT_EQ(recorder.Calls()[4].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(recorder.Calls()[6].caption, u"网络连接失败");
}

TEST(OpenUrl, GoesThroughTheReplaceableFunction) {
    std::vector<std::u16string> opened;
    // The replacement records each URL and reports success, so OpenUrl must return its result and
    // pass the string unchanged.
    OpenUrlHandler old = SetOpenUrlHandler([&](const std::u16string& u) {
        opened.push_back(u);
        return true;
    });
    EXPECT_TRUE(OpenUrl(u"https://example.com/?a=1"));
    SetOpenUrlHandler(old);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], u"https://example.com/?a=1");
}

TEST(Windows, AMissingLayoutFailsCreateWithAMessage) {
    TestWindow w(u"UIDoesNotExist.xml");
    // A layout that cannot be found makes Create return null and leaves an error naming the file.
    EXPECT_EQ(w.Create(nullptr, u"x", 0, 0), nullptr);
    EXPECT_NE(w.GetLastError().find(u"UIDoesNotExist.xml"), std::u16string::npos);
    // With no window created, ShowModal has no loop to run and returns IDOK immediately.
    EXPECT_EQ(w.ShowModal(), static_cast<UINT>(IDOK));  // returns at once
}

}  // namespace
}  // namespace ludora
