// The chart and the small custom controls: their attributes, registration, and what they
// paint, looked at pixel by pixel and saved as pictures of every mode.
#include "ui/chart_view.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/text.h"
#include "test_window.h"
#include "ui/custom_controls.h"
#include "ui/modal_driver.h"

namespace ludora {
namespace {

TEST(ChartView, AttributesAreReadExactly) {
    CChartViewUI chart;
    EXPECT_EQ(chart.GetViewMode(), CChartViewUI::kTrend);
    EXPECT_TRUE(chart.IsShowText());
    EXPECT_FALSE(chart.IsShowHtml());
    EXPECT_EQ(chart.GetFont(), -1);
    struct Case {
        const char16_t* value;
        CChartViewUI::ViewMode mode;
    } views[] = {{u"pie", CChartViewUI::kPie},
                 {u"histogram", CChartViewUI::kPie},  // the correct spelling is no mode
                 {u"histpgram", CChartViewUI::kHistogram},
                 {u"Trend", CChartViewUI::kHistogram},
                 {u"trend", CChartViewUI::kTrend}};
    for (const Case& c : views) {
        chart.SetAttribute(u"view", c.value);
        EXPECT_EQ(chart.GetViewMode(), c.mode) << Utf16ToUtf8(c.value);
    }
    chart.SetAttribute(u"showhtml", u"true");
    chart.SetAttribute(u"showtext", u"TRUE");
    chart.SetAttribute(u"font", u"5");
    chart.SetAttribute(u"pillarimage", u"chart_pillar.png");
    chart.SetAttribute(u"width", u"300");  // passed to the base as well
    EXPECT_TRUE(chart.IsShowHtml());
    EXPECT_FALSE(chart.IsShowText());
    EXPECT_EQ(chart.GetFont(), 5);
    EXPECT_EQ(chart.GetPillarImage(), u"chart_pillar.png");
    EXPECT_EQ(chart.GetFixedWidth(), 300);
}

TEST(ChartView, TheFactoryMakesEveryCustomControlByName) {
    RegisterCustomControls();
    RegisterCustomControls();  // a second time changes nothing
    struct Case {
        const char16_t* name;
        const char16_t* cls;
    } cases[] = {{u"CCircleProgressUI", u"CircleProgress"},
                 {u"CMyComboUI", u"MyCombo"},
                 {u"CWndUI", u"Wnd"},
                 {u"CChartViewUI", CControlUI().GetClass()}};
    for (const Case& c : cases) {
        std::unique_ptr<CControlUI> control(CControlFactory::GetInstance()->CreateControl(c.name));
        ASSERT_NE(control, nullptr) << Utf16ToUtf8(c.name);
        EXPECT_EQ(std::u16string(control->GetClass()), c.cls);
    }
}

TEST(ChartView, CircleProgressSweepsItsShareOfTheRange) {
    CCircleProgressUI ring;
    struct Case {
        int min, max, value, sweep;
    } cases[] = {
        {0, 100, 25, 90}, {0, 100, 100, 360}, {0, 100, 0, 0}, {50, 50, 50, 0}, {0, 3, 1, 120}};
    for (const Case& c : cases) {
        ring.SetMinValue(c.min);
        ring.SetMaxValue(c.max);
        ring.SetValue(c.value);
        EXPECT_EQ(ring.SweepDegrees(), c.sweep) << c.value << " of " << c.min << ".." << c.max;
    }
}

// One chart filling a window, as a layout names it.
class CChartDlg : public testing::TestWindow {
public:
    explicit CChartDlg(const std::u16string& attributes)
        : TestWindow(
              u"<Window size=\"800,520\"><VerticalLayout bkcolor=\"#FFF4F7FB\" "
              u"inset=\"16,16,16,16\"><CChartViewUI name=\"chart\" bkcolor=\"#FFFFFFFF\" " +
                  attributes + u"/></VerticalLayout></Window>",
              u"CChartDlg") {
        RegisterCustomControls();
    }
    CChartViewUI* Chart() { return Find<CChartViewUI>(u"chart"); }
};

// Shows the chart with `points` and hands its picture to `look` (saved as `file`).
void Shoot(const std::u16string& attributes, const std::vector<ChartPoint>& points,
           const std::string& file, const std::function<void(const QImage&, CChartViewUI&)>& look) {
    CPaintManagerUI::SetResourcePath(u"" LUDORA_SKIN_DIR);
    CChartDlg dlg(attributes);
    ASSERT_NE(dlg.Create(nullptr, u"图表", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE), nullptr)
        << Utf16ToUtf8(dlg.GetLastError());
    for (const ChartPoint& p : points) {
        dlg.Chart()->Add(p.label, p.value);
    }
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(LUDORA_TEST_OUT)));
    const std::string path = std::string(LUDORA_TEST_OUT) + file;
    testing::ModalDriver driver;
    driver.When(u"CChartDlg", [&](WindowImplBase& w) {
        testing::RunEventsFor(50);
        EXPECT_TRUE(testing::SaveWindowShot(w, path));
        w.Close(IDOK);
    });
    dlg.ShowModal();
    const QImage image(QString::fromStdString(path));
    ASSERT_FALSE(image.isNull());
    look(image, *dlg.Chart());
}

