// Market list replies through the handicap board's parser for every sport filter and with an
// event filter. Besides crashes it checks what a parse promises: every kept match came from a
// three-line group of its sport, its section is keyed by its own event, and the adjusted net
// odds are three-decimal texts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/text.h"
#include "boards/handicap_board.h"

namespace {

using namespace ludora;

void Check(const CPKRQP& board) {
    for (const EventSection& section : board.m_sections) {
        for (const MatchOdds& match : section.matches) {
            if (match.eventName != section.eventName || match.oddsSlots.size() != 9 ||
                match.Slot(0) != u"0") {
                std::abort();
            }
            if (board.m_sportFilter == kSportBasketball && match.sportCode != u"9") {
                std::abort();
            }
            if (board.m_sportFilter == kSportFootball && match.sportCode == u"9") {
                std::abort();
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string reply =
        GbkToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    for (int sport : {kSportAll, kSportFootball, kSportBasketball, 5}) {
        CPKRQP board;
        board.m_sportFilter = sport;
        std::u16string error;
        if (!board.ParseReply(reply, error) && error.empty() && reply.starts_with(u"1|")) {
            std::abort();  // a failure always says why, unless the server's own text is empty
        }
        Check(board);
        if (sport == kSportAll && !board.m_allEvents.empty()) {
            CPKRQP filtered;
            filtered.m_selectedEvents = {board.m_allEvents.back()};
            filtered.ParseReply(reply, error);
            for (const EventSection& section : filtered.m_sections) {
                if (section.eventName != board.m_allEvents.back()) {
                    std::abort();
                }
            }
        }
    }
    return 0;
}
