#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "ui/paint_manager.h"
#include "ui/render_engine.h"
#include "ui/ui_private.h"

namespace ludora {
namespace {

// Paints with the engine onto a white 100 x 100 image.
class Canvas {
public:
    Canvas() : m_image(100, 100, QImage::Format_ARGB32) {
        m_image.fill(Qt::white);
        m_painter = std::make_unique<QPainter>(&m_image);
        m_dc.painter = m_painter.get();
    }
    HDC dc() { return &m_dc; }
    QColor at(int x, int y) {
        m_painter->end();
        QColor c = m_image.pixelColor(x, y);
        m_painter->begin(&m_image);
        return c;
    }

private:
    QImage m_image;
    std::unique_ptr<QPainter> m_painter;
    UIPaintDC m_dc;
};

TEST(Render, PieAnglesRunClockwiseFromThePositiveXAxis) {
    struct Case {
        float start;
        float sweep;
        int x;  // a point that must be filled
        int y;
        int ox;  // and one that must not
        int oy;
    } cases[] = {
        {0, 90, 75, 75, 75, 25},    // 0..90 clockwise: the lower right quarter
        {90, 90, 25, 75, 75, 75},   // 90..180: lower left
        {270, 90, 75, 25, 25, 25},  // 270..360: upper right
        {-90, 90, 75, 25, 75, 75},  // negative start
    };
    for (const Case& c : cases) {
        Canvas canvas;
        CRenderEngine::FillPie(canvas.dc(), RECT{0, 0, 100, 100}, c.start, c.sweep, 0xFFFF0000);
        EXPECT_EQ(canvas.at(c.x, c.y), QColor(255, 0, 0)) << c.start;
        EXPECT_EQ(canvas.at(c.ox, c.oy), QColor(255, 255, 255)) << c.start;
    }
}

TEST(Render, PensAreOpaqueFillsKeepTheirAlpha) {
    Canvas canvas;
    // Colour 0 is black for lines and text, as the chart's grid expects.
    CRenderEngine::DrawLine(canvas.dc(), RECT{0, 10, 99, 10}, 1, 0);
    EXPECT_EQ(canvas.at(50, 10), QColor(0, 0, 0));
    // A fill with alpha 0 draws nothing; a translucent one blends.
    CRenderEngine::DrawColor(canvas.dc(), RECT{0, 20, 100, 30}, 0x00000000);
    EXPECT_EQ(canvas.at(50, 25), QColor(255, 255, 255));
    CRenderEngine::FillEllipse(canvas.dc(), RECT{0, 40, 100, 100}, 0x801E1E1E);
    QColor blended = canvas.at(50, 70);
    EXPECT_GT(blended.red(), 0x1E);
    EXPECT_LT(blended.red(), 0xFF);
    // A rounded outline with a wide pen stays inside its rectangle.
    Canvas round;
    CRenderEngine::DrawRoundRect(round.dc(), RECT{44, 44, 56, 56}, 6, 6, 6, 0xFFFF0000);
    EXPECT_EQ(round.at(50, 50), QColor(255, 0, 0));
    EXPECT_EQ(round.at(42, 50), QColor(255, 255, 255));
}

TEST(Render, TextAndMarkupDrawInTheirColours) {
    CPaintManagerUI pm;
    Canvas canvas;
    RECT rc{0, 0, 100, 40};
    CRenderEngine::DrawHtmlText(canvas.dc(), &pm, rc, u"{c #FE5900}████{/c}", 0, -1,
                                DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    QColor mid = canvas.at(50, 20);
    EXPECT_EQ(mid, QColor(0xFE, 0x59, 0x00));
    RECT rc2{0, 50, 100, 90};
    CRenderEngine::DrawText(canvas.dc(), &pm, rc2, u"████", 0xFF0B4F9C, -1,
                            DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    EXPECT_EQ(canvas.at(50, 70), QColor(0x0B, 0x4F, 0x9C));
    // A missing image reports failure, so a chart can forget it.
    EXPECT_FALSE(CRenderEngine::DrawImageString(canvas.dc(), &pm, rc, rc, u"no-such-image.png"));
}

}  // namespace
}  // namespace ludora
