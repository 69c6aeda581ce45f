// Which odds and lines moved between two fetches of a board, and how a moved one is shown.
// Values are kept by match (or offer) id and slot; a fetch is compared with the fetch before
// it, so a mark lasts exactly one refresh: the next fetch either moves the value again or
// shows it plain.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ludora {

class CControlUI;

enum class OddsMove { None, Up, Down };

// How the text of a slot turns into the number that rises or falls.
enum class SlotValue {
    Odds,           // a decimal odds text
    HandicapLine,   // a handicap code: the handicap the home side gives, negative if it receives
    OverUnderLine,  // an over/under line code: the line's size
};
double ValueOfSlot(SlotValue kind, std::u16string_view text);

class OddsMoves {
public:
    // Starts a fetch: what Note records from now on is compared with the last ended fetch.
    void Begin();
    // Records slot `slot` of `id` in the fetch under way. An empty text records nothing.
    void Note(std::u16string_view id, int slot, SlotValue kind, std::u16string_view text);
    // Ends the fetch: its values become the ones the next fetch is compared with.
    void End();
    // How slot `slot` of `id` moved from the fetch before to the last one begun; None when
    // either fetch lacked it or it stayed.
    OddsMove Move(std::u16string_view id, int slot) const;
    // Forgets every move (the values stay): nothing shows as moved until the next fetch.
    void Settle();
    bool AnyMoved() const { return !m_moves.empty(); }

private:
    struct Key {
        std::u16string id;
        int slot = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            return std::hash<std::u16string>()(key.id) * 31u + static_cast<std::size_t>(key.slot);
        }
    };
    std::unordered_map<Key, double, KeyHash> m_previous;
    std::unordered_map<Key, double, KeyHash> m_current;
    std::unordered_map<Key, OddsMove, KeyHash> m_moves;  // only the moved ones
};

// Shows `move` on `control`: an arrow after its text and the colour of the move (green up,
// red down). None leaves the control as it is.
void ShowOddsMove(CControlUI* control, OddsMove move);

// What ShowOddsMove adds for `move`: the arrow after the text (empty for None) and the colour
// (0 for None), for rows kept as data.
std::u16string_view MovedArrow(OddsMove move);
std::uint32_t MovedColor(OddsMove move);

// The arrows ShowOddsMove puts after a text.
inline constexpr std::u16string_view kMovedUpArrow = u" ▲";
inline constexpr std::u16string_view kMovedDownArrow = u" ▼";
inline constexpr std::u16string_view kMovedUpColour = u"#FF1E8E3E";
inline constexpr std::u16string_view kMovedDownColour = u"#FFD93025";

}  // namespace ludora
