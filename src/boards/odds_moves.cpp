/*
 * Tracks how slot values change between fetches. Begin clears the fetch under way and the old
 * moves. Note turns a slot's text into a number and records Up or Down against the previous fetch.
 * End makes this fetch the one to compare with. Move answers lookups and Settle forgets the marks.
 * The display helpers add an arrow and a colour for a move.
 */
#include "boards/odds_moves.h"

#include <cstdlib>

#include "base/text.h"
#include "boards/board_base.h"
#include "ui/control.h"

namespace ludora {

double ValueOfSlot(SlotValue kind, std::u16string_view text) {
    switch (kind) {
        case SlotValue::Odds:
            return ReplyDouble(text);
        case SlotValue::HandicapLine: {
            // Past 1000 a code names the other side; its size is what the words show.
            const long long code = ToInt64(text);
            long long size = std::llabs(code);
            if (size > 1000) {
                size -= 1000;
            }
            return static_cast<double>(code < 0 ? -size : size);
        }
        case SlotValue::OverUnderLine:
            // The sign is dropped, so -300 and 300 count as the same line.
            return static_cast<double>(std::llabs(ToInt64(text)));
    }
    return 0.0;
}

void OddsMoves::Begin() {
    m_current.clear();
    m_moves.clear();
}

void OddsMoves::Note(std::u16string_view id, int slot, SlotValue kind, std::u16string_view text) {
    // An empty slot is not kept either, so the next fetch has nothing to compare it with.
    if (text.empty()) {
        return;
    }
    Key key{std::u16string(id), slot};
    const double value = ValueOfSlot(kind, text);
    // A value that is no number (NaN) compares with nothing: it never shows as moved.
    if (const auto before = m_previous.find(key); before != m_previous.end()) {
        if (value > before->second) {
            m_moves[key] = OddsMove::Up;
        } else if (value < before->second) {
            m_moves[key] = OddsMove::Down;
        }
    }
    m_current.insert_or_assign(std::move(key), value);
}

void OddsMoves::End() {
    // The swap moves the values without copying them, and the clear discards the fetch before.
    m_previous.swap(m_current);
    m_current.clear();
}

OddsMove OddsMoves::Move(std::u16string_view id, int slot) const {
    // With no moves the lookup and its key string are skipped.
    if (m_moves.empty()) {
        return OddsMove::None;
    }
    const auto it = m_moves.find(Key{std::u16string(id), slot});
    return it == m_moves.end() ? OddsMove::None : it->second;
}

void OddsMoves::Settle() {
    m_moves.clear();
}

std::u16string_view MovedArrow(OddsMove move) {
    return move == OddsMove::Up ? kMovedUpArrow : move == OddsMove::Down ? kMovedDownArrow : u"";
}

std::uint32_t MovedColor(OddsMove move) {
    return move == OddsMove::None
               ? 0
               : ParseColor(move == OddsMove::Up ? kMovedUpColour : kMovedDownColour);
}

void ShowOddsMove(CControlUI* control, OddsMove move) {
    if (control == nullptr || move == OddsMove::None) {
        return;
    }
    const bool up = move == OddsMove::Up;
    // The arrow and colour match what MovedArrow and MovedColor return for the same move.
    control->SetText(control->GetText() + std::u16string(up ? kMovedUpArrow : kMovedDownArrow));
    control->SetAttribute(u"textcolor", up ? kMovedUpColour : kMovedDownColour);
}

}  // namespace ludora
