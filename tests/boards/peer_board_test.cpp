/*
 * Tests for the peer board CPKWSP, at two levels. The parse tests feed ParseReply hand-built
 * replies: a header with a success flag and a line count, then six-field match lines, each
 * followed by its ten-field offer lines. They then check m_groups, which holds, for each kind,
 * groups keyed by event and date, each with its matches and their offers, and the m_sections list
 * that mirrors those groups. The fixture tests host the board in a window through PeerHost and
 * answer its fetches from a local test server keyed by kind. They then drive the tree, the offer
 * list and the bet and open-market buttons, with ModalDriver closing dialogs and
 * MessageBoxRecorder capturing message boxes. UserContext holds shared login state, which each
 * fixture sets up and clears again.
 */
#include "boards/peer_board.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/text.h"
#include "betentry/open_bet_dlg.h"
#include "board_host.h"
#include "boards/single_bet_dlg.h"
#include "net/http_task.h"
#include "net/test_server.h"
#include "net/user_context.h"
#include "peer_host.h"
#include "ui/list.h"
#include "ui/message_box_recorder.h"
#include "ui/modal_driver.h"

namespace ludora {
namespace {

using testing::MessageBoxRecorder;
using testing::PeerHost;

// 2026-12-12 19:30 and 2026-12-13 20:00 as the server sends dates.
constexpr const char* kSat = "46368.8125";
constexpr const char* kSun = "46369.8333333333";

// Builds a six-field match line: id, start date, a zero field, event name, and home and away names
// made from the id, so each match's teams can be told apart in assertions.
std::string MatchLine(const std::string& id, const std::string& event,
                      const std::string& date = kSat) {
    return id + "|" + date + "|0|" + event + "|主" + id + "|客" + id;
}
// Builds a ten-field offer line tied to its match by the first field; fields four to nine carry
// the offer id, selection code, stake, odds, amount taken and banker. With the defaults, 1000 /
// 0.8 - 200 leaves 1050 to take.
std::string Offer(const std::string& matchId, const std::string& offerId,
                  const std::string& selection, const std::string& stake = "1000.00",
                  const std::string& odds = "0.800", const std::string& taken = "200.00",
                  const std::string& banker = "WangDaZhuang") {
    return matchId + "|1|9|" + offerId + "|" + selection + "|" + stake + "|" + odds + "|" + taken +
           "|" + banker + "|0";
}
// Puts a success flag of 1 and the line count in front of the lines and joins everything with
// newlines, giving the header the parser checks before it reads any line.
std::string ReplyText(const std::vector<std::string>& lines) {
    std::string text = "1|" + std::to_string(lines.size());
    for (const std::string& line : lines) {
        text += "\n" + line;
    }
    return text;
}
// ParseReply takes UTF-16 text, so the UTF-8 reply is converted here; the fixture's server
// re-encodes its replies as GBK instead.
std::u16string Reply(const std::vector<std::string>& lines) {
    return Utf8ToUtf16(ReplyText(lines));
}

// A fresh board's current kind is 1, so this parse lands in m_groups[1].
TEST(PeerParse, OfferTextsAreDerivedFromTheLine) {
    CPKWSP board;
    std::u16string error;
    // The second offer uses 0.3 odds and nothing taken, to probe how the available amount is
    // rounded.
    ASSERT_TRUE(board.ParseReply(Reply({MatchLine("7", "英超") + "\r", Offer("7", "71", "3"),
                                        Offer("7", "72", "5", "150", "0.3", "0", "Lucky88")}),
                                 error));
    const auto& groups = board.m_groups[1];
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].eventName, u"英超");
    EXPECT_EQ(groups[0].date, u"2026-12-12");
    ASSERT_EQ(groups[0].matches.size(), 1u);
    const PeerMatch& match = groups[0].matches[0];
    EXPECT_EQ(match.homeName, u"主7");
    EXPECT_EQ(match.awayName, u"客7");  // the carriage return is gone
    EXPECT_EQ(match.startTime, u"19:30");
    ASSERT_EQ(match.offers.size(), 2u);
    const PeerOffer& a = match.offers[0];
    EXPECT_EQ(a.offerId, u"71");
    EXPECT_EQ(a.selection, u"3");
    EXPECT_EQ(a.startTime, u"19:30");
    EXPECT_EQ(a.banker, u"WangDaZhuang");
    // Displayed odds are the stored odds plus one, so 0.800 becomes 1.800.
    EXPECT_EQ(a.displayedOdds, u"1.800");
    EXPECT_EQ(a.stakeText, u"1000.00 RMB");
    EXPECT_EQ(a.availableText, u"1050 RMB");  // 1000 / 0.8 - 200
    EXPECT_EQ(a.homeName, u"主7");
    EXPECT_EQ(a.awayName, u"客7");
    // On kind 1, selection code 3 maps to home win or draw; code 5, below, maps to home win or
    // lose.
    EXPECT_EQ(a.selectionText, u"主队(左选项)胜或平");
    // 150 / 0.3 is 500 as a decimal; the quotient of the doubles falls a hair short of it.
    EXPECT_EQ(match.offers[1].availableText, u"500 RMB");
    EXPECT_EQ(match.offers[1].selectionText, u"主队(左选项)胜或负");
    // The base sections mirror the groups, which tells the main window the board has data.
    ASSERT_EQ(board.m_sections.size(), 1u);
    EXPECT_EQ(board.m_sections[0].eventName, u"英超");
    EXPECT_TRUE(board.m_sections[0].matches.empty());
}

