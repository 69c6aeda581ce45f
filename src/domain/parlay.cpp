/*
 * Holds the parlay tables and the arithmetic of parlay bets. Records are named by matching their
 * leg count and type code against kParlayTypes, and ParlayTypeName adds each match's bet count to
 * a running total. The offers a user picks come from kOffers. CombinationCount and
 * ForEachCombination count and walk the k-of-n leg choices, and TotalNetReturn sums over that
 * walk.
 */
#include "domain/parlay.h"

#include <cstdint>
#include <cstdio>
#include <numeric>

namespace ludora {
namespace {

struct ParlayType {
    std::u16string_view legs;
    std::u16string_view type_code;
    std::u16string_view name;
    int bets;
};

// The type code is a bit set of combination sizes: bit k - 1 covers every k-leg combination.
constexpr ParlayType kParlayTypes[] = {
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

// In each entry, the three numbers after the name repeat the leg count, type code and bet count of
// the same name in kParlayTypes. Example: type code 7 on 3 legs sets bits 0, 1 and 2, giving 3
// singles, 3 doubles and 1 treble, which is 7 bets. Code 4 on 5 legs is only the trebles, C(5, 3)
// = 10.
constexpr ParlayOffer kOffers[] = {
    {70001, u"单式投注", 1, 1, 1},      {70002, u"二串一", 2, 2, 1},
    {70003, u"二串三", 2, 3, 3},        {70004, u"三串一", 3, 4, 1},
    {70005, u"三串三", 3, 2, 3},        {70006, u"三串七", 3, 7, 7},
    {70007, u"四串一", 4, 8, 1},        {70008, u"四串四", 4, 4, 4},
    {70009, u"四串六", 4, 2, 6},        {70010, u"四串十五", 4, 15, 15},
    {70011, u"五串一", 5, 16, 1},       {70012, u"五串五", 5, 8, 5},
    {70013, u"五串十(三关)", 5, 4, 10}, {70014, u"五串十(对关)", 5, 2, 10},
    {70015, u"五串三十一", 5, 31, 31},  {70016, u"六串一", 6, 32, 1},
    {70017, u"六串六", 6, 16, 6},       {70018, u"六串十五(四关)", 6, 8, 15},
    {70019, u"六串二十", 6, 4, 20},     {70020, u"六串十五(对关)", 6, 2, 15},
    {70021, u"六串六十三", 6, 63, 63},  {70022, u"七串一", 7, 64, 1},
    {70023, u"八串一", 8, 128, 1},      {70024, u"九串一", 9, 256, 1},
    {70025, u"十串一", 10, 512, 1},
};

}  // namespace

std::span<const ParlayOffer> ParlayOffers() {
    return kOffers;
}

// The pointer refers into the static table, so it stays valid for the whole run; nullptr for an
// unknown code.
const ParlayOffer* FindParlayOffer(int code) {
    for (const ParlayOffer& offer : kOffers) {
        if (offer.code == code) {
            return &offer;
        }
    }
    return nullptr;
}

// `bets` is added to rather than set, so one total can gather many records; when nothing matches,
// false is returned and both outputs are left as they were.
bool ParlayTypeName(std::u16string_view legs, std::u16string_view type_code, std::u16string& name,
                    int& bets) {
    // One leg is a single bet whatever its type code says.
    if (legs == u"1") {
        name = u"单式投注";
        bets += 1;
        return true;
    }
    for (const ParlayType& type : kParlayTypes) {
        if (type.legs == legs && type.type_code == type_code) {
            name = type.name;
            bets += type.bets;
            return true;
        }
    }
    return false;
}

std::int64_t CombinationCount(int n, int k) {
    if (n < 1 || k < 1 || k > n) {
        return 0;
    }
    // Each step turns C(n, i) into C(n, i + 1) = C(n, i) * (n - i) / (i + 1). The part of the
    // divisor that C(n, i) shares is divided out of it first; the rest then divides n - i, so
    // no step overflows unless the result itself does.
    std::int64_t count = 1;
    // Example: C(5, 3) goes 1 to 5 (factor 5), then 5 to 10 (factor 4 / 2), then 10 to 10 (factor
    // 3 / 3).
    for (int i = 0; i < k; ++i) {
        const std::int64_t common = std::gcd(count, std::int64_t{i} + 1);
        count /= common;
        const std::int64_t factor = (std::int64_t{n} - i) / ((std::int64_t{i} + 1) / common);
        // This is a GCC/Clang builtin; on overflow the count saturates at INT64_MAX.
        if (__builtin_mul_overflow(count, factor, &count)) {
            return INT64_MAX;
        }
    }
    return count;
}

int ForEachCombination(int n, int k, const std::function<void(std::span<const int>)>& visit) {
    // Invalid sizes visit nothing and report 0.
    if (n < 1 || k < 1 || k > n) {
        return 0;
    }
    // Entry 0 is a sentinel: the walk ends when the cursor carries into it. Entries 1 .. k hold
    // the positions of the current combination.
    std::vector<int> index(static_cast<std::size_t>(k) + 1);
    index[0] = -1;
    for (int i = 1; i <= k; ++i) {
        index[static_cast<std::size_t>(i)] = i - 1;
    }
    std::size_t cursor = static_cast<std::size_t>(k);
    bool complete = true;
    int visited = 0;
    // Combinations come in ascending lexicographic order with strictly increasing positions.
    // Example: n = 3, k = 2 visits {0,1}, {0,2} and {1,2}, then the cursor carries into the
    // sentinel and the loop ends.
    while (index[0] == -1) {
        if (complete) {
            // The span views `index`, so a visitor must copy positions it keeps beyond the call.
            visit(std::span<const int>(index).subspan(1));
            ++visited;
        }
        const int value = ++index[cursor];
        // A position that runs off the end resets and moves the cursor left to advance the
        // position before it.
        if (value == n) {
            index[cursor] = 0;
            complete = false;
            --cursor;
        } else if (cursor < static_cast<std::size_t>(k)) {
            // The next position restarts at the new value; it is incremented on the next pass,
            // which keeps positions strictly increasing.
            index[cursor + 1] = value;
            complete = false;
            ++cursor;
        } else {
            complete = true;
        }
    }
    return visited;
}

float TotalNetReturn(std::span<const float> odds, int n, int k, float stake) {
    // Clamping n keeps every visited position inside `odds`; a k above the clamped n then gives no
    // combinations and a sum of 0.
    if (n > static_cast<int>(odds.size())) {
        n = static_cast<int>(odds.size());
    }
    float sum = 0.0f;
    const int count = ForEachCombination(n, k, [&](std::span<const int> positions) {
        float product = 1.0f;
        for (int p : positions) {
            product *= odds[static_cast<std::size_t>(p)];
        }
        // Example: odds 2 and 3, k = 2, stake 10 gives (6 - 1) * 10 = 50.
        sum += (product - 1.0f) * stake;
    });
    // Each call writes this count line to standard output.
    std::printf("Combination ----------------------- C(%d, %d) count is %d.\n", n, k, count);
    return sum;
}

}  // namespace ludora
