#include "ui/chart_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>

#include "base/text.h"
#include "ui/render_engine.h"

namespace ludora {

namespace {

// Slice colours of the pie, used in turn.
constexpr std::array<DWORD, 18> kPalette = {
    0xFF3F96F5, 0xFFFF5A01, 0xFF6AF4C0, 0xFFF5EA6A, 0xFFFC7B97, 0xFFA2F53F,
    0xFF9D90FC, 0xFFD290FC, 0xFF7FB0CB, 0xFFF4C471, 0xFFA2C285, 0xFFBD1717,
    0xFFBD17B3, 0xFF6117BD, 0xFF172BBD, 0xFF12884C, 0xFF887912, 0xFF882612};

constexpr DWORD kTrendRed = 0xFFFF0000;
// The trend's frame, grid and texts in the skin's colours.
constexpr DWORD kFrameColor = 0xFFB9C7D8;
constexpr DWORD kGridColor = 0xFFD3DBE5;
constexpr DWORD kScaleTextColor = 0xFF6B7785;
constexpr DWORD kLabelTextColor = 0xFF1F2933;

// The trend's fixed odds scale.
constexpr double kScaleLow = 1.4;
constexpr int kScaleSteps = 10;

// A distance in pixels, held to what a screen can show (a value far off the scale, or one
// that is no number, must not overflow the conversion).
int PixelsFor(double distance) {
    if (!std::isfinite(distance)) {
        return 0;
    }
    return static_cast<int>(std::clamp(distance, -100000.0, 100000.0));
}

// What a value counts for in a pie or a histogram: nothing when it is not a positive number.
double Share(double value) {
    return std::isfinite(value) && value > 0.0 ? value : 0.0;
}

std::u16string ThreeDecimalText(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return Utf8ToUtf16(buf);
}

}  // namespace

void* CChartViewUI::GetInterface(std::u16string_view name) {
    if (name == u"ChartView") {
        return this;
    }
    return CControlUI::GetInterface(name);
}

void CChartViewUI::Add(std::u16string_view label, double value) {
    m_items.push_back(ChartPoint{std::u16string(label), value});
    Invalidate();
}

void CChartViewUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    CControlUI::SetAttribute(name, value);
    if (name == u"view") {
        if (value == u"pie") {
            m_viewMode = kPie;
        } else if (value == u"histpgram") {
            m_viewMode = kHistogram;
        } else if (value == u"trend") {
            m_viewMode = kTrend;
        }
    } else if (name == u"shadowimage") {
        m_sShadowImage = value;
    } else if (name == u"shadowimageheight") {
        m_nShadowImageHeight = ToInt(value);
    } else if (name == u"pillarimage") {
        m_sPillarImage = value;
    } else if (name == u"pillarimagewidth") {
        m_nPillarImageWidth = ToInt(value);
    } else if (name == u"showhtml") {
        m_bShowHtml = value == u"true";
    } else if (name == u"showtext") {
        m_bShowText = value == u"true";
    } else if (name == u"font") {
        m_iFont = ToInt(value);
    }
}

DWORD CChartViewUI::LabelColor() const {
    const DWORD color = IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor;
    // 0 means "no colour" to the render engine; the nearest real colour is black.
    return (color & 0x00FFFFFF) == 0 ? 1 : color;
}

void CChartViewUI::DoPaint(HDC hDC, const RECT& rcPaint) {
    RECT visible;
    if (!IntersectRect(visible, rcPaint, m_rcItem)) {
        return;
    }
    CControlUI::DoPaint(hDC, rcPaint);
    // Values off the scale are drawn off the frame, but never over the controls around.
    CRenderEngine::SaveClip(hDC, m_rcItem);
    switch (m_viewMode) {
        case kPie:
            PaintPie(hDC);
            break;
        case kHistogram:
            PaintHistogram(hDC);
            break;
        case kTrend:
            PaintTrend(hDC);
            break;
    }
    CRenderEngine::RestoreClip(hDC);
}

