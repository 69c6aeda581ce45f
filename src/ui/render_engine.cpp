/*
 * Draws the skin on a Qt painter behind a desktop-style API: each drawing call takes an HDC that
 * wraps a QPainter and draws nothing when the painter is null. Text calls take font ids, which are
 * resolved through the manager's per-DPI font cache. Plain text maps DT_ flags to Qt alignment,
 * while marked-up text is parsed into styled runs, broken into lines and painted run by run.
 * Images are named by a file or an attribute string, loaded into a process-wide cache under the
 * resource path, and drawn stretched or in nine pieces. Clip changes are paired SaveClip and
 * RestoreClip calls, counted on the HDC.
 */
#include "ui/render_engine.h"

#include <QFontMetrics>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "ui/paint_manager.h"
#include "ui/ui_private.h"

namespace ludora {

namespace {

// Each axis takes the first flag set in the order tested, so DT_CENTER wins over DT_RIGHT and
// DT_VCENTER over DT_BOTTOM. Word wrap applies only without DT_SINGLELINE.
int QtFlags(UINT style) {
    int f = 0;
    if ((style & DT_CENTER) != 0) {
        f |= Qt::AlignHCenter;
    } else if ((style & DT_RIGHT) != 0) {
        f |= Qt::AlignRight;
    } else {
        f |= Qt::AlignLeft;
    }
    if ((style & DT_VCENTER) != 0) {
        f |= Qt::AlignVCenter;
    } else if ((style & DT_BOTTOM) != 0) {
        f |= Qt::AlignBottom;
    } else {
        f |= Qt::AlignTop;
    }
    if ((style & DT_WORDBREAK) != 0 && (style & DT_SINGLELINE) == 0) {
        f |= Qt::TextWordWrap;
    }
    if ((style & DT_SINGLELINE) != 0) {
        f |= Qt::TextSingleLine;
    }
    return f;
}

// One run of marked-up text.
struct Run {
    QString text;
    QColor color;
    bool bold = false;
    bool underline = false;
    // A run with lineBreak set has no text; it only starts a new line in LayoutRuns.
    bool lineBreak = false;
};

// Parses "<n>", "{n}", "{c #RRGGBB}"/"<c #RRGGBB>" ... "{/c}", "{b}...{/b}", "{u}...{/u}".
std::vector<Run> ParseMarkup(std::u16string_view text, QColor base) {
    std::vector<Run> runs;
    // Colours nest as a stack seeded with base, and {/c} never pops the base, so extra closers
    // keep the base colour. Bold and underline are depth counters clamped at 0, so {b}{b}x{/b} is
    // still bold.
    std::vector<QColor> colors{base};
    int bold = 0;
    int underline = 0;
    QString cur;
    // Each tag first closes the current text into a run with the formatting in effect so far;
    // empty text makes no run.
    auto flush = [&] {
        if (!cur.isEmpty()) {
            runs.push_back(Run{cur, colors.back(), bold > 0, underline > 0, false});
            cur.clear();
        }
    };
    size_t i = 0;
    while (i < text.size()) {
        char16_t ch = text[i];
        if (ch == u'<' || ch == u'{') {
            char16_t close = ch == u'<' ? u'>' : u'}';
            size_t end = text.find(close, i + 1);
            // A tag counts only when its closer lies within 16 characters of the opener.
            // Otherwise, or for an unknown tag, the opener is kept as literal text and parsing
            // resumes at the next character, so '<b>' sets bold while '<x>' stays visible. Either
            // bracket style works for every tag.
            if (end != std::u16string_view::npos && end - i <= 16) {
                std::u16string_view tag = text.substr(i + 1, end - i - 1);
                bool known = true;
                if (tag == u"n") {
                    flush();
                    runs.push_back(Run{QString(), colors.back(), false, false, true});
                } else if (tag.size() >= 2 && tag[0] == u'c' && tag[1] == u' ') {
                    flush();
                    // The colour text after 'c ' goes through ParseColor and is made opaque.
                    colors.push_back(QcOpaque(ParseColor(tag.substr(2))));
                } else if (tag == u"/c") {
                    flush();
                    if (colors.size() > 1) {
                        colors.pop_back();
                    }
                } else if (tag == u"b") {
                    flush();
                    ++bold;
                } else if (tag == u"/b") {
                    flush();
                    bold = std::max(0, bold - 1);
                } else if (tag == u"u") {
                    flush();
                    ++underline;
                } else if (tag == u"/u") {
                    flush();
                    underline = std::max(0, underline - 1);
                } else {
                    known = false;
                }
                if (known) {
                    i = end + 1;
                    continue;
                }
            }
        }
        cur.append(QChar(ch));
        ++i;
    }
    flush();
    return runs;
}

struct Line {
    std::vector<Run> runs;
    // The sum of the line's run advances, in pixels.
    int width = 0;
};

// Always returns at least one line. Without wrapping, or with a non-positive width, lines split
// only at explicit breaks. With wrapping, every character is measured, and a line breaks before a
// character that would overflow it, but only when the line already holds something. A character
// wider than maxWidth therefore stays on a line of its own. Bold runs are measured with bold
// metrics.
std::vector<Line> LayoutRuns(const std::vector<Run>& runs, const QFont& font, int maxWidth,
                             bool wrap) {
    std::vector<Line> lines(1);
    QFont bold = font;
    bold.setBold(true);
    QFontMetrics fm(font);
    QFontMetrics fmb(bold);
    for (const Run& r : runs) {
        if (r.lineBreak) {
            lines.emplace_back();
            continue;
        }
        const QFontMetrics& m = r.bold ? fmb : fm;
        if (!wrap || maxWidth <= 0) {
            lines.back().runs.push_back(r);
            lines.back().width += m.horizontalAdvance(r.text);
            continue;
        }
        // Wrap character by character (Chinese text breaks anywhere).
        Run piece = r;
        piece.text.clear();
        for (QChar c : r.text) {
            int w = m.horizontalAdvance(c);
            // Compares the committed line width plus the pending piece plus this character against
            // the limit. With maxWidth 100, a line of 60, a piece of 30 and a character of 12, the
            // total is 102, so the piece is committed and the character starts the next line.
            if (lines.back().width + m.horizontalAdvance(piece.text) + w > maxWidth &&
                (lines.back().width > 0 || !piece.text.isEmpty())) {
                if (!piece.text.isEmpty()) {
                    lines.back().width += m.horizontalAdvance(piece.text);
                    lines.back().runs.push_back(piece);
                    piece.text.clear();
                }
                lines.emplace_back();
            }
            piece.text.append(c);
        }
        if (!piece.text.isEmpty()) {
            lines.back().width += m.horizontalAdvance(piece.text);
            lines.back().runs.push_back(piece);
        }
    }
    return lines;
}

// Guards the image cache in LoadSkinImage.
std::mutex g_imageMutex;

struct ImageDesc {
    std::u16string file;
    RECT dest;
    bool hasDest = false;
    RECT source;
    bool hasSource = false;
    RECT corner;
    // An alpha from 0 to 255; below 255 it sets the painter's opacity in DrawImageString.
    int fade = 255;
};

// A string with no '=' is a bare file name. Otherwise it reads key='value' or key="value" pairs
// separated by spaces, such as file='btn.png' corner='4,4,4,4'. Unknown keys are skipped, and the
// first malformed pair (missing quote or closer) ends parsing, keeping what was read before it.
ImageDesc ParseImage(std::u16string_view s) {
    ImageDesc desc;
    if (s.find(u'=') == std::u16string_view::npos) {
        desc.file = s;
        return desc;
    }
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == u' ') {
            ++i;
        }
        size_t eq = s.find(u'=', i);
        if (eq == std::u16string_view::npos || eq + 1 >= s.size()) {
            break;
        }
        std::u16string_view key = s.substr(i, eq - i);
        char16_t q = s[eq + 1];
        if (q != u'\'' && q != u'"') {
            break;
        }
        size_t end = s.find(q, eq + 2);
        if (end == std::u16string_view::npos) {
            break;
        }
        std::u16string_view value = s.substr(eq + 2, end - eq - 2);
        if (key == u"file") {
            desc.file = value;
        } else if (key == u"dest") {
            desc.dest = ParseRect(value);
            desc.hasDest = true;
        } else if (key == u"source") {
            desc.source = ParseRect(value);
            desc.hasSource = true;
        } else if (key == u"corner") {
            desc.corner = ParseRect(value);
        } else if (key == u"fade") {
            desc.fade = ParseSize(value).cx;
        }
        i = end + 1;
    }
    return desc;
}

