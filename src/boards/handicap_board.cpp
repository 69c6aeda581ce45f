#include "boards/handicap_board.h"

#include "base/text.h"
#include "domain/bet_text.h"
#include "domain/dates.h"
#include "net/protocol.h"
#include "ui/container.h"

namespace ludora {

namespace {

constexpr char16_t kBasketball[] = u"9";
// The handicap words are navy; a received handicap stands out in red.
constexpr std::u16string_view kGivenColour = u"#FF12355B";
constexpr std::u16string_view kReceivedColour = u"#FFD93025";

void SetChildText(CControlUI* row, std::u16string_view name, std::u16string_view text) {
    if (auto* container = dynamic_cast<CContainerUI*>(row)) {
        if (CControlUI* c = container->FindSubControl(name)) {
            c->SetText(text);
        }
    }
}

// Net odds of the two sides moved by the same amount so that they add up to sum / 100:
// 0.90 and 0.95 with sum 190 become 0.925 and 0.975.
void AdjustTwoWay(std::u16string_view x, std::u16string_view y, std::u16string_view sum,
                  std::u16string& xOut, std::u16string& yOut) {
    const double a = ToDouble(x);
    const double b = ToDouble(y);
    const double adj = (ToDouble(sum) - (a + b) * 100) / 200;
    xOut = Format("%.3f", a + adj);
    yOut = Format("%.3f", b + adj);
}

}  // namespace

bool CPKRQP::KeepsSport(std::u16string_view sportCode) const {
    switch (m_sportFilter) {
        case kSportAll:
            return true;
        case kSportFootball:
            return sportCode != kBasketball;
        case kSportBasketball:
            return sportCode == kBasketball;
        default:
            return false;
    }
}

bool CPKRQP::ParseReply(std::u16string_view reply, std::u16string& error) {
    std::vector<std::u16string_view> lines;
    if (!CheckReply(reply, lines, error)) {
        return false;
    }
    std::size_t i = 1;
    while (i + 2 < lines.size()) {
        const ReplyFields v = Split(lines[i], u'|');
        if (v.size() < 9) {
            error = kBadFormatText;
            return true;
        }
        std::u16string prefix(v[0]);
        prefix += u'|';
        std::size_t group = 1;
        while (i + group < lines.size() && lines[i + group].starts_with(prefix)) {
            ++group;
        }
        const std::size_t first = i;
        i += group;
        if (group != 3 || !KeepsSport(v[1])) {
            continue;
        }
        AddEventName(v[2]);
        if (!IsEventSelected(v[2])) {
            continue;
        }
        m_matched = 1;
        const ReplyFields u = Split(lines[first + 1], u'|');
        const ReplyFields w = Split(lines[first + 2], u'|');
        if (u.size() < 10 || w.size() < 10 || u[0] != v[0] || w[0] != v[0] || u[1] != u"0" ||
            w[1] != u"0") {
            continue;
        }
        const int h = ToInt(u[4]);
        const bool uIsHome = (h > 0 && h <= 1000) || h < -1000;
        const ReplyFields& x = uIsHome ? u : w;
        const ReplyFields& y = uIsHome ? w : u;

        MatchOdds match;
        const DateAndTime start = DateAndTimeTexts(v[3]);
        match.matchId = v[0];
        match.sportCode = v[1];
        match.eventName = v[2];
        match.startTime = start.time;
        match.startTimeAgain = start.time;
        match.homeName = v[5];
        if (v[7] == u"1") {
            match.homeName += u"(中)";
        }
        match.awayName = v[6];
        std::u16string xNet;
        std::u16string yNet;
        AdjustTwoWay(x[5], y[5], x[6], xNet, yNet);
        match.slots[0] = x[1];
        match.slots[1] = x[4];
        match.slots[2] = x[3];
        match.slots[3] = xNet;
        match.slots[4] = DisplayedOdds(xNet);
        match.slots[5] = y[4];
        match.slots[6] = y[3];
        match.slots[7] = yNet;
        match.slots[8] = DisplayedOdds(yNet);
        FileMatch(start.date, std::move(match));
    }
    return true;
}

std::u16string CPKRQP::HandicapText(const MatchOdds& match) {
    const std::u16string code = match.Slot(1);
    return match.sportCode == kBasketball ? BasketballHandicapText(code)
                                          : FootballHandicapText(code);
}

std::u16string CPKRQP::MatchText(const MatchOdds& match) {
    std::u16string text = match.homeName + u" 对 " + match.awayName;
    text += match.sportCode == kBasketball ? u" 的让分为 " : u" 的让球为 ";
    text += HandicapText(match);
    return text;
}

void CPKRQP::BuildList() {
    BuildSections(u"UIListRQPItem.xml", [](CControlUI* row, const MatchOdds& match) {
        SetChildText(row, u"lblTime", match.startTime);
        SetChildText(row, u"lblHome", match.homeName);
        SetChildText(row, u"lblHomeOdd", match.Slot(4));
        SetChildText(row, u"lblAway", match.awayName);
        SetChildText(row, u"lblAwayOdd", match.Slot(8));
        const std::u16string handicap = HandicapText(match);
        if (auto* container = dynamic_cast<CContainerUI*>(row)) {
            if (CControlUI* position = container->FindSubControl(u"lblPosition")) {
                position->SetText(handicap);
                position->SetAttribute(
                    u"textcolor", handicap.starts_with(u"受让") ? kReceivedColour : kGivenColour);
            }
        }
    });
}

void CPKRQP::Notify(TNotifyUI& msg) {
    if (OnExpandClick(msg) || msg.sType != u"click" || msg.pSender == nullptr) {
        return;
    }
    const std::u16string name = msg.pSender->GetName();
    if (name != u"btnBetHome" && name != u"btnBetAway" && name != u"btnHistory" &&
        name != u"btnTrend") {
        return;
    }
    const MatchOdds* found = MatchFromTag(msg.pSender);
    if (found == nullptr) {
        return;
    }
    // The dialogs run modal loops in which a refresh may replace the sections.
    const MatchOdds match = *found;
    if (name == u"btnBetHome") {
        if (CheckLoggedIn()) {
            OpenSingleBet(match.Slot(2), match.Slot(3), match.Slot(4), match.homeName,
                          MatchText(match));
        }
    } else if (name == u"btnBetAway") {
        if (CheckLoggedIn()) {
            OpenSingleBet(match.Slot(6), match.Slot(7), match.Slot(8), match.awayName,
                          MatchText(match));
        }
    }
    // "btnHistory" and "btnTrend" open the match history and the odds chart once those
    // dialogs are part of the program; until then they do nothing.
}

}  // namespace ludora