// The odds trend on a fixed scale from 1.4 to 2.4: scale labels in a 120-pixel band on the
// left, a frame with ten grid lines, the points spread evenly across it with each point's
// label below the frame. Points stand exactly on the scale the grid lines mark. Sizes are the
// 96 DPI sizes scaled to the window's DPI.
void CChartViewUI::PaintTrend(HDC hDC) {
    const int L = m_rcItem.left;
    const int T = m_rcItem.top;
    const int R = m_rcItem.right;
    const int B = m_rcItem.bottom;
    const int W = R - L - Scale(136);
    const int H = std::max(0, B - T - Scale(216));
    const int step = H / kScaleSteps;
    const int left = L + Scale(128);  // the frame's left edge
    const int right = R - Scale(8);
    const int bottom = B - Scale(168);            // the 1.4 line
    const int top = bottom - kScaleSteps * step;  // the 2.4 line, about T + 48

    for (int i = 0; i <= kScaleSteps; ++i) {
        RECT rc{L + Scale(8), bottom - i * step - Scale(20), left - Scale(8),
                bottom - i * step + Scale(20)};
        CRenderEngine::DrawHtmlText(hDC, m_pManager, rc, ThreeDecimalText(kScaleLow + 0.1 * i),
                                    kScaleTextColor, m_iFont,
                                    DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        if (i > 0 && i < kScaleSteps) {
            const int y = bottom - i * step;
            CRenderEngine::DrawLine(hDC, RECT{left, y, right, y}, 1, kGridColor);
        }
    }
    CRenderEngine::DrawRect(hDC, RECT{left, top, right + 1, bottom + 1}, 1, kFrameColor);

    const int n = static_cast<int>(m_items.size());
    m_labelPlaces.assign(m_items.size(), RECT{});
    if (n == 0 || W <= 0) {
        return;
    }
    // Slot k + 1 of n + 1 across the frame; kept exact so that many points still spread.
    auto pointX = [&](int k) {
        return left + static_cast<int>(static_cast<long long>(k + 1) * W / (n + 1));
    };
    auto pointY = [&](int k) {
        return bottom - PixelsFor((m_items[k].value - kScaleLow) * kScaleSteps * step);
    };
    const int slot = W / (n + 1);

    std::vector<int> centres(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        centres[static_cast<std::size_t>(k)] = pointX(k);
    }
    PlaceTrendLabels(centres, RECT{left, B - Scale(160), R - Scale(2), B - Scale(8)}, slot);
    for (int k = 0; k < n; ++k) {
        const RECT& place = m_labelPlaces[static_cast<std::size_t>(k)];
        if (IsRectEmpty(place)) {
            continue;
        }
        const std::u16string_view label = m_items[static_cast<std::size_t>(k)].label;
        const int headHeight = m_labelHeadHeights[static_cast<std::size_t>(k)];
        const std::size_t lastBreak = label.rfind(u"<n>");
        const bool hasTail = headHeight < place.bottom - place.top;
        RECT headRect{place.left, place.top, place.right, place.top + headHeight};
        CRenderEngine::DrawHtmlText(hDC, m_pManager, headRect,
                                    hasTail ? label.substr(0, lastBreak) : label, kLabelTextColor,
                                    m_iFont, DT_CENTER);
        if (hasTail) {
            RECT tailRect{place.left, place.top + headHeight, place.right, place.bottom};
            CRenderEngine::DrawHtmlText(hDC, m_pManager, tailRect, label.substr(lastBreak + 3),
                                        kLabelTextColor, m_iFont, DT_CENTER);
        }
    }

    // The line stays inside the frame: a value off the scale runs off its edge, never over
    // the labels or the scale.
    CRenderEngine::SetAntiAlias(hDC, true);
    CRenderEngine::SaveClip(hDC, RECT{left + 1, top, right, bottom + 1});
    for (int k = 1; k < n; ++k) {
        CRenderEngine::DrawLine(hDC, RECT{pointX(k - 1), pointY(k - 1), pointX(k), pointY(k)}, 1,
                                kTrendRed);
    }
    CRenderEngine::RestoreClip(hDC);
    // Markers 12 pixels wide, smaller where the points stand closer than that, none where
    // they would only thicken the line; only points on the scale get one.
    const int marker = std::min(Scale(12), slot - Scale(2));
    if (marker >= Scale(3)) {
        const int pen = std::max(1, marker / 2);
        for (int k = 0; k < n; ++k) {
            const int y = pointY(k);
            if (y < top || y > bottom) {
                continue;
            }
            const int x = pointX(k) - marker / 2;
            CRenderEngine::DrawRoundRect(
                hDC, RECT{x, y - marker / 2, x + marker, y - marker / 2 + marker}, pen, marker / 2,
                marker / 2, kTrendRed);
        }
    }
    CRenderEngine::SetAntiAlias(hDC, false);
}

namespace {

// The first top from `band.top` down at which a box of `height` over the columns from..to
// stays `gap` clear of every box placed, and inside the band; none when there is no such top.
std::optional<int> FreeTop(const std::vector<RECT>& placed, int from, int to, int height,
                           const RECT& band, int gapX, int gapY) {
    std::vector<int> tops{static_cast<int>(band.top)};
    auto across = [&](const RECT& r) { return r.left - gapX < to && from < r.right + gapX; };
    for (const RECT& r : placed) {
        if (across(r)) {
            tops.push_back(static_cast<int>(r.bottom) + gapY);
        }
    }
    std::sort(tops.begin(), tops.end());
    for (int top : tops) {
        if (top < band.top || top + height > band.bottom) {
            continue;
        }
        const bool clear = std::none_of(placed.begin(), placed.end(), [&](const RECT& r) {
            return across(r) && top < r.bottom + gapY && r.top < top + height + gapY;
        });
        if (clear) {
            return top;
        }
    }
    return std::nullopt;
}

}  // namespace

// Every label is centred under its point. Where it would run into a label beside it, it moves
// down the band below the frame (labels stagger), and the new handicap under time and odds
// wraps to the room of two points, then of one, before it moves further. The labels with a new
// handicap, which are what the trend is read for, take their places first. Only what the band
// cannot hold at all is left out: labels without a new handicap never take the room of one
// with it, so a new handicap goes only where other new handicaps fill the band around it
// (changes a few pixels apart, with far more points than the odds history shows).
void CChartViewUI::PlaceTrendLabels(const std::vector<int>& centres, const RECT& band, int slot) {
    const std::size_t n = centres.size();
    m_labelPlaces.assign(n, RECT{});
    m_labelHeadHeights.assign(n, 0);
    const int gapX = Scale(8);
    const int gapY = Scale(2);
    std::vector<std::size_t> order;
    order.reserve(n);
    auto hasTail = [&](std::size_t k) {
        const std::u16string_view label = m_items[k].label;
        const std::size_t lastBreak = label.rfind(u"<n>");
        return lastBreak != std::u16string_view::npos && label.find(u"<n>") != lastBreak;
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t k = 0; k < n; ++k) {
            if (hasTail(k) == (pass == 0)) {
                order.push_back(k);
            }
        }
    }
    std::vector<RECT> placed;
    placed.reserve(n);
    for (std::size_t k : order) {
        const std::u16string_view label = m_items[k].label;
        const bool tail = hasTail(k);
        const std::size_t lastBreak = label.rfind(u"<n>");
        const std::u16string_view head = tail ? label.substr(0, lastBreak) : label;
        const SIZE headSize = CRenderEngine::GetTextSize(m_pManager, head, m_iFont, 0, true);
        std::u16string_view tailText;
        SIZE tailSize{0, 0};
        if (tail) {
            tailText = label.substr(lastBreak + 3);
            tailSize = CRenderEngine::GetTextSize(m_pManager, tailText, m_iFont, 0, true);
        }
        // Widths to try: the label's own, then its handicap wrapped to two points' room and
        // to one point's (never narrower than time and odds).
        std::vector<int> widths{std::max<int>(headSize.cx, tailSize.cx)};
        if (tail) {
            for (int span : {2, 1}) {
                const int w = std::max<int>(headSize.cx, span * slot - gapX);
                if (w < widths.back()) {
                    widths.push_back(w);
                }
            }
        }
        for (int width : widths) {
            if (width <= 0 || width > band.right - band.left) {
                continue;
            }
            const int tailHeight =
                tail ? CRenderEngine::GetTextSize(m_pManager, tailText, m_iFont, width, true).cy
                     : 0;
            const int height = headSize.cy + tailHeight;
            const int from = std::clamp(centres[k] - width / 2, static_cast<int>(band.left),
                                        static_cast<int>(band.right) - width);
            const std::optional<int> top =
                FreeTop(placed, from, from + width, height, band, gapX, gapY);
            if (top) {
                m_labelPlaces[k] = RECT{from, *top, from + width, *top + height};
                m_labelHeadHeights[k] = headSize.cy;
                placed.push_back(m_labelPlaces[k]);
                break;
            }
        }
    }
}

