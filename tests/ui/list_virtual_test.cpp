// Lists with virtual rows: controls only for the rows in view, reused as the list scrolls,
// rows that fold away, the selection kept by row, keys that scroll, sorting and reading rows
// out of view.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/ui/modal_driver.h"
#include "test_window.h"
#include "ui/header_sort.h"
#include "ui/list_rows.h"

namespace ludora {
namespace {

using testing::TestWindow;

constexpr std::u16string_view kHeader =
    u"<ListContainerElement height=\"26\"><Label name=\"lblTitle\"/></ListContainerElement>";
constexpr std::u16string_view kItem =
    u"<ListContainerElement height=\"30\"><Label name=\"lblText\" textcolor=\"#FF1F2933\"/>"
    u"<Button name=\"btnPick\" width=\"60\"/></ListContainerElement>";

// Rows in groups: a header row, then `perGroup` items; groups fold away.
class GroupRows final : public IListDataProvider {
public:
    GroupRows(int groups, int perGroup) : m_groups(groups), m_per(perGroup) {
        m_folded.assign(static_cast<size_t>(groups), false);
    }
    int GetRowCount() const override { return m_groups * (m_per + 1); }
    std::u16string_view GetRowLayout(int row) const override {
        return row % (m_per + 1) == 0 ? kHeader : kItem;
    }
    bool IsRowShown(int row) const override {
        return row % (m_per + 1) == 0 || !m_folded[static_cast<size_t>(row / (m_per + 1))];
    }
    void FillRow(int row, CControlUI* control) override {
        ++fills;
        auto* c = static_cast<CContainerUI*>(control);
        if (row % (m_per + 1) == 0) {
            c->FindSubControl(u"lblTitle")->SetText(u"组" + Utf8ToUtf16(std::to_string(row)));
            return;
        }
        c->FindSubControl(u"lblText")->SetText(Text(row));
        c->FindSubControl(u"btnPick")->SetTag(static_cast<UINT_PTR>(row));
    }
    static std::u16string Text(int row) { return u"行" + Utf8ToUtf16(std::to_string(row)); }
    void Fold(int group, bool folded) { m_folded[static_cast<size_t>(group)] = folded; }
    int fills = 0;

private:
    int m_groups;
    int m_per;
    std::vector<bool> m_folded;
};

class ListVirtual : public ::testing::Test {
protected:
    void Open(std::u16string_view header = {}) {
        w = std::make_unique<TestWindow>(testing::Dialog(
            u"<VerticalLayout><List name=\"list\" vscrollbar=\"true\" itemheight=\"30\">" +
                std::u16string(header) + u"</List></VerticalLayout>",
            u"500,400"));
        ASSERT_NE(w->Create(nullptr, u"测试", 0, 0), nullptr);
        w->ShowWindow(true, false);
        w->PM().UpdateLayout();
        list = w->Find<CListUI>(u"list");
        ASSERT_NE(list, nullptr);
    }
    void Settle() { w->PM().UpdateLayout(); }
    // The texts the list's controls show now, by row.
    std::set<int> LiveRows() const {
        std::set<int> rows;
        for (int i = 0; i < list->GetCount(); ++i) {
            if (list->GetRowControl(i) != nullptr) {
                rows.insert(i);
            }
        }
        return rows;
    }
    std::u16string LiveText(int row) const {
        auto* c = dynamic_cast<CContainerUI*>(list->GetRowControl(row));
        CControlUI* label = c != nullptr ? c->FindSubControl(u"lblText") : nullptr;
        return label != nullptr ? label->GetText() : u"";
    }

