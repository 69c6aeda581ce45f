// What every board of the main window does the same way, run for each row of the board table
// that has a board: fetch a small fixture from a scripted server and show it, collapse and
// expand a section, send the right bet for each odds button, refuse a malformed reply
// without leaving a half-built list, mark the odds and lines that moved between two fetches
// for one refresh, and let the bet dialogs be confirmed with Enter and cancelled with Escape.
// A page whose board exists but has no case here fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/board_table.h"
#include "base/text.h"
#include "board_host.h"
#include "boards/parlay_board.h"
#include "net/http_task.h"
#include "net/test_server.h"
#include "net/user_context.h"
#include "ui/container.h"
#include "ui/controls.h"
#include "ui/list.h"
#include "ui/message_box_recorder.h"
#include "ui/modal_driver.h"

namespace ludora {
namespace {

// --- the fixtures ---

// 2026-12-12 19:30 as the server sends dates.
constexpr const char* kSat = "46368.8125";

// A handicap match: the match line and its two kind "0" odds lines (home line first).
std::string HandicapMatch(const std::string& id, const std::string& sport,
                          const std::string& event) {
    return id + "|" + sport + "|" + event + "|" + kSat + "|0|主" + id + "|客" + id + "|0|0\n" + id +
           "|0|0|" + id + "1|3|0.90|190|0|0|0\n" + id + "|0|0|" + id + "2|-3|0.95|190|0|0|0";
}

// One odds button of a row of the list, and the bet it must send.
struct OddsClick {
    std::u16string button;
    int subject = 3010;
    std::string para;  // the txtPara of the bet, after the user's name and password
    int row = 1;       // the list row holding the button: the first match after its header
    // The window the button opens, and the option picked there (empty: the dialog has none,
    // "*": the first option of its selection tiles).
    std::u16string dialog = u"CSingleBetDlg";
    std::u16string pick = u"";
    // The button puts the pick on a bet card, which is sent as a parlay: a stake of 100 on
    // the first type offered, then "btnGGBet".
    bool toBetCard = false;
};

// A control of a row, the row scrolled into view first (the lists make controls only for the
// rows in view).
CControlUI* Child(CListUI* list, int item, std::u16string_view name) {
    return testing::ShowListRowControl(list, item, name);
}

void Click(CPKBase& board, CControlUI* control) {
    TNotifyUI msg;
    msg.sType = u"click";
    msg.pSender = control;
    board.Notify(msg);
}

// Checks what the fixture shows, and that the first event folds away and comes back.
using ShapeCheck = void (*)(CPKBase& board, CPaintManagerUI& pm, CListUI* list);

// The section boards: a header, then its two matches, then the second section; the header's
// expand button hides and shows only its own rows.
void SectionShape(CPKBase& board, CPaintManagerUI&, CListUI* list) {
    ASSERT_GE(list->GetCount(), 5);
    CControlUI* expand = Child(list, 0, u"btnExpand");
    ASSERT_NE(expand, nullptr);
    ASSERT_NE(Child(list, 3, u"btnExpand"), nullptr);
    Click(board, expand);
    EXPECT_FALSE(list->GetItemAt(1)->IsVisible());
    EXPECT_FALSE(list->GetItemAt(2)->IsVisible());
    EXPECT_TRUE(list->GetItemAt(3)->IsVisible());
    EXPECT_TRUE(list->GetItemAt(4)->IsVisible());
    Click(board, expand);
    EXPECT_TRUE(list->GetItemAt(1)->IsVisible());
    EXPECT_TRUE(list->GetItemAt(2)->IsVisible());
}

struct BoardCase {
    std::string reply;  // a market reply with two events, the first holding two matches
    std::vector<OddsClick> clicks;
    ShapeCheck shape = SectionShape;
    std::string dialogList = "";  // the reply to a bet dialog's own list query (4028, 5002)
};

BoardCase HandicapCase(const std::string& sport) {
    // Net odds 0.90 / 0.95 with sum 190 become 0.925 / 0.975.
    return {"1|\n" + HandicapMatch("1", sport, "甲联赛") + "\n" +
                HandicapMatch("2", sport, "甲联赛") + "\n" + HandicapMatch("3", sport, "乙联赛"),
            {{u"btnBetHome", 3010, "1|0000000011|00000925|1|00000001|000100|0"},
             {u"btnBetAway", 3010, "1|0000000012|00000975|1|00000001|000100|0"}}};
}

// The peer board: the events and matches are nodes of a tree whose first outcome is selected;
// the list holds that outcome's offers (two on the home win here), each taken with 3009.
std::string PeerMatch(const std::string& id, const std::string& event) {
    return id + "|" + kSat + "|0|" + event + "|主" + id + "|客" + id;
}
std::string PeerOffer(const std::string& match, const std::string& id,
                      const std::string& selection) {
    return match + "|1|9|" + id + "|" + selection + "|1000.00|0.800|0.00|庄家" + id + "|0";
}

void PeerShape(CPKBase&, CPaintManagerUI& pm, CListUI* list) {
    auto* tree = dynamic_cast<CTreeViewUI*>(pm.FindControl(u"treeViewWSP"));
    ASSERT_NE(tree, nullptr);
    CTreeNodeUI* kind = tree->GetNodeAt(0);
    ASSERT_NE(kind, nullptr);
    ASSERT_EQ(kind->GetCountChild(), 2);
    CTreeNodeUI* first = kind->GetChildNode(0);
    ASSERT_EQ(first->GetCountChild(), 2);
    EXPECT_EQ(list->GetCount(), 2);
    ASSERT_TRUE(testing::ClickControl(first->GetFolderButton()));
    EXPECT_FALSE(first->GetChildNode(0)->IsVisible());
    EXPECT_FALSE(first->GetChildNode(1)->IsVisible());
    EXPECT_TRUE(kind->GetChildNode(1)->IsVisible());
    ASSERT_TRUE(testing::ClickControl(first->GetFolderButton()));
    EXPECT_TRUE(first->GetChildNode(0)->IsVisible());
    EXPECT_TRUE(first->GetChildNode(1)->IsVisible());
}

BoardCase PeerCase() {
    return {"1|5\n" + PeerMatch("1", "甲联赛") + "\n" + PeerOffer("1", "11", "1") + "\n" +
                PeerOffer("1", "12", "3") + "\n" + PeerOffer("1", "13", "1") + "\n" +
                PeerMatch("2", "甲联赛") + "\n" + PeerOffer("2", "21", "1") + "\n" +
                PeerMatch("3", "乙联赛") + "\n" + PeerOffer("3", "31", "2"),
            {{u"btnBet", 3009, "11|100", 0}, {u"btnBet", 3009, "13|100", 1}},
            PeerShape};
}

// A match line and its odds lines, each given as "kind|bet item id|selection|net odds|sum".
std::string GroupMatch(const std::string& id, const std::string& sport, const std::string& event,
                       const std::vector<std::string>& odds) {
    std::string text =
        id + "|" + sport + "|" + event + "|" + kSat + "|0|主" + id + "|客" + id + "|0|0";
    for (const std::string& line : odds) {
        const std::size_t kind = line.find('|');
        text += "\n" + id + "|" + line.substr(0, kind) + "|0" + line.substr(kind) + "|0|0|0";
    }
    return text;
}

// Three matches of one kind over two events, the first event holding two.
std::string ThreeMatches(const std::string& sport,
                         const std::function<std::vector<std::string>(const std::string&)>& odds) {
    return "1|\n" + GroupMatch("1", sport, "甲联赛", odds("1")) + "\n" +
           GroupMatch("2", sport, "甲联赛", odds("2")) + "\n" +
           GroupMatch("3", sport, "乙联赛", odds("3"));
}

BoardCase OverUnderCase(const std::string& sport, const std::string& kind) {
    // The under line first; 0.95 / 0.90 with the over line's sum 190 become 0.975 / 0.925.
    return {ThreeMatches(sport,
                         [&](const std::string& id) {
                             return std::vector<std::string>{kind + "|" + id + "2|-11|0.95|0",
                                                             kind + "|" + id + "1|11|0.90|190"};
                         }),
            {{u"btnBigOdd", 3010, "1|0000000011|00000925|1|00000001|000100|0"},
             {u"btnSmallOdd", 3010, "1|0000000012|00000975|1|00000001|000100|0"}}};
}

BoardCase WinDrawLoseCase() {
    return {
        ThreeMatches("1",
                     [](const std::string& id) {
                         std::vector<std::string> lines;
                         for (const char* code : {"1", "2", "4", "3", "5", "6"}) {
                             lines.push_back("1|" + id + code + "|" + code + "|1." + code + "|0");
                         }
                         return lines;
                     }),
        {{u"btnHomeWin", 3010, "1|0000000011|00001100|1|00000001|000100|0"},
         {u"btnDraw", 3010, "1|0000000012|00001200|1|00000001|000100|0"},
         {u"btnAwayWin", 3010, "1|0000000014|00001400|1|00000001|000100|0"}}};
}

BoardCase OddEvenCase() {
    return {
        ThreeMatches(
            "9",
            [](const std::string& id) {
                return std::vector<std::string>{"7|" + id + "2|2|0.85|0", "7|" + id + "1|1|0.95|0"};
            }),
        {{u"btnDanOdd", 3010, "1|0000000011|00000950|1|00000001|000100|0"},
         {u"btnShuangOdd", 3010, "1|0000000012|00000850|1|00000001|000100|0"}}};
}

BoardCase CorrectScoreCase() {
    return {
        ThreeMatches(
            "1",
            [](const std::string& id) {
                return std::vector<std::string>{"2|" + id + "1|1|6.5|0", "2|" + id + "2|3|7.5|0"};
            }),
        {{u"btnMore", 3010, "1|0000000052|00007500|1|00000001|000100|0", 1, u"CSelectPKBFPDlg",
          u"OptionUI3"}},
        SectionShape,
        "1|\n1|2|51|1|6.5|0\n1|2|52|3|7.5|0"};
}

BoardCase OutrightCase(const std::string& event) {
    const auto market = [&](const std::string& id, const std::string& date) {
        return id + "|1|" + event + "|" + date + "|0|盘口" + id + "||0|0\n" + id + "|1|" + id +
               "1|1|4.5|0|甲|0|0";
    };
    // Two dates of the board's one event: two sections, the first holding two markets.
    return {
        "1|\n" + market("81", kSat) + "\n" + market("82", kSat) + "\n" + market("83", "46369.8125"),
        {{u"btnMore", 3050, "1|0000000811|00004500|1|00000001|000100|0", 1, u"CSelectPKGJZSDlg",
          u"*"}},
        SectionShape,
        "1|\n81|1|811|1|4.5|0|甲|0|0\n81|1|812|2|6.0|0|乙|0|0"};
}

BoardCase ParlayCase() {
    // Football and basketball together; one pick is sent as a single bet (单式投注, mask 1).
    BoardCase c = HandicapCase("1");
    c.reply = "1|\n" + HandicapMatch("1", "1", "甲联赛") + "\n" +
              HandicapMatch("2", "9", "甲联赛") + "\n" + HandicapMatch("3", "1", "乙联赛");
    for (OddsClick& click : c.clicks) {
        click.toBetCard = true;
    }
    return c;
}

// The case of each page whose board exists. A new board adds its page here.
const std::map<int, BoardCase>& Cases() {
    static const std::map<int, BoardCase> cases = {
        {0, ParlayCase()},
        {1, PeerCase()},
        {2, HandicapCase("1")},
        {3, OverUnderCase("1", "3")},
        {4, WinDrawLoseCase()},
        {5, CorrectScoreCase()},
        {6, HandicapCase("9")},
        {7, OverUnderCase("9", "6")},
        {8, OddEvenCase()},
        {9, OutrightCase("总冠军")},
        {10, OutrightCase("股票指数")},
    };
    return cases;
}

// --- the host: a window of the main window's layout holding one board ---

class PageHost : public WindowImplBase {
public:
    explicit PageHost(CPKBase& board) : m_board(board) {}
    std::u16string GetSkinFile() override { return u"UILudora.xml"; }
    LPCTSTR GetWindowClassName() const override { return u"CPageHost"; }
    void Notify(TNotifyUI& msg) override {
        if (msg.sType == u"click" || msg.sType == u"itemselect") {
            m_board.Notify(msg);
        }
        WindowImplBase::Notify(msg);
    }

private:
    CPKBase& m_board;
};

struct SentBet {
    int subject;
    std::string para;
};

class BoardConformance : public ::testing::TestWithParam<int> {
protected:
    BoardConformance() : m_server(Options()) {
        testing::UseSkinFolder();
        UserContext& context = UserContext::Get();
        context.m_serverHost = Utf8ToUtf16(m_server.Address());
        context.m_userName = u"u1";
        context.m_password = u"p1";
        context.m_balance = u"1000000";
        m_server.Handle("/betengine/ZOReroro220.dll", [this](const httplib::Request& req,
                                                             httplib::Response& res) {
            const int subject = std::atoi(req.get_param_value("txtSubjectID").c_str());
            std::lock_guard lock(m_lock);
            std::string body = subject == 4028 || subject == 5002 ? m_dialogList : m_marketReply;
            if (subject == 3010 || subject == 3050 || subject == 3009) {
                m_bets.push_back({subject, req.get_param_value("txtPara")});
                body = "1|投注成功";
            }
            res.set_content(Utf16ToGbk(Utf8ToUtf16(body)), "text/plain");
        });
    }
    ~BoardConformance() override {
        UserContext& context = UserContext::Get();
        context.m_serverHost.clear();
        context.m_userName.clear();
        context.m_password.clear();
        context.m_balance.clear();
    }
    static test::TestServer::Options Options() {
        test::TestServer::Options options;
        options.port = 443;
        return options;
    }
    void Serve(const std::string& utf8) {
        std::lock_guard lock(m_lock);
        m_marketReply = utf8;
    }
    std::vector<SentBet> Bets() {
        std::lock_guard lock(m_lock);
        return m_bets;
    }