int CChartViewUI::LabelWidth(std::u16string_view label, int room, bool html) const {
    const int natural = CRenderEngine::GetTextSize(m_pManager, label, m_iFont, 0, html).cx;
    if (natural <= room || !html) {
        return natural;
    }
    // Only the last line of a label of three lines or more (the new handicap under time and
    // odds) may wrap; the lines before it keep their width.
    const std::size_t lastBreak = label.rfind(u"<n>");
    if (lastBreak == std::u16string_view::npos || label.find(u"<n>") == lastBreak) {
        return natural;
    }
    const int head =
        CRenderEngine::GetTextSize(m_pManager, label.substr(0, lastBreak), m_iFont, 0, true).cx;
    return std::max(room, head);
}

// A pie of the positive values, with a soft shadow and, when text is shown, a legend on the
// right. A value of zero or less has no slice (a slice cannot be negative); when no value is
// positive only the empty disc is drawn.
void CChartViewUI::PaintPie(HDC hDC) {
    const int n = static_cast<int>(m_items.size());
    if (n == 0) {
        return;
    }
    double sum = 0.0;
    for (const ChartPoint& p : m_items) {
        sum += Share(p.value);
    }
    const int L = m_rcItem.left;
    const int T = m_rcItem.top;
    const int Wd = m_rcItem.right - L - Scale(110) + (m_bShowText ? 0 : Scale(100));
    const int Ht = m_rcItem.bottom - T - Scale(10);
    const int D = std::max(0, std::min(Wd, Ht));
    const int x = L + Scale(5) + (Wd - D) / 2;
    const int y = T + Scale(5) + (Ht - D) / 2;
    const RECT box{x, y, x + D, y + D};

    CRenderEngine::SetAntiAlias(hDC, true);
    CRenderEngine::FillEllipse(hDC, RECT{box.left - 4, box.top - 4, box.right + 4, box.bottom + 4},
                               0x1E1E1E1E);
    CRenderEngine::FillEllipse(hDC, RECT{box.left - 1, box.top - 1, box.right + 1, box.bottom + 1},
                               0x64646464);
    float start = 0.0F;
    for (int k = 0; k < n && sum > 0.0; ++k) {
        const double value = Share(m_items[k].value);
        const auto sweep = static_cast<float>(value / sum * 360.0);
        if (sweep > 0.0F) {
            CRenderEngine::FillPie(hDC, box, start, sweep, kPalette[k % kPalette.size()]);
        }
        start += sweep;
    }
    CRenderEngine::SetAntiAlias(hDC, false);

    if (!m_bShowText) {
        return;
    }
    int top = T + std::max((Ht - Scale(22) * n) / 2, Scale(5));
    const int legendLeft = box.left + D + Scale(10);
    for (int k = 0; k < n; ++k, top += Scale(22)) {
        RECT row{legendLeft, top, legendLeft + Scale(118), top + Scale(18)};
        // Only rows that fit wholly: a row cut in half reads as a fault.
        if (row.top < m_rcItem.top || row.bottom > m_rcItem.bottom) {
            continue;
        }
        CRenderEngine::DrawColor(hDC, RECT{row.left, row.top, row.left + Scale(18), row.bottom},
                                 kPalette[k % kPalette.size()]);
        RECT text{row.left + Scale(23), row.top, row.right + Scale(23), row.bottom};
        const UINT style = DT_VCENTER | DT_SINGLELINE;
        if (m_bShowHtml) {
            CRenderEngine::DrawHtmlText(hDC, m_pManager, text, m_items[k].label, LabelColor(),
                                        m_iFont, style);
        } else {
            CRenderEngine::DrawText(hDC, m_pManager, text, m_items[k].label, LabelColor(), m_iFont,
                                    style);
        }
    }
}

