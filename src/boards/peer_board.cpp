/*
 * Shows peer-to-peer offers as a tree of kind, event (date and name), match and outcome, and lists
 * beside it the offers of the selected outcome. Refresh fetches the current kind, and ParseReply
 * turns the reply into per-kind groups of matches with their offers. BuildList rebuilds that
 * kind's subtree and reselects a node, and selecting an outcome fills the offer list through
 * ShowOffers. The per-kind arrays m_groups, m_lastReplies, m_offerMoves and m_kindNodes are all
 * indexed by the kind code, which every path checks with ValidKind first. A bet button carries
 * indices back into m_groups, which TakeOffer checks again before opening the bet dialog.
 */
#include "boards/peer_board.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "access/request.h"
#include "base/text.h"
#include "betentry/open_bet_dlg.h"
#include "boards/single_bet_dlg.h"
#include "domain/bet_text.h"
#include "net/protocol.h"
#include "net/request_catalogue.h"
#include "net/user_context.h"
#include "ui/dialog_builder.h"
#include "ui/list.h"
#include "ui/message_box.h"
#include "ui/notify_map.h"
#include "ui/window.h"

namespace ludora {

namespace {

constexpr std::u16string_view kPromptCaption = u"提示";
constexpr int kNodeHeight = 30;
constexpr std::u16string_view kNodeItemAttr = u"valign=\"center\"";

// A top-level tree node: the kind code it stands for and its caption. The codes are not in display
// order, so they index the per-kind arrays directly rather than by position.
struct KindNode {
    int kind;
    const char16_t* text;
};
// The kind nodes, top to bottom.
constexpr KindNode kKinds[] = {
    {1, u"胜平负盘"},
    {3, u"大小球盘"},
    {2, u"比分盘"},
    {6, u"篮球/美式足球大小分"},
    {7, u"篮球/美式足球单双数"},
};

// A node's tag packs kind and level as kind * 16 + level (see NewNode). For example, kind 3 at
// level 2 gives tag 50, which reads back as kind 3 and level 2. This holds only while the level
// stays below 16.
int KindOfTag(UINT_PTR tag) {
    return static_cast<int>(tag / 16);
}
int LevelOfTag(UINT_PTR tag) {
    return static_cast<int>(tag % 16);
}

// Guards every index into the per-kind arrays. A kind outside [0, kKindSlots) is turned away
// before any of them is touched.
bool ValidKind(int kind) {
    return kind >= 0 && kind < CPKWSP::kKindSlots;
}

// A node of the tree with the board's common look; the style needs the node in the tree, so
// it is applied by the caller once the node is added.
CTreeNodeUI* NewNode(std::u16string_view text, int kind, int level) {
    auto* node = new CTreeNodeUI;
    node->SetFixedHeight(kNodeHeight);
    node->SetAttribute(u"itemattr", kNodeItemAttr);
    node->SetItemText(text);
    node->SetTag(static_cast<UINT_PTR>(kind * 16 + level));
    return node;
}

// Linear search of the parent's direct children. Gives -1 for a null parent or a child that is not
// there, and ShowOffers then lists nothing for a negative event or match index.
int IndexOfChild(const CTreeNodeUI* parent, const CTreeNodeUI* child) {
    if (parent == nullptr) {
        return -1;
    }
    for (int i = 0; i < parent->GetCountChild(); ++i) {
        if (parent->GetChildNode(i) == child) {
            return i;
        }
    }
    return -1;
}

// stake / net odds - taken, truncated toward zero: what a taker may still stake. Net odds of
// zero or less (or no number) leave nothing to take rather than an endless amount.
int AvailableAmount(double stake, double netOdds, double taken) {
    // The negated comparison also turns away NaN, which a plain `netOdds <= 0` would let through.
    if (!(netOdds > 0.0)) {
        return 0;
    }
    // For example, stake 100, net odds 0.8 and taken 25 give 125 - 25 = 100. When more has been
    // taken than the quotient, the result is negative.
    double value = stake / netOdds - taken;
    if (!std::isfinite(value)) {
        return 0;
    }
    // A quotient of two short decimals a hair below a whole number is that number.
    const double whole = std::nearbyint(value);
    // The tolerance is relative to the value: a result such as 99.99999999999999 becomes 100
    // instead of being truncated to 99.
    if (std::fabs(value - whole) <= std::fabs(value) * 1e-12) {
        value = whole;
    }
    // Clamped before the cast, because converting a double outside int's range to int is
    // undefined.
    if (value >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (value <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    // Truncation goes toward zero on both sides: 7.9 gives 7 and -3.7 gives -3.
    return static_cast<int>(std::trunc(value));
}

}  // namespace

const std::u16string_view CPKWSP::kOpenNotice =
    u"亲爱的客户，请注意：为了给您提供一个良好、和谐的娱乐氛围，请您遵照以下两点进行开盘，"
    u"对违反规定者，我们将予以严肃处理，情节严重者本公司有权终止其帐户使用权。\r\n\r\n"
    u"   1.开盘者“昵称”严禁使用不文明及带有恶意攻击性字眼\r\n"
    u"   2.同一帐户、同一赛事相同盘口最多可开出三个盘\r\n\r\n"
    u"本公司在不断的努力为客户提供一流的服务，请大家共同维护，文明开盘，祝您好运";

// controls[1] must offer the "TreeView" interface and controls[2] is the no-data panel. When
// either is absent its pointer stays null, and every use below checks for that.
void CPKWSP::Setup(const BoardSetup& setup) {
    CPKBase::Setup(setup);
    m_pManager = setup.manager;
    m_pTree = setup.controls.size() > 1 && setup.controls[1] != nullptr
                  ? static_cast<CTreeViewUI*>(setup.controls[1]->GetInterface(u"TreeView"))
                  : nullptr;
    m_pNoData = setup.controls.size() > 2 ? setup.controls[2] : nullptr;
}

// The request names the signed-in user's credentials and the current kind, so each kind is fetched
// on its own.
std::u16string CPKWSP::RequestOfCurrentKind() const {
    const UserContext& context = UserContext::Get();
    return PeerBoardRequest({context.m_userName, context.m_password}, m_currentKind);
}

// A throttled call within kRefreshInterval of the last fetch does nothing and reports
// kWaitCancelled. The kind is captured before the fetch so that the node cleanup below applies to
// the kind that was requested.
int CPKWSP::Refresh(int throttled) {
    if (throttled != 0 && BoardNow() - m_lastFetchTime < kRefreshInterval) {
        return kWaitCancelled;
    }
    m_requestPath = RequestOfCurrentKind();
    const int kind = m_currentKind;
    const int result = CPKBase::Refresh(0);
    if (ValidKind(kind)) {
        // A refused reply emptied the kind: its nodes go too, rather than name matches whose
        // offers are gone. A fetch that failed leaves the kind as it was.
        CTreeNodeUI* kindNode = m_kindNodes[static_cast<std::size_t>(kind)];
        if (m_groups[static_cast<std::size_t>(kind)].empty() && kindNode != nullptr &&
            kindNode->GetCountChild() > 0) {
            kindNode->RemoveAllChildNode();
        }
    }
    // The base empties the sections before every fetch; they follow the groups shown.
    MirrorSections();
    if (result != kWaitCompleted) {
        // The fetch emptied the offers list but left the tree and its selection: show the
        // offers the board still holds for the selected outcome, which a click on that same
        // outcome could not bring back (it selects nothing new).
        ShowSelectedOffers();
    }
    return result;
}

// Acts only when the selected tree item is an outcome node. It walks three parents up to find the
// event, match and outcome positions, and passes the selection code that BuildList stored as the
// node's user data.
void CPKWSP::ShowSelectedOffers() {
    if (m_pTree == nullptr) {
        return;
    }
    auto* node = dynamic_cast<CTreeNodeUI*>(m_pTree->GetItemAt(m_pTree->GetCurSel()));
    if (node == nullptr || LevelOfTag(node->GetTag()) != kLevelOutcome) {
        return;
    }
    const int kind = KindOfTag(node->GetTag());
    if (!ValidKind(kind) || m_lastReplies[static_cast<std::size_t>(kind)].empty()) {
        return;
    }
    CTreeNodeUI* matchNode = node->GetParentNode();
    CTreeNodeUI* eventNode = matchNode != nullptr ? matchNode->GetParentNode() : nullptr;
    CTreeNodeUI* kindNode = eventNode != nullptr ? eventNode->GetParentNode() : nullptr;
    ShowOffers(kind, IndexOfChild(kindNode, eventNode), IndexOfChild(eventNode, matchNode),
               IndexOfChild(matchNode, node), node->GetUserData());
}

void CPKWSP::ShowEventFilter() {
    MessageBox(m_hOwner, u"对赌万事盘无法支持赛事筛选.", kPromptCaption, MB_OK);
}

// Runs on "windowinit". The style is set after Add, because the tree must already hold the node
// for the style to apply.
void CPKWSP::CreateKindNodes() {
    if (m_pTree == nullptr) {
        return;
    }
    for (const KindNode& k : kKinds) {
        CTreeNodeUI* node = NewNode(k.text, k.kind, kLevelKind);
        m_pTree->Add(node);
        node->SetAttribute(u"Style", u"treeview_style");
        m_kindNodes[static_cast<std::size_t>(k.kind)] = node;
    }
}

// One section per group of the current kind, with no contents: only the event name and date are
// copied across.
void CPKWSP::MirrorSections() {
    m_sections.clear();
    for (const PeerEventGroup& group : m_groups[static_cast<std::size_t>(m_currentKind)]) {
        m_sections.push_back(EventSection{group.eventName, group.date, {}});
    }
}

bool CPKWSP::ParseReply(std::u16string_view reply, std::u16string& error) {
    if (!ValidKind(m_currentKind)) {
        error = kNoDataText;
        return false;
    }
    const auto kind = static_cast<std::size_t>(m_currentKind);
    // An unchanged reply keeps the groups as they are. An empty text never counts as
    // unchanged: it is no reply at all.
    if (!reply.empty() && reply == m_lastReplies[kind]) {
        MirrorSections();
        return true;
    }
    std::vector<PeerEventGroup>& groups = m_groups[kind];
    groups.clear();
    // The groups no longer hold the last reply: a repeat of it must be read again.
    m_lastReplies[kind].clear();
    std::vector<std::u16string_view> lines;
    if (!CheckReply(reply, lines, error)) {
        return false;
    }
    const std::u16string kindText = Format("%d", m_currentKind);
    StartTimes startTimes;
    std::u16string_view previousId;
    bool first = true;
    // The match that offer lines are added to; none after a match line too short to use, so
    // its offers are not filed under the match before it.
    PeerMatch* current = nullptr;
    // For example, ids A, A, A, B give a match line A with two offers, then a match line B.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const LineFields f = SplitLine(lines[i]);
        const bool isMatchLine = first || f[0] != previousId;
        first = false;
        previousId = f[0];
        if (isMatchLine) {
            current = nullptr;
            if (f.size() < 6) {
                continue;
            }
            AddEventName(f[3]);
            if (!IsEventSelected(f[3])) {
                continue;
            }
            // Records that at least one match passed the event filter.
            m_matched = 1;
            const DateAndTime& start = startTimes.Get(f[1]);
            PeerEventGroup* group = nullptr;
            // Groups are keyed by event name and start date, so one event spread over two dates
            // forms two groups.
            for (PeerEventGroup& g : groups) {
                if (g.eventName == f[3] && g.date == start.date) {
                    group = &g;
                    break;
                }
            }
            if (group == nullptr) {
                groups.push_back(PeerEventGroup{std::u16string(f[3]), start.date, {}});
                group = &groups.back();
            }
            PeerMatch match;
            match.homeName = f[4];
            match.awayName = ReplaceAll(f[5], u"\r", u"");
            match.startTime = start.time;
            group->matches.push_back(std::move(match));
            // The pointer is taken after the push_back, and the groups only grow on a match line,
            // where current is replaced anyway. So it is never used across a reallocation.
            current = &group->matches.back();
        } else if (current != nullptr && f.size() >= 10) {
            const double stake = ReplyDouble(f[5]);
            const double net = ReplyDouble(f[6]);
            const double taken = ReplyDouble(f[7]);
            PeerOffer offer;
            offer.offerId = f[3];
            offer.selection = f[4];
            offer.startTime = current->startTime;
            offer.banker = f[8];
            offer.displayedOdds = DisplayedOdds(f[6]);
            offer.stakeText = Format("%.2f RMB", stake);
            offer.availableText = Format("%d RMB", AvailableAmount(stake, net, taken));
            offer.homeName = current->homeName;
            offer.awayName = current->awayName;
            // The outcome caption comes from the kind code and the selection code alone.
            offer.selectionText = SelectionText(u"", kindText, f[4], u"", u"");
            current->offers.push_back(std::move(offer));
        }
    }
    MirrorSections();
    // Stored only after a complete parse, so a failed parse leaves it empty and the next reply is
    // read in full.
    m_lastReplies[kind] = reply;
    return true;
}

// Notes the displayed odds of every offer of the current kind, keyed by offer id, between Begin
// and End. ShowOffers reads from this the arrow and colour of each move.
void CPKWSP::NoteOdds() {
    if (!ValidKind(m_currentKind)) {
        return;
    }
    const auto kind = static_cast<std::size_t>(m_currentKind);
    OddsMoves& moves = m_offerMoves[kind];
    moves.Begin();
    for (const PeerEventGroup& group : m_groups[kind]) {
        for (const PeerMatch& match : group.matches) {
            for (const PeerOffer& offer : match.offers) {
                moves.Note(offer.offerId, 0, SlotValue::Odds, offer.displayedOdds);
            }
        }
    }
    moves.End();
}

// Rebuilds only the current kind's subtree. Offers are folded by selection, so a match gets one
// outcome node per distinct selection however many offers share it.
void CPKWSP::BuildList() {
    if (m_pList != nullptr) {
        m_pList->RemoveAll();
    }
    if (!ValidKind(m_currentKind)) {
        return;
    }
    CTreeNodeUI* kindNode = m_kindNodes[static_cast<std::size_t>(m_currentKind)];
    if (kindNode == nullptr) {
        return;
    }
    kindNode->RemoveAllChildNode();
    for (const PeerEventGroup& group : m_groups[static_cast<std::size_t>(m_currentKind)]) {
        CTreeNodeUI* eventNode =
            NewNode(group.date + u" " + group.eventName, m_currentKind, kLevelEvent);
        kindNode->AddChildNode(eventNode);
        eventNode->SetAttribute(u"Style", u"treeview_style");
        for (const PeerMatch& match : group.matches) {
            CTreeNodeUI* matchNode =
                NewNode(match.homeName + u" vs " + match.awayName + u" (" + match.startTime + u")",
                        m_currentKind, kLevelMatch);
            eventNode->AddChildNode(matchNode);
            matchNode->SetAttribute(u"Style", u"treeview_style");
            std::vector<std::u16string_view> seen;
            for (const PeerOffer& offer : match.offers) {
                if (std::find(seen.begin(), seen.end(), offer.selection) != seen.end()) {
                    continue;
                }
                seen.push_back(offer.selection);
                CTreeNodeUI* outcomeNode =
                    NewNode(offer.selectionText, m_currentKind, kLevelOutcome);
                outcomeNode->SetUserData(offer.selection);
                matchNode->AddChildNode(outcomeNode);
            }
        }
    }
    // m_lastSelection holds kind, event, match and outcome. The same kind gets its previous
    // position back; another kind selects the first outcome of its first match.
    if (m_currentKind == m_lastSelection[0]) {
        RestoreSelection(m_lastSelection[0], m_lastSelection[1], m_lastSelection[2],
                         m_lastSelection[3]);
    } else {
        RestoreSelection(m_currentKind, 0, 0, 0);
    }
}

void CPKWSP::RestoreSelection(int kind, int eventIndex, int matchIndex, int outcomeIndex) {
    // This bound admits kinds 0 to 7, independent of kKindSlots. A missing node at any level
    // leaves the selection unchanged.
    if (kind > 7 || kind < 0 || eventIndex < 0 || m_pTree == nullptr) {
        return;
    }
    CTreeNodeUI* eventNode =
        m_kindNodes[static_cast<std::size_t>(kind)] != nullptr
            ? m_kindNodes[static_cast<std::size_t>(kind)]->GetChildNode(eventIndex)
            : nullptr;
    CTreeNodeUI* matchNode = eventNode != nullptr ? eventNode->GetChildNode(matchIndex) : nullptr;
    CTreeNodeUI* outcomeNode =
        matchNode != nullptr ? matchNode->GetChildNode(outcomeIndex) : nullptr;
    if (outcomeNode == nullptr) {
        return;
    }
    // The path down to the outcome opens so that the user sees what is selected. Within a
    // click on the kind's own expand button the button opens the kind itself once the click
    // is handled; opening it here would have the button close it again.
    if (!m_inFolderClick) {
        m_kindNodes[static_cast<std::size_t>(kind)]->Expand(true);
    }
    eventNode->Expand(true);
    matchNode->Expand(true);
    m_pTree->SelectItem(m_pTree->GetItemIndex(outcomeNode));
}

// The list is shown and the no-data panel hidden even when no offer matches. Rows come only from
// offers whose selection equals `selection`.
void CPKWSP::ShowOffers(int kind, int eventIndex, int matchIndex, int outcomeIndex,
                        std::u16string_view selection) {
    if (m_pList == nullptr) {
        return;
    }
    m_pList->RemoveAll();
    m_offerRows.Clear();
    m_pList->SetVisible(true);
    if (m_pNoData != nullptr) {
        m_pNoData->SetVisible(false);
    }
    if (ValidKind(kind) && eventIndex >= 0 && matchIndex >= 0) {
        const auto& groups = m_groups[static_cast<std::size_t>(kind)];
        const auto e = static_cast<std::size_t>(eventIndex);
        const auto m = static_cast<std::size_t>(matchIndex);
        if (e < groups.size() && m < groups[e].matches.size()) {
            const std::vector<PeerOffer>& offers = groups[e].matches[m].offers;
            const OddsMoves& moves = m_offerMoves[static_cast<std::size_t>(kind)];
            for (std::size_t i = 0; i < offers.size(); ++i) {
                const PeerOffer& offer = offers[i];
                if (offer.selection != selection) {
                    continue;
                }
                // The move of slot 0 (the odds) since the previous NoteOdds of this kind.
                const OddsMove move = moves.Move(offer.offerId, 0);
                m_offerRows.AddRow()
                    .Set(u"lblTime", offer.startTime)
                    .Set(u"lblBanker", offer.banker)
                    .Set(u"lblOdd", offer.displayedOdds + std::u16string(MovedArrow(move)),
                         MovedColor(move))
                    .Set(u"lblBankerAmount", offer.stakeText)
                    .Set(u"lblAvailableAmount", offer.availableText)
                    .SetUserData(u"btnBet", Format("%d|%d|%d|%d|%s", kind, eventIndex, matchIndex,
                                                   static_cast<int>(i), offer.offerId));
            }
            if (!m_offerRows.Empty()) {
                m_pList->SetDataProvider(&m_offerRows);
            }
        }
    }
    // Recorded even for indices that listed nothing, so BuildList will try that position again.
    m_lastSelection = {kind, eventIndex, matchIndex, outcomeIndex};
}

// The indices come from a button built before the latest refresh. The offer is used only if the
// one now at that index still has the same id; otherwise the click does nothing.
void CPKWSP::TakeOffer(int kind, int eventIndex, int matchIndex, int offerIndex,
                       std::u16string_view offerId) {
    if (!ValidKind(kind) || eventIndex < 0 || matchIndex < 0 || offerIndex < 0) {
        return;
    }
    const auto& groups = m_groups[static_cast<std::size_t>(kind)];
    const auto e = static_cast<std::size_t>(eventIndex);
    const auto m = static_cast<std::size_t>(matchIndex);
    const auto o = static_cast<std::size_t>(offerIndex);
    if (e >= groups.size() || m >= groups[e].matches.size() ||
        o >= groups[e].matches[m].offers.size() ||
        groups[e].matches[m].offers[o].offerId != offerId) {
        return;
    }
    if (!CheckLoggedIn()) {
        return;
    }
    // A copy: the dialog's modal loop may see a refresh replace the groups.
    const PeerOffer offer = groups[e].matches[m].offers[o];
    CSingleBetDlg dlg;
    dlg.m_mode = kTakeOfferMode;
    dlg.m_betItemId = offer.offerId;
    dlg.m_displayedOdds = offer.displayedOdds;
    dlg.m_choice = offer.selectionText;
    dlg.m_matchText = Format("在 %s vs %s 的比赛中, 您将与庄家%s对博.", offer.homeName,
                             offer.awayName, offer.banker);
    // The dialog's result is not read, and nothing is refreshed here.
    RunDialog(dlg, m_hOwner, u"投注");
}

// Climbs from the clicked checkbox to the tree node that encloses it. A kind node whose kind has
// no stored reply is fetched, with m_inFolderClick set so that RestoreSelection leaves the kind's
// own expansion to the button.
void CPKWSP::OnFolderClick(CControlUI* sender) {
    CControlUI* c = sender->GetParent();
    while (c != nullptr && c->GetInterface(u"TreeNode") == nullptr) {
        c = c->GetParent();
    }
    if (c == nullptr) {
        return;
    }
    const int kind = KindOfTag(c->GetTag());
    if (!ValidKind(kind)) {
        return;
    }
    m_currentKind = kind;
    if (LevelOfTag(c->GetTag()) == kLevelKind &&
        m_lastReplies[static_cast<std::size_t>(kind)].empty()) {
        m_inFolderClick = true;
        Refresh(0);
        m_inFolderClick = false;
    }
}

// An outcome node shows its offers. Any other level hides the list behind the no-data panel, and a
// kind node not fetched yet is fetched.
void CPKWSP::OnTreeSelect() {
    if (m_pTree == nullptr) {
        return;
    }
    auto* node = dynamic_cast<CTreeNodeUI*>(m_pTree->GetItemAt(m_pTree->GetCurSel()));
    if (node == nullptr) {
        return;
    }
    const int kind = KindOfTag(node->GetTag());
    if (!ValidKind(kind)) {
        return;
    }
    m_currentKind = kind;
    if (LevelOfTag(node->GetTag()) == kLevelOutcome) {
        ShowSelectedOffers();
        return;
    }
    if (m_pList != nullptr) {
        m_pList->SetVisible(false);
    }
    if (m_pNoData != nullptr) {
        m_pNoData->SetVisible(true);
    }
    if (LevelOfTag(node->GetTag()) == kLevelKind) {
        if (m_lastReplies[static_cast<std::size_t>(kind)].empty()) {
            Refresh(0);
        }
    }
}

void CPKWSP::BetClicked(const TNotifyUI& msg) {
    const std::u16string data = msg.pSender->GetUserData();
    const ReplyFields fields = Split(data, u'|');
    // User data with fewer than five fields is ignored.
    if (fields.size() < 5) {
        return;
    }
    TakeOffer(ToInt(fields[0]), ToInt(fields[1]), ToInt(fields[2]), ToInt(fields[3]), fields[4]);
}

void CPKWSP::OpenMarket() {
    // Cancelling the notice opens no dialog.
    if (MessageBox(m_hOwner, kOpenNotice, kPromptCaption, MB_OKCANCEL | MB_ICONINFORMATION) !=
        IDOK) {
        return;
    }
    COpenBetDlg dlg;
    // Only a dialog that reports kMarketOpened for a valid kind switches to that kind and fetches
    // it.
    if (RunDialog(dlg, m_hOwner, u"开盘") == kMarketOpened && ValidKind(dlg.m_currentKind)) {
        // The new market shows at once: its kind is fetched again.
        m_currentKind = dlg.m_currentKind;
        Refresh(0);
    }
}

// Order matters: expand-button clicks are taken first, then "windowinit", then item selection from
// the tree alone. Checkbox clicks count as folder clicks, and only then are the named buttons
// dispatched.
void CPKWSP::Notify(TNotifyUI& msg) {
    if (OnExpandClick(msg)) {
        return;
    }
    if (msg.sType == u"windowinit") {
        CreateKindNodes();
        return;
    }
    if (msg.pSender == nullptr) {
        return;
    }
    if (msg.sType == u"itemselect") {
        if (m_pTree != nullptr && msg.pSender == m_pTree) {
            OnTreeSelect();
        }
        return;
    }
    if (msg.sType == u"click" && msg.pSender->GetClass() == std::u16string_view(u"CheckBoxUI")) {
        OnFolderClick(msg.pSender);
        return;
    }
    // A function-local static, built on first use and shared by every board of this class.
    static const ClickMap<CPKWSP> kClicks{
        {u"btnOpenWSP", &CPKWSP::OpenMarket},
        {u"btnBet", &CPKWSP::BetClicked},
    };
    kClicks.Dispatch(*this, msg);
}

}  // namespace ludora
