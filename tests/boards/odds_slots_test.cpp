#include "boards/odds_slots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/text.h"
#include "boards/board_base.h"

namespace ludora {
namespace {

using Reference = std::map<int, std::u16string>;

void ExpectSame(const OddsSlots& slots, const Reference& reference) {
    ASSERT_EQ(slots.size(), reference.size());
    auto it = slots.begin();
    for (const auto& [slot, text] : reference) {
        EXPECT_EQ(it->first, slot);
        EXPECT_EQ(it->second, text);
        ++it;
    }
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
    match.oddsSlots = {{2, u""}, {4, u"1.925"}};
    EXPECT_EQ(match.Slot(2), u"");
    EXPECT_EQ(match.Slot(3), u"");
    EXPECT_EQ(match.Slot(4), u"1.925");
    EXPECT_NE(match.oddsSlots, (OddsSlots{{4, u"1.925"}}));
}

// Any order of insertions, repeats, writes and erasures leaves what a std::map would hold.
TEST(OddsSlots, FollowsAnOrderedMapUnderMixedOperations) {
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
    const OddsSlots slots = {{8, u"1.975"}, {0, u"0"}, {4, u"1.925"}, {0, u"again"}};
    ExpectSame(slots, Reference{{0, u"0"}, {4, u"1.925"}, {8, u"1.975"}});
    EXPECT_EQ(slots, (OddsSlots{{0, u"0"}, {4, u"1.925"}, {8, u"1.975"}}));
    EXPECT_NE(slots, (OddsSlots{{0, u"0"}, {4, u"1.925"}, {8, u"1.970"}}));
    EXPECT_NE(slots, (OddsSlots{{0, u"0"}, {5, u"1.925"}, {8, u"1.975"}}));
}

// The fast reading of reply numbers gives what ToInt and ToDouble give, for the plain forms it
// reads itself and for every other text it hands on.
TEST(ReplyNumbers, MatchToIntAndToDouble) {
    const char* texts[] = {"0",
                           "-0",
                           "+7",
                           "1000",
                           "-1001",
                           "-250",
                           "999999999",
                           "-999999999",
                           "1000000000",
                           "-2147483649",
                           "12a",
                           "",
                           "-",
                           " 5",
                           "0.90",
                           "0.95",
                           "190",
                           ".5",
                           "5.",
                           "-0.0",
                           "1e3",
                           "0x10",
                           "inf",
                           "1.2.3",
                           "123456789012345",
                           "1234567890123456",
                           "0.000000000000001",
                           "46368.8125",
                           "3.14abc",
                           "１２"};
    for (const char* text : texts) {
        const std::u16string t = Utf8ToUtf16(text);
        EXPECT_EQ(ReplyInt(t), ToInt(t)) << text;
        const double fast = ReplyDouble(t);
        const double slow = ToDouble(t);
        EXPECT_EQ(std::signbit(fast), std::signbit(slow)) << text;
        EXPECT_EQ(fast, slow) << text;
    }
    std::mt19937_64 random(11);
    for (int i = 0; i < 20000; ++i) {
        const auto whole = random() % 100000;
        const int places = static_cast<int>(random() % 11);
        std::string text = (random() % 2 != 0 ? "-" : "") + std::to_string(whole);
        if (places > 0) {
            std::string fraction = std::to_string(random() % 10000000000ULL);
            fraction.insert(0, 10, '0');
            text += "." + fraction.substr(fraction.size() - static_cast<std::size_t>(places));
        }
        const std::u16string t = Utf8ToUtf16(text);
        ASSERT_EQ(ReplyDouble(t), ToDouble(t)) << text;
    }
}

}  // namespace
}  // namespace ludora
