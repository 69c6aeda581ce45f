// Keys pressed in a window, dispatched by key and modifiers: the keyboard's ClickMap. A window
// overrides WindowImplBase::OnKey and keeps one map as a function-local static:
//
//     bool LudoraDlg::OnKey(const KeyChord& key) {
//         static const KeyMap<LudoraDlg> kKeys{
//             {KeyChord{VK_F5}, [](LudoraDlg& w) { w.RefreshCurrent(0); }},
//             {Ctrl('F'), &LudoraDlg::ShowEventFilter},
//         };
//         return kKeys.Dispatch(*this, key);
//     }
//
// A window sees its keys before the control with the focus does (an edit included), so a key
// in a map means the same wherever the focus is; only the arrows, PageUp, PageDown, Home and
// End stay with a text field that has the focus, which moves its caret with them.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "ui/ui_base.h"

namespace ludora {

class WindowImplBase;

// Key codes: letters and digits are their upper-case characters ('A', '0').
inline constexpr UINT VK_RETURN = 0x0D;
inline constexpr UINT VK_ESCAPE = 0x1B;
inline constexpr UINT VK_PRIOR = 0x21;  // PageUp
inline constexpr UINT VK_NEXT = 0x22;   // PageDown
inline constexpr UINT VK_END = 0x23;
inline constexpr UINT VK_HOME = 0x24;
inline constexpr UINT VK_UP = 0x26;
inline constexpr UINT VK_DOWN = 0x28;
inline constexpr UINT VK_F1 = 0x70;
inline constexpr UINT VK_F5 = 0x74;
inline constexpr UINT VK_F12 = 0x7B;
inline constexpr UINT VK_OEM_MINUS = 0xBD;

// Modifier bits of a chord.
inline constexpr UINT kModControl = 1;
inline constexpr UINT kModShift = 2;
inline constexpr UINT kModAlt = 4;

struct KeyChord {
    UINT key = 0;
    UINT modifiers = 0;
    bool operator==(const KeyChord&) const = default;
};

constexpr KeyChord Ctrl(UINT key) {
    return KeyChord{key, kModControl};
}

// The chord as the user reads it: "F5", "Ctrl+1", "Ctrl+-", "Enter", "Esc".
std::u16string KeyName(const KeyChord& chord);

template <class Owner>
class KeyMap {
public:
    using Handler = std::function<void(Owner&)>;
    struct Entry {
        KeyChord key;
        Handler handler;
    };

    KeyMap(std::initializer_list<Entry> entries) : m_entries(entries) {}
    explicit KeyMap(std::vector<Entry> entries) : m_entries(std::move(entries)) {}

    // Runs the handler of `key`; false when the map has none (the key goes on to the control
    // with the focus, then the window's default).
    bool Dispatch(Owner& owner, const KeyChord& key) const {
        for (const Entry& entry : m_entries) {
            if (entry.key == key) {
                entry.handler(owner);
                return true;
            }
        }
        return false;
    }
    bool Handles(const KeyChord& key) const {
        for (const Entry& entry : m_entries) {
            if (entry.key == key) {
                return true;
            }
        }
        return false;
    }

private:
    std::vector<Entry> m_entries;
};

// The keys of a dialog with a confirm and a cancel button: Enter clicks its "btnConfirm",
// Escape its "btnCancel", as the pointer would (nothing when the button is hidden or
// disabled; Escape closes with IDCANCEL when there is no such button).
const KeyMap<WindowImplBase>& ConfirmCancelKeys();

// Sends "click" for the window's control `name` when it exists, is visible and is enabled;
// false otherwise.
bool ClickByKey(WindowImplBase& window, std::u16string_view name);

}  // namespace ludora