    std::unique_ptr<TestWindow> w;
    CListUI* list = nullptr;
};

TEST_F(ListVirtual, MakesControlsOnlyForTheRowsInViewAndReusesThemWhileScrolling) {
    Open();
    GroupRows rows(500, 20);  // 10,500 rows
    list->SetDataProvider(&rows);
    Settle();
    ASSERT_EQ(list->GetCount(), 10500);
    const int made = list->GetList()->GetCount();
    // About 400 px of rows of 26 and 30 px, plus a margin either side: a few dozen controls.
    EXPECT_GT(made, 10);
    EXPECT_LT(made, 40);
    EXPECT_LT(rows.fills, 60);
    EXPECT_EQ(LiveText(1), u"行1");
    const int total = list->GetList()->GetScrollRange();
    // 500 headers of 26 and 10,000 items of 30, less one view.
    EXPECT_EQ(total + (list->GetList()->GetPos().bottom - list->GetList()->GetPos().top),
              500 * 26 + 10000 * 30);

    // Through the whole list a wheel step at a time: the controls are reused, never added.
    const RECT body = list->GetList()->GetPos();
    const POINT mid{(body.left + body.right) / 2, (body.top + body.bottom) / 2};
    for (int step = 0; step < 200; ++step) {
        w->PM().HandleEvent(UIEVENT_SCROLLWHEEL, mid, 0);
    }
    // Away from the top the margin above the view is filled too; still a few dozen.
    EXPECT_LE(list->GetList()->GetCount(), made + 8);
    int hidden = 0;
    const int top = list->GetTopRow(&hidden);
    ASSERT_GT(top, 0);
    // The row at the top is drawn where the scroll position puts it, showing its own text.
    CControlUI* topRow = list->GetRowControl(top);
    ASSERT_NE(topRow, nullptr);
    EXPECT_EQ(topRow->GetPos().top, body.top - hidden);
    if (top % 21 != 0) {
        EXPECT_EQ(LiveText(top), GroupRows::Text(top));
    }

    // Straight to the middle: only rows around it have controls.
    list->ScrollToRow(5000);
    Settle();
    EXPECT_EQ(list->GetTopRow(), 5000);
    const std::set<int> live = LiveRows();
    ASSERT_FALSE(live.empty());
    EXPECT_GE(*live.begin(), 5000 - 6);
    EXPECT_LE(*live.rbegin(), 5000 + 25);
    EXPECT_EQ(LiveText(5001), GroupRows::Text(5001));
}

TEST_F(ListVirtual, FoldedRowsTakeNoRoomAndRowsOutOfViewCanStillBeRead) {
    Open();
    GroupRows rows(50, 10);
    list->SetDataProvider(&rows);
    Settle();
    const int range = list->GetList()->GetScrollRange();
    rows.Fold(0, true);
    list->ReloadRows();
    Settle();
    EXPECT_EQ(list->GetList()->GetScrollRange(), range - 10 * 30);
    EXPECT_FALSE(list->IsRowShown(1));
    EXPECT_TRUE(list->IsRowShown(11));
    EXPECT_EQ(list->GetRowControl(1), nullptr);
    // The first group's header, then straight the second's.
    CControlUI* second = list->GetRowControl(11);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetPos().top, list->GetRowControl(0)->GetPos().bottom);

    // A row far out of view is read through a spare control, shown as the row is.
    CControlUI* far = list->GetItemAt(400);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(static_cast<CContainerUI*>(far)->FindSubControl(u"lblText")->GetText(),
              GroupRows::Text(400));
    EXPECT_TRUE(far->IsVisible());
    EXPECT_FALSE(list->GetItemAt(5)->IsVisible());
    // It is not in the window: clicking it is refused rather than landing elsewhere.
    EXPECT_FALSE(testing::ClickControl(far));
    // The test helper scrolls the row into view first.
    CControlUI* shown = testing::ShowListRowControl(list, 400, u"btnPick");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetTag(), 400u);
    EXPECT_TRUE(testing::ClickControl(shown));
}

TEST_F(ListVirtual, SelectionBelongsToTheRowNotToTheControl) {
    Open();
    GroupRows rows(100, 10);
    list->SetDataProvider(&rows);
    Settle();
    int selected = -2;
    w->onNotify = [&](TNotifyUI& msg) {
        if (msg.sType == u"itemselect") {
            selected = static_cast<int>(msg.wParam);
        }
    };
    ASSERT_TRUE(testing::ClickControl(testing::ShowListRow(list, 3)));
    EXPECT_EQ(selected, 3);
    EXPECT_EQ(list->GetCurSel(), 3);
    // Scrolled away, the control that showed row 3 shows another row, unselected.
    list->ScrollToRow(600);
    Settle();
    for (int i = 0; i < list->GetCount(); ++i) {
        if (auto* item =
                static_cast<IListItemUI*>(list->GetRowControl(i) != nullptr
                                              ? list->GetRowControl(i)->GetInterface(u"ListItem")
                                              : nullptr)) {
            EXPECT_EQ(item->IsSelected(), i == 3) << i;
        }
    }
    // And back: row 3 shows as selected again.
    CControlUI* again = testing::ShowListRow(list, 3);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(static_cast<IListItemUI*>(again->GetInterface(u"ListItem"))->IsSelected());
    // Selecting a row out of view scrolls to it.
    list->SelectItem(900, false, false);
    Settle();
    EXPECT_NE(list->GetRowControl(900), nullptr);
}

