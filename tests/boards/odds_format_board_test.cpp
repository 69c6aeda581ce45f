// The odds format on the two-way boards: what the rows and the bet dialog show, and that the
// bet sent is the same in every format.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "board_host.h"
#include "boards/handicap_board.h"
#include "boards/odd_even_board.h"
#include "boards/over_under_board.h"
#include "boards/win_draw_lose_board.h"
#include "domain/amounts.h"
#include "net/client_settings.h"
#include "net/user_context.h"
#include "temp_folder.h"
#include "ui/list.h"
#include "ui/message_box_recorder.h"
#include "ui/modal_driver.h"

namespace ludora {
namespace {

// Has the shape of a server reply: status 1 on the first line, then the given lines.
std::u16string Reply(const std::vector<std::string>& lines) {
    std::string text = "1|";
    for (const std::string& line : lines) {
        text += "\n" + line;
    }
    return Utf8ToUtf16(text);
}

// 2026-12-12 19:30 as the server sends it.
std::string MatchLine(const std::string& id, const std::string& sport) {
    // Every match here shares one event name, so each board builds a single section and row 1 is
    // the match.
    return id + "|" + sport + "|英超|46368.8125|0|主" + id + "|客" + id + "|0|0";
}
// The sum defaults to 190. Passing "0" gives a line without a sum, as the second side of each pair
// below does.
std::string OddsLine(const std::string& id, const std::string& kind, const std::string& betId,
                     const std::string& selection, const std::string& odds,
                     const std::string& sum = "190") {
    return id + "|" + kind + "|0|" + betId + "|" + selection + "|" + odds + "|" + sum + "|0|0|0";
}

// What a bet button gave the dialog, what the dialog shows and the bet it would send.
struct BetSeen {
    // The net odds and the request path must equal those of the decimal run in every format. The
    // label is checked against each format's expected text.
    std::u16string netOdds, label, path;
    bool operator==(const BetSeen&) const = default;
};

class OddsFormatBoardTest : public ::testing::Test {
protected:
    // Each test starts with settings read from an empty temporary folder and the user u1/p1, so a
    // bet request path can be built with credentials.
    OddsFormatBoardTest() {
        testing::UseSkinFolder();
        UseSettingsFolder(m_folder.Path());
        UserContext::Get().m_userName = u"u1";
        UserContext::Get().m_password = u"p1";
    }
    // Closes a host the test left open before clearing the credentials. UseSettingsFolder is then
    // called again with the same folder.
    ~OddsFormatBoardTest() override {
        if (m_host) {
            m_host->Close(IDOK);
        }
        UserContext::Get().m_userName.clear();
        UserContext::Get().m_password.clear();
        UseSettingsFolder(m_folder.Path());
    }
    // No request goes out here. The host opens with a placeholder path, and the rows come straight
    // from ParseReply and BuildList. A reply that does not parse ends the test through ASSERT.
    void Show(CPKBase& board, const char16_t* list, const std::vector<std::string>& lines) {
        m_board = &board;
        m_host = std::make_unique<testing::BoardHost>(board, list, u"足球");
        ASSERT_TRUE(m_host->Open(u"/unused"));
        std::u16string error;
        ASSERT_TRUE(board.ParseReply(Reply(lines), error));
        board.BuildList();
    }
    // Reads from row 1, the first match row. "(none)" in a failure message means the row or
    // control was missing, and nothing is dereferenced.
    std::u16string Text(std::u16string_view name) {
        auto* row = dynamic_cast<CContainerUI*>(m_host->List()->GetItemAt(1));
        CControlUI* c = row != nullptr ? row->FindSubControl(name) : nullptr;
        return c != nullptr ? c->GetText() : u"(none)";
    }
    // Sends the click straight to the board's Notify, with no window message. The handler records
    // what the dialog received and closes it with IDCANCEL, so no bet is placed;
    // BetRequestPath(100) only builds the request for a stake of 100.
    BetSeen BetFrom(std::u16string_view button) {
        auto* row = dynamic_cast<CContainerUI*>(m_host->List()->GetItemAt(1));
        BetSeen seen;
        testing::ModalDriver driver;
        driver.When(u"CSingleBetDlg", [&](WindowImplBase& w) {
            auto& dlg = static_cast<CSingleBetDlg&>(w);
            seen = {dlg.m_netOdds, w.GetPaintManager().FindControl(u"lblOdd")->GetText(),
                    dlg.BetRequestPath(100)};
            dlg.Close(IDCANCEL);
        });
        TNotifyUI click;
        click.sType = u"click";
        click.pSender = row->FindSubControl(button);
        m_board->Notify(click);
        // A handler still pending means the button opened no single-bet dialog, and seen stays
        // default-constructed.
        EXPECT_EQ(driver.Pending(), 0u);
        return seen;
    }

