// Parlay (过关) types by legs and type code, and the combinations a parlay card stands for.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ludora {

// Names a known pair of legs and type code ("2" and "3" is "二串三", three bets) and adds its
// number of bets to `bets`, which callers sum over whole record lists. An unknown pair leaves
// both alone and gives false. One leg is always "单式投注", whatever the type code.
bool ParlayTypeName(std::u16string_view legs, std::u16string_view type_code, std::u16string& name,
                    int& bets);

// C(n, k); 0 when n or k is below 1 or k exceeds n, INT64_MAX when it would not fit.
std::int64_t CombinationCount(int n, int k);

// Calls `visit` with the positions of every combination of k of the positions 0 .. n - 1, each
// in increasing order, the combinations in lexicographic order: for n = 4, k = 2 the pairs
// (0,1) (0,2) (0,3) (1,2) (1,3) (2,3). Returns how many were visited; nothing is visited
// unless 1 <= k <= n.
int ForEachCombination(int n, int k, const std::function<void(std::span<const int>)>& visit);

// Appends every combination of k of the first n items to `output`, k items after k items, in
// the order of ForEachCombination, and returns their number. An n beyond the items given is
// cut to their number.
template <class T>
int Combinations(std::span<const T> items, int n, int k, std::vector<T>& output) {
    if (n > static_cast<int>(items.size())) {
        n = static_cast<int>(items.size());
    }
    return ForEachCombination(n, k, [&](std::span<const int> positions) {
        for (int p : positions) {
            output.push_back(items[static_cast<std::size_t>(p)]);
        }
    });
}

// The net return of a stake on every combination of k of n matches: the sum over the
// combinations of (product of their odds - 1) * stake, in single precision like the card shows
// it. Odds of 1.9 and 2.0 with k = 2 and a stake of 10 return 28. Also writes a trace line
// with the number of combinations to standard output.
float TotalNetReturn(std::span<const float> odds, int n, int k, float stake);

// A parlay type the bet card offers: every combination of k of its `legs` picks for each size
// k whose bit k - 1 is set in `mask` (二串三: two legs, mask 3, the two singles and the
// double). The mask is also the type code the server stores.
struct ParlayOffer {
    int code;  // 70001 .. 70025, the stake field's tag
    std::u16string_view name;
    int legs;
    int mask;
    int bets;
};

// Every offer in the card's order: 单式投注, 二串一, 二串三, 三串一, ... 十串一.
std::span<const ParlayOffer> ParlayOffers();
// The offer of a type code; nullptr for an unknown code.
const ParlayOffer* FindParlayOffer(int code);

}  // namespace ludora