bool IsRed(const QImage& image, int x, int y) {
    const QColor c = image.pixelColor(x, y);
    return c.red() > 200 && c.green() < 80 && c.blue() < 80;
}

// The orange of a new handicap (#FE5900), as text drawn in it shows.
bool IsHandicapOrange(const QColor& c) {
    return c.red() > 200 && c.green() > 60 && c.green() < 150 && c.blue() < 60;
}

bool IsOrange(const QImage& image, int x, int y) {
    const QColor c = image.pixelColor(x, y);
    return c.red() > 200 && c.green() > 100 && c.green() < 200 && c.blue() < 80;
}

// Whether any pixel of the rows top..bottom - 1 and columns left..right - 1 passes `is`.
bool AnyIn(const QImage& image, int left, int top, int right, int bottom,
           const std::function<bool(const QColor&)>& is) {
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (is(image.pixelColor(x, y))) {
                return true;
            }
        }
    }
    return false;
}

bool IsInk(const QColor& c) {
    return c.lightness() < 140;
}

// The widths of the runs of columns with text ink in rows top..bottom - 1, runs closer than
// 4 pixels taken as one: one run per label line that is drawn.
std::vector<int> InkRuns(const QImage& image, int left, int right, int top, int bottom) {
    std::vector<int> runs;
    int start = -1;
    int last = -100;
    for (int x = left; x < right; ++x) {
        if (!AnyIn(image, x, top, x + 1, bottom, IsInk)) {
            continue;
        }
        if (x - last >= 4) {
            if (start >= 0) {
                runs.push_back(last - start + 1);
            }
            start = x;
        }
        last = x;
    }
    if (start >= 0) {
        runs.push_back(last - start + 1);
    }
    return runs;
}

// Odds that rise and fall around 1.9, with two equal values, a change of handicap every
// eighth point and, for the longer series, one value off the scale below zero.
std::vector<ChartPoint> TrendPoints(int n) {
    std::vector<ChartPoint> points;
    for (int k = 0; k < n; ++k) {
        double value = 1.9 + 0.3 * std::sin(k * 0.7);
        if (k == 1) {
            value = points[0].value;  // equal neighbours
        }
        if (k == 12) {
            value = -0.35;
        }
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d", 10 + k / 60 % 12, k % 60);
        char label[96];
        if (k % 8 == 0) {
            std::snprintf(label, sizeof label, "%s<n>%.3f<n>{c #FE5900}%s{/c}", time, value,
                          k % 16 == 0 ? "半球" : "受让平手/半球");
        } else {
            std::snprintf(label, sizeof label, "%s<n>%.3f", time, value);
        }
        points.push_back({Utf8ToUtf16(label), value});
    }
    return points;
}