    testing::MessageBoxRecorder m_boxes;
    // What the server's handler uses outlives the server.
    std::mutex m_lock;
    std::string m_marketReply;
    std::string m_dialogList;
    std::vector<SentBet> m_bets;
    test::TestServer m_server;
};

TEST_P(BoardConformance, ShowsBetsAndRefusesBadReplies) {
    const int page = GetParam();
    const BoardRow& row = kBoardTable[static_cast<std::size_t>(page)];
    const auto found = Cases().find(page);
    ASSERT_NE(found, Cases().end()) << "page " << page << " has a board but no case in this test";
    const BoardCase& c = found->second;

    std::unique_ptr<CPKBase> board = MakeBoard(row);
    ASSERT_NE(board, nullptr);
    PageHost host(*board);
    ASSERT_NE(host.Create(nullptr, u"体育", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE), nullptr);
    board->Setup(SetupOfRow(row, host.GetHWND(), host.GetPaintManager(), {u"u1", u"p1"}));
    if (row.windowInit) {
        TNotifyUI init;
        init.sType = u"windowinit";
        board->Notify(init);
    }
    auto* list = dynamic_cast<CListUI*>(host.GetPaintManager().FindControl(row.controls[0]));
    ASSERT_NE(list, nullptr);
    auto* tab = dynamic_cast<CTabLayoutUI*>(host.GetPaintManager().FindControl(u"tabPK"));
    ASSERT_NE(tab, nullptr);
    tab->SelectItem(page);

    // The fixture shows, and its first event folds away and comes back.
    Serve(c.reply);
    {
        std::lock_guard lock(m_lock);
        m_dialogList = c.dialogList;
    }
    ASSERT_EQ(board->Refresh(0), kWaitCompleted);
    EXPECT_TRUE(m_boxes.Calls().empty()) << Utf16ToUtf8(m_boxes.Last().text);
    ASSERT_TRUE(board->HasSections());
    c.shape(*board, host.GetPaintManager(), list);
    if (HasFatalFailure()) {
        return;
    }

    // Every odds button of the first match sends its bet.
    for (const OddsClick& click : c.clicks) {
        SCOPED_TRACE(Utf16ToUtf8(click.button) + " of row " + std::to_string(click.row));
        CControlUI* button = Child(list, click.row, click.button);
        ASSERT_NE(button, nullptr);
        testing::ModalDriver driver;
        if (!click.toBetCard) {
            driver.When(click.dialog, [&click](WindowImplBase& dlg) {
                CPaintManagerUI& pm = dlg.GetPaintManager();
                if (click.pick == u"*") {
                    auto* tiles =
                        dynamic_cast<CContainerUI*>(pm.FindControl(u"tileLayoutContainer"));
                    ASSERT_TRUE(tiles != nullptr && tiles->GetCount() > 0);
                    static_cast<COptionUI*>(tiles->GetItemAt(0))->Selected(true);
                } else if (!click.pick.empty()) {
                    auto* option = dynamic_cast<COptionUI*>(pm.FindControl(click.pick));
                    ASSERT_NE(option, nullptr);
                    option->Selected(true);
                }
                pm.FindControl(u"editAmount")->SetText(u"100");
                testing::ClickControl(dlg, u"btnConfirm");
            });
        }
        const std::size_t before = Bets().size();
        Click(*board, button);
        if (click.toBetCard) {
            auto* stakes =
                dynamic_cast<CListUI*>(host.GetPaintManager().FindControl(row.controls[2]));
            ASSERT_NE(stakes, nullptr);
            CControlUI* amount = Child(stakes, 0, u"editAmount");
            ASSERT_NE(amount, nullptr);
            amount->SetText(u"100");
            Click(*board, host.GetPaintManager().FindControl(u"btnGGBet"));
        } else {
            EXPECT_EQ(driver.Pending(), 0u);
        }
        const std::vector<SentBet> bets = Bets();
        ASSERT_EQ(bets.size(), before + 1);
        EXPECT_EQ(bets.back().subject, click.subject);
        EXPECT_EQ(bets.back().para, click.para);
        EXPECT_EQ(m_boxes.Last().text, u"投注成功");
    }

    // A reply that refuses, or that is no market list at all: told, and nothing half-built.
    for (const char* bad : {"0|系统维护中", "HELLO THERE", "1"}) {
        SCOPED_TRACE(bad);
        m_boxes.Clear();
        Serve(bad);
        EXPECT_EQ(board->Refresh(0), kWaitCompleted);
        EXPECT_FALSE(board->HasSections());
        EXPECT_EQ(list->GetCount(), 0);
        ASSERT_EQ(m_boxes.Calls().size(), 1u);
    }
    host.Close(IDOK);
}

// --- moved odds ---

// A mark a second fetch must leave: the list row, the control and which way its value moved.
struct Mark {
    int row = 0;
    std::u16string control;
    OddsMove move = OddsMove::None;
    bool operator==(const Mark&) const = default;
    bool operator<(const Mark& o) const {
        return std::tie(row, control, move) < std::tie(o.row, o.control, o.move);
    }
};

// What a second fetch changes in a page's fixture (each text replaced once), and the marks
// that must show then. A board whose rows show no odds shows no mark whatever moves.
struct MoveCase {
    std::vector<std::pair<std::string, std::string>> changes;
    std::vector<Mark> marks;
};

MoveCase HandicapMoves() {
    // Match 1: home 0.90 -> 0.95 with the sum kept at 190 shows 1.950 / 1.950 for
    // 1.925 / 1.975. Match 2: the home side gives more (code 3 -> 5), the odds stay.
    return {{{"\n1|0|0|11|3|0.90|", "\n1|0|0|11|3|0.95|"},
             {"\n2|0|0|21|3|", "\n2|0|0|21|5|"},
             {"\n2|0|0|22|-3|", "\n2|0|0|22|-5|"}},
            {{1, u"lblHomeOdd", OddsMove::Up},
             {1, u"lblAwayOdd", OddsMove::Down},
             {2, u"lblPosition", OddsMove::Up}}};
}

MoveCase OverUnderMoves(const std::string& kind) {
    // Match 1: over 0.90 -> 0.80 (the sum 190 lifts the under side). Match 2: a lower line.
    return {{{"\n1|" + kind + "|0|11|11|0.90|", "\n1|" + kind + "|0|11|11|0.80|"},
             {"\n2|" + kind + "|0|21|11|", "\n2|" + kind + "|0|21|9|"},
             {"\n2|" + kind + "|0|22|-11|", "\n2|" + kind + "|0|22|-9|"}},
            {{1, u"btnBigOdd", OddsMove::Down},
             {1, u"btnSmallOdd", OddsMove::Up},
             {2, u"lblPosition", OddsMove::Down}}};
}

const std::map<int, MoveCase>& MoveCases() {
    static const std::map<int, MoveCase> cases = {
        {0, HandicapMoves()},
        // The offers of the selected outcome: 11 cheaper, 13 dearer.
        {1,
         {{{"|9|11|1|1000.00|0.800|", "|9|11|1|1000.00|0.700|"},
           {"|9|13|1|1000.00|0.800|", "|9|13|1|1000.00|0.900|"}},
          {{0, u"lblOdd", OddsMove::Down}, {1, u"lblOdd", OddsMove::Up}}}},
        {2, HandicapMoves()},
        {3, OverUnderMoves("3")},
        {4,
         {{{"\n1|1|0|12|2|1.2|", "\n1|1|0|12|2|1.3|"}, {"\n2|1|0|21|1|1.1|", "\n2|1|0|21|1|1.0|"}},
          {{1, u"btnDraw", OddsMove::Up}, {2, u"btnHomeWin", OddsMove::Down}}}},
        {5, {{{"\n1|2|0|11|1|6.5|", "\n1|2|0|11|1|7.5|"}}, {}}},
        {6, HandicapMoves()},
        {7, OverUnderMoves("6")},
        {8, {{{"\n1|7|0|11|1|0.95|", "\n1|7|0|11|1|1.05|"}}, {{1, u"btnDanOdd", OddsMove::Up}}}},
        {9, {{{"\n81|1|811|1|4.5|", "\n81|1|811|1|5.5|"}}, {}}},
        {10, {{{"\n81|1|811|1|4.5|", "\n81|1|811|1|5.5|"}}, {}}},
    };
    return cases;
}

// Every control of `c` and below whose text ends in a move arrow, checked for the arrow's
// colour.
void CollectMarks(CControlUI* c, int row, std::vector<Mark>& marks) {
    const std::u16string text = c->GetText();
    for (const auto& [arrow, move, colour] :
         {std::tuple{kMovedUpArrow, OddsMove::Up, 0xFF1E8E3Eu},
          std::tuple{kMovedDownArrow, OddsMove::Down, 0xFFD93025u}}) {
        if (text.ends_with(arrow)) {
            marks.push_back({row, c->GetName(), move});
            auto* label = dynamic_cast<CLabelUI*>(c);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->GetTextColor(), colour) << Utf16ToUtf8(c->GetName());
        }
    }
    for (int i = 0; i < c->GetChildCount(); ++i) {
        CollectMarks(c->GetChildAt(i), row, marks);
    }
}

std::vector<Mark> MarksOf(CListUI* list) {
    std::vector<Mark> marks;
    for (int row = 0; row < list->GetCount(); ++row) {
        CollectMarks(list->GetItemAt(row), row, marks);
    }
    std::sort(marks.begin(), marks.end());
    return marks;
}

std::string Describe(const std::vector<Mark>& marks) {
    std::string text;
    for (const Mark& m : marks) {
        text += "row " + std::to_string(m.row) + " " + Utf16ToUtf8(m.control) +
                (m.move == OddsMove::Up ? " up; " : " down; ");
    }
    return text.empty() ? "none" : text;
}

TEST_P(BoardConformance, MarksOddsThatMovedForOneRefresh) {
    const int page = GetParam();
    const BoardRow& row = kBoardTable[static_cast<std::size_t>(page)];
    const auto found = MoveCases().find(page);
    ASSERT_NE(found, MoveCases().end()) << "page " << page << " has a board but no move case";
    const MoveCase& moves = found->second;
    std::string moved = Cases().at(page).reply;
    for (const auto& [from, to] : moves.changes) {
        const std::size_t at = moved.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        moved.replace(at, from.size(), to);
    }

    std::unique_ptr<CPKBase> board = MakeBoard(row);
    ASSERT_NE(board, nullptr);
    PageHost host(*board);
    ASSERT_NE(host.Create(nullptr, u"体育", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE), nullptr);
    board->Setup(SetupOfRow(row, host.GetHWND(), host.GetPaintManager(), {u"u1", u"p1"}));
    if (row.windowInit) {
        TNotifyUI init;
        init.sType = u"windowinit";
        board->Notify(init);
    }
    auto* list = dynamic_cast<CListUI*>(host.GetPaintManager().FindControl(row.controls[0]));
    ASSERT_NE(list, nullptr);
    // The page shows as the main window shows it: its tab, its button and where the user is.
    CPaintManagerUI& pm = host.GetPaintManager();
    if (auto* tab = dynamic_cast<CTabLayoutUI*>(pm.FindControl(u"tabPK"))) {
        tab->SelectItem(page);
    }
    if (auto* option = dynamic_cast<COptionUI*>(pm.FindControl(row.selectButton))) {
        option->Selected(true, false);
    }
    if (CControlUI* position = pm.FindControl(u"lblYourPosition")) {
        position->SetText(std::u16string(u"您现在的位置:") + row.position);
    }

    // The first fetch has nothing to compare with; the second marks exactly what moved; the
    // third, unchanged, marks nothing again.
    Serve(Cases().at(page).reply);
    ASSERT_EQ(board->Refresh(0), kWaitCompleted);
    ASSERT_GT(list->GetCount(), 0);
    EXPECT_EQ(Describe(MarksOf(list)), "none");

    Serve(moved);
    ASSERT_EQ(board->Refresh(0), kWaitCompleted);
    std::vector<Mark> expected = moves.marks;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Describe(MarksOf(list)), Describe(expected));
    if (!expected.empty()) {
        host.ShowWindow(true, false);
        EXPECT_TRUE(testing::SaveWindowShot(host, std::string(LUDORA_TEST_OUT) + "odds-moved-page" +
                                                      std::to_string(page) + ".png"));
    }