// Bars from the pillar image, as high as their value against the largest, spread evenly
// across the control; labels under them when text is shown, left out where they would run
// into the one before. Values of zero or less, and all values when none is positive, get no
// bar. Bars narrow where the pillar width would not leave a pixel between them.
void CChartViewUI::PaintHistogram(HDC hDC) {
    const int L = m_rcItem.left;
    const int R = m_rcItem.right;
    const int B = m_rcItem.bottom;
    const int th = m_bShowText ? Scale(140) : 0;
    if (!m_sShadowImage.empty()) {
        const RECT shadow{L, B - Scale(m_nShadowImageHeight) - th, R, B - th};
        if (!CRenderEngine::DrawImageString(hDC, m_pManager, shadow, shadow, m_sShadowImage)) {
            m_sShadowImage.clear();
        }
    }
    const int n = static_cast<int>(m_items.size());
    if (n == 0) {
        return;
    }
    double largest = 0.0;
    for (const ChartPoint& p : m_items) {
        largest = std::max(largest, Share(p.value));
    }
    const int width = R - L;
    const int pillar = std::max(1, std::min(Scale(m_nPillarImageWidth), (width - n - 1) / n));
    const int gaps = std::max(0, width - n * pillar);  // shared by the n + 1 gaps
    auto barLeft = [&](int k) {
        return L + k * pillar + static_cast<int>(static_cast<long long>(k + 1) * gaps / (n + 1));
    };
    const int ph = B - m_rcItem.top - th;
    const int textGap = Scale(10);
    const int room = (width / n) - textGap;
    int freeFrom = L;
    for (int k = 0; k < n; ++k) {
        const int x = barLeft(k);
        const double value = Share(m_items[k].value);
        if (!m_sPillarImage.empty() && largest > 0.0 && value > 0.0) {
            const RECT bar{x, B - PixelsFor(ph * (value / largest)) - th, x + pillar, B - th};
            if (!CRenderEngine::DrawImageString(hDC, m_pManager, bar, bar, m_sPillarImage)) {
                m_sPillarImage.clear();
            }
        }
        const int centre = x + pillar / 2;
        if (!m_bShowText || centre <= freeFrom) {
            continue;
        }
        const std::u16string& label = m_items[k].label;
        const int textWidth = LabelWidth(label, room, m_bShowHtml);
        const int from = centre - textWidth / 2;
        if (from < freeFrom || from + textWidth > R) {
            continue;
        }
        RECT text{from, B - th, from + textWidth, B};
        if (m_bShowHtml) {
            CRenderEngine::DrawHtmlText(hDC, m_pManager, text, label, LabelColor(), m_iFont,
                                        DT_CENTER | DT_VCENTER);
        } else {
            CRenderEngine::DrawText(hDC, m_pManager, text, label, LabelColor(), m_iFont,
                                    DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        freeFrom = text.right + textGap;
    }
}

}  // namespace ludora