TEST(ChartView, TrendJoinsItsPointsOnTheOddsScale) {
    // The control spans x 16..784, y 16..504 of the window; W = 632, H = 272, step 27: the
    // 1.4 line at y 336, one tenth of odds every 27 pixels up to the frame's top at 66.
    // Two points, in slots of 210: at x 16 + 128 + 210 = 354 and 565.
    const std::vector<ChartPoint> two = {{u"10:00<n>1.900", 1.9}, {u"10:05<n>2.100", 2.1}};
    Shoot(u"view=\"trend\"", two, "chart-trend-2.png", [](const QImage& image, CChartViewUI&) {
        // Each point stands on its grid line: 1.9 on the fifth, 2.1 on the seventh.
        const int y0 = 336 - 5 * 27;
        const int y1 = 336 - 7 * 27;
        for (int dy : {-4, 4}) {
            EXPECT_TRUE(IsRed(image, 354, y0 + dy)) << dy;  // the markers' outlines
            EXPECT_TRUE(IsRed(image, 565, y1 + dy)) << dy;
        }
        EXPECT_TRUE(AnyIn(image, 458, (y0 + y1) / 2 - 1, 461, (y0 + y1) / 2 + 2,
                          [](const QColor& c) { return c.red() > 200 && c.green() < 150; }));
        // The frame's top edge and the grid lines between, away from the points.
        EXPECT_EQ(image.pixelColor(400, 66), QColor(0xB9, 0xC7, 0xD8));
        EXPECT_EQ(image.pixelColor(700, y0), QColor(0xD3, 0xDB, 0xE5));
        // Both labels, each under its point.
        const std::vector<int> runs = InkRuns(image, 160, 780, 504 - 160, 504 - 145);
        EXPECT_EQ(runs.size(), 2u);
        EXPECT_TRUE(AnyIn(image, 354 - 20, 504 - 160, 354 + 20, 504 - 145, IsInk));
        EXPECT_TRUE(AnyIn(image, 565 - 20, 504 - 160, 565 + 20, 504 - 145, IsInk));
    });
    // One point: a marker, no line.
    Shoot(u"", {{u"10:00<n>1.900", 1.9}}, "chart-trend-1.png",
          [](const QImage& image, CChartViewUI& chart) {
              EXPECT_EQ(chart.GetViewMode(), CChartViewUI::kTrend);
              const int y = 336 - 5 * 27;
              const int x = 16 + 128 + 316;
              EXPECT_TRUE(IsRed(image, x, y - 4));
              EXPECT_FALSE(AnyIn(image, x - 60, y - 2, x - 12, y + 3,
                                 [](const QColor& c) { return c.red() > 200 && c.green() < 150; }));
              EXPECT_FALSE(AnyIn(image, x + 12, y - 2, x + 60, y + 3,
                                 [](const QColor& c) { return c.red() > 200 && c.green() < 150; }));
          });
    // Values no scale can hold are drawn off the frame without failing.
    Shoot(u"view=\"trend\"",
          {{u"a", 1e308}, {u"b", std::nan("")}, {u"c", -INFINITY}, {u"10:00<n>1.900", 1.9}},
          "chart-trend-unreadable.png", [](const QImage& image, CChartViewUI& chart) {
              EXPECT_EQ(chart.Points().size(), 4u);
              EXPECT_FALSE(AnyIn(image, 0, 504 - 160, 800, 520, [](const QColor& c) {
                  return c.red() > 200 && c.green() < 80 && c.blue() < 80;
              }));
          });
    for (int n : {20, 200}) {
        const std::string file = "chart-trend-" + std::to_string(n) + ".png";
        Shoot(u"view=\"trend\" font=\"5\"", TrendPoints(n), file,
              [n](const QImage& image, CChartViewUI& chart) {
                  // The value off the scale runs off the frame, not over the labels or out of
                  // the control.
                  EXPECT_FALSE(AnyIn(image, 0, 504 - 160, 800, 520, [](const QColor& c) {
                      return c.red() > 200 && c.green() < 80 && c.blue() < 80;
                  }));
                  for (int x = 0; x < image.width(); ++x) {
                      ASSERT_EQ(image.pixelColor(x, 510), QColor(0xF4, 0xF7, 0xFB)) << x;
                  }
                  // No two labels drawn run into each other, and every one stays in the band
                  // under the frame.
                  const std::vector<RECT>& places = chart.LabelPlaces();
                  ASSERT_EQ(places.size(), static_cast<std::size_t>(n));
                  std::size_t shown = 0;
                  for (std::size_t i = 0; i < places.size(); ++i) {
                      if (IsRectEmpty(places[i])) {
                          continue;
                      }
                      ++shown;
                      EXPECT_GE(places[i].left, 144) << i;
                      EXPECT_LE(places[i].right, 784) << i;
                      EXPECT_GE(places[i].top, 504 - 160) << i;
                      EXPECT_LE(places[i].bottom, 504 - 8) << i;
                      for (std::size_t j = i + 1; j < places.size(); ++j) {
                          RECT both;
                          EXPECT_FALSE(!IsRectEmpty(places[j]) &&
                                       IntersectRect(both, places[i], places[j]))
                              << i << " and " << j;
                      }
                  }
                  if (n == 20) {
                      // Twenty points stand 30 pixels apart, closer than a time is wide: the
                      // labels stagger, and every one is shown, each new handicap in orange
                      // inside its own label under its point.
                      EXPECT_EQ(shown, 20u);
                      for (int k : {0, 8, 16}) {
                          const RECT& p = places[static_cast<std::size_t>(k)];
                          const int x = 144 + (k + 1) * 632 / 21;
                          EXPECT_TRUE(p.left < x && x < p.right) << k;
                          EXPECT_TRUE(AnyIn(image, std::max<int>(p.left, x - 8), p.top,
                                            std::min<int>(p.right, x + 8), p.bottom,
                                            IsHandicapOrange))
                              << k;
                      }
                  } else {
                      // Far more points than room: what is shown is still readable.
                      EXPECT_GE(shown, 8u);
                      EXPECT_LT(shown, 200u);
                  }
              });
    }
}

