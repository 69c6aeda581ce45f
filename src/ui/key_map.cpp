/*
 * Turns key chords into names the user can read, and holds the shared Enter/Escape map for dialogs
 * that have a confirm and a cancel button. ClickByKey lets a key send the same "click"
 * notification that a pointer click on the named button sends. The map is a function-local static,
 * so it is built on first use and shared by every window. Its handlers receive the window as an
 * argument and keep no state of their own.
 */
#include "ui/key_map.h"

#include "ui/window.h"

namespace ludora {

// Prefixes always come out in the order Ctrl, Alt, Shift. For example, {'S', kModControl |
// kModShift} gives "Ctrl+Shift+S".
std::u16string KeyName(const KeyChord& chord) {
    std::u16string name;
    if ((chord.modifiers & kModControl) != 0) {
        name += u"Ctrl+";
    }
    if ((chord.modifiers & kModAlt) != 0) {
        name += u"Alt+";
    }
    if ((chord.modifiers & kModShift) != 0) {
        name += u"Shift+";
    }
    const UINT key = chord.key;
    if (key >= VK_F1 && key <= VK_F12) {
        name += u'F';
        // The F-key codes are consecutive, and n counts from 1. For example, 0x79 is VK_F1 + 9, so
        // n is 10 and the text is "F10".
        const UINT n = key - VK_F1 + 1;
        if (n >= 10) {
            name += static_cast<char16_t>(u'0' + n / 10);
        }
        name += static_cast<char16_t>(u'0' + n % 10);
    } else if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) {
        // Letters and digits use their upper-case characters as codes, so the code is also the
        // name.
        name += static_cast<char16_t>(key);
    } else if (key == VK_OEM_MINUS) {
        name += u'-';
    } else if (key == VK_RETURN) {
        name += u"Enter";
    } else if (key == VK_ESCAPE) {
        name += u"Esc";
    } else if (key == VK_UP) {
        name += u"Up";
    } else if (key == VK_DOWN) {
        name += u"Down";
    } else if (key == VK_PRIOR) {
        name += u"PageUp";
    } else if (key == VK_NEXT) {
        name += u"PageDown";
    } else if (key == VK_HOME) {
        name += u"Home";
    } else if (key == VK_END) {
        name += u"End";
    } else {
        // Keys with no name here show as "?".
        name += u'?';
    }
    return name;
}

bool ClickByKey(WindowImplBase& window, std::u16string_view name) {
    CPaintManagerUI& pm = window.GetPaintManager();
    CControlUI* control = pm.FindControl(name);
    // A hidden or disabled control gets no click, which matches what the pointer could do.
    if (control == nullptr || !control->IsVisible() || !control->IsEnabled()) {
        return false;
    }
    pm.SendNotify(control, u"click");
    return true;
}

const KeyMap<WindowImplBase>& ConfirmCancelKeys() {
    static const KeyMap<WindowImplBase> kKeys{
        {KeyChord{VK_RETURN}, [](WindowImplBase& w) { ClickByKey(w, u"btnConfirm"); }},
        {KeyChord{VK_ESCAPE},
         [](WindowImplBase& w) {
             // Escape closes the window with IDCANCEL only when no btnCancel exists. If btnCancel
             // is hidden or disabled, the key is still counted as handled but nothing happens.
             if (w.GetPaintManager().FindControl(u"btnCancel") == nullptr) {
                 w.Close(IDCANCEL);
             } else {
                 ClickByKey(w, u"btnCancel");
             }
         }},
    };
    return kKeys;
}

}  // namespace ludora