// A null HDC gives a null painter, which the drawing calls treat as nothing to draw.
QPainter* P(HDC hDC) {
    return hDC != nullptr ? hDC->painter : nullptr;
}

}  // namespace

// Returns a reference into the manager's cache. It stays valid until that id's entry is erased by
// AddFont, SetDefaultFont or SetDPI, so it must not be held across those calls. The pixel size is
// the font's size scaled by DPI, at least 1. A null manager gets a fixed 12 px fallback.
const QFont& ManagerFont(CPaintManagerUI* manager, int id) {
    static QFont fallback = [] {
        QFont f(QStringLiteral("Noto Sans CJK SC"));
        f.setPixelSize(12);
        return f;
    }();
    if (manager == nullptr) {
        return fallback;
    }
    auto& cache = manager->GetImpl()->fontCache;
    auto it = cache.find(id);
    if (it != cache.end()) {
        return it->second;
    }
    const TFontInfo& info = manager->GetFontInfo(id);
    QFont f(Qs(info.sFontName));
    f.setPixelSize(std::max(1, manager->Scale(info.iSize)));
    f.setBold(info.bBold);
    f.setUnderline(info.bUnderline);
    f.setItalic(info.bItalic);
    f.setHintingPreference(QFont::PreferNoHinting);
    return cache.emplace(id, f).first->second;
}