// The pixel of a pie at `degrees` clockwise from three o'clock and `radius` pixels from the
// centre. The chart control is 768 x 488: Wd = 658, Ht = 478, D = 478; the box starts at
// (16 + 5 + 90, 16 + 5), so the centre is (350, 260).
QColor PieColorAt(const QImage& image, double degrees, int radius) {
    const double angle = degrees * M_PI / 180.0;
    return image.pixelColor(350 + static_cast<int>(radius * std::cos(angle)),
                            260 + static_cast<int>(radius * std::sin(angle)));
}

std::vector<ChartPoint> ShareOf(int n) {
    std::vector<ChartPoint> points;
    for (int k = 0; k < n; ++k) {
        points.push_back({Format("第%d项 {c #0B4F9C}%d{/c}", k + 1, k % 3 + 1), 1.0});
    }
    return points;
}

TEST(ChartView, PieReusesThePaletteAfterEighteenSlices) {
    // Twenty equal values: slice k spans 18 degrees from 18k, clockwise from three o'clock.
    Shoot(u"view=\"pie\" showhtml=\"true\"", ShareOf(20), "chart-pie-20.png",
          [](const QImage& image, CChartViewUI&) {
              // Control 768 x 488: Wd = 658, Ht = 478, D = 478; the box starts at
              // (16 + 5 + 90, 16 + 5), centre (350, 260).
              auto sample = [&](int slice) {
                  const double angle = (slice * 18 + 9) * M_PI / 180.0;
                  return image.pixelColor(350 + static_cast<int>(150 * std::cos(angle)),
                                          260 + static_cast<int>(150 * std::sin(angle)));
              };
              EXPECT_EQ(sample(0), QColor(0x3F, 0x96, 0xF5));
              EXPECT_EQ(sample(1), QColor(0xFF, 0x5A, 0x01));
              EXPECT_EQ(sample(18), QColor(0x3F, 0x96, 0xF5));
              EXPECT_EQ(sample(19), QColor(0xFF, 0x5A, 0x01));
          });
    // Two equal values: the lower half is the first colour, the upper half the second; the
    // legend beside the pie names them in their colours (control 768 x 488: the legend rows
    // at y 233 and 255 from x 599).
    Shoot(u"view=\"pie\"", {{u"主胜", 3.0}, {u"平局", 3.0}}, "chart-pie-2.png",
          [](const QImage& image, CChartViewUI&) {
              EXPECT_EQ(PieColorAt(image, 90.0, 150), QColor(0x3F, 0x96, 0xF5));
              EXPECT_EQ(PieColorAt(image, 270.0, 150), QColor(0xFF, 0x5A, 0x01));
              EXPECT_EQ(image.pixelColor(608, 242), QColor(0x3F, 0x96, 0xF5));
              EXPECT_EQ(image.pixelColor(608, 264), QColor(0xFF, 0x5A, 0x01));
              EXPECT_TRUE(AnyIn(image, 622, 233, 720, 251, IsInk));
              EXPECT_TRUE(AnyIn(image, 622, 255, 720, 273, IsInk));
              EXPECT_FALSE(AnyIn(image, 599, 280, 720, 300, IsInk));  // two rows, no more
          });
    // A negative value has no slice; nothing else changes: 199 slices of 360/199 degrees,
    // the fourth drawn one in the fifth colour, and the last one closes the circle.
    std::vector<ChartPoint> mixed = ShareOf(200);
    mixed[3].value = -5.0;
    Shoot(u"view=\"pie\" showhtml=\"true\"", mixed, "chart-pie-200.png",
          [](const QImage& image, CChartViewUI&) {
              const double slice = 360.0 / 199;
              EXPECT_EQ(PieColorAt(image, 2.5 * slice, 220), QColor(0x6A, 0xF4, 0xC0));
              EXPECT_EQ(PieColorAt(image, 3.5 * slice, 220), QColor(0xFC, 0x7B, 0x97));
              EXPECT_EQ(PieColorAt(image, 198.5 * slice, 220), QColor(0xFF, 0x5A, 0x01));
          });
    // Nothing positive: the empty grey disc, no slice colour, and no failure.
    Shoot(u"view=\"pie\"", {{u"零", 0.0}, {u"负", -1.0}}, "chart-pie-zero.png",
          [](const QImage& image, CChartViewUI&) {
              for (double angle : {0.0, 90.0, 180.0, 270.0}) {
                  const QColor c = PieColorAt(image, angle, 150);
                  EXPECT_TRUE(c.red() == c.green() && c.green() == c.blue())
                      << angle << ": " << c.name().toStdString();
                  EXPECT_LT(c.lightness(), 255) << angle;
              }
          });
}

