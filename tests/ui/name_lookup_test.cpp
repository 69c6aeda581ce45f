// Finding controls by name through the paint manager's index: the answer must always be the
// one a walk of the tree gives (first in tree order, never a control that left the tree).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ui/container.h"
#include "ui/controls.h"
#include "ui/dialog_builder.h"
#include "ui/list.h"
#include "ui/paint_manager.h"

namespace ludora {
namespace {

// Every row built from this template repeats the same three names, "row", "lblHome" and "btnOdds",
// with the Label at index 0 and the Button at index 1, so a lookup must pick between identical
// names by their place in the tree.
const std::u16string kRow =
    u"<HorizontalLayout name=\"row\"><Label name=\"lblHome\"/><Button name=\"btnOdds\"/>"
    u"</HorizontalLayout>";

// A bare manager (no window) with a root and a body of rows built from one template.
struct Tree {
    CPaintManagerUI pm;
    CVerticalLayoutUI* root = new CVerticalLayoutUI;
    CVerticalLayoutUI* body = new CVerticalLayoutUI;

    // The root is attached before the body is added, so the body joins a tree the manager already
    // serves, and the tests can find it by "body".
    Tree() {
        root->SetName(u"root");
        body->SetName(u"body");
        pm.AttachDialog(root);
        root->Add(body);
    }
    // A negative index appends to the end of the body, and any other index inserts there, so
    // AddRow(0) puts the new row ahead of every earlier one; the builder gets the manager, but the
    // row is found only once it is added.
    CContainerUI* AddRow(int at = -1) {
        CDialogBuilder builder;
        auto* row = static_cast<CContainerUI*>(builder.Create(kRow, {}, nullptr, &pm));
        if (at < 0) {
            body->Add(row);
        } else {
            body->AddAt(row, at);
        }
        return row;
    }
    CControlUI* Find(std::u16string_view name) { return pm.FindControl(name); }
};

// Trace: with rows first and second, lblHome answers first's label; top inserted at 0 takes over;
// removing top hands it back; removing first leaves second's button; RemoveAll clears all row
// names, but the body keeps its own name.
TEST(NameLookup, RepeatedNamesAnswerTheFirstRowAndRemovedControlsNever) {
    Tree t;
    CContainerUI* first = t.AddRow();
    CContainerUI* second = t.AddRow();
    EXPECT_EQ(t.Find(u"lblHome"), first->GetItemAt(0));
    // A row inserted above becomes the first.
    CContainerUI* top = t.AddRow(0);
    EXPECT_EQ(t.Find(u"lblHome"), top->GetItemAt(0));
    EXPECT_EQ(t.Find(u"row"), top);
    t.body->Remove(top);
    EXPECT_EQ(t.Find(u"lblHome"), first->GetItemAt(0));
    t.body->Remove(first);
    EXPECT_EQ(t.Find(u"btnOdds"), second->GetItemAt(1));
    t.body->RemoveAll();
    EXPECT_EQ(t.Find(u"lblHome"), nullptr);
    EXPECT_EQ(t.Find(u"row"), nullptr);
    EXPECT_EQ(t.Find(u"body"), t.body);
    EXPECT_EQ(t.Find(u"nothing"), nullptr);
    EXPECT_EQ(t.Find(u""), nullptr) << "unnamed controls are not found by an empty name";
}

TEST(NameLookup, BuiltButNotAddedControlsAreNotFound) {
    Tree t;
    CDialogBuilder builder;
    // Built with the same manager but never added; the unique_ptr frees it at the end of the test,
    // and until then Find must not return it.
    std::unique_ptr<CControlUI> loose(builder.Create(kRow, {}, nullptr, &t.pm));
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(t.Find(u"lblHome"), nullptr);
    CContainerUI* row = t.AddRow();
    EXPECT_EQ(t.Find(u"lblHome"), row->GetItemAt(0));
}

TEST(NameLookup, RenameMovesTheAnswer) {
    Tree t;
    CContainerUI* a = t.AddRow();
    CContainerUI* b = t.AddRow();
    EXPECT_EQ(t.Find(u"lblHome"), a->GetItemAt(0));
    a->GetItemAt(0)->SetName(u"lblFirst");
    EXPECT_EQ(t.Find(u"lblHome"), b->GetItemAt(0));
    EXPECT_EQ(t.Find(u"lblFirst"), a->GetItemAt(0));
    // A control earlier in the tree takes the name: it is the answer now.
    t.body->SetName(u"lblHome");
    EXPECT_EQ(t.Find(u"lblHome"), t.body);
    t.body->SetName(u"");
    EXPECT_EQ(t.Find(u"lblHome"), b->GetItemAt(0));
    EXPECT_EQ(t.Find(u"body"), nullptr);
}

TEST(NameLookup, ReparentedControlsAreFoundWhereTheyNowAre) {
    Tree t;
    CContainerUI* a = t.AddRow();
    CContainerUI* b = t.AddRow();
    auto* side = new CHorizontalLayoutUI;
    // Inserted at index 0 of the root, the side container precedes the body, so anything placed in
    // it comes before every row.
    t.root->AddAt(side, 0);  // before the body
    // Detached: out of the tree, and not found, until it is added again.
    CControlUI* label = b->Detach(b->GetItemAt(0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetParent(), nullptr);
    // With b's label detached and a's label renamed, no "lblHome" is left in the tree, so the
    // lookup must answer null.
    a->GetItemAt(0)->SetName(u"gone");
    EXPECT_EQ(t.Find(u"lblHome"), nullptr);
    side->Add(label);
    EXPECT_EQ(t.Find(u"lblHome"), label);
    // The whole second row (now its button alone) moves above the first: its button comes
    // first now.
    CControlUI* row = t.body->Detach(b);
    EXPECT_EQ(t.Find(u"btnOdds"), a->GetItemAt(1));
    t.body->AddAt(row, 0);
    EXPECT_EQ(t.Find(u"btnOdds"), b->GetItemAt(0));
    // Reordering without detaching.
    t.body->SetItemIndex(b, 1);
    EXPECT_EQ(t.Find(u"btnOdds"), a->GetItemAt(1));

    // Into another window's tree: found there and no longer here.
    Tree other;
    // a moves to a second manager's tree, taking its renamed "gone" label with it: each manager
    // now sees only the controls in its own tree.
    CControlUI* moved = t.body->Detach(a);
    other.body->Add(moved);
    EXPECT_EQ(other.Find(u"btnOdds"), a->GetItemAt(1));
    EXPECT_EQ(t.Find(u"btnOdds"), b->GetItemAt(0));
    EXPECT_EQ(t.Find(u"gone"), nullptr);
    EXPECT_EQ(other.Find(u"gone"), a->GetItemAt(0));
}

TEST(NameLookup, ListSortingReordersTheAnswer) {
    CPaintManagerUI pm;
    auto* list = new CListUI;
    pm.AttachDialog(list);
    std::vector<CListLabelElementUI*> items;
    for (int i = 0; i < 4; ++i) {
        auto* item = new CListLabelElementUI;
        item->SetName(u"item");
        // The tags run 4, 3, 2, 1, so items[0] is first before sorting and items[3] is first after
        // it.
        item->SetTag(static_cast<UINT_PTR>(4 - i));
        list->Add(item);
        items.push_back(item);
    }
    EXPECT_EQ(pm.FindControl(u"item"), items[0]);
    list->SortItems(
        [](UINT_PTR a, UINT_PTR b, UINT_PTR) {
            return static_cast<int>(reinterpret_cast<CControlUI*>(a)->GetTag()) -
                   static_cast<int>(reinterpret_cast<CControlUI*>(b)->GetTag());
        },
        0);
    EXPECT_EQ(pm.FindControl(u"item"), items[3]);
}

// Random additions, removals, renames, moves and reorders; after each step every name must
// give what the walk gives.
TEST(NameLookup, AgreesWithTheTreeWalkThroughRandomChanges) {
    const std::vector<std::u16string> names = {u"a", u"b", u"c", u"row"};
    // Each seed gives a fixed sequence of steps, so a failure names a seed and a step that repeat
    // it exactly.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 rng(seed);
        // Gives 0 to n-1. It is never passed zero, because root is itself a container and always
        // appears in both lists.
        auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
        CPaintManagerUI pm;
        auto* root = new CVerticalLayoutUI;
        pm.AttachDialog(root);
        // Detached controls are held here until step 5 releases one back into a tree; any left
        // over are freed at the end of the seed.
        std::vector<std::unique_ptr<CControlUI>> loose;  // detached, owned here
        // A depth-first walk with a stack; the order it gives is not tree order, but it is used
        // only to pick a random control, so the order does not matter.
        auto all = [&] {
            std::vector<CControlUI*> out;
            std::vector<CControlUI*> stack{root};
            while (!stack.empty()) {
                CControlUI* c = stack.back();
                stack.pop_back();
                out.push_back(c);
                for (int i = 0; i < c->GetChildCount(); ++i) {
                    stack.push_back(c->GetChildAt(i));
                }
            }
            return out;
        };
        auto containers = [&] {
            std::vector<CContainerUI*> out;
            for (CControlUI* c : all()) {
                if (c->IsContainer()) {
                    out.push_back(static_cast<CContainerUI*>(c));
                }
            }
            return out;
        };
        for (int step = 0; step < 300; ++step) {
            auto conts = containers();
            CContainerUI* into = conts[pick(conts.size())];
            // Ranges from 0 to the child count inclusive, so an insert can also append.
            int at = static_cast<int>(pick(static_cast<size_t>(into->GetCount()) + 1));
            auto nodes = all();
            CControlUI* some = nodes[pick(nodes.size())];
            // Values 0 and 1 add a control, making adds twice as likely as any other change; 2
            // removes, 3 renames, 4 detaches, 5 reattaches and 6 moves the first child to the end.
            switch (pick(7)) {
                case 0:
                case 1: {
                    CControlUI* c = pick(2) == 0 ? static_cast<CControlUI*>(new CLabelUI)
                                                 : new CHorizontalLayoutUI;
                    c->SetName(names[pick(names.size())]);
                    into->AddAt(c, at);
                    break;
                }
                case 2:
                    if (some != root) {
                        static_cast<CContainerUI*>(some->GetParent())->Remove(some);
                    }
                    break;
                case 3:
                    // One rename in five clears the name, which tests that unnamed controls drop
                    // out of the lookup.
                    some->SetName(pick(5) == 0 ? std::u16string() : names[pick(names.size())]);
                    break;
                case 4:
                    if (some != root) {
                        auto* parent = static_cast<CContainerUI*>(some->GetParent());
                        loose.emplace_back(parent->Detach(some));
                        if (!loose.empty() && pick(2) == 0) {
                            loose.back()->SetName(names[pick(names.size())]);
                        }
                    }
                    break;
                case 5:
                    if (!loose.empty()) {
                        size_t k = pick(loose.size());
                        // The target container is picked again, so at is clamped to its child
                        // count; release hands ownership to the tree before the empty slot is
                        // erased.
                        into = containers()[pick(containers().size())];
                        into->AddAt(loose[k].release(), std::min(at, into->GetCount()));
                        loose.erase(loose.begin() + static_cast<std::ptrdiff_t>(k));
                    }
                    break;
                default:
                    if (into->GetCount() > 1) {
                        into->SetItemIndex(into->GetItemAt(0), into->GetCount() - 1);
                    }
                    break;
            }
            // After every step, each name must give the same answer as FindControlByWalk from the
            // root.
            for (const auto& name : names) {
                ASSERT_EQ(pm.FindControl(name), FindControlByWalk(root, name))
                    << "seed " << seed << " step " << step << " name '"
                    << std::string(name.begin(), name.end()) << "'";
            }
        }
    }
}

}  // namespace
}  // namespace ludora
