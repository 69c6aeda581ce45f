/*
 * Tests the core controls in windows that are created, shown without a modal loop and laid out.
 * The tests cover layout arithmetic, class and interface names, the notifications that clicks and
 * keys send, list sorting, cached row templates, factory registration, rolling text, the browser
 * control and text markup measurement. Each test either reads control positions after layout, or
 * drives controls with ClickControl and key events. It then compares the TestWindow's log of
 * "type:name" entries, or values captured by an onNotify hook, with the expected sequence.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTextBrowser>

#include "support/ui/modal_driver.h"
#include "test_window.h"
#include "ui/header_sort.h"
#include "ui/ui_private.h"

namespace ludora {
namespace {

using testing::ClickControl;
using testing::TestWindow;

// A window that is created (not shown modally) and laid out, for driving controls directly.
class Controls : public ::testing::Test {
protected:
    // Builds the dialog from the body markup and a "w,h" size, then creates it with no parent and
    // no styles and shows it. A failed Create is recorded as a test failure with the window's last
    // error, but the window is still returned.
    std::unique_ptr<TestWindow> Open(std::u16string_view body,
                                     std::u16string_view size = u"600,400") {
        auto w = std::make_unique<TestWindow>(testing::Dialog(body, size));
        EXPECT_NE(w->Create(nullptr, u"测试", 0, 0), nullptr) << Utf16ToUtf8(w->GetLastError());
        w->ShowWindow(true, false);
        // Positions are read as soon as Open returns, so the layout is forced here instead of
        // being left to a later paint.
        w->PM().UpdateLayout();
        return w;
    }
};

TEST_F(Controls, LayoutHonoursFixedSizesPaddingInsetAndChildPadding) {
    auto w = Open(
        u"<HorizontalLayout inset=\"10,5,10,5\" childpadding=\"4\">"
        u"<Control name=\"a\" width=\"100\"/>"
        u"<Control name=\"b\" padding=\"6,2,6,2\"/>"
        u"<Control name=\"c\" width=\"50\" height=\"20\"/>"
        u"<Control name=\"f\" float=\"true\" pos=\"30,40,70,60\"/>"
        u"</HorizontalLayout>");
    auto pos = [&](std::u16string_view n) { return w->PM().FindControl(n)->GetPos(); };
    // 600 wide: 10 inset each side, 4 + 4 between, a=100, c=50, b's margins 12: b = 410.
    EXPECT_EQ(pos(u"a").left, 10);
    EXPECT_EQ(pos(u"a").right, 110);
    EXPECT_EQ(pos(u"a").top, 5);
    EXPECT_EQ(pos(u"a").bottom, 395);
    // b's slot starts after a at 110, plus 4 of child padding, giving 114. Its left padding of 6
    // puts it at 120. It ends at 530, and then 6 of padding and 4 of child padding put c at 540.
    EXPECT_EQ(pos(u"b").left, 120);
    EXPECT_EQ(pos(u"b").right, 530);
    // b's vertical padding of 2 sits inside the inset of 5, so b spans 7..393 of the 400-pixel
    // height.
    EXPECT_EQ(pos(u"b").top, 7);
    EXPECT_EQ(pos(u"b").bottom, 393);
    EXPECT_EQ(pos(u"c").left, 540);
    EXPECT_EQ(pos(u"c").right, 600 - 10);
    // c keeps its fixed height of 20. The test does not fix where c sits vertically.
    EXPECT_EQ(pos(u"c").bottom - pos(u"c").top, 20);
    // The float control is placed by its pos alone, unaffected by the inset or by the flow of its
    // siblings.
    EXPECT_EQ(pos(u"f").left, 30);
    EXPECT_EQ(pos(u"f").top, 40);
    EXPECT_EQ(pos(u"f").right, 70);
    EXPECT_EQ(pos(u"f").bottom, 60);
}

TEST_F(Controls, VerticalLayoutSharesTheRestAndHiddenControlsTakeNoSpace) {
    auto w = Open(
        u"<VerticalLayout><Control name=\"top\" height=\"40\"/><Control name=\"x\"/>"
        u"<Control name=\"gone\" height=\"50\" visible=\"false\"/><Control name=\"y\"/>"
        u"</VerticalLayout>");
    auto pos = [&](std::u16string_view n) { return w->PM().FindControl(n)->GetPos(); };
    // 400 high, minus the fixed 40, leaves 360 for the two controls without a height: x spans
    // 40..220 and y spans 220..400. The hidden control takes nothing.
    EXPECT_EQ(pos(u"x").top, 40);
    EXPECT_EQ(pos(u"x").bottom, 220);
    EXPECT_EQ(pos(u"y").top, 220);
    EXPECT_EQ(pos(u"y").bottom, 400);
    w->PM().FindControl(u"gone")->SetVisible(true);
    w->PM().UpdateLayout();
    // Once shown, "gone" takes its 50, so 400 - 40 - 50 = 310 is split into 155 each and x ends at
    // 40 + 155 = 195.
    EXPECT_EQ(pos(u"x").bottom, 195);
}

TEST_F(Controls, ClassNamesInterfacesAndBasicOperations) {
    auto w = Open(
        u"<VerticalLayout><Label name=\"lbl\" text=\"余额\" userdata=\"u\"/>"
        u"<Button name=\"btn\"/><Option name=\"opt\"/><CheckBox name=\"chk\"/><Edit name=\"edit\"/>"
        u"<Combo name=\"combo\"/><DateTime name=\"dt\"/><List name=\"list\"/>"
        u"<TreeView name=\"tree\"/><TabLayout name=\"tab\"/><TileLayout name=\"tile\"/>"
        u"<HorizontalLayout name=\"hl\"/><RichEdit name=\"rich\"/><RollText name=\"roll\"/>"
        u"<Text name=\"txt\"/><WebBrowser name=\"web\"/></VerticalLayout>");
    struct Case {
        const char16_t* name;
        const char16_t* cls;
        const char16_t* iface;
    } cases[] = {
        {u"lbl", u"LabelUI", u"Label"},
        {u"btn", u"ButtonUI", u"Button"},
        {u"opt", u"OptionUI", u"Option"},
        {u"chk", u"CheckBoxUI", u"Option"},
        {u"edit", u"EditUI", u"Edit"},
        {u"combo", u"ComboUI", u"Combo"},
        {u"dt", u"DateTimeUI", u"DateTime"},
        {u"list", u"ListUI", u"List"},
        {u"tree", u"TreeViewUI", u"List"},
        {u"tab", u"TabLayoutUI", u"TabLayout"},
        {u"tile", u"TileLayoutUI", u"TileLayout"},
        {u"hl", u"HorizontalLayoutUI", u"Container"},
        {u"rich", u"RichEditUI", u"Edit"},
        {u"roll", u"RollTextUI", u"Label"},
        {u"txt", u"TextUI", u"Label"},
        {u"web", u"WebBrowserUI", u"WebBrowser"},
    };
    // Every control must answer to its own interface name, including the shared ones: CheckBox as
    // Option, TreeView as List, RichEdit as Edit, RollText and Text as Label. None of them answers
    // to ListTextElement.
    for (const Case& c : cases) {
        CControlUI* ctl = w->PM().FindControl(c.name);
        ASSERT_NE(ctl, nullptr) << Utf16ToUtf8(c.name);
        EXPECT_EQ(std::u16string(ctl->GetClass()), c.cls);
        EXPECT_EQ(ctl->GetInterface(c.iface), ctl);
        EXPECT_EQ(ctl->GetInterface(u"ListTextElement"), nullptr);
    }
    CControlUI* lbl = w->PM().FindControl(u"lbl");
    EXPECT_EQ(lbl->GetText(), u"余额");
    EXPECT_EQ(lbl->GetUserData(), u"u");
    lbl->SetTag(42);
    EXPECT_EQ(lbl->GetTag(), 42u);
    lbl->SetAttribute(u"text", u"冻结");
    EXPECT_EQ(lbl->GetText(), u"冻结");
    lbl->SetVisible(false);
    EXPECT_FALSE(lbl->IsVisible());
    // The label is a direct child of the root VerticalLayout, so its parent is the root itself.
    EXPECT_EQ(lbl->GetParent(), w->PM().GetRoot());
    // A count of one requires matching by class name, since RichEditUI also answers to the Edit
    // interface.
    EXPECT_EQ(w->PM().FindSubControlsByClass(nullptr, u"EditUI").size(), 1u);
    EXPECT_EQ(w->PM().FindSubControlByName(w->PM().GetRoot(), u"chk"), w->PM().FindControl(u"chk"));
    EXPECT_EQ(w->PM().FindControl(u"nothing"), nullptr);
}

TEST_F(Controls, OptionsInAGroupSelectOneAndNotifyAfterTheClick) {
    auto w = Open(
        u"<HorizontalLayout><Option name=\"o1\" group=\"g\" selected=\"true\" width=\"60\"/>"
        u"<Option name=\"o2\" group=\"g\" width=\"60\"/><CheckBox name=\"c\" width=\"60\"/>"
        u"</HorizontalLayout>");
    auto* o1 = w->Find<COptionUI>(u"o1");
    auto* o2 = w->Find<COptionUI>(u"o2");
    auto* c = w->Find<CCheckBoxUI>(u"c");
    w->log.clear();
    ASSERT_TRUE(ClickControl(o2));
    EXPECT_TRUE(o2->IsSelected());
    EXPECT_FALSE(o1->IsSelected());
    // The click is logged first, then selectchanged for the option losing the selection, then for
    // the one gaining it.
    EXPECT_EQ(w->log,
              (std::vector<std::string>{"click:o2", "selectchanged:o1", "selectchanged:o2"}));
    ASSERT_TRUE(ClickControl(o2));  // a grouped option stays selected
    EXPECT_TRUE(o2->IsSelected());
    w->log.clear();
    // A check box toggles on each click, and every click logs click followed by selectchanged.
    ClickControl(c);
    EXPECT_TRUE(c->GetCheck());
    ClickControl(c);
    EXPECT_FALSE(c->GetCheck());
    EXPECT_EQ(w->log, (std::vector<std::string>{"click:c", "selectchanged:c", "click:c",
                                                "selectchanged:c"}));
    // Disabled controls take no clicks.
    c->SetEnabled(false);
    w->log.clear();
    // Once the check box is disabled, the click produces no entry at all, not even "click".
    ClickControl(c);
    EXPECT_TRUE(w->log.empty());
}

TEST_F(Controls, ListRowClickSendsItemClickThenItemSelectWithIndexes) {
    auto w = Open(
        u"<VerticalLayout><List name=\"list\"><ListHeader height=\"26\">"
        u"<ListHeaderItem name=\"h0\" text=\"赛事\" width=\"200\"/>"
        u"<ListHeaderItem name=\"h1\" text=\"赔率\" width=\"100\" align=\"right\"/>"
        u"</ListHeader></List></VerticalLayout>");
    auto* list = w->Find<CListUI>(u"list");
    for (int i = 0; i < 3; ++i) {
        auto* row = new CListTextElementUI;
        row->SetName(u"row" + std::u16string(1, static_cast<char16_t>(u'0' + i)));
        list->Add(row);
        row->SetText(0, u"英超");
        row->SetText(1, u"1.925");
    }
    EXPECT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->GetHeader()->GetCount(), 2);
    // For itemselect, wParam holds the new row index and lParam the previous one, or -1 when
    // nothing was selected.
    std::vector<std::pair<WPARAM, LPARAM>> selects;
    w->onNotify = [&](TNotifyUI& msg) {
        if (msg.sType == u"itemselect") {
            EXPECT_EQ(msg.pSender, list);
            selects.emplace_back(msg.wParam, msg.lParam);
        }
    };
    w->log.clear();
    ASSERT_TRUE(ClickControl(list->GetItemAt(1)));
    ASSERT_TRUE(ClickControl(list->GetItemAt(2)));
    // Clicking the row that is already selected still logs itemclick, but no itemselect follows.
    ASSERT_TRUE(ClickControl(list->GetItemAt(2)));  // no change, no itemselect
    EXPECT_EQ(w->log,
              (std::vector<std::string>{"itemclick:row1", "itemselect:list", "itemclick:row2",
                                        "itemselect:list", "itemclick:row2"}));
    ASSERT_EQ(selects.size(), 2u);
    // The first click moves from no selection to row 1, giving {1, -1}. The second moves from 1 to
    // 2, giving {2, 1}.
    EXPECT_EQ(selects[0], (std::pair<WPARAM, LPARAM>{1, -1}));
    EXPECT_EQ(selects[1], (std::pair<WPARAM, LPARAM>{2, 1}));
    EXPECT_EQ(list->GetCurSel(), 2);
    w->log.clear();
    // A header click logs only headerclick and does not touch the selection.
    ClickControl(w->PM().FindControl(u"h1"));
    EXPECT_EQ(w->log, (std::vector<std::string>{"headerclick:h1"}));
    // Removing a row above the selection shifts the selected index down by one, from 2 to 1.
    list->RemoveAt(0);
    EXPECT_EQ(list->GetCurSel(), 1);
    // RemoveAll leaves no selection, reported as -1.
    list->RemoveAll();
    EXPECT_EQ(list->GetCurSel(), -1);
    EXPECT_EQ(list->GetCount(), 0);
}

TEST_F(Controls, AHandlerMayClearTheListFromItemClick) {
    auto w = Open(u"<VerticalLayout><List name=\"list\"/></VerticalLayout>");
    auto* list = w->Find<CListUI>(u"list");
    list->Add(new CListTextElementUI);
    // The clicked row is removed while its own itemclick is being handled. The test requires the
    // click to finish and leave an empty list with no selection.
    w->onNotify = [&](TNotifyUI& msg) {
        if (msg.sType == u"itemclick") {
            list->RemoveAll();
        }
    };
    ClickControl(list->GetItemAt(0));
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->GetCurSel(), -1);
}

TEST_F(Controls, ComboSelectsAndNotifies) {
    auto w = Open(
        u"<VerticalLayout><Combo name=\"combo\" height=\"26\">"
        u"<ListLabelElement text=\"全部\" selected=\"true\"/><ListLabelElement text=\"足球\"/>"
        u"<ListLabelElement text=\"篮球\"/></Combo></VerticalLayout>");
    auto* combo = w->Find<CComboUI>(u"combo");
    EXPECT_EQ(combo->GetCount(), 3);
    EXPECT_EQ(combo->GetCurSel(), 0);
    EXPECT_EQ(combo->GetText(), u"全部");
    // 99 is not a valid index here, so a value left unchanged shows that no itemselect arrived.
    WPARAM index = 99;
    w->onNotify = [&](TNotifyUI& msg) {
        if (msg.sType == u"itemselect") {
            index = msg.wParam;
        }
    };
    EXPECT_TRUE(combo->SelectItem(2));
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(combo->GetText(), u"篮球");
    // Index 3 is past the last of the three items: the call fails and the current selection stays
    // at 2.
    EXPECT_FALSE(combo->SelectItem(3));
    EXPECT_EQ(combo->GetCurSel(), 2);
}

TEST_F(Controls, EnterInAnEditSendsReturnAndTypingSendsTextChanged) {
    auto w = Open(
        u"<VerticalLayout><Edit name=\"editPwd\" height=\"28\" password=\"true\"/>"
        u"<Control/></VerticalLayout>");
    auto* edit = w->Find<CEditUI>(u"editPwd");
    edit->SetText(u"abc");
    EXPECT_EQ(edit->GetText(), u"abc");
    QWidget* native = edit->GetNative()->widget;
    ASSERT_NE(native, nullptr);
    w->log.clear();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    // The key events go straight to the native Qt widget, as real typing would. The typed
    // character must be appended after the existing "abc".
    QCoreApplication::sendEvent(native, &press);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(native, &enter);
    EXPECT_EQ(edit->GetText(), u"abcx");
    // Typing logs textchanged and Return logs return, in that order.
    EXPECT_EQ(w->log, (std::vector<std::string>{"textchanged:editPwd", "return:editPwd"}));
    edit->SetEnabled(false);
    // Disabling the control must also disable its native widget.
    EXPECT_FALSE(native->isEnabled());
}

TEST_F(Controls, DatePickerKeepsACalendarDate) {
    auto w = Open(u"<VerticalLayout><DateTime name=\"dtFrom\" height=\"26\"/></VerticalLayout>");
    auto* dt = w->Find<CDateTimeUI>(u"dtFrom");
    SYSTEMTIME t;
    t.wYear = 2026;
    t.wMonth = 12;
    t.wDay = 12;
    dt->SetTime(t);
    EXPECT_EQ(dt->GetTime().wYear, 2026);
    EXPECT_EQ(dt->GetTime().wMonth, 12);
    EXPECT_EQ(dt->GetTime().wDay, 12);
    // The displayed text is the date as year-month-day with zero padding.
    EXPECT_EQ(dt->GetText(), u"2026-12-12");
    SYSTEMTIME bad = t;
    bad.wMonth = 2;
    bad.wDay = 30;
    // February 30 does not exist, so SetTime rejects the whole value and the month stays at 12.
    dt->SetTime(bad);  // no such day: unchanged
    EXPECT_EQ(dt->GetTime().wMonth, 12);
}

TEST_F(Controls, TabLayoutShowsOnePage) {
    auto w = Open(
        u"<TabLayout name=\"tab\" selectedid=\"1\"><Control name=\"p0\"/>"
        u"<Control name=\"p1\"/><Control name=\"p2\"/></TabLayout>");
    auto* tab = w->Find<CTabLayoutUI>(u"tab");
    // selectedid in the markup picks the page shown at load, and the other pages are hidden.
    EXPECT_EQ(tab->GetCurSel(), 1);
    EXPECT_FALSE(w->PM().FindControl(u"p0")->IsVisible());
    EXPECT_TRUE(tab->SelectItem(2));
    EXPECT_FALSE(w->PM().FindControl(u"p0")->IsVisible());
    EXPECT_TRUE(w->PM().FindControl(u"p2")->IsVisible());
    // Selecting past the last page fails and keeps the current page.
    EXPECT_FALSE(tab->SelectItem(3));
    EXPECT_EQ(tab->GetCurSel(), 2);
}

TEST_F(Controls, TreeNodesNestExpandAndSelect) {
    auto w = Open(u"<VerticalLayout><TreeView name=\"treeViewWSP\"/></VerticalLayout>");
    auto* tree = w->Find<CTreeViewUI>(u"treeViewWSP");
    auto* kind = new CTreeNodeUI;
    kind->SetItemText(u"胜平负盘");
    // The itemattr value holds nested attributes, quoted with both &quot; and single quotes. The
    // text colour must reach the node's item button as ARGB 0xFF12355B.
    kind->SetAttribute(u"itemattr", u"valign=&quot;center&quot; textcolor='#FF12355B'");
    EXPECT_EQ(kind->GetItemButton()->GetTextColor(), 0xFF12355Bu);
    tree->Add(kind);
    auto* event = new CTreeNodeUI;
    event->SetItemText(u"2026-12-12 英超");
    kind->Add(event);
    auto* match = new CTreeNodeUI;
    match->SetItemText(u"曼联 vs 利物浦");
    event->Add(match);
    // The tree counts nodes flat: a node added under another node also becomes a row of the tree,
    // so three nodes at three depths count 3.
    EXPECT_EQ(tree->GetCount(), 3);
    EXPECT_EQ(kind->GetCountChild(), 1);
    EXPECT_EQ(kind->GetChildNode(0), event);
    EXPECT_EQ(event->GetChildNode(0), match);
    EXPECT_EQ(match->GetParentNode(), event);
    EXPECT_EQ(std::u16string(match->GetClass()), u"TreeNodeUI");
    // Child nodes start collapsed, so a node under an unexpanded parent is not visible.
    EXPECT_FALSE(event->IsVisible());  // collapsed
    w->log.clear();
    // The expand box is a check box inside the node.
    ASSERT_TRUE(ClickControl(kind->GetFolderButton()));
    EXPECT_EQ(std::u16string(kind->GetFolderButton()->GetClass()), u"CheckBoxUI");
    // Expanding opens one level only: the direct child shows, and the grandchild stays hidden
    // until its own parent is expanded.
    EXPECT_TRUE(event->IsVisible());
    EXPECT_FALSE(match->IsVisible());
    ASSERT_GE(w->log.size(), 1u);
    // The folder button has no name, so its click is logged as "click:" with nothing after the
    // colon.
    EXPECT_EQ(w->log[0], "click:");
    WPARAM selected = 99;
    w->onNotify = [&](TNotifyUI& msg) {
        if (msg.sType == u"itemselect") {
            selected = msg.wParam;
        }
    };
    ClickControl(event);
    // wParam is the node's flat index in the tree, and event is the tree's second row.
    EXPECT_EQ(selected, 1u);
    EXPECT_EQ(tree->GetItemAt(tree->GetCurSel()), event);
    // Removing the child nodes also removes them from the tree's flat rows, leaving only kind.
    kind->RemoveAllChildNode();
    EXPECT_EQ(tree->GetCount(), 1);
    EXPECT_EQ(kind->GetCountChild(), 0);
}

// ---- sorting ----

std::u16string Col(CListUI* list, int col) {
    // Joins one column's cell texts with a comma after each. A cell with no text appears as "-" so
    // that missing cells stay visible.
    std::u16string out;
    for (int i = 0; i < list->GetCount(); ++i) {
        auto* row = static_cast<CListTextElementUI*>(list->GetItemAt(i));
        const char16_t* t = row->GetText(col);
        out += t != nullptr ? t : u"-";
        out += u",";
    }
    return out;
}

TEST_F(Controls, HeaderClickSortsDescendingFirstThenFlips) {
    auto w = Open(
        u"<VerticalLayout><List name=\"list\"><ListHeader>"
        u"<ListHeaderItem name=\"h0\" width=\"100\"/><ListHeaderItem name=\"h1\" width=\"100\"/>"
        u"</ListHeader></List></VerticalLayout>");
    auto* list = w->Find<CListUI>(u"list");
    for (const char16_t* t : {u"b", u"a", u"c", u"B"}) {
        auto* row = new CListTextElementUI;
        list->Add(row);
        row->SetText(1, t);
    }
    w->onNotify = [](TNotifyUI& msg) {
        if (msg.sType == u"headerclick") {
            SortListByHeader(msg.pSender);
        }
    };
    auto* h1 = w->PM().FindControl(u"h1");
    ClickControl(h1);
    // The first click sorts descending by code unit. 'B' (0x42) is below 'a' (0x61), so the
    // uppercase B comes last.
    EXPECT_EQ(Col(list, 1), u"c,b,a,B,");
    // The header's tag carries the direction bit after each sort, and the next click reads it to
    // flip the order.
    EXPECT_NE(h1->GetTag() & kHeaderSortedDescending, 0u);
    ClickControl(h1);
    EXPECT_EQ(Col(list, 1), u"B,a,b,c,");
    EXPECT_EQ(h1->GetTag() & kHeaderSortedDescending, 0u);
    ClickControl(h1);
    // A third click returns to descending, so the order alternates on every click.
    EXPECT_EQ(Col(list, 1), u"c,b,a,B,");
}

TEST(Sorting, CompareRules) {
    CListTextElementUI a;
    CListTextElementUI b;
    a.SetText(0, u"1.925");
    b.SetText(0, u"10.5");
    a.SetText(2, u"\uFF01");      // fullwidth "!"
    b.SetText(2, u"\U0001F600");  // a surrogate pair sorts below U+FF01 by code units
    CListContainerElementUI ca;
    CListContainerElementUI cb;
    auto* la = new CLabelUI;
    la->SetText(u"曼联");
    auto* lb = new CLabelUI;
    lb->SetText(u"阿森纳");
    ca.Add(la);
    cb.Add(lb);
    CListLabelElementUI other;
    // CompareListRows receives rows as addresses cast to UINT_PTR, in the form a list sort
    // callback passes them.
    auto P = [](CControlUI& c) { return reinterpret_cast<UINT_PTR>(&c); };
    struct Case {
        CControlUI* x;
        CControlUI* y;
        UINT_PTR param;
        int sign;
    } cases[] = {
        {&a, &b, 0, -1},               // "1.925" < "10.5" ('.' < '0')
        {&a, &b, kSortDescending, 1},  // descending: the smaller is greater
        {&a, &b, 1, 0},                // column 1 missing on both: equal
        {&a, &b, 2, 1},                // U+FF01 > U+D83D
        {&a, &a, 0, 0},                // equal texts
        {&ca, &cb, 0, (u'曼' < u'阿') ? -1 : 1},
        {&ca, &cb, 1, 0},        // no child at that column
        {&a, &ca, 0, 0},         // different classes
        {&other, &other, 0, 0},  // neither text row nor container row
    };
    for (const Case& c : cases) {
        int r = CompareListRows(P(*c.x), P(*c.y), c.param);
        // Only the sign of the result is checked, reduced to -1, 0 or 1, whatever its magnitude.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.param;
    }
}

TEST_F(Controls, SortingKeepsRowsOfOtherKindsInPlaceAndTheSelection) {
    auto w = Open(
        u"<VerticalLayout><List name=\"list\"><ListHeader><ListHeaderItem width=\"80\"/>"
        u"</ListHeader></List></VerticalLayout>");
    auto* list = w->Find<CListUI>(u"list");
    for (const char16_t* t : {u"2", u"3", u"1"}) {
        auto* row = new CListTextElementUI;
        list->Add(row);
        row->SetText(0, t);
    }
    // Index 2 holds "1". After the ascending sort that row moves to index 0, and the selection
    // must follow it.
    list->SelectItem(2);  // "1"
    list->SortItems(&CompareListRows, 0);
    EXPECT_EQ(Col(list, 0), u"1,2,3,");
    EXPECT_EQ(list->GetCurSel(), 0);
    EXPECT_TRUE(static_cast<CListTextElementUI*>(list->GetItemAt(0))->IsSelected());
    // With no sender there is no header to sort by, and the call reports false.
    EXPECT_FALSE(SortListByHeader(nullptr));
}

// ---- templates ----

TEST_F(Controls, TemplatesBuildRowsFromTheCachedFile) {
    QString dir = QDir::tempPath() + QStringLiteral("/ludora-ui-template");
    QDir().mkpath(dir);
    // The global resource path is saved here and restored at the end, so that later tests resolve
    // files as before.
    std::u16string saved = CPaintManagerUI::GetResourcePath();
    CPaintManagerUI::SetResourcePath(Us(dir));
    auto writeTemplate = [&](const char* text) {
        QFile f(dir + QStringLiteral("/UIRow.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    writeTemplate(
        "<ListContainerElement height=\"28\"><Label name=\"lblTime\" width=\"60\"/>"
        "<Button name=\"btnHome\" width=\"70\" text=\"1.925\"/></ListContainerElement>");
    auto w = Open(u"<VerticalLayout><List name=\"list\"/></VerticalLayout>");
    auto* list = w->Find<CListUI>(u"list");
    CDialogBuilder builder;
    for (int i = 0; i < 3; ++i) {
        // The template file name is resolved against the resource path set above. Each row built
        // is added to the list passed as parent, which is why the list ends up with three rows.
        CControlUI* row = builder.Create(u"UIRow.xml", {}, nullptr, &w->PM(), list);
        ASSERT_NE(row, nullptr) << Utf16ToUtf8(builder.GetLastErrorMessage());
        auto* c = static_cast<CContainerUI*>(row);
        c->FindSubControl(u"lblTime")->SetText(u"20:00");
        EXPECT_EQ(std::u16string(row->GetClass()), u"ListContainerElementUI");
        EXPECT_NE(row->GetInterface(u"ListContainerElement"), nullptr);
    }
    EXPECT_EQ(list->GetCount(), 3);
    // Each row gets its own child controls; the rows do not share a parsed tree.
    EXPECT_NE(list->GetItemAt(0)->GetChildAt(1), list->GetItemAt(1)->GetChildAt(1));
    EXPECT_EQ(w->PM().FindSubControlByName(list->GetItemAt(2), u"btnHome")->GetText(), u"1.925");
    // Parsed once: a changed file is not read again until the cache is dropped.
    writeTemplate("<ListContainerElement><Label name=\"other\"/></ListContainerElement>");
    CControlUI* again = builder.Create(u"UIRow.xml", {}, nullptr, &w->PM(), list);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(static_cast<CContainerUI*>(again)->FindSubControl(u"btnHome"), nullptr);
    // Dropping the cache makes the next Create read the rewritten file.
    CDialogBuilder::ClearCache();
    CControlUI* fresh = builder.Create(u"UIRow.xml", {}, nullptr, &w->PM(), list);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(static_cast<CContainerUI*>(fresh)->FindSubControl(u"other"), nullptr);
    // Broken templates give a message, not a tree.
    writeTemplate("<ListContainerElement><Label name=\"x\"></ListContainerElement>");
    CDialogBuilder::ClearCache();
    EXPECT_EQ(builder.Create(u"UIRow.xml", {}, nullptr, &w->PM(), list), nullptr);
    EXPECT_FALSE(builder.GetLastErrorMessage().empty());
    // An unknown element name gives null and a message that names the element.
    EXPECT_EQ(builder.Create(u"<Nonsense/>", {}, nullptr, &w->PM(), nullptr), nullptr);
    EXPECT_NE(builder.GetLastErrorMessage().find(u"Nonsense"), std::u16string::npos);
    CPaintManagerUI::SetResourcePath(saved);
    CDialogBuilder::ClearCache();
    QDir(dir).removeRecursively();
}

// A label whose only change is its class name, so the test can tell that the factory built it.
class CBadgeUI : public CLabelUI {
public:
    LPCTSTR GetClass() const override { return u"Badge"; }
};

TEST_F(Controls, RegisteredControlsCanBeNamedInLayouts) {
    // The name registered here is the tag the layout below uses, and the lambda makes a fresh
    // control for each use.
    CControlFactory::GetInstance()->RegistControl(u"CBadgeUI",
                                                  []() -> CControlUI* { return new CBadgeUI; });
    auto w = Open(u"<VerticalLayout><CBadgeUI name=\"badge\" text=\"新\"/></VerticalLayout>");
    CControlUI* b = w->PM().FindControl(u"badge");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::u16string(b->GetClass()), u"Badge");
    EXPECT_EQ(b->GetText(), u"新");
}

TEST_F(Controls, RollTextScrollsUntilStopped) {
    auto w = Open(u"<VerticalLayout><RollText name=\"rolltext\" height=\"30\"/></VerticalLayout>");
    auto* roll = w->Find<CRollTextUI>(u"rolltext");
    roll->SetText(u"欢迎光临");
    roll->SetTextPadding(RECT{0, 10, 0, 0});
    roll->BeginRoll(ROLLTEXT_LEFT, 5, 60);
    EXPECT_TRUE(roll->IsRolling());
    // Rolling advances on timers, so the test runs events for up to 3000 ms until the offset
    // reaches 3.
    EXPECT_TRUE(testing::WaitUntil([&] { return roll->GetOffset() >= 3; }, 3000));
    roll->EndRoll();
    EXPECT_FALSE(roll->IsRolling());
    int at = roll->GetOffset();
    testing::RunEventsFor(30);
    // After EndRoll, 30 ms of events must leave the offset where it stopped.
    EXPECT_EQ(roll->GetOffset(), at);
    // The text padding set before rolling is kept through the roll.
    EXPECT_EQ(roll->GetTextPadding().top, 10);
}

TEST_F(Controls, BrowserOpensLocalPagesWrittenWithBackslashes) {
    QString dir = QDir::tempPath() + QStringLiteral("/ludora-ui-www");
    QDir().mkpath(dir + QStringLiteral("/www"));
    {
        QFile f(dir + QStringLiteral("/www/Q2.html"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(
            "<html><body><p>\xE6\x8A\x95\xE6\xB3\xA8\xE8\xA7\x84\xE5\x88\x99</p></body></html>");
    }
    auto w = Open(u"<VerticalLayout><WebBrowser name=\"web\"/></VerticalLayout>");
    auto* web = w->Find<CWebBrowserUI>(u"web");
    std::vector<std::u16string> fetched;
    CWebBrowserUI::SetPageLoader(
        [&](HWND, CWebBrowserUI*, const std::u16string& url) { fetched.push_back(url); });
    // As the program forms it: "file:///%s\\www\\%s" with the current directory.
    web->Navigate2(u"file:///" + Us(dir) + u"\\www\\Q2.html");
    auto* native = qobject_cast<QTextBrowser*>(web->GetNative()->widget.data());
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->toPlainText(), QStringLiteral("投注规则"));
    web->Navigate2(u"https://example.com/rules");
    // Non-file URLs are not rendered locally: they go to the page loader, which records them, and
    // GetUrl reports the URL.
    EXPECT_EQ(fetched, std::vector<std::u16string>{u"https://example.com/rules"});
    EXPECT_EQ(web->GetUrl(), u"https://example.com/rules");
    // The loader lambda holds a reference to a local vector, so it is cleared before that vector
    // goes out of scope.
    CWebBrowserUI::SetPageLoader(nullptr);
    QDir(dir).removeRecursively();
}

TEST(Markup, LineBreaksAndColoursMeasureAsText) {
    CPaintManagerUI pm;
    SIZE plain = CRenderEngine::GetTextSize(&pm, u"1.925", -1, 0, false);
    SIZE tagged = CRenderEngine::GetTextSize(&pm, u"{c #FE5900}1.925{/c}", -1, 0, true);
    // With markup enabled, the colour tags count for no width or height.
    EXPECT_EQ(tagged.cx, plain.cx);  // the colour tags take no room
    EXPECT_EQ(tagged.cy, plain.cy);
    SIZE second = CRenderEngine::GetTextSize(&pm, u"12-12:00", -1, 0, false);
    ASSERT_NE(second.cx, plain.cx);
    SIZE two = CRenderEngine::GetTextSize(&pm, u"{c #FE5900}1.925{/c}<n>12-12:00", -1, 0, true);
    // <n> breaks the line: the height becomes two line heights and the width is that of the wider
    // line.
    EXPECT_EQ(two.cy, 2 * plain.cy);
    EXPECT_EQ(two.cx, std::max(plain.cx, second.cx));  // as wide as the wider line
    // Six hex digits get a full alpha of FF, and eight digits keep the alpha given first.
    EXPECT_EQ(ParseColor(u"#FE5900"), 0xFFFE5900u);
    EXPECT_EQ(ParseColor(u"#80112233"), 0x80112233u);
}

}  // namespace
}  // namespace ludora
