/*
 * Tests the parlay helpers: naming a parlay from its leg count and type code while adding its bet
 * count to a running total, counting combinations, enumerating index combinations through a
 * callback, copying item combinations into a flat buffer, and summing net returns over
 * combinations. Legs and type codes arrive as digit text. The type code is a bit set: bit k-1 set
 * means every k-leg combination is one bet. The bit-set test checks each named type against that
 * rule. The remaining tests pin down the order, count and empty cases of the combination helpers.
 */
#include "domain/parlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace ludora {
namespace {

// One row of the known-type table: leg count and type code as text, the expected name, and the
// bets that type adds.
struct ParlayCase {
    std::u16string_view legs;
    std::u16string_view type_code;
    std::u16string_view name;
    int bets;
};

// Example of the bit rule: 4 legs with code 2 (bit 1) is C(4,2) = 6 pairs, and code 15 (bits 0–3)
// is 4 + 6 + 4 + 1 = 15. With one leg, any code names the single bet.
TEST(Parlay, KnownTypesNameAndCountTheirBets) {
    const ParlayCase cases[] = {
        {u"1", u"0", u"单式投注", 1},        {u"1", u"999", u"单式投注", 1},
        {u"2", u"2", u"二串一", 1},          {u"2", u"3", u"二串三", 3},
        {u"3", u"4", u"三串一", 1},          {u"3", u"2", u"三串三", 3},
        {u"3", u"7", u"三串七", 7},          {u"4", u"8", u"四串一", 1},
        {u"4", u"4", u"四串四", 4},          {u"4", u"2", u"四串六", 6},
        {u"4", u"15", u"四串十五", 15},      {u"5", u"16", u"五串一", 1},
        {u"5", u"8", u"五串五", 5},          {u"5", u"4", u"五串十(三关)", 10},
        {u"5", u"2", u"五串十(对关)", 10},   {u"5", u"31", u"五串三十一", 31},
        {u"6", u"32", u"六串一", 1},         {u"6", u"16", u"六串六", 6},
        {u"6", u"8", u"六串十五(四关)", 15}, {u"6", u"4", u"六串二十", 20},
        {u"6", u"2", u"六串十五(对关)", 15}, {u"6", u"63", u"六串六十三", 63},
        {u"7", u"64", u"七串一", 1},         {u"8", u"128", u"八串一", 1},
        {u"9", u"256", u"九串一", 1},        {u"10", u"512", u"十串一", 1},
    };
    for (const ParlayCase& c : cases) {
        std::u16string name;
        // Starting at 100 shows that ParlayTypeName adds to the count rather than overwriting it.
        int bets = 100;
        EXPECT_TRUE(ParlayTypeName(c.legs, c.type_code, name, bets));
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(bets, 100 + c.bets);
    }
}

TEST(Parlay, UnknownPairsChangeNothing) {
    // Rejected inputs include codes missing from the table (3 legs with code 5 is singles plus
    // triples), text that is not exact digits (a leading zero or a space), empty text and 11 legs.
    // A rejected input leaves both outputs untouched.
    const std::pair<std::u16string_view, std::u16string_view> unknown[] = {
        {u"3", u"5"},  {u"2", u"1"}, {u"7", u"127"},  {u"02", u"2"},
        {u"2", u" 2"}, {u"", u""},   {u"11", u"1024"}};
    for (const auto& [legs, type_code] : unknown) {
        std::u16string name = u"之前";
        int bets = 4;
        EXPECT_FALSE(ParlayTypeName(legs, type_code, name, bets));
        EXPECT_EQ(name, u"之前");
        EXPECT_EQ(bets, 4);
    }
}

TEST(Parlay, BetsAccumulateOverRecords) {
    std::u16string name;
    int bets = 5;
    // The three calls add 1 + 3 + 7 = 11. The name keeps only the last one.
    ParlayTypeName(u"2", u"2", name, bets);
    ParlayTypeName(u"2", u"3", name, bets);
    ParlayTypeName(u"3", u"7", name, bets);
    EXPECT_EQ(name, u"三串七");
    EXPECT_EQ(bets, 5 + 11);
}

std::u16string Digits(int value) {
    // Widening each char is enough because to_string writes only ASCII digits and a sign.
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// Every named type counts exactly the combinations its bit set covers.
TEST(Parlay, BetCountsAgreeWithTheTypeBits) {
    // The loops start at 2 legs, so the one-leg single-bet rows of the table are never reached.
    int named = 0;
    for (int legs = 2; legs <= 10; ++legs) {
        // Codes 1 to 2^legs − 1 are every non-empty set of combination sizes; for 10 legs that is
        // 1 to 1023.
        for (int type = 1; type < (1 << legs); ++type) {
            std::u16string name;
            int bets = 0;
            if (!ParlayTypeName(Digits(legs), Digits(type), name, bets)) {
                continue;
            }
            ++named;
            std::int64_t covered = 0;
            for (int k = 1; k <= legs; ++k) {
                if (type & (1 << (k - 1))) {
                    // For example, 3 legs with code 7 covers 3 singles, 3 pairs and 1 triple, for
                    // 7 bets.
                    covered += CombinationCount(legs, k);
                }
            }
            EXPECT_EQ(bets, covered) << legs << " legs, type " << type;
        }
    }
    EXPECT_EQ(named, 24);  // every row of the table but the single bet
}

TEST(Parlay, CombinationCounts) {
    // Any n or k below 1, or k greater than n, gives 0, so C(3,0) is 0 here and not 1. C(62,31)
    // still fits in int64_t, while C(1000,500) saturates at INT64_MAX.
    EXPECT_EQ(CombinationCount(4, 2), 6);
    EXPECT_EQ(CombinationCount(5, 3), 10);
    EXPECT_EQ(CombinationCount(10, 10), 1);
    EXPECT_EQ(CombinationCount(10, 1), 10);
    EXPECT_EQ(CombinationCount(62, 31), 465428353255261088);
    EXPECT_EQ(CombinationCount(3, 0), 0);
    EXPECT_EQ(CombinationCount(0, 1), 0);
    EXPECT_EQ(CombinationCount(2, 3), 0);
    EXPECT_EQ(CombinationCount(-4, -2), 0);
    EXPECT_EQ(CombinationCount(1000, 500), INT64_MAX);
}

std::vector<std::vector<int>> AllCombinations(int n, int k) {
    std::vector<std::vector<int>> all;
    // Each callback's positions are copied into a vector of their own, and the returned count must
    // equal the number of callbacks.
    const int count = ForEachCombination(n, k, [&](std::span<const int> positions) {
        all.emplace_back(positions.begin(), positions.end());
    });
    EXPECT_EQ(count, static_cast<int>(all.size()));
    return all;
}

TEST(Parlay, CombinationsInLexicographicOrder) {
    using V = std::vector<std::vector<int>>;
    EXPECT_EQ(AllCombinations(4, 2), (V{{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}));
    EXPECT_EQ(AllCombinations(5, 3), (V{{0, 1, 2},
                                        {0, 1, 3},
                                        {0, 1, 4},
                                        {0, 2, 3},
                                        {0, 2, 4},
                                        {0, 3, 4},
                                        {1, 2, 3},
                                        {1, 2, 4},
                                        {1, 3, 4},
                                        {2, 3, 4}}));
    EXPECT_EQ(AllCombinations(3, 3), (V{{0, 1, 2}}));
    EXPECT_EQ(AllCombinations(3, 1), (V{{0}, {1}, {2}}));
    EXPECT_EQ(AllCombinations(1, 1), (V{{0}}));
}

TEST(Parlay, CombinationsAreAllDistinctAndCounted) {
    for (int n = 1; n <= 10; ++n) {
        for (int k = 1; k <= n; ++k) {
            const auto all = AllCombinations(n, k);
            ASSERT_EQ(static_cast<std::int64_t>(all.size()), CombinationCount(n, k));
            for (std::size_t i = 0; i < all.size(); ++i) {
                // Each combination must be strictly increasing, and each must be lexicographically
                // greater than the one before. Together with the count equalling C(n,k), this
                // means every combination appears exactly once.
                ASSERT_TRUE(std::is_sorted(all[i].begin(), all[i].end()) &&
                            std::adjacent_find(all[i].begin(), all[i].end()) == all[i].end());
                ASSERT_TRUE(i == 0 || all[i - 1] < all[i]) << n << " " << k;
            }
        }
    }
}

TEST(Parlay, NoCombinationsOutsideOneToN) {
    // If k is outside 1..n, no callback is made and the count is 0.
    EXPECT_TRUE(AllCombinations(3, 0).empty());
    EXPECT_TRUE(AllCombinations(3, 4).empty());
    EXPECT_TRUE(AllCombinations(0, 1).empty());
    EXPECT_TRUE(AllCombinations(-1, -1).empty());
}

TEST(Parlay, CombinationsOfItems) {
    const std::array<char, 4> items = {'a', 'b', 'c', 'd'};
    std::vector<char> output = {'x'};
    // Items are appended after what the output already holds, so the 'x' stays. They come in the
    // same lexicographic order as the index combinations, three items per combination.
    EXPECT_EQ(Combinations<char>(items, 4, 3, output), 4);
    EXPECT_EQ(std::string(output.begin(), output.end()), "xabcabdacdbcd");

    // Only the first n items take part.
    output.clear();
    EXPECT_EQ(Combinations<char>(items, 3, 2, output), 3);
    EXPECT_EQ(std::string(output.begin(), output.end()), "abacbc");

    // Asking for more items than there are never reads past them.
    output.clear();
    // Only the two items present are used, so the count is C(2,2) = 1 and not C(4,2).
    EXPECT_EQ(Combinations<char>(std::span(items).first(2), 4, 2, output), 1);
    EXPECT_EQ(std::string(output.begin(), output.end()), "ab");
}

TEST(Parlay, TotalNetReturn) {
    const std::array<float, 2> two = {1.9f, 2.0f};
    // Each k-leg combination adds (product of its odds − 1) × stake. For k = 2, (1.9 × 2.0 − 1) ×
    // 10 = 28; for k = 1, (0.9 + 1.0) × 10 = 19.
    EXPECT_FLOAT_EQ(TotalNetReturn(two, 2, 2, 10.0f), 28.0f);
    EXPECT_FLOAT_EQ(TotalNetReturn(two, 2, 1, 10.0f), 19.0f);

    // Three legs, pairs: (1.5*2 - 1) + (1.5*3 - 1) + (2*3 - 1) = 2 + 3.5 + 5, times 2.
    const std::array<float, 3> three = {1.5f, 2.0f, 3.0f};
    EXPECT_FLOAT_EQ(TotalNetReturn(three, 3, 2, 2.0f), 21.0f);
    EXPECT_FLOAT_EQ(TotalNetReturn(three, 3, 3, 1.0f), 8.0f);
    // k larger than the number of legs has no combinations and returns 0.
    EXPECT_FLOAT_EQ(TotalNetReturn(three, 3, 4, 1.0f), 0.0f);
    // n = 5 with only three odds behaves like n = 3, giving 1.5 × 2 × 3 − 1 = 8.
    EXPECT_FLOAT_EQ(TotalNetReturn(three, 5, 3, 1.0f), 8.0f);
}

TEST(Parlay, TotalNetReturnTracesTheCount) {
    const std::array<float, 5> odds = {1.5f, 1.5f, 1.5f, 1.5f, 1.5f};
    // Each call prints one line with its C(n,k) count, even when the count is 0.
    testing::internal::CaptureStdout();
    TotalNetReturn(odds, 5, 3, 1.0f);
    TotalNetReturn(odds, 5, 0, 1.0f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Combination ----------------------- C(5, 3) count is 10.\n"
              "Combination ----------------------- C(5, 0) count is 0.\n");
}

}  // namespace
}  // namespace ludora
