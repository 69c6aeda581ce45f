/*
 * Drives CSelectEventsDlg modally through a ModalDriver. RunDialog hooks the dialog's window
 * class, records each tile's starting tick and text, and hands the tiles to a test action that
 * ticks boxes and clicks a button; it then returns the ShowModal result. The tests check four
 * rules: confirming rewrites the chosen list from the ticks in listing order, a cancel leaves it
 * untouched, and duplicate names get a tile each.
 */
#include "betentry/select_events_dlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/modal_driver.h"
#include "ui/paint_manager.h"

namespace ludora {
namespace {

using Events = std::vector<std::u16string>;

struct DialogRun {
    // The value ShowModal returned: kEventsConfirmed for the confirm button, IDCANCEL for cancel.
    UINT code = 0;
    std::vector<bool> ticked;  // as the dialog opened
    std::vector<std::u16string> texts;
};

// Runs the dialog: `act` gets the options (in order) and the window once it is shown.
DialogRun RunDialog(const Events& all, Events& chosen,
                    const std::function<void(std::vector<COptionUI*>&, WindowImplBase&)>& act) {
    CPaintManagerUI::SetResourcePath(u"" LUDORA_SKIN_DIR);
    DialogRun run;
    testing::ModalDriver driver;
    // Registered before ShowModal because the handler runs inside the modal loop once the window
    // is shown; registering later would never see the dialog.
    driver.When(u"CSelectEventsDlg", [&](WindowImplBase& dlg) {
        auto* tiles =
            static_cast<CContainerUI*>(dlg.GetPaintManager().FindControl(u"tileLayoutContainer"));
        std::vector<COptionUI*> options;
        for (int i = 0; i < tiles->GetCount(); ++i) {
            auto* option = static_cast<COptionUI*>(tiles->GetItemAt(i));
            // Each tile's tag must equal its index, so options[i] corresponds to all[i] and the
            // recorded texts line up with `all`.
            EXPECT_EQ(option->GetTag(), static_cast<UINT_PTR>(i));
            options.push_back(option);
            run.ticked.push_back(option->IsSelected());
            run.texts.push_back(option->GetText());
        }
        act(options, dlg);
    });
    // `chosen` goes in by reference; the tests expect it written only when the dialog is
    // confirmed.
    auto* dlg = new CSelectEventsDlg(all, chosen);
    dlg->Create(nullptr, u"选择赛事", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE);
    run.code = dlg->ShowModal();
    delete dlg;
    return run;
}

TEST(SelectEvents, ConfirmRewritesTheChoiceFromTheTicks) {
    const Events all = {u"英超", u"西甲", u"意甲"};
    Events chosen = {u"西甲", u"德甲"};  // 德甲 is no longer listed
    DialogRun run =
        RunDialog(all, chosen, [](std::vector<COptionUI*>& options, WindowImplBase& dlg) {
            options[2]->Selected(true);
            testing::ClickControl(dlg, u"btnConfirm");
        });
    EXPECT_EQ(run.code, kEventsConfirmed);
    EXPECT_EQ(run.texts, all);
    EXPECT_EQ(run.ticked, (std::vector<bool>{false, true, false}));
    // The unlisted 德甲 is dropped and 意甲 is added, and the result follows the order of `all`, not
    // the old choice.
    EXPECT_EQ(chosen, (Events{u"西甲", u"意甲"}));
}

TEST(SelectEvents, ConfirmWithNothingTickedEmptiesTheChoice) {
    Events chosen = {u"英超"};
    DialogRun run = RunDialog({u"英超", u"西甲"}, chosen,
                              [](std::vector<COptionUI*>& options, WindowImplBase& dlg) {
                                  options[0]->Selected(false);
                                  testing::ClickControl(dlg, u"btnConfirm");
                              });
    EXPECT_EQ(run.code, kEventsConfirmed);
    EXPECT_TRUE(chosen.empty());
}

TEST(SelectEvents, CancelLeavesTheChoiceExactlyAsItWas) {
    Events chosen = {u"德甲", u"英超"};
    DialogRun run = RunDialog({u"英超", u"西甲"}, chosen,
                              [](std::vector<COptionUI*>& options, WindowImplBase& dlg) {
                                  options[1]->Selected(true);
                                  testing::ClickControl(dlg, u"btnCancel");
                              });
    // Cancel also discards the tick made on 西甲, and the unlisted 德甲 survives.
    EXPECT_EQ(run.code, static_cast<UINT>(IDCANCEL));
    EXPECT_EQ(chosen, (Events{u"德甲", u"英超"}));
}

TEST(SelectEvents, DuplicateNamesGiveOneOptionEach) {
    const Events all = {u"友谊赛", u"友谊赛"};
    Events chosen = {u"友谊赛"};
    DialogRun run = RunDialog(all, chosen, [](std::vector<COptionUI*>&, WindowImplBase& dlg) {
        testing::ClickControl(dlg, u"btnConfirm");
    });
    // Both options match the chosen name, so both start ticked and both are written back.
    EXPECT_EQ(run.ticked, (std::vector<bool>{true, true}));
    EXPECT_EQ(chosen, (Events{u"友谊赛", u"友谊赛"}));

    // With an empty choice both tiles start unticked, so ticking only the second writes back a
    // single name.
    Events one;
    RunDialog(all, one, [](std::vector<COptionUI*>& options, WindowImplBase& dlg) {
        options[1]->Selected(true);
        testing::ClickControl(dlg, u"btnConfirm");
    });
    EXPECT_EQ(one, (Events{u"友谊赛"}));
}

}  // namespace
}  // namespace ludora
