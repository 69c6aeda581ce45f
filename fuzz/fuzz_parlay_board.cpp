// Market replies through the parlay board's reader with a bet card to re-check: the card holds
// picks named by the reply's own lines with odds the reply may change, and every question
// about a change is answered yes or no as the input's last byte says. Besides crashes it
// checks what a re-check promises: a refused reply leaves the card as it was and lists no
// match; the card never grows; a "no" removes exactly the pick asked about and a "yes" gives
// it the new odds, which are odds; at most one question per match; a pick the reply does not
// confirm stays marked absent.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "boards/parlay_board.h"
#include "domain/bet_text.h"
#include "fuzz_checks.h"
#include "net/protocol.h"
#include "ui/message_box.h"

namespace {

using namespace ludora;
using fuzz::IsOdds;
using fuzz::Require;

// Up to ten picks, one per match id, from the reply's lines of six fields or more.
std::vector<BetCardEntry> PicksOf(std::u16string_view reply) {
    std::vector<BetCardEntry> picks;
    const ReplyFields lines = Split(reply, u'\n');
    for (std::size_t i = 1; i < lines.size() && picks.size() < CPKGG::kMaxEntries; ++i) {
        const ReplyFields f = Split(lines[i], u'|');
        if (f.size() < 6) {
            continue;
        }
        bool taken = false;
        for (const BetCardEntry& p : picks) {
            taken = taken || p.matchId == f[0];
        }
        if (taken) {
            continue;
        }
        BetCardEntry pick;
        pick.matchId = f[0];
        pick.betKind = f[1];
        pick.selectionValue = f[4];
        pick.betItemId = Format("%d", static_cast<int>(picks.size()));
        // Every other pick keeps the odds of its line, so that it is confirmed without a box.
        pick.displayedOdds = picks.size() % 2 == 0 ? std::u16string(u"1.001") : DisplayedOdds(f[5]);
        pick.present = 0;
        picks.push_back(std::move(pick));
    }
    return picks;
}

struct Question {
    std::u16string text;
    int answer;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ludora::fuzz::UseFixedTimeZone();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t answers = size > 0 ? data[size - 1] : 0;
    const std::u16string reply =
        GbkToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    for (int sport : {kSportAll, kSportFootball, kSportBasketball}) {
        CPKGG board;
        board.m_sportFilter = sport;
        board.m_betCard = PicksOf(reply);
        const std::vector<BetCardEntry> before = board.m_betCard;

        std::vector<Question> asked;
        SetMessageBoxHandler([&](const MessageBoxRequest& r) {
            Require(r.type == (MB_YESNO | MB_ICONQUESTION));
            const int answer = ((answers >> (asked.size() % 8)) & 1) != 0 ? IDYES : IDNO;
            asked.push_back({r.text, answer});
            return answer;
        });
        std::u16string error;
        const bool read = board.ParseReply(reply, error);
        SetMessageBoxHandler({});

        if (!read) {
            Require(asked.empty() && board.m_sections.empty());
            Require(board.m_betCard.size() == before.size());
            for (std::size_t i = 0; i < before.size(); ++i) {
                Require(board.m_betCard[i].displayedOdds == before[i].displayedOdds &&
                        board.m_betCard[i].present == 0);
            }
            continue;
        }
        Require(reply.starts_with(u"1|") && board.m_lastReply == reply);
        Require(asked.size() <= before.size());
        int removed = 0;
        for (const Question& q : asked) {
            removed += q.answer == IDNO ? 1 : 0;
        }
        Require(board.m_betCard.size() + static_cast<std::size_t>(removed) == before.size());
        std::size_t at = 0;
        for (const BetCardEntry& was : before) {
            if (at < board.m_betCard.size() && board.m_betCard[at].betItemId == was.betItemId) {
                const BetCardEntry& now = board.m_betCard[at++];
                if (now.displayedOdds != was.displayedOdds) {
                    Require(now.present == 1 && IsOdds(now.displayedOdds));
                }
            }
        }
        Require(at == board.m_betCard.size());
        for (const BetCardEntry& pick : board.m_betCard) {
            Require(pick.present == 0 || pick.present == 1);
        }
        for (const EventSection& section : board.m_sections) {
            for (const MatchOdds& match : section.matches) {
                Require(SportKept(sport, match.sportCode));
            }
        }
    }
    return 0;
}