// Keyed by the full path, so a new resource path loads the image again. A failed load is cached as
// a null image and reported as nullptr, so a missing file is not retried. An empty name caches a
// null image without a load. Pointers stay valid because std::map keeps its elements in place.
const QImage* LoadSkinImage(std::u16string_view file) {
    static std::map<std::u16string, QImage, std::less<>> cache;
    std::lock_guard<std::mutex> lock(g_imageMutex);
    std::u16string path = CPaintManagerUI::GetResourcePath() + std::u16string(file);
    auto it = cache.find(path);
    if (it == cache.end()) {
        QImage img;
        if (!file.empty() && !img.load(Qs(path))) {
            img = QImage();
        }
        it = cache.emplace(path, img).first;
    }
    return it->second.isNull() ? nullptr : &it->second;
}

void CRenderEngine::DrawText(HDC hDC, CPaintManagerUI* manager, RECT& rc, std::u16string_view text,
                             DWORD textColor, int font, UINT style) {
    QPainter* p = P(hDC);
    if (p == nullptr || text.empty() || IsRectEmpty(rc)) {
        return;
    }
    const QFont& f = ManagerFont(manager, font);
    p->setFont(f);
    p->setPen(QcOpaque(textColor));
    QString s = Qs(text);
    QRect r = Qr(rc);
    // Elides with an ellipsis only for single-line text.
    if ((style & DT_END_ELLIPSIS) != 0 && (style & DT_SINGLELINE) != 0) {
        s = QFontMetrics(f).elidedText(s, Qt::ElideRight, r.width());
    }
    p->drawText(r, QtFlags(style), s);
}

