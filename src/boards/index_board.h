// The index board (指数): the outright board's rows and dialog for the "股票指数" markets of
// the same reply.
#pragma once

#include "boards/outright_board.h"

namespace ludora {

class CPKZS : public CPKGJ {
public:
    std::u16string_view EventName() const override { return u"股票指数"; }
};

}  // namespace ludora