TEST(PeerParse, SelectionTextFollowsTheCurrentKind) {
    struct Case {
        int kind;
        const char* selection;
        const char* text;
    } cases[] = {{1, "6", "主队(左选项)平或负"},
                 {2, "3", "2 : 1"},
                 {2, "26", "其他比分"},
                 {3, "11", "2.5 大"},
                 {3, "-12", "2.5/3 小"},
                 {6, "-9", "2 小"},
                 {7, "1", "单数"},
                 {7, "2", "双数"}};
    for (const Case& c : cases) {
        CPKWSP board;
        // The kind is set before parsing because the parse writes into m_groups at the current
        // kind and picks the selection wording from it.
        board.m_currentKind = c.kind;
        std::u16string error;
        ASSERT_TRUE(
            board.ParseReply(Reply({MatchLine("1", "NBA"), Offer("1", "11", c.selection)}), error));
        const auto& groups = board.m_groups[static_cast<std::size_t>(c.kind)];
        ASSERT_EQ(groups.size(), 1u) << c.kind;
        EXPECT_EQ(Utf16ToUtf8(groups[0].matches.at(0).offers.at(0).selectionText), c.text)
            << c.kind << " " << c.selection;
        // The parse must leave every other kind alone; kind 3 is checked when the case is kind 1,
        // and kind 1 otherwise.
        EXPECT_TRUE(board.m_groups[c.kind == 1 ? 3 : 1].empty());
    }
}

// Negative and unreadable odds are treated like zero odds. In the large case, 1e300 / 1e-5 is far
// past int range and is clamped to 2147483647. The last case, 100 / 0.9 - 500 = -388.9, shows the
// result is cut toward zero to -388, not floored to -389.
TEST(PeerParse, OddAmountsNeverCrashTheParse) {
    struct Case {
        const char* stake;
        const char* odds;
        const char* taken;
        const char* available;
    } cases[] = {
        {"1000", "0", "0", "0 RMB"},     // no odds: nothing to take, no division by zero
        {"1000", "-0.5", "0", "0 RMB"},  //
        {"1000", "abc", "0", "0 RMB"},   //
        {"1e300", "1e-5", "0", "2147483647 RMB"},
        {"100", "0.9", "500", "-388 RMB"},  // taken beyond the cover shows as it is
    };
    for (const Case& c : cases) {
        CPKWSP board;
        std::u16string error;
        ASSERT_TRUE(board.ParseReply(
            Reply({MatchLine("1", "英超"), Offer("1", "11", "1", c.stake, c.odds, c.taken)}),
            error));
        EXPECT_EQ(Utf16ToUtf8(board.m_groups[1].at(0).matches.at(0).offers.at(0).availableText),
                  c.available)
            << c.odds;
    }
}

// Groups are keyed by event and date, not by adjacency: match 4 joins match 1's group even though
// match 3, on the kSun date, sits between them. Groups keep the order in which they first appear.
TEST(PeerParse, MatchesAreGroupedByEventAndDateAndShortLinesAreSkipped) {
    CPKWSP board;
    std::u16string error;
    ASSERT_TRUE(board.ParseReply(
        Reply({MatchLine("1", "英超"), Offer("1", "11", "1"), MatchLine("2", "西甲"),
               Offer("2", "21", "1"), MatchLine("3", "英超", kSun), MatchLine("4", "英超"),
               Offer("4", "41", "1"),
               "4|1|9|42|1|1000",  // an offer line too short
               // A match line too short: its offers belong to no match shown, not to match 4.
               "5|46368.8125|0|英超|主5", Offer("5", "51", "1"), MatchLine("6", "西甲"),
               Offer("6", "61", "2")}),
        error));
    const auto& groups = board.m_groups[1];
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].eventName, u"英超");
    EXPECT_EQ(groups[0].date, u"2026-12-12");
    ASSERT_EQ(groups[0].matches.size(), 2u);
    EXPECT_EQ(groups[0].matches[1].homeName, u"主4");
    ASSERT_EQ(groups[0].matches[1].offers.size(), 1u);
    EXPECT_EQ(groups[0].matches[1].offers[0].offerId, u"41");
    EXPECT_EQ(groups[1].eventName, u"西甲");
    // Matches 2 and 6 share the second league's group, although four lines separate them.
    EXPECT_EQ(groups[1].matches.size(), 2u);
    EXPECT_EQ(groups[2].date, u"2026-12-13");
    // Match 3 has no offer lines, yet it still forms a match, with an empty offer list.
    EXPECT_TRUE(groups[2].matches[0].offers.empty());
    // Each event name is kept once, in order of first appearance across all groups.
    EXPECT_EQ(board.m_allEvents, (std::vector<std::u16string>{u"英超", u"西甲"}));
    EXPECT_EQ(board.m_sections.size(), 3u);
}

