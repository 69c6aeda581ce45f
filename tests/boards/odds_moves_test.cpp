// What counts as a move between two fetches: numbers, not texts, compared with the fetch just
// before only; lines by the size their words show.
#include "boards/odds_moves.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ludora {
namespace {

TEST(OddsMoves, ComparesEachFetchWithTheOneBefore) {
    struct Case {
        const char* what;
        SlotValue kind;
        // The text of one slot in each fetch (nullopt: the fetch lacks it), and the move seen
        // after each fetch.
        std::vector<std::optional<std::u16string>> fetches;
        std::vector<OddsMove> moves;
    };
    using enum OddsMove;
    const Case cases[] = {
        {"odds up, steady, down",
         SlotValue::Odds,
         {u"1.925", u"1.950", u"1.950", u"1.900"},
         {None, Up, None, Down}},
        {"same number, other text", SlotValue::Odds, {u"1.9", u"1.900"}, {None, None}},
        {"gone for a fetch", SlotValue::Odds, {u"1.9", std::nullopt, u"2.1"}, {None, None, None}},
        {"empty text is no value", SlotValue::Odds, {u"1.9", u"", u"2.1"}, {None, None, None}},
        {"home gives more", SlotValue::HandicapLine, {u"3", u"5"}, {None, Up}},
        {"home gives, then receives", SlotValue::HandicapLine, {u"3", u"-3"}, {None, Down}},
        {"past 1000 by its size", SlotValue::HandicapLine, {u"-1005", u"-1003"}, {None, Up}},
        {"over/under by size", SlotValue::OverUnderLine, {u"11", u"-9", u"9"}, {None, Down, None}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OddsMoves moves;
        for (std::size_t i = 0; i < c.fetches.size(); ++i) {
            moves.Begin();
            if (c.fetches[i]) {
                moves.Note(u"7001", 4, c.kind, *c.fetches[i]);
            }
            moves.Note(u"7002", 4, c.kind, u"1");  // another match, never moving
            moves.End();
            EXPECT_EQ(moves.Move(u"7001", 4), c.moves[i]) << "fetch " << i;
            EXPECT_EQ(moves.Move(u"7001", 8), None);
            EXPECT_EQ(moves.Move(u"7002", 4), None);
        }
    }
}

TEST(OddsMoves, SettleForgetsTheMovesButKeepsTheValues) {
    OddsMoves moves;
    for (const char16_t* odds : {u"1.9", u"2.0"}) {
        moves.Begin();
        moves.Note(u"7001", 4, SlotValue::Odds, odds);
        moves.End();
    }
    ASSERT_EQ(moves.Move(u"7001", 4), OddsMove::Up);
    moves.Settle();
    EXPECT_EQ(moves.Move(u"7001", 4), OddsMove::None);
    moves.Begin();
    moves.Note(u"7001", 4, SlotValue::Odds, u"1.95");
    moves.End();
    EXPECT_EQ(moves.Move(u"7001", 4), OddsMove::Down);
}

}  // namespace
}  // namespace ludora
