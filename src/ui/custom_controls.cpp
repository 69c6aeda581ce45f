/*
 * Registers the program's own controls with the shared control factory and implements their
 * painting and window placement. The ring progress and the round combo switch anti-aliasing on
 * just around their fills and back off afterwards. CWndUI sends attach, position and visibility
 * changes through PlaceHosted, which moves the hosted window onto the control's rectangle in
 * screen terms and shows or hides it with the control.
 */
#include "ui/custom_controls.h"

#include "ui/chart_view.h"
#include "ui/dialog_builder.h"
#include "ui/paint_manager.h"
#include "ui/render_engine.h"
#include "ui/window.h"
#include "ui/window_geometry.h"

namespace ludora {

// RegistControl assigns by name, so repeated calls overwrite the same four entries instead of
// adding more.
void RegisterCustomControls() {
    CControlFactory& factory = *CControlFactory::GetInstance();
    factory.RegistControl(u"CCircleProgressUI",
                          []() -> CControlUI* { return new CCircleProgressUI; });
    factory.RegistControl(u"CMyComboUI", []() -> CControlUI* { return new CMyComboUI; });
    factory.RegistControl(u"CChartViewUI", []() -> CControlUI* { return new CChartViewUI; });
    factory.RegistControl(u"CWndUI", []() -> CControlUI* { return new CWndUI; });
}

LPCTSTR CCircleProgressUI::GetClass() const {
    return u"CircleProgress";
}

void CCircleProgressUI::PaintBkColor(HDC hDC) {
    // A background colour of 0 paints nothing at all.
    if (GetBkColor() == 0) {
        return;
    }
    CRenderEngine::SetAntiAlias(hDC, true);
    CRenderEngine::FillPie(hDC, m_rcItem, 0.0F, 360.0F, GetBkColor());
    CRenderEngine::SetAntiAlias(hDC, false);
}

int CCircleProgressUI::SweepDegrees() const {
    // An empty range returns 0 before the division, so the span is never zero.
    if (m_nMax == m_nMin) {
        return 0;
    }
    // The value is divided by the span and the result is truncated: value 25 with min 0 and max
    // 100 gives 0.25 * 360 = 90.
    return static_cast<int>(static_cast<float>(m_nValue) / static_cast<float>(m_nMax - m_nMin) *
                            360.0F);
}

void CCircleProgressUI::PaintStatusImage(HDC hDC) {
    CRenderEngine::SetAntiAlias(hDC, true);
    CRenderEngine::FillPie(hDC, m_rcItem, 90.0F, static_cast<float>(SweepDegrees()),
                           GetForeColor());
    // The white disc is inset by Scale(10) on every side, so the band left uncovered is the
    // visible ring.
    const int inset = Scale(10);
    // The disc is opaque white whatever the background colour is, so the ring's centre is always
    // painted white.
    CRenderEngine::FillEllipse(hDC,
                               RECT{m_rcItem.left + inset, m_rcItem.top + inset,
                                    m_rcItem.right - inset, m_rcItem.bottom - inset},
                               0xFFFFFFFF);
    CRenderEngine::SetAntiAlias(hDC, false);
}

LPCTSTR CMyComboUI::GetClass() const {
    return u"MyCombo";
}

void CMyComboUI::PaintBkColor(HDC hDC) {
    if (GetBkColor() == 0) {
        return;
    }
    CRenderEngine::SetAntiAlias(hDC, true);
    CRenderEngine::FillEllipse(hDC, m_rcItem, GetBkColor());
    CRenderEngine::SetAntiAlias(hDC, false);
}

LPCTSTR CWndUI::GetClass() const {
    return u"Wnd";
}

// Replaces the hosted handle and places the window at once, so it does not wait for the next
// layout.
void CWndUI::Attach(HWND hosted) {
    m_hosted = hosted;
    PlaceHosted();
}

void CWndUI::SetPos(RECT rc, bool needInvalidate) {
    // The base call runs first so that PlaceHosted reads the new m_rcItem.
    CControlUI::SetPos(rc, needInvalidate);
    PlaceHosted();
}

void CWndUI::SetVisible(bool visible) {
    // The base call runs first so that IsVisible already reports the new state when PlaceHosted
    // shows or hides the window.
    CControlUI::SetVisible(visible);
    PlaceHosted();
}

void CWndUI::SetInternVisible(bool visible) {
    CControlUI::SetInternVisible(visible);
    PlaceHosted();
}

void CWndUI::PlaceHosted() {
    WindowImplBase* hosted = WindowFromHandle(m_hosted);
    // Nothing is placed while the handle maps to no window or the control has no manager yet; the
    // next SetPos or visibility change tries again.
    if (hosted == nullptr || m_pManager == nullptr) {
        return;
    }
    // Every window of this layer is a top-level window placed on the screen, so the
    // control's rectangle is moved by where its own window's client area is.
    RECT rc = m_rcItem;
    // If the paint window is not found, the rectangle is used unshifted.
    if (WindowImplBase* own = WindowFromHandle(m_pManager->GetPaintWindow())) {
        const POINT origin = ClientOriginOf(*own);
        // For example, a control at (10,20,110,70) in a window whose client origin is (300,200)
        // moves the hosted window to (310,220,410,270).
        rc = RECT{rc.left + origin.x, rc.top + origin.y, rc.right + origin.x, rc.bottom + origin.y};
    }
    MoveWindowFrame(*hosted, rc);
    hosted->ShowWindow(IsVisible(), false);
}

}  // namespace ludora