TEST(ChartView, HistogramBarsStandInProportionToTheLargest) {
    const std::u16string bars =
        u"view=\"histpgram\" pillarimage=\"chart_pillar.png\" pillarimagewidth=\"24\" "
        u"shadowimage=\"chart_shadow.png\" shadowimageheight=\"4\" showhtml=\"true\"";
    // Two bars 24 wide, gap (768 - 48) / 3 = 240: at x 16+240 and 16+504; text band 140.
    Shoot(bars, {{u"主队", 4.0}, {u"客队", 2.0}}, "chart-histogram-2.png",
          [](const QImage& image, CChartViewUI& chart) {
              const int base = 504 - 140;
              const int ph = 488 - 140;
              EXPECT_TRUE(IsOrange(image, 16 + 252, base - ph + 4));
              EXPECT_TRUE(IsOrange(image, 16 + 516, base - ph / 2 + 4));
              EXPECT_FALSE(IsOrange(image, 16 + 516, base - ph / 2 - 8));
              EXPECT_EQ(chart.GetPillarImage(), u"chart_pillar.png");
          });
    // Equal values, a negative one (no bar) and labels too wide for their slots.
    std::vector<ChartPoint> twenty = ShareOf(20);
    for (int k = 0; k < 20; ++k) {
        twenty[k].value = k == 5 ? -2.0 : (k % 4 == 0 ? 3.0 : 1.0 + k % 4);
    }
    Shoot(bars, twenty, "chart-histogram-20.png", [](const QImage& image, CChartViewUI&) {
        // 20 bars of 24 in 768 pixels: gaps of 288 / 21, bar 5 at 16 + 120 + 82.
        EXPECT_FALSE(AnyIn(image, 16 + 202, 100, 16 + 226, 360,
                           [](const QColor& c) { return c.red() > 200 && c.blue() < 80; }));
        const std::vector<int> runs = InkRuns(image, 16, 784, 504 - 140, 504);
        EXPECT_GE(runs.size(), 5u);
        for (int width : runs) {
            EXPECT_LE(width, 60);
        }
    });
    // 200 bars cannot be 24 wide in 768 pixels: they narrow and still spread to the right end.
    std::vector<ChartPoint> many = ShareOf(200);
    for (int k = 0; k < 200; ++k) {
        many[k].value = 1.0 + (k * 7) % 11;
    }
    Shoot(bars, many, "chart-histogram-200.png", [](const QImage& image, CChartViewUI&) {
        EXPECT_TRUE(AnyIn(image, 770, 504 - 142, 784, 504 - 141,
                          [](const QColor& c) { return c.red() > 200 && c.blue() < 80; }));
        for (int width : InkRuns(image, 16, 784, 504 - 140, 504)) {
            EXPECT_LE(width, 60);
        }
    });
    // An image that cannot be drawn is forgotten.
    Shoot(u"view=\"histpgram\" pillarimage=\"no-such.png\" pillarimagewidth=\"20\"", {{u"甲", 1.0}},
          "chart-histogram-missing.png",
          [](const QImage&, CChartViewUI& chart) { EXPECT_EQ(chart.GetPillarImage(), u""); });
}

}  // namespace
}  // namespace ludora