void CRenderEngine::DrawHtmlText(HDC hDC, CPaintManagerUI* manager, RECT& rc,
                                 std::u16string_view text, DWORD textColor, int font, UINT style) {
    QPainter* p = P(hDC);
    if (p == nullptr || text.empty() || IsRectEmpty(rc)) {
        return;
    }
    const QFont& f = ManagerFont(manager, font);
    auto runs = ParseMarkup(text, QcOpaque(textColor));
    // DT_SINGLELINE turns wrapping off; otherwise lines wrap at the rect's width.
    bool wrap = (style & DT_SINGLELINE) == 0;
    std::vector<Line> lines = LayoutRuns(runs, f, rc.right - rc.left, wrap);
    if ((style & DT_SINGLELINE) != 0 && lines.size() > 1) {
        // One line only: the breaks become nothing, as a one-line label would show them.
        Line joined;
        for (auto& l : lines) {
            for (auto& r : l.runs) {
                joined.runs.push_back(r);
            }
            joined.width += l.width;
        }
        lines = {joined};
    }
    QFontMetrics fm(f);
    int lineH = fm.height();
    int total = lineH * static_cast<int>(lines.size());
    int y = rc.top;
    // Places the block using every line at the base font's height. For 3 lines of 16 px in a 100
    // px rect with DT_VCENTER, drawing starts at top + 26.
    if ((style & DT_VCENTER) != 0) {
        y = rc.top + (rc.bottom - rc.top - total) / 2;
    } else if ((style & DT_BOTTOM) != 0) {
        y = rc.bottom - total;
    }
    QFont bold = f;
    bold.setBold(true);
    for (const Line& line : lines) {
        int x = rc.left;
        if ((style & DT_CENTER) != 0) {
            x = rc.left + (rc.right - rc.left - line.width) / 2;
        } else if ((style & DT_RIGHT) != 0) {
            x = rc.right - line.width;
        }
        for (const Run& r : line.runs) {
            QFont rf = r.bold ? bold : f;
            if (r.underline) {
                rf.setUnderline(true);
            }
            p->setFont(rf);
            p->setPen(r.color);
            // Each run is drawn on the baseline and advances x by its own font's width, so bold
            // pieces push later runs to the right.
            p->drawText(x, y + fm.ascent(), r.text);
            x += QFontMetrics(rf).horizontalAdvance(r.text);
        }
        y += lineH;
    }
}

void CRenderEngine::DrawHtmlText(HDC hDC, CPaintManagerUI* manager, RECT& rc,
                                 std::u16string_view text, DWORD textColor, RECT*, std::u16string*,
                                 int& linkCount, int font, UINT style) {
    // This overload reports no links and leaves the link rect and text outputs untouched.
    linkCount = 0;
    DrawHtmlText(hDC, manager, rc, text, textColor, font, style);
}

// Markup is measured with the same line breaker used for drawing, so its height is the line count
// times the base line height. Plain text wraps at width inside a tall Qt bounding box, or is
// measured as one line when width is 0 or less.
SIZE CRenderEngine::GetTextSize(CPaintManagerUI* manager, std::u16string_view text, int font,
                                int width, bool html) {
    const QFont& f = ManagerFont(manager, font);
    QFontMetrics fm(f);
    if (html) {
        auto lines = LayoutRuns(ParseMarkup(text, QColor()), f, width, width > 0);
        int w = 0;
        for (auto& l : lines) {
            w = std::max(w, l.width);
        }
        return SIZE{w, fm.height() * static_cast<int>(lines.size())};
    }
    if (width > 0) {
        QRect r = fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, Qs(text));
        return SIZE{r.width(), r.height()};
    }
    return SIZE{fm.horizontalAdvance(Qs(text)), fm.height()};
}

void CRenderEngine::DrawLine(HDC hDC, const RECT& rc, int size, DWORD penColor) {
    QPainter* p = P(hDC);
    if (p == nullptr) {
        return;
    }
    p->setPen(QPen(QcOpaque(penColor), std::max(size, 1)));
    p->drawLine(rc.left, rc.top, rc.right, rc.bottom);
}