// Each case first loads a good reply, so the failure is seen clearing data the board already held.
// An empty reply, or one holding only a flag, gives the generic no-data text with an exclamation
// mark. A 0 flag passes the server's own text through. A 1 flag with zero lines gives the no-data
// text without the exclamation mark.
TEST(PeerParse, FailedRepliesEmptyTheKindAndAreNotRemembered) {
    struct Case {
        const char* reply;
        const char* error;
    } cases[] = {
        {"", "暂无数据!"}, {"1", "暂无数据!"}, {"0|系统维护中", "系统维护中"}, {"1|0", "暂无数据"}};
    const std::u16string good = Reply({MatchLine("1", "英超"), Offer("1", "11", "1")});
    for (const Case& c : cases) {
        CPKWSP board;
        std::u16string error;
        ASSERT_TRUE(board.ParseReply(good, error));
        EXPECT_FALSE(board.ParseReply(Utf8ToUtf16(c.reply), error)) << c.reply;
        EXPECT_EQ(Utf16ToUtf8(error), c.error) << c.reply;
        EXPECT_TRUE(board.m_groups[1].empty()) << c.reply;
        // The earlier reply coming back is read again rather than taken as unchanged.
        ASSERT_TRUE(board.ParseReply(good, error));
        EXPECT_EQ(board.m_groups[1].size(), 1u) << c.reply;
    }
    // An empty reply on a kind never loaded is a failure, not an unchanged reply.
    CPKWSP fresh;
    std::u16string error;
    EXPECT_FALSE(fresh.ParseReply(u"", error));
    EXPECT_EQ(error, u"暂无数据!");
}

// The parse is skipped when the reply text equals the last one kept for the kind. The edited event
// name surviving shows that no second parse ran, and HasSections being true after the clear shows
// that sections are rebuilt from the kept groups anyway.
TEST(PeerParse, UnchangedReplyKeepsTheGroups) {
    CPKWSP board;
    std::u16string error;
    const std::u16string reply = Reply({MatchLine("1", "英超"), Offer("1", "11", "1")});
    ASSERT_TRUE(board.ParseReply(reply, error));
    board.m_groups[1][0].eventName = u"kept";  // a new parse would overwrite it
    board.m_sections.clear();                  // as a refresh does before fetching
    ASSERT_TRUE(board.ParseReply(reply, error));
    EXPECT_EQ(board.m_groups[1][0].eventName, u"kept");
    EXPECT_TRUE(board.HasSections());
}

// --- The board in a window, against a server that answers each kind ---------------------------

constexpr char kPath[] = "/betengine/ZOReroro220.dll";

