// The painted controls: labels and text, buttons, options and check boxes, progress, the
// scrolling banner.
#pragma once

#include <memory>

#include "ui/control.h"

namespace ludora {

class CLabelUI : public CControlUI {
public:
    CLabelUI();
    LPCTSTR GetClass() const override;
    void* GetInterface(std::u16string_view name) override;

    void SetTextStyle(UINT style);
    UINT GetTextStyle() const { return m_uTextStyle; }
    void SetTextColor(DWORD c);
    DWORD GetTextColor() const { return m_dwTextColor; }
    void SetDisabledTextColor(DWORD c) { m_dwDisabledTextColor = c; }
    DWORD GetDisabledTextColor() const { return m_dwDisabledTextColor; }
    void SetFont(int index);
    int GetFont() const { return m_iFont; }
    RECT GetTextPadding() const { return m_rcTextPadding; }
    void SetTextPadding(RECT rc);
    // "<n>" breaks a line, "{c #RRGGBB}...{/c}" colours, "{b}...{/b}" bolds.
    bool IsShowHtml() const { return m_bShowHtml; }
    void SetShowHtml(bool show = true);

    SIZE EstimateSize(SIZE available) override;
    void SetAttribute(std::u16string_view name, std::u16string_view value) override;
    void PaintText(HDC hDC) override;

protected:
    void PaintTextColored(HDC hDC, DWORD color);

    DWORD m_dwTextColor = 0;
    DWORD m_dwDisabledTextColor = 0;
    int m_iFont = -1;
    UINT m_uTextStyle = DT_VCENTER | DT_SINGLELINE;
    RECT m_rcTextPadding;
    bool m_bShowHtml = false;
    bool m_bAutoCalcWidth = false;
};

// A label whose text may wrap over several lines.
class CTextUI : public CLabelUI {
public:
    CTextUI();
    LPCTSTR GetClass() const override;
    void* GetInterface(std::u16string_view name) override;
};

class CButtonUI : public CLabelUI {
public:
    CButtonUI();
    LPCTSTR GetClass() const override;
    void* GetInterface(std::u16string_view name) override;

    bool Activate() override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(std::u16string_view name, std::u16string_view value) override;
    void PaintBkColor(HDC hDC) override;
    void PaintBorder(HDC hDC) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintText(HDC hDC) override;

    void SetNormalImage(std::u16string_view s) { Img().normal = s; }
    void SetHotImage(std::u16string_view s) { Img().hot = s; }
    void SetPushedImage(std::u16string_view s) { Img().pushed = s; }
    void SetDisabledImage(std::u16string_view s) { Img().disabled = s; }
    std::u16string GetNormalImage() const { return ImgOrEmpty().normal; }
    void SetHotBkColor(DWORD c) { m_dwHotBkColor = c; }
    void SetHotTextColor(DWORD c) { m_dwHotTextColor = c; }

protected:
    UINT CurrentState() const;

    // Most buttons of a list row have no images: keep the image texts out of line.
    struct Images {
        std::u16string normal, hot, pushed, focused, disabled, fore, selected, selectedHot;
    };
    Images& Img();
    const Images& ImgOrEmpty() const;
    std::unique_ptr<Images> m_pImages;

    DWORD m_dwHotBkColor = 0;
    DWORD m_dwPushedBkColor = 0;
    DWORD m_dwHotBorderColor = 0;
    DWORD m_dwHotTextColor = 0;
    DWORD m_dwPushedTextColor = 0;
};

// A button with a selected state; options sharing a `group` select one at a time.
class COptionUI : public CButtonUI {
public:
    ~COptionUI() override;
    LPCTSTR GetClass() const override;
    void* GetInterface(std::u16string_view name) override;

    bool Activate() override;
    bool IsSelected() const { return m_bSelected; }
    // Sends "selectchanged" when the state changes and `triggerEvent` is set.
    virtual void Selected(bool selected, bool triggerEvent = true);
    std::u16string GetGroup() const { return m_sGroupName; }
    void SetGroup(std::u16string_view group) { m_sGroupName = group; }
    void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
    void SetAttribute(std::u16string_view name, std::u16string_view value) override;
    void PaintBkColor(HDC hDC) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintText(HDC hDC) override;

    void SetSelectedImage(std::u16string_view s) { Img().selected = s; }
    void SetSelectedBkColor(DWORD c) { m_dwSelectedBkColor = c; }
    void SetSelectedTextColor(DWORD c) { m_dwSelectedTextColor = c; }

protected:
    bool m_bSelected = false;
    std::u16string m_sGroupName;
    DWORD m_dwSelectedBkColor = 0;
    DWORD m_dwSelectedTextColor = 0;
};

// A check box: an option that draws a box before its text when it has no images.
class CCheckBoxUI : public COptionUI {
public:
    CCheckBoxUI();
    LPCTSTR GetClass() const override;
    void* GetInterface(std::u16string_view name) override;
    bool GetCheck() const { return IsSelected(); }
    void SetCheck(bool check, bool triggerEvent = true) { Selected(check, triggerEvent); }
    void PaintStatusImage(HDC hDC) override;
    void PaintBkColor(HDC hDC) override;
};

class CProgressUI : public CLabelUI {
public:
    LPCTSTR GetClass() const override;
    void* GetInterface(std::u16string_view name) override;
    int GetMinValue() const { return m_nMin; }
    int GetMaxValue() const { return m_nMax; }
    int GetValue() const { return m_nValue; }
    void SetMinValue(int v);
    void SetMaxValue(int v);
    void SetValue(int v);
    DWORD GetForeColor() const { return m_dwForeColor; }
    void SetForeColor(DWORD c) { m_dwForeColor = c; }
    void SetAttribute(std::u16string_view name, std::u16string_view value) override;
    void PaintStatusImage(HDC hDC) override;

protected:
    int m_nMin = 0;
    int m_nMax = 100;
    int m_nValue = 0;
    DWORD m_dwForeColor = 0xFFF08C00;
    std::u16string m_sForeImage;
};

// Direction of a scrolling banner.
constexpr int ROLLTEXT_LEFT = 0;
constexpr int ROLLTEXT_RIGHT = 1;
constexpr int ROLLTEXT_UP = 2;
constexpr int ROLLTEXT_DOWN = 3;

// Text that scrolls through the control one pixel per step. The text padding
// (SetTextPadding) keeps margins around it. When the time limit (seconds) has passed the
// control sends "textrollend" and keeps scrolling; EndRoll stops it.
class CRollTextUI : public CLabelUI {
public:
    CRollTextUI();
    ~CRollTextUI() override;
    LPCTSTR GetClass() const override;
    void* GetInterface(std::u16string_view name) override;

    // `speed` is the step interval in ms; `timeLimit` in seconds (0: none).
    void BeginRoll(int direction = ROLLTEXT_LEFT, long speed = 80, long timeLimit = 60);
    void EndRoll();
    bool IsRolling() const { return m_bRolling; }
    void SetText(std::u16string_view text) override;
    int GetOffset() const { return m_nOffset; }
    void DoEvent(TEventUI& event) override;
    void PaintText(HDC hDC) override;
    void SetAttribute(std::u16string_view name, std::u16string_view value) override;

private:
    int TextExtent() const;

    static constexpr UINT kRollTimer = 20;
    static constexpr UINT kRollEndTimer = 21;
    int m_nDirection = ROLLTEXT_LEFT;
    int m_nOffset = 0;
    bool m_bRolling = false;
};

}  // namespace ludora
