// The odds texts of one match by slot number: an ordered map kept in one sorted array.
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ludora {

// Behaves as std::map<int, std::u16string> for what the boards use: lookup by slot, a slot
// filled with an empty text differs from one never filled, iteration runs in slot order, and
// inserting into a filled slot keeps the text it had. A board holds one per match and a match
// fills about ten slots, so one small array beats ten tree nodes on every parse. Iterators are
// read-only: a writable key could break the order; texts change through operator[].
class OddsSlots {
public:
    using key_type = int;
    using mapped_type = std::u16string;
    using value_type = std::pair<int, std::u16string>;
    using size_type = std::size_t;
    using const_iterator = std::vector<value_type>::const_iterator;
    using iterator = const_iterator;

    OddsSlots() = default;
    OddsSlots(std::initializer_list<value_type> init) {
        m_items.reserve(init.size());
        for (const value_type& item : init) {
            emplace(item.first, item.second);
        }
    }

    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }
    size_type size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    void clear() { m_items.clear(); }
    void reserve(size_type n) { m_items.reserve(n); }

    const_iterator find(int slot) const {
        const auto it = LowerBound(slot);
        return it != m_items.end() && it->first == slot ? const_iterator(it) : end();
    }
    bool contains(int slot) const { return find(slot) != end(); }
    size_type count(int slot) const { return contains(slot) ? 1 : 0; }

    // Fills `slot` unless it is filled already; the bool tells whether it was filled now.
    template <typename Text>
    std::pair<const_iterator, bool> emplace(int slot, Text&& text) {
        // Slots are usually filled in ascending order: then the new one goes at the end.
        if (m_items.empty() || m_items.back().first < slot) {
            m_items.emplace_back(slot, std::forward<Text>(text));
            return {std::prev(m_items.cend()), true};
        }
        const auto it = LowerBound(slot);
        if (it != m_items.end() && it->first == slot) {
            return {it, false};
        }
        return {m_items.emplace(it, slot, std::forward<Text>(text)), true};
    }
    // As std::map's: the hint is only a hint; the slot's place follows from its number.
    template <typename Text>
    const_iterator emplace_hint(const_iterator /*hint*/, int slot, Text&& text) {
        return emplace(slot, std::forward<Text>(text)).first;
    }
    std::pair<const_iterator, bool> insert(const value_type& item) {
        return emplace(item.first, item.second);
    }

    // The text of `slot`, filled with an empty text first when the slot was not filled.
    std::u16string& operator[](int slot) {
        auto it = LowerBound(slot);
        if (it == m_items.end() || it->first != slot) {
            it = m_items.emplace(it, slot, std::u16string());
        }
        return it->second;
    }

    size_type erase(int slot) {
        const auto it = LowerBound(slot);
        if (it == m_items.end() || it->first != slot) {
            return 0;
        }
        m_items.erase(it);
        return 1;
    }

    friend bool operator==(const OddsSlots& a, const OddsSlots& b) = default;

private:
    std::vector<value_type>::iterator LowerBound(int slot) {
        return std::lower_bound(m_items.begin(), m_items.end(), slot,
                                [](const value_type& item, int s) { return item.first < s; });
    }
    std::vector<value_type>::const_iterator LowerBound(int slot) const {
        return std::lower_bound(m_items.begin(), m_items.end(), slot,
                                [](const value_type& item, int s) { return item.first < s; });
    }

    std::vector<value_type> m_items;  // ascending by slot, each slot at most once
};

}  // namespace ludora