// Fixture: a window hosting the board, backed by a local test server whose handler answers
// according to the txtPara query value, which names the kind asked for. Kinds 1 and 3 have
// replies; any other kind gets a no-data reply with a 1 flag and zero lines.
class PeerBoardTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so m_board exists before m_host takes it by
    // reference, and m_host is destroyed before m_board.
    PeerBoardTest() : m_server(Options()), m_host(m_board) {
        testing::UseSkinFolder();
        // UserContext is shared process-wide, so the destructor clears every field set here,
        // keeping login state from leaking into the next test.
        UserContext& context = UserContext::Get();
        context.m_serverHost = Utf8ToUtf16(m_server.Address());
        context.m_userName = u"u1";
        context.m_password = u"p1";
        context.m_balance = u"5000";
        m_server.Handle(kPath,
                        [this](const httplib::Request& request, httplib::Response& response) {
                            const std::string para = request.get_param_value("txtPara");
                            const auto it = m_replies.find(para);
                            const std::string body = it != m_replies.end() ? it->second : "1|0";
                            response.set_content(Utf16ToGbk(Utf8ToUtf16(body)), "text/plain");
                        });
        // Match 1 carries offers on selection codes 1, 3 and 1, so its tree gets two outcomes and
        // the first holds two offers. Match 3 is in another league on the kSun date, which gives
        // kind 1 two event groups.
        m_replies["1"] = ReplyText({MatchLine("1", "英超"), Offer("1", "11", "1"),
                                    Offer("1", "12", "3", "500.00", "0.450", "0.00", "Lucky88"),
                                    Offer("1", "13", "1", "300.00", "0.900", "30.00", "TigerLi"),
                                    MatchLine("2", "英超"), Offer("2", "21", "4"),
                                    MatchLine("3", "西甲", kSun), Offer("3", "31", "2")});
        // Kind 3 has a single match whose two offers, codes 11 and -11, differ only in sign.
        m_replies["3"] =
            ReplyText({MatchLine("4", "意甲"), Offer("4", "41", "11"), Offer("4", "42", "-11")});
        // Opening the window builds the kind nodes but fetches nothing; each test calls Refresh or
        // expands a kind to load data.
        EXPECT_TRUE(m_host.Open());
    }
    ~PeerBoardTest() override {
        m_host.Close(IDOK);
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
    // The kinds the board asked for, in order.
    std::vector<std::string> Asked() const {
        std::vector<std::string> asked;
        // Only requests whose target carries subject 4017 count as board fetches. Everything after
        // txtPara= up to the end of the target is taken as the kind, so txtPara is read as the
        // last query parameter.
        for (const test::RecordedRequest& r : m_server.Requests()) {
            if (r.target.find("txtSubjectID=4017&") == std::string::npos) {
                continue;
            }
            const auto at = r.target.find("txtPara=");
            asked.push_back(at == std::string::npos ? "" : r.target.substr(at + 8));
        }
        return asked;
    }
    // m_kindNodes is indexed by kind number, not by tree position; kind 3, for example, is the
    // second node in the tree.
    CTreeNodeUI* Kind(int kind) { return m_board.m_kindNodes[static_cast<std::size_t>(kind)]; }
    CListUI* Offers() { return m_board.m_pList; }
    std::u16string RowText(int row, std::u16string_view name) {
        auto* r = dynamic_cast<CContainerUI*>(Offers()->GetItemAt(row));
        CControlUI* c = r != nullptr ? r->FindSubControl(name) : nullptr;
        return c != nullptr ? (name == u"btnBet" ? c->GetUserData() : c->GetText()) : u"<none>";
    }
    // The offer's bet button, its row scrolled into view.
    CControlUI* RowBet(int row) { return testing::ShowListRowControl(Offers(), row, u"btnBet"); }
    // Hands a notification straight to the board's Notify, so a button's user data can be set to
    // anything before it is clicked.
    void Send(const char16_t* type, CControlUI* sender) {
        TNotifyUI msg;
        msg.sType = type;
        msg.pSender = sender;
        m_board.Notify(msg);
    }
    CTreeNodeUI* Selected() {
        return dynamic_cast<CTreeNodeUI*>(m_board.m_pTree->GetItemAt(m_board.m_pTree->GetCurSel()));
    }

    // Declared first, so the recorder is in place before the board and host are built and is torn
    // down after them.
    MessageBoxRecorder m_boxes;
    test::TestServer m_server;
    std::map<std::string, std::string> m_replies;
    CPKWSP m_board;
    PeerHost m_host;
};

// Kinds appear in the order 1, 3, 2, 6, 7, not by kind number. Each kind node's tag is kind × 16 +
// 1; for kind 3 that gives 49.
TEST_F(PeerBoardTest, KindNodesAreCreatedInOrderAtWindowInit) {
    CTreeViewUI* tree = m_board.m_pTree;
    ASSERT_EQ(tree->GetNodeCount(), 5);
    const std::pair<int, const char16_t*> expected[] = {{1, u"胜平负盘"},
                                                        {3, u"大小球盘"},
                                                        {2, u"比分盘"},
                                                        {6, u"篮球/美式足球大小分"},
                                                        {7, u"篮球/美式足球单双数"}};
    for (int i = 0; i < 5; ++i) {
        CTreeNodeUI* node = tree->GetNodeAt(i);
        EXPECT_EQ(node->GetItemText(), expected[i].second);
        EXPECT_EQ(node->GetTag(), static_cast<UINT_PTR>(expected[i].first * 16 + 1));
        EXPECT_EQ(Kind(expected[i].first), node);
    }
}

