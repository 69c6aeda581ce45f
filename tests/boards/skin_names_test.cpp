// The boards' layouts load and hold every control name the code looks up.
#include <gtest/gtest.h>

#include "ui/paint_manager.h"
#include "ui/skin_check.h"

namespace ludora {
namespace {

TEST(BoardSkin, LayoutsHoldTheNamesTheCodeLooksUp) {
    CPaintManagerUI::SetResourcePath(testing::SkinDir());
    EXPECT_EQ(testing::CheckLayoutNames(u"UIListSection.xml",
                                        {u"btnExpand", u"lbleventTime", u"lbleventName"}),
              "");
    EXPECT_EQ(testing::CheckLayoutNames(
                  u"UIListRQPItem.xml",
                  {u"lblTime", u"lblHome", u"lblHomeOdd", u"lblPosition", u"lblAway", u"lblAwayOdd",
                   u"btnBetHome", u"btnBetAway", u"btnHistory", u"btnTrend"}),
              "");
    EXPECT_EQ(
        testing::CheckLayoutNames(u"UISingleBet.xml", {u"lblMatchInfo", u"lblChoice", u"lblOdd",
                                                       u"editAmount", u"btnConfirm", u"btnCancel"}),
        "");
    EXPECT_EQ(testing::CheckLayoutNames(u"UISelectEvents.xml",
                                        {u"tileLayoutContainer", u"btnConfirm", u"btnCancel"}),
              "");
}

}  // namespace
}  // namespace ludora
