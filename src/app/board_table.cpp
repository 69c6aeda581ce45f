/*
 * Holds the table of board pages and turns a row into a board and its set-up. Each row holds plain
 * function pointers: one that makes its board (Make of the board class) and one that builds its
 * request. MakeBoard makes the board and applies the row's sport. SetupOfRow gathers the owner,
 * the paint manager, the row's controls found in the layout and the request path for the logged-in
 * user.
 */
#include "app/board_table.h"

#include "boards/correct_score_board.h"
#include "boards/handicap_board.h"
#include "boards/index_board.h"
#include "boards/odd_even_board.h"
#include "boards/outright_board.h"
#include "boards/over_under_board.h"
#include "boards/parlay_board.h"
#include "boards/peer_board.h"
#include "boards/win_draw_lose_board.h"
#include "ui/paint_manager.h"

namespace ludora {

namespace {

// One plain function per board class, so a row's create pointer needs no captured state.
template <class Board>
std::unique_ptr<CPKBase> Make() {
    return std::make_unique<Board>();
}

// The bet kind is a template argument because a row stores a bare function pointer, which cannot
// carry a value. Market<3>, for example, returns MarketListRequest(user, 3), and Market<-1> passes
// -1 on unchanged.
template <int kBetKind>
std::u16string Market(const Credentials& user) {
    return MarketListRequest(user, kBetKind);
}

}  // namespace

// Row order is page order. One board class can serve two rows with different sports: CPKRQP serves
// football and basketball. A row whose sport is nullopt keeps the board's default.
const std::array<BoardRow, kBoardCount> kBoardTable = {{
    {.selectButton = u"btnGG",
     .controls = {u"listGG", u"listSelectedMatches", u"listGGInput"},
     .request = Market<-1>,
     .sport = kSportAll,
     .position = u"过关",
     .create = Make<CPKGG>},
    {.selectButton = u"btnDDWSP",
     .controls = {u"listWSP", u"treeViewWSP", u"lblWSPNoData"},
     .request = PeerBoardInitialRequest,
     .sport = std::nullopt,
     .position = u"对赌万事盘",
     .windowInit = true,
     .create = Make<CPKWSP>},
    {.selectButton = u"btn_ZQ_RQP",
     .controls = {u"listZQRQP"},
     .request = Market<0>,
     .sport = kSportFootball,
     .position = u"足球-让球盘",
     .twoWayOdds = true,
     .create = Make<CPKRQP>},
    {.selectButton = u"btn_ZQ_DXQ",
     .controls = {u"listZQDXQ"},
     .request = Market<3>,
     .sport = kSportFootball,
     .position = u"足球-大小球",
     .twoWayOdds = true,
     .create = Make<CPKDXQ>},
    {.selectButton = u"btn_ZQ_SPF",
     .controls = {u"listZQSPF"},
     .request = Market<1>,
     .sport = std::nullopt,
     .position = u"足球-胜平负",
     .create = Make<CPKSPF>},
    {.selectButton = u"btn_ZQ_BFP",
     .controls = {u"listZQBFP"},
     .request = Market<2>,
     .sport = kSportFootball,
     .position = u"足球-比分盘",
     .create = Make<CPKBFP>},
    {.selectButton = u"btn_LQ_RQP",
     .controls = {u"listLQRQP"},
     .request = Market<0>,
     .sport = kSportBasketball,
     .position = u"篮球-让分盘",
     .twoWayOdds = true,
     .create = Make<CPKRQP>},
    {.selectButton = u"btn_LQ_DXF",
     .controls = {u"listLQDXF"},
     .request = Market<3>,
     .sport = kSportBasketball,
     .position = u"篮球-大小分",
     .twoWayOdds = true,
     .create = Make<CPKDXQ>},
    {.selectButton = u"btn_LQ_DSS",
     .controls = {u"listLQDSS"},
     .request = Market<7>,
     .sport = std::nullopt,
     .position = u"篮球-单双数",
     .twoWayOdds = true,
     .create = Make<CPKDSS>},
    {.selectButton = u"btn_GJ",
     .controls = {u"listGJ"},
     .request = OutrightBoardRequest,
     .sport = std::nullopt,
     .position = u"总冠军",
     .create = Make<CPKGJ>},
    {.selectButton = u"btn_ZS",
     .controls = {u"listZS"},
     .request = OutrightBoardRequest,
     .sport = std::nullopt,
     .position = u"指数",
     .create = Make<CPKZS>},
}};

std::unique_ptr<CPKBase> MakeBoard(const BoardRow& row) {
    if (row.create == nullptr) {
        return nullptr;
    }
    std::unique_ptr<CPKBase> board = row.create();
    // Only rows with a sport change the filter; the others keep whatever the board set up itself.
    if (row.sport) {
        board->SetSportFilter(*row.sport);
    }
    return board;
}

BoardSetup SetupOfRow(const BoardRow& row, HWND owner, CPaintManagerUI& manager,
                      const Credentials& user) {
    BoardSetup setup;
    setup.owner = owner;
    setup.manager = &manager;
    // Null places in the controls array are skipped. Every named control is appended in row order,
    // as FindControl returns it.
    for (const char16_t* name : row.controls) {
        if (name != nullptr) {
            setup.controls.push_back(manager.FindControl(name));
        }
    }
    // The request path is built once here for `user`, so the setup carries a fixed string.
    setup.requestPath = row.request(user);
    return setup;
}

}  // namespace ludora