    ASSERT_EQ(board->Refresh(0), kWaitCompleted);
    EXPECT_EQ(Describe(MarksOf(list)), "none");
    EXPECT_TRUE(m_boxes.Calls().empty()) << Utf16ToUtf8(m_boxes.Last().text);
    host.Close(IDOK);
}

// --- the user's place across a refresh ---

TEST_P(BoardConformance, RefreshKeepsFoldedSectionsAndTheSelectedRow) {
    const int page = GetParam();
    const BoardRow& row = kBoardTable[static_cast<std::size_t>(page)];
    const BoardCase& c = Cases().at(page);
    if (c.shape != SectionShape) {
        GTEST_SKIP() << "no event sections on this page";
    }
    std::unique_ptr<CPKBase> board = MakeBoard(row);
    ASSERT_NE(board, nullptr);
    PageHost host(*board);
    ASSERT_NE(host.Create(nullptr, u"体育", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE), nullptr);
    board->Setup(SetupOfRow(row, host.GetHWND(), host.GetPaintManager(), {u"u1", u"p1"}));
    if (auto* tab = dynamic_cast<CTabLayoutUI*>(host.GetPaintManager().FindControl(u"tabPK"))) {
        tab->SelectItem(page);
    }
    auto* list = dynamic_cast<CListUI*>(host.GetPaintManager().FindControl(row.controls[0]));
    ASSERT_NE(list, nullptr);
    Serve(c.reply);
    ASSERT_EQ(board->Refresh(0), kWaitCompleted);
    ASSERT_GE(list->GetCount(), 5);
    // The first event folded, the second event's match selected.
    Click(*board, Child(list, 0, u"btnExpand"));
    ASSERT_FALSE(list->IsRowShown(1));
    list->SelectItem(4, false, false);

    ASSERT_EQ(board->Refresh(0), kWaitCompleted);
    EXPECT_FALSE(list->IsRowShown(1));
    EXPECT_FALSE(list->IsRowShown(2));
    EXPECT_TRUE(list->IsRowShown(4));
    EXPECT_EQ(list->GetCurSel(), 4);
    CControlUI* expand = Child(list, 0, u"btnExpand");
    ASSERT_NE(expand, nullptr);
    EXPECT_EQ(expand->GetUserData(), u"0");
    EXPECT_EQ(expand->GetBkImage(), u"btn_add.png");
    // Unfolded again, it stays open at the next refresh.
    Click(*board, expand);
    ASSERT_EQ(board->Refresh(0), kWaitCompleted);
    EXPECT_TRUE(list->IsRowShown(1));
    EXPECT_TRUE(m_boxes.Calls().empty()) << Utf16ToUtf8(m_boxes.Last().text);
    host.Close(IDOK);
}