void CRenderEngine::DrawRect(HDC hDC, const RECT& rc, int size, DWORD penColor) {
    QPainter* p = P(hDC);
    if (p == nullptr || IsRectEmpty(rc)) {
        return;
    }
    int w = std::max(size, 1);
    p->setPen(QPen(QcOpaque(penColor), w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p->setBrush(Qt::NoBrush);
    // The pen stays inside the rectangle, as the desktop's inside-frame pens did.
    qreal half = w / 2.0;
    // With a 2 px pen on (0,0,10,10), the path runs from (1,1) to (9,9), and the stroke covers 0
    // to 10.
    p->drawRect(
        QRectF(rc.left + half, rc.top + half, rc.right - rc.left - w, rc.bottom - rc.top - w));
}

void CRenderEngine::DrawRoundRect(HDC hDC, const RECT& rc, int size, int width, int height,
                                  DWORD penColor) {
    QPainter* p = P(hDC);
    if (p == nullptr) {
        return;
    }
    // Antialiasing is forced on for the curves, and the caller's setting is restored afterwards.
    bool aa = p->testRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::Antialiasing, true);
    int w = std::max(size, 1);
    p->setPen(QPen(QcOpaque(penColor), w));
    p->setBrush(Qt::NoBrush);
    qreal half = w / 2.0;
    // width and height are corner diameters, halved here into radii.
    p->drawRoundedRect(
        QRectF(rc.left + half, rc.top + half, rc.right - rc.left - w, rc.bottom - rc.top - w),
        width / 2.0, height / 2.0);
    p->setRenderHint(QPainter::Antialiasing, aa);
}

void CRenderEngine::FillRoundRect(HDC hDC, const RECT& rc, int width, int height, DWORD color) {
    QPainter* p = P(hDC);
    if (p == nullptr || IsRectEmpty(rc)) {
        return;
    }
    bool aa = p->testRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setPen(Qt::NoPen);
    p->setBrush(Qc(color));
    p->drawRoundedRect(Qr(rc), width / 2.0, height / 2.0);
    p->setRenderHint(QPainter::Antialiasing, aa);
}

void CRenderEngine::DrawColor(HDC hDC, const RECT& rc, DWORD color) {
    QPainter* p = P(hDC);
    // Colours whose top (alpha) byte is 0 are fully transparent and are skipped.
    if (p == nullptr || IsRectEmpty(rc) || (color >> 24) == 0) {
        return;
    }
    p->fillRect(Qr(rc), Qc(color));
}

void CRenderEngine::DrawGradient(HDC hDC, const RECT& rc, DWORD first, DWORD second,
                                 bool vertical) {
    QPainter* p = P(hDC);
    if (p == nullptr || IsRectEmpty(rc)) {
        return;
    }
    // A vertical gradient runs from top to bottom, otherwise from left to right.
    QLinearGradient g(rc.left, rc.top, vertical ? rc.left : rc.right,
                      vertical ? rc.bottom : rc.top);
    g.setColorAt(0, Qc(first));
    g.setColorAt(1, Qc(second));
    p->fillRect(Qr(rc), g);
}

void CRenderEngine::DrawEllipse(HDC hDC, const RECT& rc, int size, DWORD penColor) {
    QPainter* p = P(hDC);
    if (p == nullptr) {
        return;
    }
    p->setPen(QPen(QcOpaque(penColor), std::max(size, 1)));
    p->setBrush(Qt::NoBrush);
    p->drawEllipse(Qr(rc));
}

void CRenderEngine::FillEllipse(HDC hDC, const RECT& rc, DWORD color) {
    QPainter* p = P(hDC);
    if (p == nullptr) {
        return;
    }
    p->setPen(Qt::NoPen);
    p->setBrush(Qc(color));
    p->drawEllipse(QRectF(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top));
}

void CRenderEngine::FillPie(HDC hDC, const RECT& rc, float startAngle, float sweepAngle,
                            DWORD color) {
    QPainter* p = P(hDC);
    if (p == nullptr) {
        return;
    }
    p->setPen(Qt::NoPen);
    p->setBrush(Qc(color));
    // Qt counts anticlockwise in sixteenths of a degree.
    p->drawPie(QRectF(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top),
               static_cast<int>(-startAngle * 16), static_cast<int>(-sweepAngle * 16));
}

void CRenderEngine::DrawArc(HDC hDC, const RECT& rc, float startAngle, float sweepAngle, int size,
                            DWORD penColor) {
    QPainter* p = P(hDC);
    if (p == nullptr) {
        return;
    }
    p->setPen(QPen(QcOpaque(penColor), std::max(size, 1)));
    p->setBrush(Qt::NoBrush);
    // The same conversion as FillPie: angles arrive in clockwise degrees, so a start of 90 becomes
    // -1440, a quarter turn clockwise from three o'clock.
    p->drawArc(QRectF(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top),
               static_cast<int>(-startAngle * 16), static_cast<int>(-sweepAngle * 16));
}

void CRenderEngine::SetAntiAlias(HDC hDC, bool on) {
    if (QPainter* p = P(hDC)) {
        p->setRenderHint(QPainter::Antialiasing, on);
    }
}

// Each call saves the painter state and narrows the clip to its intersection with rc. clipDepth
// counts the saves, so RestoreClip ignores a call with no matching save instead of popping state
// it did not push.
void CRenderEngine::SaveClip(HDC hDC, const RECT& rc) {
    QPainter* p = P(hDC);
    if (p == nullptr) {
        return;
    }
    p->save();
    ++hDC->clipDepth;
    p->setClipRect(Qr(rc), Qt::IntersectClip);
}

void CRenderEngine::RestoreClip(HDC hDC) {
    QPainter* p = P(hDC);
    if (p == nullptr || hDC->clipDepth == 0) {
        return;
    }
    --hDC->clipDepth;
    p->restore();
}

// Returns false only when the image cannot be loaded. True means the image exists even if nothing
// was drawn, because there is no painter or dest misses rcPaint. dest offsets are relative to
// rcItem, scaled by DPI and cut at rcItem's right and bottom.
bool CRenderEngine::DrawImageString(HDC hDC, CPaintManagerUI* manager, const RECT& rcItem,
                                    const RECT& rcPaint, std::u16string_view image) {
    QPainter* p = P(hDC);
    ImageDesc desc = ParseImage(image);
    const QImage* pm = LoadSkinImage(desc.file);
    if (pm == nullptr) {
        return false;
    }
    if (p == nullptr) {
        return true;
    }
    auto scale = [manager](int v) { return manager != nullptr ? manager->Scale(v) : v; };
    RECT dest = rcItem;
    if (desc.hasDest) {
        dest = RECT{rcItem.left + scale(desc.dest.left), rcItem.top + scale(desc.dest.top),
                    rcItem.left + scale(desc.dest.right), rcItem.top + scale(desc.dest.bottom)};
        dest.right = std::min(dest.right, rcItem.right);
        dest.bottom = std::min(dest.bottom, rcItem.bottom);
    }
    RECT tmp;
    if (!IntersectRect(tmp, dest, rcPaint)) {
        return true;
    }
    QRect src = desc.hasSource ? Qr(desc.source) : pm->rect();
    // Opacity is saved and restored, so fade affects only this image.
    double opacity = p->opacity();
    if (desc.fade < 255) {
        p->setOpacity(std::max(0, desc.fade) / 255.0);
    }
    const RECT& c = desc.corner;
    QRect d = Qr(dest);
    if (c.left + c.top + c.right + c.bottom == 0) {
        p->drawImage(d, *pm, src);
    } else {
        // Nine pieces: corners keep their size, edges and middle stretch.
        int sx[4] = {src.left(), src.left() + c.left, src.right() + 1 - c.right, src.right() + 1};
        int sy[4] = {src.top(), src.top() + c.top, src.bottom() + 1 - c.bottom, src.bottom() + 1};
        // Destination corners are scaled by DPI while source corners are not, so a 4 px corner at
        // dpi 192 maps 4 source pixels onto 8. The +1 turns QRect's inclusive right and bottom
        // into exclusive edges.
        int dx[4] = {d.left(), d.left() + scale(c.left), d.right() + 1 - scale(c.right),
                     d.right() + 1};
        int dy[4] = {d.top(), d.top() + scale(c.top), d.bottom() + 1 - scale(c.bottom),
                     d.bottom() + 1};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                QRect s(sx[j], sy[i], sx[j + 1] - sx[j], sy[i + 1] - sy[i]);
                QRect t(dx[j], dy[i], dx[j + 1] - dx[j], dy[i + 1] - dy[i]);
                // Empty pieces are skipped, such as when the corners add up to more than the image
                // or the destination.
                if (s.width() > 0 && s.height() > 0 && t.width() > 0 && t.height() > 0) {
                    p->drawImage(t, *pm, s);
                }
            }
        }
    }
    p->setOpacity(opacity);
    return true;
}

// Accepts a bare name or an attribute string, and returns 0x0 for an image that cannot be loaded.
SIZE CRenderEngine::GetImageSize(std::u16string_view file) {
    const QImage* pm = LoadSkinImage(ParseImage(file).file);
    return pm != nullptr ? SIZE{pm->width(), pm->height()} : SIZE{};
}

}  // namespace ludora
