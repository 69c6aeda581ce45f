/*
 * Loads the selections of one market when the window opens, turns each into a check-box option in
 * the tile container, and sends a bet on the option picked. The option's user data and the key in
 * `m_items` are the same selection key, so `m_items` links each option to its bet item id and
 * odds. Typing a stake or changing the pick redraws the potential return. Confirming reads the
 * pick and stake through `ReadChosenBet`, sends it through `SendBet`, and closes with IDOK only
 * when the server accepts.
 */
#include "betentry/outright_bet_dlg.h"

#include "access/request.h"
#include "account/web_browser_dlg.h"
#include "base/text.h"
#include "betentry/stake.h"
#include "domain/amounts.h"
#include "domain/bet_text.h"
#include "net/protocol.h"
#include "net/request_catalogue.h"
#include "net/server_discovery.h"
#include "net/user_context.h"
#include "ui/container.h"
#include "ui/controls.h"
#include "ui/message_box.h"
#include "ui/notify_map.h"

namespace ludora {

namespace {

constexpr std::u16string_view kPromptCaption = u"提示";

Credentials CurrentUser() {
    const UserContext& context = UserContext::Get();
    return {context.m_userName, context.m_password};
}

}  // namespace

// Clears `items` first, so a reply that holds no list leaves it empty.
bool ParseOutrightItems(std::u16string_view reply, std::u16string_view marketId,
                        std::vector<OutrightItem>& items, std::u16string& error) {
    items.clear();
    const auto lines = ReplyLines(reply, error);
    if (!lines) {
        return false;
    }
    std::map<std::u16string, int> seen;  // selection keys met so far, with their count
    for (std::size_t i = 1; i < lines->size(); ++i) {
        const ReplyFields fields = Split((*lines)[i], u'|');
        if (fields[0] != marketId || fields.size() < 9) {
            continue;
        }
        OutrightItem item;
        item.key = fields[3];
        // Each option bets on the line it shows: a key the reply repeats gets a number.
        const int met = ++seen[item.key];
        // The first line with a key keeps the plain key. Later lines with that key get "#2", "#3"
        // and so on. This keeps each `m_items` entry and each option's user data unique.
        if (met > 1) {
            item.key += Format("#%d", met);
        }
        item.name = fields[6];
        item.betItemId = fields[2];
        item.netOdds = fields[4];
        item.shownOdds = DisplayedOdds(fields[4]);
        items.push_back(std::move(item));
    }
    return true;
}

CSelectPKGJZSDlg::CSelectPKGJZSDlg() : m_strXml(u"UISelectGJZS.xml") {}

void CSelectPKGJZSDlg::Notify(TNotifyUI& msg) {
    // The title is set before the request so that it shows while the wait runs.
    if (msg.sType == u"windowinit") {
        if (CControlUI* title = m_PaintManager.FindControl(u"lblMatchInfo")) {
            title->SetText(m_marketTitle);
        }
        LoadItems();
    } else {
        // Built once and shared by every instance. Each handler is given the dialog it is called
        // for.
        static const ClickMap<CSelectPKGJZSDlg> kClicks{
            {u"btnInstructions",
             [](CSelectPKGJZSDlg& dlg) {
                 ShowPage(
                     dlg.GetHWND(), u"玩法说明",
                     u"http://" + GetServerHost(IdFromHwnd(dlg.GetHWND())) + u"/instructions.asp");
             }},
            {u"btnCancel", [](CSelectPKGJZSDlg& dlg) { dlg.Close(IDCANCEL); }},
            {u"btnConfirm", &CSelectPKGJZSDlg::PlaceBet},
        };
        // Any notification that no click handler took is checked here. A selection change on any
        // option, or new text in the stake box, refreshes the return label.
        if (!kClicks.Dispatch(*this, msg) &&
            (msg.sType == u"selectchanged" ||
             (msg.sType == u"textchanged" && msg.pSender != nullptr &&
              msg.pSender->GetName() == u"editAmount"))) {
            ShowReturn();
        }
    }
    WindowImplBase::Notify(msg);
}

void CSelectPKGJZSDlg::ShowReturn() {
    const CControlUI* edit = m_PaintManager.FindControl(u"editAmount");
    ShowPotentialReturn(m_PaintManager.FindControl(u"lblReturn"),
                        edit != nullptr ? TypedStake(edit->GetText()) : std::nullopt,
                        FirstSelectedOption(m_PaintManager.FindControl(u"tileLayoutContainer")),
                        m_items);
}

// The request has three endings. A cancelled wait closes with IDCANCEL. A network failure keeps
// the dialog open with no options. A reply with no list shows its text and closes with
// `kLoadFailed`.
void CSelectPKGJZSDlg::LoadItems() {
    const Reply loaded = RunUnderWait(
        GetOwner(), ServerRequest(OutrightOddsRequest(CurrentUser(), ZeroPad(m_marketId, 10))));
    if (loaded.Cancelled()) {
        Close(IDCANCEL);
        return;
    }
    if (loaded.Failed()) {
        ShowNetworkFailure(GetHWND(), loaded);
        return;  // open and empty
    }
    std::vector<OutrightItem> items;
    std::u16string error;
    if (!ParseOutrightItems(loaded.Text(), m_marketId, items, error)) {
        MessageBox(GetHWND(), error, kPromptCaption, MB_ICONEXCLAMATION);
        Close(kLoadFailed);
        return;
    }
    for (const OutrightItem& item : items) {
        AddOption(item);
    }
}

void CSelectPKGJZSDlg::AddOption(const OutrightItem& item) {
    auto* tiles = dynamic_cast<CContainerUI*>(m_PaintManager.FindControl(u"tileLayoutContainer"));
    if (tiles == nullptr) {
        return;
    }
    auto* option = new COptionUI;
    tiles->Add(option);
    // All options share one group, so ticking one clears the others.
    option->SetAttribute(u"group", u"GJ");
    option->SetAttribute(u"float", u"false");
    option->SetAttribute(u"textpadding", u"34, 0, 0, 0");
    option->SetAttribute(u"normalimage", u"file='check_box.png' dest='0,0,30,30'");
    option->SetAttribute(u"selectedimage", u"file='check_box_ac.png' dest='0,0,30,30'");
    option->SetAttribute(u"padding", u"10,10,0,0");
    option->SetAttribute(u"height", u"30");
    option->SetAttribute(u"align", u"left");
    option->SetText(item.name + u" (" + item.shownOdds + u")");
    // The user data is the key that `ShowPotentialReturn` and `ReadChosenBet` look up in
    // `m_items`.
    option->SetUserData(item.key);
    m_items[item.key] = {{kEntryName, item.name},
                         {kEntryBetItemId, item.betItemId},
                         {kEntryNetOdds, item.netOdds},
                         {kEntryShownOdds, item.shownOdds}};
}

void CSelectPKGJZSDlg::PlaceBet() {
    const std::optional<ChosenBet> bet = ReadChosenBet(*this, u"tileLayoutContainer", m_items);
    // `ReadChosenBet` has already shown any message. No option means nothing is sent.
    if (!bet) {
        return;
    }
    const std::u16string path =
        OutrightBetRequest(CurrentUser(), bet->betItemId, bet->oddsCode, bet->amount);
    // A refusal or a bet without an answer leaves the dialog open on the stake typed.
    if (SendBet(*this, path, BetRecordList::kUnsettledOutright) == BetOutcome::Accepted) {
        Close(IDOK);
    }
}

}  // namespace ludora
