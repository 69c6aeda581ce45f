// Market list replies through the parsers of the over/under, win/draw/lose, odd/even,
// correct-score, outright and index boards, and list replies through the correct-score and
// outright dialogs' readers. Besides crashes it checks what each parse promises: a kept match
// sits in the section of its own event and date, carries exactly the slots of its board, the
// sport of its board, and the outright and index boards keep only their own event.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "betentry/correct_score_dlg.h"
#include "betentry/outright_bet_dlg.h"
#include "boards/correct_score_board.h"
#include "boards/index_board.h"
#include "boards/odd_even_board.h"
#include "boards/outright_board.h"
#include "boards/over_under_board.h"
#include "boards/win_draw_lose_board.h"

namespace {

using namespace ludora;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Parses `reply` with `board`; every kept match is checked by `check`.
template <class Check>
void Parse(CPKBase& board, const std::u16string& reply, Check check) {
    std::u16string error;
    const bool ok = board.ParseReply(reply, error);
    // A failure always says why, unless the server's own text is empty.
    Require(ok || !error.empty() || !reply.starts_with(u"1|"));
    Require(ok || board.m_sections.empty());
    for (const EventSection& section : board.m_sections) {
        Require(!section.matches.empty());
        for (const MatchOdds& match : section.matches) {
            Require(match.eventName == section.eventName);
            check(match);
        }
    }
}

bool SlotsAre(const MatchOdds& match, std::initializer_list<int> slots) {
    if (match.oddsSlots.size() != slots.size()) {
        return false;
    }
    for (int slot : slots) {
        if (!match.oddsSlots.contains(slot)) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string reply =
        GbkToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));

    for (int sport : {kSportFootball, kSportBasketball, kSportAll}) {
        CPKDXQ board;
        board.m_sportFilter = sport;
        Parse(board, reply, [&](const MatchOdds& m) {
            Require(sport != kSportAll);
            Require((m.sportCode == u"9") == (sport == kSportBasketball));
            Require(m.Slot(0) == board.BetKind());
            Require(SlotsAre(m, {0, 18, 19, 20, 21, 22, 23, 24, 25}));
        });
    }
    CPKSPF winDrawLose;
    Parse(winDrawLose, reply, [](const MatchOdds& m) {
        Require(SlotsAre(m, {0, 9, 10, 11, 12, 13, 14, 15, 16, 17}));
    });
    CPKDSS oddEven;
    Parse(oddEven, reply, [](const MatchOdds& m) {
        Require(m.sportCode == u"9");
        Require(SlotsAre(m, {0, 26, 27, 28, 29, 30, 31}));
    });
    CPKBFP correctScore;
    Parse(correctScore, reply, [](const MatchOdds& m) { Require(m.oddsSlots.empty()); });
    CPKGJ outright;
    Parse(outright, reply, [](const MatchOdds& m) { Require(m.eventName == u"总冠军"); });
    CPKZS index;
    Parse(index, reply, [](const MatchOdds& m) { Require(m.eventName == u"股票指数"); });
    Require(outright.m_allEvents.size() <= 1 && index.m_allEvents.size() <= 1);

    // The dialogs' lists, for the id of the first data line.
    const std::size_t lineEnd = reply.find(u'\n');
    const std::u16string_view rest = lineEnd == std::u16string::npos
                                         ? std::u16string_view()
                                         : std::u16string_view(reply).substr(lineEnd + 1);
    const std::u16string id(rest.substr(0, rest.find(u'|')));
    std::u16string error;
    std::vector<ScoreOdds> scores;
    if (ParseScoreOdds(reply, id, scores, error)) {
        for (const ScoreOdds& score : scores) {
            const int code = ToInt(score.code);
            Require(code >= 1 && code <= 26);
        }
    } else {
        Require(scores.empty());
    }
    std::vector<OutrightItem> items;
    if (!ParseOutrightItems(reply, id, items, error)) {
        Require(items.empty());
    }
    return 0;
}