TEST_F(PeerBoardTest, FirstVisitShowsTheFirstOutcomeAndItsOffers) {
    // Refresh(0) fetches the current kind, kind 1, right away.
    ASSERT_EQ(m_board.Refresh(0), kWaitCompleted);
    EXPECT_EQ(Asked(), std::vector<std::string>{"1"});
    EXPECT_TRUE(m_boxes.Calls().empty()) << Utf16ToUtf8(m_boxes.Last().text);

    // kind -> events -> matches -> one outcome per selection code, first occurrence first
    CTreeNodeUI* kind = Kind(1);
    ASSERT_EQ(kind->GetCountChild(), 2);
    CTreeNodeUI* event = kind->GetChildNode(0);
    EXPECT_EQ(event->GetItemText(), u"2026-12-12 英超");
    // Event tags use kind × 16 + 2 and outcome tags kind × 16 + 4, so kind 1 gives 18 and 20.
    EXPECT_EQ(event->GetTag(), static_cast<UINT_PTR>(1 * 16 + 2));
    ASSERT_EQ(event->GetCountChild(), 2);
    CTreeNodeUI* match = event->GetChildNode(0);
    EXPECT_EQ(match->GetItemText(), u"主1 vs 客1 (19:30)");
    ASSERT_EQ(match->GetCountChild(), 2);
    EXPECT_EQ(match->GetChildNode(0)->GetItemText(), u"主队(左选项)胜");
    // Each outcome node carries its selection code as user data.
    EXPECT_EQ(match->GetChildNode(0)->GetUserData(), u"1");
    EXPECT_EQ(match->GetChildNode(0)->GetTag(), static_cast<UINT_PTR>(1 * 16 + 4));
    EXPECT_EQ(match->GetChildNode(1)->GetItemText(), u"主队(左选项)胜或平");
    EXPECT_EQ(kind->GetChildNode(1)->GetItemText(), u"2026-12-13 西甲");

    // The first outcome is selected: two offers on code 1, the one on code 3 left out.
    EXPECT_EQ(Selected(), match->GetChildNode(0));
    EXPECT_TRUE(kind->IsExpanded() && event->IsExpanded() && match->IsExpanded());
    // m_lastSelection holds the kind, event index, match index and outcome index of the outcome
    // being shown.
    EXPECT_EQ(m_board.m_lastSelection, (std::array<int, 4>{1, 0, 0, 0}));
    ASSERT_EQ(Offers()->GetCount(), 2);
    EXPECT_TRUE(Offers()->IsVisible());
    EXPECT_FALSE(m_board.m_pNoData->IsVisible());
    EXPECT_EQ(RowText(0, u"lblTime"), u"19:30");
    EXPECT_EQ(RowText(0, u"lblBanker"), u"WangDaZhuang");
    EXPECT_EQ(RowText(0, u"lblOdd"), u"1.800");
    EXPECT_EQ(RowText(0, u"lblBankerAmount"), u"1000.00 RMB");
    EXPECT_EQ(RowText(0, u"lblAvailableAmount"), u"1050 RMB");
    // Bet data is kind|event|match|offer index|offer id.
    EXPECT_EQ(RowText(0, u"btnBet"), u"1|0|0|0|11");
    // Its offer index counts every offer of the match.
    EXPECT_EQ(RowText(1, u"btnBet"), u"1|0|0|2|13");
    // 300 / 0.9 - 30 = 303.33, shown as 303.
    EXPECT_EQ(RowText(1, u"lblAvailableAmount"), u"303 RMB");

    // Waits for the list to be laid out so that the saved window shot shows the rows.
    testing::WaitUntil([&] { return Offers()->GetItemAt(0)->GetPos().bottom > 0; });
    testing::RunEventsFor(100);
    std::filesystem::create_directories(LUDORA_TEST_OUT);
    EXPECT_TRUE(
        testing::SaveWindowShot(m_host, std::string(LUDORA_TEST_OUT) + "boards-peer-board.png"));
}

