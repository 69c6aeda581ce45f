/*
 * Checks OddsSlots, a container from int slot to odds text, against std::map: iteration order,
 * lookups, emplace with and without hint, operator[], erase, construction from a list and
 * equality. ExpectSame is the shared check, and the random test drives both containers through the
 * same steps. MatchOdds::Slot returns text only, so it hides the difference between a missing slot
 * and an empty one, which the container keeps.
 */
#include "boards/odds_slots.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/text.h"
#include "boards/board_base.h"

namespace ludora {
namespace {

using Reference = std::map<int, std::u16string>;

// Walks both containers in step to compare order.
void ExpectSame(const OddsSlots& slots, const Reference& reference) {
    ASSERT_EQ(slots.size(), reference.size());
    auto it = slots.begin();
    for (const auto& [slot, text] : reference) {
        EXPECT_EQ(it->first, slot);
        EXPECT_EQ(it->second, text);
        ++it;
    }
    // Probes slots -1 to 33, beyond the 0 to 31 the random test fills, so absent slots are looked
    // up too.
    for (int slot = -1; slot <= 33; ++slot) {
        const auto found = slots.find(slot);
        const auto expected = reference.find(slot);
        ASSERT_EQ(found == slots.end(), expected == reference.end()) << slot;
        if (found != slots.end()) {
            EXPECT_EQ(found->second, expected->second) << slot;
        }
    }
}

TEST(OddsSlots, EmptyTextDiffersFromAnUnfilledSlot) {
    OddsSlots slots;
    slots.emplace(3, u"");
    EXPECT_TRUE(slots.contains(3));
    EXPECT_FALSE(slots.contains(4));
    EXPECT_EQ(slots.size(), 1u);
    MatchOdds match;
    // Slot gives empty text both for missing slot 3 and for slot 2, which holds empty text. Only
    // the container comparison tells them apart.
    match.oddsSlots = {{2, u""}, {4, u"1.925"}};
    EXPECT_EQ(match.Slot(2), u"");
    EXPECT_EQ(match.Slot(3), u"");
    EXPECT_EQ(match.Slot(4), u"1.925");
    EXPECT_NE(match.oddsSlots, (OddsSlots{{4, u"1.925"}}));
}

// Any order of insertions, repeats, writes and erasures leaves what a std::map would hold.
TEST(OddsSlots, FollowsAnOrderedMapUnderMixedOperations) {
    // A fixed seed replays the same 200 rounds of 40 steps on every run.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        OddsSlots slots;
        Reference reference;
        for (int step = 0; step < 40; ++step) {
            const int slot = static_cast<int>(random() % 32);
            const std::u16string text = Utf8ToUtf16(std::to_string(random() % 5));
            switch (random() % 5) {
                case 0:
                case 1: {
                    const auto [it, added] = slots.emplace(slot, text);
                    const auto [expected, expectedAdded] = reference.emplace(slot, text);
                    EXPECT_EQ(added, expectedAdded);
                    EXPECT_EQ(it->second, expected->second);
                    break;
                }
                case 2:
                    slots.emplace_hint(slots.end(), slot, text);
                    reference.emplace_hint(reference.end(), slot, text);
                    break;
                case 3:
                    // Appends to the text and creates an empty entry first when the slot is new,
                    // as std::map does.
                    slots[slot] += text;
                    reference[slot] += text;
                    break;
                default:
                    EXPECT_EQ(slots.erase(slot), reference.erase(slot));
                    break;
            }
        }
        ExpectSame(slots, reference);
    }
}

TEST(OddsSlots, ListBuildsInSlotOrderAndEqualityComparesEverySlot) {
    // The repeated slot 0 keeps its first text, as std::map does when built from a list.
    const OddsSlots slots = {{8, u"1.975"}, {0, u"0"}, {4, u"1.925"}, {0, u"again"}};
    ExpectSame(slots, Reference{{0, u"0"}, {4, u"1.925"}, {8, u"1.975"}});
    EXPECT_EQ(slots, (OddsSlots{{0, u"0"}, {4, u"1.925"}, {8, u"1.975"}}));
    EXPECT_NE(slots, (OddsSlots{{0, u"0"}, {4, u"1.925"}, {8, u"1.970"}}));
    EXPECT_NE(slots, (OddsSlots{{0, u"0"}, {5, u"1.925"}, {8, u"1.975"}}));
}

}  // namespace
}  // namespace ludora
