// Drawing primitives for controls and custom painting (charts): text, markup text, lines,
// rectangles, rounded rectangles, ellipses, pies and skin images.
#pragma once

#include <string>
#include <string_view>

#include "ui/ui_base.h"

namespace ludora {

class CPaintManagerUI;

// Colours are 0xAARRGGBB. Text, lines and outlines are drawn opaque whatever the alpha (as
// the desktop's text and pen drawing did); fills honour the alpha.
class CRenderEngine {
public:
    // Draws `text` in `rc` with DT_* flags and the manager's font `font` (-1 default).
    static void DrawText(HDC hDC, CPaintManagerUI* manager, RECT& rc, std::u16string_view text,
                         DWORD textColor, int font, UINT style);
    // Markup: "<n>" (or "{n}") breaks the line, "{c #RRGGBB}...{/c}" colours, "{b}...{/b}"
    // bolds, "{u}...{/u}" underlines. Unknown tags are shown as text.
    static void DrawHtmlText(HDC hDC, CPaintManagerUI* manager, RECT& rc, std::u16string_view text,
                             DWORD textColor, int font, UINT style);
    static void DrawHtmlText(HDC hDC, CPaintManagerUI* manager, RECT& rc, std::u16string_view text,
                             DWORD textColor, RECT* links, std::u16string* linkTexts,
                             int& linkCount, int font, UINT style);
    // Width and height `text` needs on one line (or wrapped within `width` if > 0).
    static SIZE GetTextSize(CPaintManagerUI* manager, std::u16string_view text, int font,
                            int width = 0, bool html = false);

    // A line from (rc.left, rc.top) to (rc.right, rc.bottom).
    static void DrawLine(HDC hDC, const RECT& rc, int size, DWORD penColor);
    static void DrawRect(HDC hDC, const RECT& rc, int size, DWORD penColor);
    static void DrawRoundRect(HDC hDC, const RECT& rc, int size, int width, int height,
                              DWORD penColor);
    static void FillRoundRect(HDC hDC, const RECT& rc, int width, int height, DWORD color);
    static void DrawColor(HDC hDC, const RECT& rc, DWORD color);
    static void DrawGradient(HDC hDC, const RECT& rc, DWORD first, DWORD second, bool vertical);
    static void DrawEllipse(HDC hDC, const RECT& rc, int size, DWORD penColor);
    static void FillEllipse(HDC hDC, const RECT& rc, DWORD color);
    // Angles in degrees, 0 along the positive x axis, growing clockwise.
    static void FillPie(HDC hDC, const RECT& rc, float startAngle, float sweepAngle, DWORD color);
    static void DrawArc(HDC hDC, const RECT& rc, float startAngle, float sweepAngle, int size,
                        DWORD penColor);
    static void SetAntiAlias(HDC hDC, bool on);
    // Clips further drawing to `rc` until RestoreClip.
    static void SaveClip(HDC hDC, const RECT& rc);
    static void RestoreClip(HDC hDC);

    // Draws a skin image description: "file.png" or
    // "file='x.png' dest='l,t,r,b' source='l,t,r,b' corner='l,t,r,b' fade='255'", where dest
    // is relative to `rcItem`. Returns false when the image cannot be loaded.
    static bool DrawImageString(HDC hDC, CPaintManagerUI* manager, const RECT& rcItem,
                                const RECT& rcPaint, std::u16string_view image);
    // The pixel size of a skin image file, or 0x0 when it cannot be loaded.
    static SIZE GetImageSize(std::u16string_view file);
};

}  // namespace ludora