TEST_F(PeerBoardTest, ExpandingAKindLoadsItOnce) {
    ASSERT_EQ(m_board.Refresh(0), kWaitCompleted);
    CTreeNodeUI* overUnder = Kind(3);
    // Expanding a kind that is not yet loaded fetches it, makes it the current kind and selects
    // its first outcome.
    ASSERT_TRUE(testing::ClickControl(overUnder->GetFolderButton()));
    EXPECT_EQ(Asked(), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(m_board.m_currentKind, 3);
    EXPECT_TRUE(overUnder->IsExpanded());
    ASSERT_EQ(overUnder->GetCountChild(), 1);
    CTreeNodeUI* match = overUnder->GetChildNode(0)->GetChildNode(0);
    ASSERT_EQ(match->GetCountChild(), 2);
    // Codes 11 and -11 share the same line, with the sign choosing over or under.
    EXPECT_EQ(match->GetChildNode(0)->GetItemText(), u"2.5 大");
    EXPECT_EQ(match->GetChildNode(1)->GetItemText(), u"2.5 小");
    EXPECT_EQ(Selected(), match->GetChildNode(0));
    EXPECT_EQ(RowText(0, u"btnBet"), u"3|0|0|0|41");

    // Closing and opening it again asks nothing; the kind's rows stay.
    ASSERT_TRUE(testing::ClickControl(overUnder->GetFolderButton()));
    ASSERT_TRUE(testing::ClickControl(overUnder->GetFolderButton()));
    EXPECT_EQ(Asked().size(), 2u);
    EXPECT_EQ(overUnder->GetCountChild(), 1);

    // Choosing an outcome of the first kind shows its offers without a fetch.
    CTreeNodeUI* second = Kind(1)->GetChildNode(0)->GetChildNode(0)->GetChildNode(1);
    m_board.m_pTree->SelectItem(m_board.m_pTree->GetItemIndex(second));
    EXPECT_EQ(m_board.m_currentKind, 1);
    EXPECT_EQ(m_board.m_lastSelection, (std::array<int, 4>{1, 0, 0, 1}));
    ASSERT_EQ(Offers()->GetCount(), 1);
    EXPECT_EQ(RowText(0, u"btnBet"), u"1|0|0|1|12");
    EXPECT_EQ(Asked().size(), 2u);
}

TEST_F(PeerBoardTest, SelectingAKindRowHidesTheOffersAndLoadsAKindOnlyOnce) {
    ASSERT_EQ(m_board.Refresh(0), kWaitCompleted);
    // A kind row is not an outcome, so the list is hidden and the no-data panel shows in its
    // place; kind 1 is already loaded, so nothing is asked.
    m_board.m_pTree->SelectItem(m_board.m_pTree->GetItemIndex(Kind(1)));
    EXPECT_FALSE(Offers()->IsVisible());
    EXPECT_TRUE(m_board.m_pNoData->IsVisible());
    EXPECT_EQ(Asked().size(), 1u);

    // A kind never loaded is fetched; its first outcome then shows its offers.
    m_board.m_pTree->SelectItem(m_board.m_pTree->GetItemIndex(Kind(3)));
    EXPECT_EQ(Asked(), (std::vector<std::string>{"1", "3"}));
    EXPECT_TRUE(Kind(3)->IsExpanded());
    EXPECT_TRUE(Offers()->IsVisible());
    EXPECT_EQ(Offers()->GetCount(), 1);

    // An event or match row shows no offers.
    m_board.m_pTree->SelectItem(m_board.m_pTree->GetItemIndex(Kind(3)->GetChildNode(0)));
    EXPECT_FALSE(Offers()->IsVisible());
    EXPECT_EQ(Asked().size(), 2u);
}

TEST_F(PeerBoardTest, RefreshWithTheSameReplyReselectsTheLastOutcome) {
    ASSERT_EQ(m_board.Refresh(0), kWaitCompleted);
    CTreeNodeUI* second = Kind(1)->GetChildNode(0)->GetChildNode(0)->GetChildNode(1);
    m_board.m_pTree->SelectItem(m_board.m_pTree->GetItemIndex(second));
    ASSERT_EQ(m_board.m_lastSelection, (std::array<int, 4>{1, 0, 0, 1}));

    // The server sends the same text again, so a second fetch goes out but the parse is skipped,
    // and the saved path {1, 0, 0, 1} is selected again in the rebuilt tree.
    ASSERT_EQ(m_board.Refresh(0), kWaitCompleted);
    EXPECT_EQ(Asked().size(), 2u);
    ASSERT_EQ(Kind(1)->GetCountChild(), 2);
    CTreeNodeUI* again = Kind(1)->GetChildNode(0)->GetChildNode(0)->GetChildNode(1);
    EXPECT_EQ(Selected(), again);
    EXPECT_EQ(again->GetItemText(), u"主队(左选项)胜或平");
    ASSERT_EQ(Offers()->GetCount(), 1);
    EXPECT_EQ(RowText(0, u"btnBet"), u"1|0|0|1|12");
    EXPECT_TRUE(m_board.HasSections());

    // A throttled refresh within two minutes asks nothing.
    EXPECT_EQ(m_board.Refresh(1), kWaitCancelled);
    EXPECT_EQ(Asked().size(), 2u);
}

TEST_F(PeerBoardTest, RestoreSelectionIgnoresPathsThatDoNotExist) {
    ASSERT_EQ(m_board.Refresh(0), kWaitCompleted);
    CTreeNodeUI* before = Selected();
    // Each path fails one check: a kind out of range or negative, an event index that is negative
    // or past the two groups, a match index past the group, an outcome index past the match's two
    // outcomes, or kind 2, which has no loaded nodes.
    const int paths[][4] = {{8, 0, 0, 0}, {1, -1, 0, 0}, {1, 5, 0, 0}, {1, 0, 9, 0},
                            {1, 0, 0, 7}, {2, 0, 0, 0},  {-1, 0, 0, 0}};
    for (const auto& p : paths) {
        m_board.RestoreSelection(p[0], p[1], p[2], p[3]);
        EXPECT_EQ(Selected(), before) << p[0] << p[1] << p[2] << p[3];
    }
    // Event 1 is the kSun group, whose only match is match 3, with offer 31.
    m_board.RestoreSelection(1, 1, 0, 0);
    EXPECT_EQ(Selected(), Kind(1)->GetChildNode(1)->GetChildNode(0)->GetChildNode(0));
    EXPECT_EQ(RowText(0, u"btnBet"), u"1|1|0|0|31");
}

TEST_F(PeerBoardTest, TakingAnOfferOpensTheBetDialogInOfferMode) {
    ASSERT_EQ(m_board.Refresh(0), kWaitCompleted);
    std::vector<std::u16string> shown;
    testing::ModalDriver driver;
    driver.When(u"CSingleBetDlg", [&](WindowImplBase& dlg) {
        auto& bet = static_cast<CSingleBetDlg&>(dlg);
        EXPECT_EQ(bet.m_mode, kTakeOfferMode);
        EXPECT_EQ(bet.m_betItemId, u"13");
        EXPECT_TRUE(bet.m_netOdds.empty());
        for (const char16_t* name : {u"lblMatchInfo", u"lblChoice", u"lblOdd"}) {
            shown.push_back(dlg.GetPaintManager().FindControl(name)->GetText());
        }
        dlg.Close(IDCANCEL);
    });
    // Row 1 shows offer 13, stored odds 0.900, which appears as 1.900; the handler reads the
    // dialog's labels before cancelling it.
    ASSERT_TRUE(testing::ClickControl(RowBet(1)));
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"在 主1 vs 客1 的比赛中, 您将与庄家TigerLi对博.",
                                                  u"您的选择: 主队(左选项)胜", u"赔率: 1.900"}));
}

