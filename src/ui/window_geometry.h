// Placing a window on the screen: moving and sizing it, and where its client area starts.
#pragma once

#include <vector>

#include "ui/window.h"

namespace ludora {

// Moves and sizes `window` to `frame` (on the screen, as GetWindowRect gives it) without
// activating it.
void MoveWindowFrame(WindowImplBase& window, const RECT& frame);
// Where the window's client area starts on the screen.
POINT ClientOriginOf(const WindowImplBase& window);

// Whether the window is maximised now.
bool IsWindowMaximized(const WindowImplBase& window);
// The frame the window has when it is not maximised (on the screen, as GetWindowRect gives
// it): its own frame while it is neither maximised nor minimised.
RECT NormalFrameOf(const WindowImplBase& window);
// The working areas of the screens, the primary screen's first; none without a screen.
std::vector<RECT> ScreenWorkAreas();

}  // namespace ludora
