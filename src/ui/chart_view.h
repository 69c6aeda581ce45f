// The chart control: a series of labelled values drawn as a pie, a bar histogram or an odds
// trend line (the odds history dialog uses the trend).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/control.h"

namespace ludora {

struct ChartPoint {
    std::u16string label;  // may hold markup: "<n>", "{c #FE5900}...{/c}"
    double value = 0.0;
};

class CChartViewUI : public CControlUI {
public:
    enum ViewMode { kPie = 0, kHistogram = 1, kTrend = 2 };

    void* GetInterface(std::u16string_view name) override;
    // Appends a point; points are never removed while the control lives.
    void Add(std::u16string_view label, double value);
    const std::vector<ChartPoint>& Points() const { return m_items; }
    ViewMode GetViewMode() const { return m_viewMode; }

    void DoPaint(HDC hDC, const RECT& rcPaint) override;
    // "view" ("pie", "histpgram" or "trend"; anything else keeps the mode), "shadowimage",
    // "shadowimageheight", "pillarimage", "pillarimagewidth", "showhtml", "showtext", "font".
    void SetAttribute(std::u16string_view name, std::u16string_view value) override;

    // Where the trend drew each point's label at its last paint: one rectangle per point,
    // empty for a label it had no room for.
    const std::vector<RECT>& LabelPlaces() const { return m_labelPlaces; }

    bool IsShowHtml() const { return m_bShowHtml; }
    bool IsShowText() const { return m_bShowText; }
    int GetFont() const { return m_iFont; }
    std::u16string GetShadowImage() const { return m_sShadowImage; }
    std::u16string GetPillarImage() const { return m_sPillarImage; }

private:
    void PaintPie(HDC hDC);
    void PaintHistogram(HDC hDC);
    void PaintTrend(HDC hDC);
    // The width a label is given around its centre when `room` is what its slot leaves: its
    // own width when that fits, else the slot, with the last line of a label of three lines
    // or more wrapping (never narrower than the lines before it).
    // Lays the trend's labels out in `band` under points at `centres`, `slot` apart.
    void PlaceTrendLabels(const std::vector<int>& centres, const RECT& band, int slot);
    int LabelWidth(std::u16string_view label, int room, bool html) const;
    // The text colour of legends and labels: disabled or not, and never the "none" value 0.
    DWORD LabelColor() const;

    std::vector<ChartPoint> m_items;
    std::vector<RECT> m_labelPlaces;
    std::vector<int> m_labelHeadHeights;  // of each label placed: its time and odds
    ViewMode m_viewMode = kTrend;
    std::u16string m_sShadowImage;
    int m_nShadowImageHeight = 0;
    std::u16string m_sPillarImage;
    int m_nPillarImageWidth = 0;
    DWORD m_dwTextColor = 0;
    DWORD m_dwDisabledTextColor = 0;
    bool m_bShowHtml = false;
    bool m_bShowText = true;
    int m_iFont = -1;
};

}  // namespace ludora