TEST_F(PeerBoardTest, StaleOrMalformedOfferButtonsDoNothing) {
    ASSERT_EQ(m_board.Refresh(0), kWaitCompleted);
    testing::ModalDriver driver;
    driver.CloseWith(u"CSingleBetDlg", IDCANCEL);
    CControlUI* bet = RowBet(0);
    // Each data string breaks one part of the match against the loaded offers: an unknown id, an
    // offer index past the match, a missing field, an unknown kind, a negative or non-numeric
    // index, or no data at all.
    for (const char16_t* data : {u"1|0|0|0|99", u"1|0|0|9|11", u"1|0|0|0", u"9|0|0|0|11",
                                 u"1|-1|0|0|11", u"x|y|z|w|11", u""}) {
        bet->SetUserData(data);
        Send(u"click", bet);
    }
    // The one queued close handler was never used, so no dialog opened, and no message box
    // appeared either.
    EXPECT_EQ(driver.Pending(), 1u);
    EXPECT_TRUE(m_boxes.Calls().empty());

    // A guest is told to log in instead.
    UserContext::Get().m_password.clear();
    bet->SetUserData(u"1|0|0|0|11");
    Send(u"click", bet);
    EXPECT_EQ(driver.Pending(), 1u);
    ASSERT_EQ(m_boxes.Calls().size(), 1u);
    EXPECT_EQ(m_boxes.Last().text, u"游客模式无法进行投注,请登陆");
    EXPECT_EQ(m_boxes.Last().caption, u"提示");
}