    test::TempFolder m_folder;
    testing::MessageBoxRecorder m_boxes;
    CPKBase* m_board = nullptr;
    std::unique_ptr<testing::BoardHost> m_host;
};

TEST_F(OddsFormatBoardTest, TwoWayRowsAndDialogsShowTheFormatBetsStayTheSame) {
    struct Board {
        const char* what;
        std::function<std::unique_ptr<CPKBase>()> make;
        const char16_t* list;
        std::vector<std::string> lines;
        const char16_t* control;  // shows the first side's odds
        const char16_t* button;   // bets on it
        // The row's text and the dialog's odds in decimal, Hong Kong, Malay, Indonesian.
        std::array<const char16_t*, 4> shown;
    };
    // Each entry brings its own reply lines and expected texts. The expected texts are ordered as
    // kOddsFormats.
    std::vector<Board> boards;
    // The expected texts follow the usual conversions of net odds n: decimal n + 1, Hong Kong n,
    // Malay n up to 1 and -1/n above it, Indonesian n from 1 up and -1/n below it. With n = 0.925
    // this gives 1.925, 0.925, 0.925 and -1.081; n = 1.080 gives -0.926 in Malay.
    boards.push_back({"handicap",
                      [] {
                          auto b = std::make_unique<CPKRQP>();
                          b->m_sportFilter = kSportFootball;
                          return b;
                      },
                      u"listZQRQP",
                      {MatchLine("1", "1"), OddsLine("1", "0", "11", "3", "0.90"),
                       OddsLine("1", "0", "12", "-3", "0.95", "0")},
                      u"lblHomeOdd",
                      u"btnBetHome",
                      {u"1.925", u"0.925", u"0.925", u"-1.081"}});
    boards.push_back({"over/under",
                      [] {
                          auto b = std::make_unique<CPKDXQ>();
                          b->m_sportFilter = kSportFootball;
                          return b;
                      },
                      u"listZQDXQ",
                      {MatchLine("2", "1"), OddsLine("2", "3", "21", "12", "1.03", "210"),
                       OddsLine("2", "3", "22", "-12", "0.97", "0")},
                      u"btnBigOdd",
                      u"btnBigOdd",
                      {u"2.080", u"1.080", u"-0.926", u"1.080"}});
    boards.push_back({"odd/even",
                      [] { return std::make_unique<CPKDSS>(); },
                      u"listLQDSS",
                      {MatchLine("3", "9"), OddsLine("3", "7", "31", "1", "0.64"),
                       OddsLine("3", "7", "32", "2", "1.00")},
                      u"btnDanOdd",
                      u"btnDanOdd",
                      {u"1.640", u"0.640", u"0.640", u"-1.563"}});
    // Each board runs through every format, and the bets seen are compared once all formats are
    // done.
    for (const Board& b : boards) {
        SCOPED_TRACE(b.what);
        std::vector<BetSeen> bets;
        // The format is set before the board is made and shown. Every format gets a new board and
        // host, so no rows from the previous format remain.
        for (std::size_t f = 0; f < kOddsFormats.size(); ++f) {
            CurrentSettings().oddsFormat = kOddsFormats[f];
            std::unique_ptr<CPKBase> board = b.make();
            Show(*board, b.list, b.lines);
            EXPECT_EQ(Text(b.control), b.shown[f]) << f;
            bets.push_back(BetFrom(b.button));
            // The decimal label is the plain odds; every other format adds its name in
            // parentheses.
            const std::u16string label =
                f == 0 ? u"赔率: " + std::u16string(b.shown[f])
                       : u"赔率: " + std::u16string(b.shown[f]) + u" (" +
                             std::u16string(OddsFormatName(kOddsFormats[f])) + u")";
            EXPECT_EQ(bets.back().label, label) << f;
            // Closed and reset here so the next Show builds a fresh host and the fixture's
            // destructor finds none to close.
            m_host->Close(IDOK);
            m_host.reset();
        }
        // Net odds and the request are those of the decimal board in every format.
        for (const BetSeen& bet : bets) {
            EXPECT_EQ(bet.netOdds, bets[0].netOdds);
            EXPECT_EQ(bet.path, bets[0].path);
        }
        // The request carries the odds code of the net odds between bar separators. Together with
        // the equality checks above, this shows the displayed format does not change what is sent.
        EXPECT_NE(bets[0].path.find(u"|" + OddsCode(bets[0].netOdds) + u"|"), std::u16string::npos)
            << Utf16ToUtf8(bets[0].path);
    }
}

// Malay would turn net 1.10 into -1/1.10, a negative text. The row and the dialog label still show
// 2.100 without a format name.
TEST_F(OddsFormatBoardTest, WinDrawLoseKeepsDecimalOdds) {
    CurrentSettings().oddsFormat = OddsFormat::Malay;
    CPKSPF board;
    std::vector<std::string> lines = {MatchLine("8", "1")};
    // Six win/draw/lose lines with distinct selection codes and bet item ids 80 to 85, all at 1.10
    // with no sum.
    const char* codes[] = {"1", "2", "4", "3", "5", "6"};
    for (int i = 0; i < 6; ++i) {
        lines.push_back(OddsLine("8", "1", "8" + std::to_string(i), codes[i], "1.10", "0"));
    }
    Show(board, u"listZQSPF", lines);
    EXPECT_EQ(Text(u"btnHomeWin"), u"2.100");
    EXPECT_EQ(BetFrom(u"btnHomeWin").label, u"赔率: 2.100");
}

// The four formats side by side, one handicap board each, for people to look at.
class FourBoardsHost : public WindowImplBase {
public:
    // Builds the layout in code: a label and a list for each format, two per row, with the lists
    // named list0 to list3 for the test to look up.
    std::u16string GetSkinFile() override {
        std::u16string layout =
            u"<Window size=\"1760,420\"><VerticalLayout bkcolor=\"#FFF4F7FB\" "
            u"inset=\"12,12,12,12\">"
            u"<HorizontalLayout childpadding=\"12\">";
        for (int i = 0; i < 4; ++i) {
            // After two columns the first row is closed and the second is opened with a top gap.
            if (i == 2) {
                layout +=
                    u"</HorizontalLayout><HorizontalLayout childpadding=\"12\" "
                    u"padding=\"0,12,0,0\">";
            }
            layout += u"<VerticalLayout><Label text=\"" +
                      std::u16string(OddsFormatName(kOddsFormats[static_cast<std::size_t>(i)])) +
                      u"\" height=\"30\" style=\"section\"/><List name=\"list" + Format("%d", i) +
                      u"\" bkcolor=\"#FFFFFFFF\" bordercolor=\"#FFD3DBE5\" bordersize=\"1\"/>"
                      u"</VerticalLayout>";
        }
        return layout + u"</HorizontalLayout></VerticalLayout></Window>";
    }
    LPCTSTR GetWindowClassName() const override { return u"CFourBoardsHost"; }
};

// Settings point at a temporary folder, as in the fixture above, and are pointed there again at
// the end.
TEST(OddsFormatScreenshot, FourFormatsSideBySide) {
    testing::UseSkinFolder();
    test::TempFolder folder;
    UseSettingsFolder(folder.Path());
    testing::MessageBoxRecorder boxes;
    FourBoardsHost host;
    ASSERT_NE(host.Create(nullptr, u"赔率格式", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE), nullptr);
    host.ShowWindow(true, false);
    // One reply of three matches in one event, parsed by all four boards.
    const std::u16string reply =
        Reply({MatchLine("1", "1"), OddsLine("1", "0", "11", "3", "0.90"),
               OddsLine("1", "0", "12", "-3", "0.95", "0"), MatchLine("2", "1"),
               OddsLine("2", "0", "21", "6", "1.08", "200"),
               OddsLine("2", "0", "22", "-6", "0.86", "0"), MatchLine("3", "1"),
               OddsLine("3", "0", "31", "5", "0.64"), OddsLine("3", "0", "32", "-5", "1.20", "0")});
    CPKRQP boards[4];
    // The format is set just before its column's board is set up, parsed and built, so each column
    // shows the format its label names.
    for (int i = 0; i < 4; ++i) {
        CurrentSettings().oddsFormat = kOddsFormats[static_cast<std::size_t>(i)];
        BoardSetup setup;
        setup.owner = host.GetHWND();
        setup.manager = &host.GetPaintManager();
        // Each board gets only its own list. The name built here must match the one GetSkinFile
        // wrote.
        setup.controls = {host.GetPaintManager().FindControl(u"list" + Format("%d", i))};
        boards[i].m_sportFilter = kSportFootball;
        boards[i].Setup(setup);
        std::u16string error;
        ASSERT_TRUE(boards[i].ParseReply(reply, error));
        boards[i].BuildList();
    }
    // Lets the window lay out and paint before the screenshot.
    testing::RunEventsFor(200);
    std::filesystem::create_directories(LUDORA_TEST_OUT);
    EXPECT_TRUE(testing::SaveWindowShot(host, std::string(LUDORA_TEST_OUT) + "odds-formats.png"));
    host.Close(IDOK);
    // Gives the closing window time to go before the settings folder is set again and the message
    // boxes are checked.
    testing::RunEventsFor(50);
    UseSettingsFolder(folder.Path());
    // Building the four boards must raise no message box.
    EXPECT_TRUE(boxes.Calls().empty());
}

}  // namespace
}  // namespace ludora
