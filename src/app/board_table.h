// The eleven pages of the main window's "tabPK", one row each: which board a page shows, the
// button that selects it, the controls the board is given, the request that fills it, the
// sport it keeps and where the user is when it is open. The main window creates, sets up,
// selects and refreshes boards from this table alone; adding a board is a row and its class.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "boards/board_base.h"
#include "net/request_catalogue.h"

namespace ludora {

struct BoardRow {
    const char16_t* selectButton = nullptr;
    // The controls the board takes, first its list; unused places stay nullptr.
    std::array<const char16_t*, 3> controls{};
    // The board's request, filled with the logged-in user.
    std::u16string (*request)(const Credentials& user) = nullptr;
    // The sport the board keeps; none leaves the board's own default.
    std::optional<int> sport;
    const char16_t* position = nullptr;  // after "您现在的位置:"
    // True for the board that hears the main window's "windowinit" right after its set-up.
    bool windowInit = false;
    // True for the boards of two-way markets, which show their odds in the user's odds format
    // (handicap, over/under, odd/even); the others always show decimal odds.
    bool twoWayOdds = false;
    // Makes the board; nullptr while the page's board is not part of the program (the page
    // then stays empty).
    std::unique_ptr<CPKBase> (*create)() = nullptr;
};

inline constexpr int kBoardCount = 11;
extern const std::array<BoardRow, kBoardCount> kBoardTable;

// The board of `row` with its sport applied; nullptr for a row without one.
std::unique_ptr<CPKBase> MakeBoard(const BoardRow& row);

// What the board of `row` is given in a window of the main window's layout: `owner`, its
// paint manager, the row's controls found there and the row's request for `user`.
BoardSetup SetupOfRow(const BoardRow& row, HWND owner, CPaintManagerUI& manager,
                      const Credentials& user);

}  // namespace ludora