// Two handlers are queued for the two dialogs that should open: the first closes with cancel, and
// the second moves its kind to 3 and then closes with kMarketOpened.
TEST_F(PeerBoardTest, OpeningAMarketNeedsTheNoticeConfirmedAndRefreshesAfterSuccess) {
    ASSERT_EQ(m_board.Refresh(0), kWaitCompleted);
    testing::ModalDriver driver;
    driver.When(u"COpenBetDlg", [](WindowImplBase& dlg) {
        EXPECT_EQ(static_cast<COpenBetDlg&>(dlg).m_currentKind, 1);
        dlg.Close(IDCANCEL);
    });
    driver.When(u"COpenBetDlg", [](WindowImplBase& dlg) {
        // As after a market of the over/under kind was accepted.
        static_cast<COpenBetDlg&>(dlg).m_currentKind = 3;
        dlg.Close(kMarketOpened);
    });
    // Cancelling the notice stops before any dialog opens.
    m_boxes.Answer(IDCANCEL);
    ASSERT_TRUE(testing::ClickControl(m_host, u"btnOpenWSP"));
    ASSERT_EQ(m_boxes.Calls().size(), 1u);
    EXPECT_EQ(m_boxes.Last().text, CPKWSP::kOpenNotice);
    EXPECT_EQ(m_boxes.Last().caption, u"提示");
    EXPECT_EQ(m_boxes.Last().type, static_cast<UINT>(MB_OKCANCEL | MB_ICONINFORMATION));
    EXPECT_EQ(driver.Pending(), 2u);

    m_boxes.Answer(IDOK);
    ASSERT_TRUE(testing::ClickControl(m_host, u"btnOpenWSP"));
    EXPECT_EQ(driver.Pending(), 1u);
    // A dialog closed with cancel triggers no fetch.
    EXPECT_EQ(Asked().size(), 1u);

    m_boxes.Answer(IDOK);
    ASSERT_TRUE(testing::ClickControl(m_host, u"btnOpenWSP"));
    EXPECT_EQ(driver.Pending(), 0u);
    // After kMarketOpened, the board follows the dialog's kind and fetches it.
    EXPECT_EQ(Asked(), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(m_board.m_currentKind, 3);
    EXPECT_EQ(Kind(3)->GetCountChild(), 1);
}

TEST_F(PeerBoardTest, RefusedReplyTakesTheKindsNodesAndAFailedFetchKeepsThem) {
    ASSERT_EQ(m_board.Refresh(0), kWaitCompleted);
    ASSERT_EQ(Kind(1)->GetCountChild(), 2);
    CTreeNodeUI* outcome = Selected();
    ASSERT_EQ(Offers()->GetCount(), 2);
    // A 500 status makes the fetch itself fail, unlike a refusal carried in the reply body.
    m_server.Reply(kPath, 500, "");
    EXPECT_EQ(m_board.Refresh(0), kWaitFailed);
    EXPECT_EQ(m_boxes.Last().caption, u"网络连接失败");
    EXPECT_EQ(Kind(1)->GetCountChild(), 2);
    EXPECT_TRUE(m_board.HasSections());
    // The outcome stays selected and its kept offers stay shown: a click on it selects
    // nothing new, so an empty list could not be brought back.
    EXPECT_EQ(Selected(), outcome);
    ASSERT_EQ(Offers()->GetCount(), 2);
    EXPECT_TRUE(Offers()->IsVisible());
    EXPECT_EQ(RowText(0, u"btnBet"), u"1|0|0|0|11");
    EXPECT_EQ(RowText(1, u"btnBet"), u"1|0|0|2|13");
    testing::RunEventsFor(100);
    std::filesystem::create_directories(LUDORA_TEST_OUT);
    EXPECT_TRUE(testing::SaveWindowShot(
        m_host, std::string(LUDORA_TEST_OUT) + "boards-peer-board-after-failure.png"));

    // A reply with a 0 flag still completes the fetch; the board shows the server's text and drops
    // kind 1's nodes, rows and sections.
    m_server.Reply(kPath, 200, Utf16ToGbk(u"0|系统维护中"));
    EXPECT_EQ(m_board.Refresh(0), kWaitCompleted);
    EXPECT_EQ(m_boxes.Last().text, u"系统维护中");
    EXPECT_EQ(Kind(1)->GetCountChild(), 0);
    EXPECT_EQ(Offers()->GetCount(), 0);
    EXPECT_FALSE(m_board.HasSections());
}

TEST_F(PeerBoardTest, EventFilterIsNotOffered) {
    m_board.ShowEventFilter();
    ASSERT_EQ(m_boxes.Calls().size(), 1u);
    EXPECT_EQ(m_boxes.Last().text, u"对赌万事盘无法支持赛事筛选.");
    EXPECT_EQ(m_boxes.Last().caption, u"提示");
    EXPECT_EQ(m_boxes.Last().type, static_cast<UINT>(MB_OK));
    EXPECT_FALSE(m_board.IsFilterActive());
}

// Kind 2 has no reply set, so the server returns the zero-line reply; no request had been made
// before this click.
TEST_F(PeerBoardTest, KindWithoutMarketsSaysSoAndShowsNoNodes) {
    ASSERT_TRUE(testing::ClickControl(Kind(2)->GetFolderButton()));
    EXPECT_EQ(Asked(), std::vector<std::string>{"2"});
    ASSERT_EQ(m_boxes.Calls().size(), 1u);
    EXPECT_EQ(m_boxes.Last().text, u"暂无数据");
    EXPECT_EQ(Kind(2)->GetCountChild(), 0);
    EXPECT_FALSE(m_board.HasSections());
}

}  // namespace
}  // namespace ludora
