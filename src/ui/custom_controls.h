// The program's own small controls beside the chart: a ring-shaped progress indicator, a
// combo box on a round background, and a placeholder that keeps a window of its own over
// the control. RegisterCustomControls makes these and the chart known to layouts.
#pragma once

#include "ui/controls.h"
#include "ui/list.h"

namespace ludora {

// Registers "CCircleProgressUI", "CMyComboUI", "CChartViewUI" and "CWndUI" with the control
// factory. Calling it again changes nothing.
void RegisterCustomControls();

class CCircleProgressUI : public CProgressUI {
public:
    LPCTSTR GetClass() const override;
    // The background colour fills a disc.
    void PaintBkColor(HDC hDC) override;
    // The foreground colour fills the share of the value as a pie from twelve o'clock's
    // quarter (90 degrees), then a white disc 10 pixels in leaves the ring.
    void PaintStatusImage(HDC hDC) override;
    // The sweep in degrees the value gives: 25 of 0..100 sweeps 90; 0 when the range is empty.
    int SweepDegrees() const;
};

class CMyComboUI : public CComboUI {
public:
    LPCTSTR GetClass() const override;
    // The background colour fills an ellipse instead of the rectangle.
    void PaintBkColor(HDC hDC) override;
};

// Keeps a hosted window (none at first) on the control's rectangle and visible with it.
class CWndUI : public CControlUI {
public:
    LPCTSTR GetClass() const override;
    void Attach(HWND hosted);
    HWND GetHosted() const { return m_hosted; }

    void SetPos(RECT rc, bool needInvalidate = true) override;
    void SetVisible(bool visible = true) override;
    void SetInternVisible(bool visible = true) override;

private:
    void PlaceHosted();

    HWND m_hosted = nullptr;
};

}  // namespace ludora
