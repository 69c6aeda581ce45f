// The boards' layouts load and hold every control name the code looks up.
#include <gtest/gtest.h>

#include <string>

#include "base/text.h"
#include "ui/paint_manager.h"
#include "ui/skin_check.h"

namespace ludora {
namespace {

// Each expectation compares CheckLayoutNames with an empty string, so a call passes only when it
// returns nothing, and gtest prints whatever it returns instead as the mismatch. Each layout gets
// its own call, so a missing name fails only the expectation for that file while the rest still
// run.
TEST(BoardSkin, LayoutsHoldTheNamesTheCodeLooksUp) {
    // The layouts below are given by bare file name, so the skin directory is made the resource
    // path before any of them is checked.
    CPaintManagerUI::SetResourcePath(testing::SkinDir());
    // The section header layout is checked for just these three names.
    EXPECT_EQ(testing::CheckLayoutNames(u"UIListSection.xml",
                                        {u"btnExpand", u"lbleventTime", u"lbleventName"}),
              "");
    // The RQP row needs both team labels, both odds labels, the two bet buttons and the history
    // and trend buttons. lblTime, lblHome and lblAway recur in most row layouts, and each file is
    // checked for them on its own.
    EXPECT_EQ(testing::CheckLayoutNames(
                  u"UIListRQPItem.xml",
                  {u"lblTime", u"lblHome", u"lblHomeOdd", u"lblPosition", u"lblAway", u"lblAwayOdd",
                   u"btnBetHome", u"btnBetAway", u"btnHistory", u"btnTrend"}),
              "");
    // The DXQ row is checked for btnBigOdd and btnSmallOdd in place of the odds labels and bet
    // buttons that the RQP row needs.
    EXPECT_EQ(
        testing::CheckLayoutNames(u"UIListDXQItem.xml", {u"lblTime", u"lblHome", u"lblPosition",
                                                         u"lblAway", u"btnBigOdd", u"btnSmallOdd"}),
        "");
    // The SPF row needs one button for each of btnHomeWin, btnDraw and btnAwayWin.
    EXPECT_EQ(
        testing::CheckLayoutNames(u"UIListSPFItem.xml", {u"lblTime", u"lblHome", u"lblAway",
                                                         u"btnHomeWin", u"btnDraw", u"btnAwayWin"}),
        "");
    // The DSS row has two buttons and no lblPosition.
    EXPECT_EQ(testing::CheckLayoutNames(u"UIListDSSItem.xml", {u"lblTime", u"lblHome", u"lblAway",
                                                               u"btnDanOdd", u"btnShuangOdd"}),
              "");
    // The BFP row carries only the time, the two team labels and btnMore.
    EXPECT_EQ(testing::CheckLayoutNames(u"UIListBFPItem.xml",
                                        {u"lblTime", u"lblHome", u"lblAway", u"btnMore"}),
              "");
    // The GJZS row has no away label, so it is checked for only three names.
    EXPECT_EQ(
        testing::CheckLayoutNames(u"UIListGJZSItem.xml", {u"lblTime", u"lblHome", u"btnMore"}), "");
    // UISelectBFP must hold OptionUI1 through OptionUI26, listed one by one in a single call, so a
    // gap anywhere in that run fails this one expectation.
    EXPECT_EQ(testing::CheckLayoutNames(u"UISelectBFP.xml",
                                        {u"lblMatchInfo", u"horizontalLayoutContainer",
                                         u"editAmount",   u"btnConfirm",
                                         u"btnCancel",    u"OptionUI1",
                                         u"OptionUI2",    u"OptionUI3",
                                         u"OptionUI4",    u"OptionUI5",
                                         u"OptionUI6",    u"OptionUI7",
                                         u"OptionUI8",    u"OptionUI9",
                                         u"OptionUI10",   u"OptionUI11",
                                         u"OptionUI12",   u"OptionUI13",
                                         u"OptionUI14",   u"OptionUI15",
                                         u"OptionUI16",   u"OptionUI17",
                                         u"OptionUI18",   u"OptionUI19",
                                         u"OptionUI20",   u"OptionUI21",
                                         u"OptionUI22",   u"OptionUI23",
                                         u"OptionUI24",   u"OptionUI25",
                                         u"OptionUI26",   u"lblReturn"}),
              "");
    // This selection layout is checked for tileLayoutContainer where UISelectBFP needs
    // horizontalLayoutContainer, and it adds btnInstructions.
    EXPECT_EQ(
        testing::CheckLayoutNames(u"UISelectGJZS.xml",
                                  {u"lblMatchInfo", u"tileLayoutContainer", u"editAmount",
                                   u"btnConfirm", u"btnCancel", u"btnInstructions", u"lblReturn"}),
        "");
    // Besides the usual bet fields, the single bet layout must hold the outcome panel names
    // layOutcomes, lblOutcomeTitle, lblOutcomeHead and listOutcomes.
    EXPECT_EQ(testing::CheckLayoutNames(u"UISingleBet.xml",
                                        {u"lblMatchInfo", u"lblChoice", u"lblOdd", u"editAmount",
                                         u"btnConfirm", u"btnCancel", u"lblReturn", u"layOutcomes",
                                         u"lblOutcomeTitle", u"lblOutcomeHead", u"listOutcomes"}),
              "");
    // The WSP row is checked for its banker labels and a single btnBet.
    EXPECT_EQ(testing::CheckLayoutNames(u"UIListWSPItem.xml",
                                        {u"lblTime", u"lblBanker", u"lblOdd", u"lblBankerAmount",
                                         u"lblAvailableAmount", u"btnBet"}),
              "");
    // UIOpenBet is checked for one button, combo, list and options container for each of SPF, DXQ,
    // BFP, DXF and DSS. It is also checked for the option names of every kind but BFP, whose 26
    // options are checked by the loop below.
    EXPECT_EQ(testing::CheckLayoutNames(u"UIOpenBet.xml", {u"tabList",
                                                           u"btnSPF",
                                                           u"btnDXQ",
                                                           u"btnBFP",
                                                           u"btnDXF",
                                                           u"btnDSS",
                                                           u"comboEventsSPF",
                                                           u"comboEventsDXQ",
                                                           u"comboEventsBFP",
                                                           u"comboEventsDXF",
                                                           u"comboEventsDSS",
                                                           u"listSPF",
                                                           u"listDXQ",
                                                           u"listBFP",
                                                           u"listDXF",
                                                           u"listDSS",
                                                           u"containerOptionsSPF",
                                                           u"containerOptionsDXQ",
                                                           u"containerOptionsBFP",
                                                           u"containerOptionsDXF",
                                                           u"containerOptionsDSS",
                                                           u"optionSPF1",
                                                           u"optionSPF2",
                                                           u"optionSPF3",
                                                           u"optionSPF4",
                                                           u"optionSPF5",
                                                           u"optionSPF6",
                                                           u"optionDXQ1",
                                                           u"optionDXQ2",
                                                           u"optionDXF1",
                                                           u"optionDXF2",
                                                           u"optionDSS1",
                                                           u"optionDSS2",
                                                           u"editAmount",
                                                           u"btnConfirm",
                                                           u"btnCancel"}),
              "");
    // The 26 optionBFP names are built rather than listed: code 7 gives optionBFP7 and code 26
    // gives optionBFP26.
    for (int code = 1; code <= 26; ++code) {
        // AsciiToUtf16 turns the std::to_string digits into UTF-16 so they can be appended to the
        // u16 literal.
        const std::u16string name = u"optionBFP" + AsciiToUtf16(std::to_string(code));
        // There is one call per name, with the code streamed into the failure message, so a
        // missing option is reported by its number. name lives until the end of the iteration, so
        // its c_str pointer stays valid for the whole call.
        EXPECT_EQ(testing::CheckLayoutNames(u"UIOpenBet.xml", {name.c_str()}), "") << code;
    }
    // The GG row matches the RQP row's names except that btnMore takes the place of the history
    // and trend buttons.
    EXPECT_EQ(
        testing::CheckLayoutNames(
            u"UIListGGItem.xml", {u"lblTime", u"lblHome", u"lblHomeOdd", u"lblPosition", u"lblAway",
                                  u"lblAwayOdd", u"btnBetHome", u"btnBetAway", u"btnMore"}),
        "");
    // The bet card row is checked for its four labels and the btnBetCardCheck button.
    EXPECT_EQ(testing::CheckLayoutNames(
                  u"UIListBetCardItem.xml",
                  {u"lblMatchName", u"lblWanFa", u"lblChoice", u"lblOdd", u"btnBetCardCheck"}),
              "");
    // The combined bet row needs only its type, its count and an amount field.
    EXPECT_EQ(testing::CheckLayoutNames(u"UIListCombetItem.xml",
                                        {u"lblCombType", u"lblBetCount", u"editAmount"}),
              "");
    // UISelectGGZQ needs a tab, four tab buttons and their four containers. Of the 26 OptionUI
    // names that UISelectBFP must hold, it is checked for only 1, 13, 25 and 26.
    EXPECT_EQ(testing::CheckLayoutNames(u"UISelectGGZQ.xml", {u"tabPK",
                                                              u"btnZQDXQ",
                                                              u"btnZQSPF",
                                                              u"btnZQBFP",
                                                              u"btnZQRQP",
                                                              u"horizontalLayoutContainerDXQ",
                                                              u"horizontalLayoutContainerSPF",
                                                              u"horizontalLayoutContainerBFP",
                                                              u"horizontalLayoutContainerRQP",
                                                              u"btnRQPLeft",
                                                              u"btnRQPRight",
                                                              u"lblRQP",
                                                              u"btnSPFWin",
                                                              u"btnSPFDraw",
                                                              u"btnSPFLose",
                                                              u"btnDXQLeft",
                                                              u"btnDXQRight",
                                                              u"OptionUI1",
                                                              u"OptionUI13",
                                                              u"OptionUI25",
                                                              u"OptionUI26",
                                                              u"lblMatchInfo",
                                                              u"btnConfirm",
                                                              u"btnCancel"}),
              "");
    // UISelectGGLQ has three tab buttons and containers. It is checked for btnRQPLeft,
    // btnRQPRight, lblRQP, btnDXQLeft and btnDXQRight under the same names UISelectGGZQ uses, plus
    // btnDSSLeft and btnDSSRight.
    EXPECT_EQ(testing::CheckLayoutNames(
                  u"UISelectGGLQ.xml",
                  {u"tabPK", u"btnLQDXF", u"btnLQDSS", u"btnLQRFP", u"horizontalLayoutContainerDXF",
                   u"horizontalLayoutContainerDSS", u"horizontalLayoutContainerRFP", u"btnRQPLeft",
                   u"btnRQPRight", u"lblRQP", u"btnDXQLeft", u"btnDXQRight", u"btnDSSLeft",
                   u"btnDSSRight", u"lblMatchInfo", u"btnConfirm", u"btnCancel"}),
              "");
    // The event picker needs only its tile container and the two buttons.
    EXPECT_EQ(testing::CheckLayoutNames(u"UISelectEvents.xml",
                                        {u"tileLayoutContainer", u"btnConfirm", u"btnCancel"}),
              "");
}

}  // namespace
}  // namespace ludora
