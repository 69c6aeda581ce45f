/*
 * Checks the test skin against the code that uses it: every layout must validate and build, every
 * control name the code looks up must exist in its layout, and every image must have the size it
 * is drawn at. The Skin fixture points the static resource path at the test skin and registers the
 * custom controls before each test, then restores the old path afterwards. The gallery test builds
 * one window with sample data in each kind of control. A modal driver photographs it at 96 and at
 * 144 DPI and then closes it, and the test spot-checks the sizes and colours of those shots.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include "support/ui/modal_driver.h"
#include "support/ui/skin_check.h"
#include "test_window.h"
#include "ui/chart_view.h"
#include "ui/custom_controls.h"
#include "ui/ui_private.h"

namespace ludora {
namespace {

// Every control name the code looks up, by the layout it looks in. Windows add their rows
// here (or call testing::CheckLayoutNames from their own tests).
struct LayoutNames {
    const char16_t* layout;
    std::initializer_list<const char16_t*> names;
};
// Each entry pairs a layout file with the names the code finds in it; CheckLayoutNames returns an
// empty string when every one is present.
const LayoutNames kLookedUp[] = {
    {u"UIGallery.xml",
     {u"lblUserInfo", u"btnRefresh",  u"btnExit",      u"lblYourPosition", u"listGallery",
      u"listRecords", u"treeGallery", u"editAmount",   u"comboKind",       u"dtFrom",
      u"chkBetter",   u"btnOK",       u"btnCancel",    u"webHelp",         u"rolltext",
      u"richMemo",    u"txtNotice",   u"progressLoad", u"tileOdds",        u"chartGallery"}},
    {u"UIGalleryRow.xml", {u"lblTime", u"lblHome", u"btnHome", u"lblLine", u"lblAway", u"btnAway"}},
    {u"UIGallerySection.xml", {u"btnExpand", u"lblSection"}},
};

class Skin : public ::testing::Test {
protected:
    void SetUp() override {
        // The resource path is static, so it is saved here and restored in TearDown; otherwise it
        // would carry over into later tests.
        m_saved = CPaintManagerUI::GetResourcePath();
        CPaintManagerUI::SetResourcePath(testing::SkinDir());
        // Layouts may name the program's own controls.
        RegisterCustomControls();
    }
    void TearDown() override { CPaintManagerUI::SetResourcePath(m_saved); }
    std::u16string m_saved;
};

TEST_F(Skin, EveryLayoutLoads) {
    auto layouts = testing::SkinLayouts();
    ASSERT_FALSE(layouts.empty());
    for (const auto& layout : layouts) {
        std::u16string error;
        // Validate checks the layout's text, and Create then builds it with a fresh manager; the
        // unique_ptr frees the built tree.
        EXPECT_TRUE(CDialogBuilder::Validate(layout, &error))
            << Utf16ToUtf8(layout) << ": " << Utf16ToUtf8(error);
        CPaintManagerUI pm;
        CDialogBuilder builder;
        std::unique_ptr<CControlUI> root(builder.Create(layout, {}, nullptr, &pm));
        EXPECT_NE(root, nullptr) << Utf16ToUtf8(builder.GetLastErrorMessage());
    }
}

TEST_F(Skin, NamesTheCodeLooksUpExist) {
    for (const LayoutNames& entry : kLookedUp) {
        EXPECT_EQ(testing::CheckLayoutNames(entry.layout, entry.names), "");
    }
    // A name known to be absent must give a non-empty report, which shows the checker can fail.
    EXPECT_NE(testing::CheckLayoutNames(u"UIGallery.xml", {u"btnNoSuchThing"}), "");
}

TEST_F(Skin, ImagesOfTheSkinLoadAtTheSizeTheyAreDrawn) {
    // The check boxes are drawn at dest='0,0,30,30' by the windows that build them in code.
    const struct {
        const char16_t* file;
        int size;
    } images[] = {{u"btn_add.png", 16},      {u"btn_minus.png", 16}, {u"check_box.png", 30},
                  {u"check_box_ac.png", 30}, {u"radio.png", 16},     {u"radio_ac.png", 16}};
    for (const auto& image : images) {
        SIZE s = CRenderEngine::GetImageSize(image.file);
        EXPECT_EQ(s.cx, image.size) << Utf16ToUtf8(image.file);
        EXPECT_EQ(s.cy, image.size) << Utf16ToUtf8(image.file);
    }
    // Every image a layout places with a destination rectangle is drawn at its own size:
    // scaled, a small image blurs.
    const QRegularExpression placed(
        QStringLiteral("file='([^']+)' dest='(\\d+),(\\d+),(\\d+),(\\d+)'"));
    int checked = 0;
    for (const auto& layout : testing::SkinLayouts()) {
        QFile f(Qs(testing::SkinDir() + layout));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << Utf16ToUtf8(layout);
        const QString text = QString::fromUtf8(f.readAll());
        for (auto it = placed.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            const SIZE s = CRenderEngine::GetImageSize(Us(m.captured(1)));
            const int w = m.captured(4).toInt() - m.captured(2).toInt();
            const int h = m.captured(5).toInt() - m.captured(3).toInt();
            EXPECT_EQ(w, s.cx) << Utf16ToUtf8(layout) << ": " << m.captured(0).toStdString();
            EXPECT_EQ(h, s.cy) << Utf16ToUtf8(layout) << ": " << m.captured(0).toStdString();
            ++checked;
        }
    }
    // Without this, a pattern that matched nothing would let the loop pass on no data.
    EXPECT_GT(checked, 0) << "the gallery places the check box images";
}

class CGalleryDlg : public testing::TestWindow {
public:
    CGalleryDlg() : TestWindow(u"UIGallery.xml", u"CGalleryDlg") {}
    // Must run after Create, because Find and PM() use the manager built from the layout.
    void Fill() {
        auto* list = Find<CListUI>(u"listGallery");
        CDialogBuilder builder;
        struct Match {
            const char16_t *time, *home, *homeOdds, *line, *away, *awayOdds;
        };
        const Match premier[] = {
            {u"20:00", u"曼彻斯特联", u"1.925", u"半球/一球", u"利物浦", u"1.975"},
            {u"22:30", u"阿森纳(中)", u"2.010", u"平手", u"切尔西", u"1.890"},
            {u"23:00", u"托特纳姆热刺", u"1.860", u"一球", u"布莱顿", u"2.040"},
        };
        const Match laliga[] = {
            {u"03:00", u"皇家马德里", u"1.950", u"一球/球半", u"塞维利亚", u"1.950"},
            {u"04:15", u"巴塞罗那", u"1.880", u"球半", u"比利亚雷亚尔", u"2.020"},
        };
        auto section = [&](const char16_t* title) {
            // The list goes to Create as the last argument, and nothing adds the result to it
            // afterwards; lblSection is then found only within the new control.
            CControlUI* s = builder.Create(u"UIGallerySection.xml", {}, nullptr, &PM(), list);
            PM().FindSubControlByName(s, u"lblSection")->SetText(title);
        };
        auto rows = [&](const Match* m, int n) {
            for (int i = 0; i < n; ++i) {
                // The six names filled in here must exist in UIGalleryRow.xml, as the kLookedUp
                // table requires.
                CControlUI* r = builder.Create(u"UIGalleryRow.xml", {}, nullptr, &PM(), list);
                PM().FindSubControlByName(r, u"lblTime")->SetText(m[i].time);
                PM().FindSubControlByName(r, u"lblHome")->SetText(m[i].home);
                PM().FindSubControlByName(r, u"btnHome")->SetText(m[i].homeOdds);
                PM().FindSubControlByName(r, u"lblLine")->SetText(m[i].line);
                PM().FindSubControlByName(r, u"lblAway")->SetText(m[i].away);
                PM().FindSubControlByName(r, u"btnAway")->SetText(m[i].awayOdds);
            }
        };
        section(u"2026-12-12  英超");
        rows(premier, 3);
        section(u"2026-12-13  西甲");
        rows(laliga, 2);
        // Counting the first section as item 0, index 2 is the second row of the first batch.
        list->SelectItem(2, false, false);

        auto* records = Find<CListUI>(u"listRecords");
        const char16_t* rec[][4] = {{u"A10233", u"曼联 半球/一球", u"500.00", u"赢"},
                                    {u"A10231", u"过关 3串1", u"100.00", u"输"},
                                    {u"A10230", u"皇马 大 2.5", u"1,200.00", u"未结算"}};
        for (auto& r : rec) {
            auto* row = new CListTextElementUI;
            records->Add(row);
            for (int c = 0; c < 4; ++c) {
                row->SetText(c, r[c]);
            }
        }
        // The colour markup in column 3 of the first two rows needs bShowHtml to be drawn as
        // colour rather than as text.
        records->GetListInfo()->bShowHtml = true;
        static_cast<CListTextElementUI*>(records->GetItemAt(0))->SetText(3, u"{c #1E8E3E}赢{/c}");
        static_cast<CListTextElementUI*>(records->GetItemAt(1))->SetText(3, u"{c #D93025}输{/c}");

        auto* tree = Find<CTreeViewUI>(u"treeGallery");
        auto node = [](const char16_t* text) {
            auto* n = new CTreeNodeUI;
            n->SetItemText(text);
            return n;
        };
        auto* kind = node(u"胜平负盘");
        tree->Add(kind);
        auto* event = node(u"12-12 英超");
        kind->Add(event);
        event->Add(node(u"曼联 vs 利物浦 (20:00)"));
        // Both levels are expanded so the leaf match is visible in the shot.
        kind->Expand(true);
        event->Expand(true);
        tree->Add(node(u"大小球盘"));
        tree->Add(node(u"比分盘"));

        Find<CWebBrowserUI>(u"webHelp")
            ->SetHtml(
                u"<p style='color:#6B7785'>投注说明:滚球赔率随比赛实时变化,"
                u"以确认时为准。<a href='file:///help.html'>查看规则</a></p>",
                {});
        Find<CRollTextUI>(u"rolltext")->BeginRoll(ROLLTEXT_LEFT, 4, 60);
        auto* chart = Find<CChartViewUI>(u"chartGallery");
        chart->Add(u"主胜 {c #0B4F9C}46%{/c}", 46);
        chart->Add(u"平局 {c #0B4F9C}27%{/c}", 27);
        chart->Add(u"客胜 {c #0B4F9C}27%{/c}", 27);
    }
};

TEST_F(Skin, GalleryShowsEveryControlKind) {
    CGalleryDlg dlg;
    ASSERT_NE(dlg.Create(nullptr, u"Ludora 控件一览", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE),
              nullptr)
        << Utf16ToUtf8(dlg.GetLastError());
    dlg.Fill();
    testing::ModalDriver driver;
    // LUDORA_TEST_OUT is joined directly to each file name below.
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(LUDORA_TEST_OUT)));
    std::string shot = std::string(LUDORA_TEST_OUT) + "gallery.png";
    std::string shot144 = std::string(LUDORA_TEST_OUT) + "gallery-144dpi.png";
    bool saved = false;
    bool saved144 = false;
    // Runs when the window of this class name is shown modally: it takes a shot, sends
    // WM_DPICHANGED with 144 in both halves of wParam, takes a second shot and closes with 1,
    // which ShowModal then returns.
    driver.When(u"CGalleryDlg", [&](WindowImplBase& w) {
        testing::RunEventsFor(400);  // the banner moves in
        saved = testing::SaveWindowShot(w, shot);
        bool handled = false;
        w.HandleMessage(WM_DPICHANGED, MAKEWPARAM(144, 144), 0, handled);
        testing::RunEventsFor(50);
        saved144 = testing::SaveWindowShot(w, shot144);
        w.Close(1);
    });
    EXPECT_EQ(dlg.ShowModal(), 1u);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved144);
    // Scaling 1120 by 144/96 gives 1680 pixels.
    EXPECT_EQ(QImage(QString::fromStdString(shot144)).width(), 1120 * 144 / 96);
    QImage img(QString::fromStdString(shot));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), 1120);
    // The brand header is navy, the tab bar light blue.
    EXPECT_EQ(img.pixelColor(600, 5), QColor(0x12, 0x35, 0x5B));
    EXPECT_EQ(img.pixelColor(600, 70), QColor(0xDC, 0xE6, 0xF1));
}

}  // namespace
}  // namespace ludora