// --- the keys of the bet dialogs ---

// Puts `click`'s choice and a stake of 100 into its dialog, as the bet test above does.
void FillBet(WindowImplBase& dlg, const OddsClick& click) {
    CPaintManagerUI& pm = dlg.GetPaintManager();
    if (click.pick == u"*") {
        auto* tiles = dynamic_cast<CContainerUI*>(pm.FindControl(u"tileLayoutContainer"));
        ASSERT_TRUE(tiles != nullptr && tiles->GetCount() > 0);
        static_cast<COptionUI*>(tiles->GetItemAt(0))->Selected(true);
    } else if (!click.pick.empty()) {
        auto* option = dynamic_cast<COptionUI*>(pm.FindControl(click.pick));
        ASSERT_NE(option, nullptr);
        option->Selected(true);
    }
    pm.FindControl(u"editAmount")->SetText(u"100");
}

TEST_P(BoardConformance, BetDialogsConfirmWithEnterAndCancelWithEscape) {
    const int page = GetParam();
    const BoardRow& row = kBoardTable[static_cast<std::size_t>(page)];
    const BoardCase& c = Cases().at(page);
    std::unique_ptr<CPKBase> board = MakeBoard(row);
    ASSERT_NE(board, nullptr);
    PageHost host(*board);
    ASSERT_NE(host.Create(nullptr, u"体育", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE), nullptr);
    board->Setup(SetupOfRow(row, host.GetHWND(), host.GetPaintManager(), {u"u1", u"p1"}));
    // The board's page shown: its rows are made as they come into view.
    if (auto* tab = dynamic_cast<CTabLayoutUI*>(host.GetPaintManager().FindControl(u"tabPK"))) {
        tab->SelectItem(page);
    }
    if (row.windowInit) {
        TNotifyUI init;
        init.sType = u"windowinit";
        board->Notify(init);
    }
    auto* list = dynamic_cast<CListUI*>(host.GetPaintManager().FindControl(row.controls[0]));
    ASSERT_NE(list, nullptr);
    Serve(c.reply);
    {
        std::lock_guard lock(m_lock);
        m_dialogList = c.dialogList;
    }
    ASSERT_EQ(board->Refresh(0), kWaitCompleted);

    for (const OddsClick& click : c.clicks) {
        SCOPED_TRACE(Utf16ToUtf8(click.button) + " of row " + std::to_string(click.row));
        if (click.toBetCard) {
            continue;  // no dialog: the parlay board's selection dialog follows below
        }
        CControlUI* button = Child(list, click.row, click.button);
        ASSERT_NE(button, nullptr);
        const std::size_t before = Bets().size();
        // Escape, even with a stake typed, closes the dialog and sends nothing.
        {
            testing::ModalDriver driver;
            driver.When(click.dialog, [&click](WindowImplBase& dlg) {
                FillBet(dlg, click);
                testing::PressKey(dlg, KeyChord{VK_ESCAPE}, u"editAmount");
            });
            Click(*board, button);
            EXPECT_EQ(driver.Pending(), 0u);
        }
        EXPECT_EQ(Bets().size(), before);
        EXPECT_TRUE(m_boxes.Calls().empty()) << Utf16ToUtf8(m_boxes.Last().text);
        // Enter in the amount field sends the bet, once.
        {
            testing::ModalDriver driver;
            driver.When(click.dialog, [&click](WindowImplBase& dlg) {
                FillBet(dlg, click);
                testing::PressKey(dlg, KeyChord{VK_RETURN}, u"editAmount");
            });
            Click(*board, button);
            EXPECT_EQ(driver.Pending(), 0u);
        }
        const std::vector<SentBet> bets = Bets();
        ASSERT_EQ(bets.size(), before + 1);
        EXPECT_EQ(bets.back().para, click.para);
        EXPECT_EQ(m_boxes.Last().text, u"投注成功");
        m_boxes.Clear();
    }

    if (auto* parlay = dynamic_cast<CPKGG*>(board.get())) {
        // The parlay selection dialog: Escape adds nothing, Enter adds the chosen pick.
        CControlUI* more = Child(list, 1, u"btnMore");
        ASSERT_NE(more, nullptr);
        for (const bool confirm : {false, true}) {
            testing::ModalDriver driver;
            driver.When(u"CSelectPKGGDlg", [confirm](WindowImplBase& dlg) {
                testing::ClickControl(dlg, u"btnZQRQP");
                auto* home =
                    dynamic_cast<COptionUI*>(dlg.GetPaintManager().FindControl(u"btnRQPLeft"));
                ASSERT_NE(home, nullptr);
                home->Selected(true);
                testing::PressKey(dlg, KeyChord{confirm ? VK_RETURN : VK_ESCAPE});
            });
            Click(*board, more);
            EXPECT_EQ(driver.Pending(), 0u);
            EXPECT_EQ(parlay->m_betCard.size(), confirm ? 1u : 0u) << confirm;
        }
        EXPECT_TRUE(m_boxes.Calls().empty()) << Utf16ToUtf8(m_boxes.Last().text);
    }
    host.Close(IDOK);
}

std::vector<int> PagesWithBoards() {
    std::vector<int> pages;
    for (int page = 0; page < kBoardCount; ++page) {
        if (kBoardTable[static_cast<std::size_t>(page)].create != nullptr) {
            pages.push_back(page);
        }
    }
    return pages;
}

INSTANTIATE_TEST_SUITE_P(EveryBoard, BoardConformance, ::testing::ValuesIn(PagesWithBoards()),
                         [](const ::testing::TestParamInfo<int>& page) {
                             return "Page" + std::to_string(page.param);
                         });

}  // namespace
}  // namespace ludora
