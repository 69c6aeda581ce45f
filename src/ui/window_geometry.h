// Placing a window on the screen: moving and sizing it, and where its client area starts.
#pragma once

#include "ui/window.h"

namespace ludora {

// Moves and sizes `window` to `frame` (on the screen, as GetWindowRect gives it) without
// activating it.
void MoveWindowFrame(WindowImplBase& window, const RECT& frame);
// Where the window's client area starts on the screen.
POINT ClientOriginOf(const WindowImplBase& window);

}  // namespace ludora