TEST_F(ListVirtual, KeysScrollByRowPageAndToEitherEnd) {
    Open();
    GroupRows rows(100, 10);
    list->SetDataProvider(&rows);
    Settle();
    CContainerUI* body = list->GetList();
    const int view = body->GetPos().bottom - body->GetPos().top;
    EXPECT_TRUE(list->ScrollByKey(VK_DOWN));
    EXPECT_EQ(body->GetScrollPos(), 30);
    EXPECT_TRUE(list->ScrollByKey(VK_NEXT));
    EXPECT_EQ(body->GetScrollPos(), 30 + view - 30);
    EXPECT_TRUE(list->ScrollByKey(VK_UP));
    EXPECT_EQ(body->GetScrollPos(), view - 30);
    EXPECT_TRUE(list->ScrollByKey(VK_PRIOR));
    EXPECT_EQ(body->GetScrollPos(), 0);
    EXPECT_TRUE(list->ScrollByKey(VK_END));
    EXPECT_EQ(body->GetScrollPos(), body->GetScrollRange());
    Settle();
    EXPECT_NE(list->GetRowControl(list->GetCount() - 1), nullptr);
    EXPECT_TRUE(list->ScrollByKey(VK_HOME));
    EXPECT_EQ(body->GetScrollPos(), 0);
    EXPECT_FALSE(list->ScrollByKey(VK_RETURN));
}

// A window whose key map scrolls its list, as the main window's does for its board.
class ScrollKeysWindow : public TestWindow {
public:
    using TestWindow::TestWindow;
    bool OnKey(const KeyChord& key) override {
        auto* list = Find<CListUI>(u"list");
        return list != nullptr && key.modifiers == 0 && list->ScrollByKey(key.key);
    }
};

TEST(ListVirtualKeys, ScrollKeysReachTheWindowButStayWithAFocusedTextField) {
    GroupRows rows(50, 10);
    ScrollKeysWindow w(
        testing::Dialog(u"<VerticalLayout><Edit name=\"edit\" height=\"26\"/>"
                        u"<List name=\"list\" vscrollbar=\"true\"/></VerticalLayout>",
                        u"400,300"));
    int atEnd = -1;
    int afterHomeInEdit = -1;
    int afterHome = -1;
    std::u16string edited;
    testing::ModalDriver driver;
    driver.When(u"CTestDlg", [&](WindowImplBase& dlg) {
        auto* list = static_cast<CListUI*>(dlg.GetPaintManager().FindControl(u"list"));
        list->SetDataProvider(&rows);
        dlg.GetPaintManager().UpdateLayout();
        ASSERT_TRUE(testing::PressKey(dlg, KeyChord{VK_END}));
        atEnd = list->GetList()->GetScrollPos();
        dlg.GetPaintManager().FindControl(u"edit")->SetText(u"12");
        ASSERT_TRUE(testing::PressKey(dlg, KeyChord{VK_HOME}, u"edit"));
        ASSERT_TRUE(testing::PressKey(dlg, KeyChord{'3'}, u"edit"));
        afterHomeInEdit = list->GetList()->GetScrollPos();
        edited = dlg.GetPaintManager().FindControl(u"edit")->GetText();
        ASSERT_TRUE(testing::PressKey(dlg, KeyChord{VK_HOME}));
        afterHome = list->GetList()->GetScrollPos();
        dlg.Close(IDOK);
    });
    ASSERT_NE(w.Create(nullptr, u"测试", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE), nullptr);
    w.ShowModal();
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_GT(atEnd, 0);
    // Home in the edit moved its caret, not the list.
    EXPECT_EQ(afterHomeInEdit, atEnd);
    EXPECT_EQ(edited, u"312");
    EXPECT_EQ(afterHome, 0);
}

