// Keys of a window: a Qt key event as a chord of the key maps, and which keys stay with a
// text field.
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "ui/key_map.h"
#include "ui/ui_private.h"

namespace ludora {

// A key event as a chord of the key maps; key 0 for a key no map names.
KeyChord ChordOf(const QKeyEvent& e) {
    KeyChord chord;
    const int key = e.key();
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) {
        chord.key = static_cast<UINT>(key);  // the same codes as the characters
    } else if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        chord.key = VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    } else if (key == Qt::Key_Minus) {
        chord.key = VK_OEM_MINUS;
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        chord.key = VK_RETURN;
    } else if (key == Qt::Key_Escape) {
        chord.key = VK_ESCAPE;
    } else if (key == Qt::Key_Up) {
        chord.key = VK_UP;
    } else if (key == Qt::Key_Down) {
        chord.key = VK_DOWN;
    } else if (key == Qt::Key_PageUp) {
        chord.key = VK_PRIOR;
    } else if (key == Qt::Key_PageDown) {
        chord.key = VK_NEXT;
    } else if (key == Qt::Key_Home) {
        chord.key = VK_HOME;
    } else if (key == Qt::Key_End) {
        chord.key = VK_END;
    }
    const Qt::KeyboardModifiers mods = e.modifiers();
    if (mods.testFlag(Qt::ControlModifier)) {
        chord.modifiers |= kModControl;
    }
    if (mods.testFlag(Qt::ShiftModifier)) {
        chord.modifiers |= kModShift;
    }
    if (mods.testFlag(Qt::AltModifier)) {
        chord.modifiers |= kModAlt;
    }
    return chord;
}

bool MovesCaret(const KeyChord& chord) {
    switch (chord.key) {
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        case VK_END:
            return true;
        default:
            return false;
    }
}

bool EditsText(const QWidget* widget) {
    return widget != nullptr && (qobject_cast<const QLineEdit*>(widget) != nullptr ||
                                 qobject_cast<const QTextEdit*>(widget) != nullptr ||
                                 qobject_cast<const QPlainTextEdit*>(widget) != nullptr ||
                                 qobject_cast<const QAbstractSpinBox*>(widget) != nullptr ||
                                 qobject_cast<const QComboBox*>(widget) != nullptr);
}

}  // namespace ludora