TEST_F(ListVirtual, TextRowsSortByHeaderAndReusedRowsLoseTheirColours) {
    Open(
        u"<ListHeader><ListHeaderItem text=\"A\" width=\"200\"/>"
        u"<ListHeaderItem text=\"B\" width=\"200\"/></ListHeader>");
    CListRows rows;
    for (int i = 0; i < 300; ++i) {
        // Column 0 counts down (four digits: the sort compares texts); every tenth row is
        // coloured.
        CListRows::Row& row = rows.AddRow();
        const std::string number = std::to_string(1000 - i);
        row.SetText(0, Utf8ToUtf16(std::string(4 - number.size(), '0') + number)).SetText(1, u"x");
        if (i % 10 == 0) {
            row.SetTextColor(0, 0xFFD93025);
        }
    }
    list->SetDataProvider(&rows);
    Settle();
    const auto text = [&](int r) {
        auto* t = static_cast<CListTextElementUI*>(list->GetItemAt(r));
        return std::u16string(t->GetText(0));
    };
    EXPECT_EQ(text(0), u"1000");
    list->SelectItem(0, false, false);
    // Ascending by column 0 (the first click sorts descending, the second ascending).
    CControlUI* column = list->GetHeader()->GetItemAt(0);
    ASSERT_TRUE(SortListByHeader(column));
    ASSERT_TRUE(SortListByHeader(column));
    Settle();
    EXPECT_EQ(text(0), u"0701");
    EXPECT_EQ(text(299), u"1000");
    // The selected row went with its data.
    EXPECT_EQ(list->GetCurSel(), 299);
    // Row 0 now shows "0701" (i = 299, not coloured), in a control that may have shown a
    // coloured row before.
    auto* first = static_cast<CListTextElementUI*>(list->GetRowControl(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetTextColor(0), 0u);
    list->ScrollByKey(VK_END);
    Settle();
    auto* last = static_cast<CListTextElementUI*>(list->GetRowControl(299));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetTextColor(0), 0xFFD93025u);
}

TEST_F(ListVirtual, TemplateRowsGetBackTheLookOfTheLayoutWhenReused) {
    Open();
    CListRows rows(std::u16string{kItem});
    for (int i = 0; i < 200; ++i) {
        rows.AddRow()
            .Set(u"lblText", GroupRows::Text(i), i == 0 ? 0xFF1E8E3E : 0)
            .SetUserData(u"btnPick", Utf8ToUtf16(std::to_string(i)));
    }
    list->SetDataProvider(&rows);
    Settle();
    const auto label = [&](int r) -> CLabelUI* {
        auto* c = static_cast<CContainerUI*>(list->GetRowControl(r));
        return c != nullptr ? static_cast<CLabelUI*>(c->FindSubControl(u"lblText")) : nullptr;
    };
    ASSERT_NE(label(0), nullptr);
    EXPECT_EQ(label(0)->GetTextColor(), 0xFF1E8E3Eu);
    CLabelUI* reused = label(0);
    // Far enough that the control of row 0 shows another row.
    list->ScrollToRow(100);
    Settle();
    EXPECT_EQ(list->GetRowControl(0), nullptr);
    for (int r = 95; r < 110; ++r) {
        if (label(r) == reused) {
            EXPECT_EQ(reused->GetText(), GroupRows::Text(r));
            EXPECT_EQ(reused->GetTextColor(), 0xFF1F2933u);
        }
    }
    EXPECT_EQ(rows.RowAt(7).UserData(u"btnPick"), u"7");
    EXPECT_EQ(rows.RowAt(7).Text(u"lblText"), GroupRows::Text(7));
}

TEST_F(ListVirtual, RemoveAllEndsTheVirtualRows) {
    Open();
    GroupRows rows(10, 10);
    list->SetDataProvider(&rows);
    Settle();
    EXPECT_TRUE(list->IsVirtual());
    auto refused = std::make_unique<CListTextElementUI>();
    EXPECT_FALSE(list->Add(refused.get()));
    list->RemoveAll();
    EXPECT_FALSE(list->IsVirtual());
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->GetList()->GetCount(), 0);
    EXPECT_TRUE(list->Add(new CListTextElementUI));
    EXPECT_EQ(list->GetCount(), 1);
}

}  // namespace
}  // namespace ludora
