/*
 * Implements the paint manager's non-name duties: it owns the root control, lays the tree out
 * lazily, hit-tests and routes mouse input, fans notifications out and drives control timers
 * through one hidden Qt object. NeedUpdate only raises a flag and posts a LayoutRequest to the
 * surface. UpdateLayout does the real work later, and FindControl(POINT) and HandleEvent call it
 * first so hit tests see current geometry. Timers live in Impl's list, each pairing a control and
 * its own id with a Qt timer id that TimerHost maps back on every tick. ReapObjects and
 * ReapControl clear the hover, pushed and timer state that would otherwise point at deleted
 * controls.
 */
#include "ui/paint_manager.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimerEvent>
#include <algorithm>
#include <mutex>

#include "ui/container.h"
#include "ui/ui_private.h"

namespace ludora {

namespace {

// Guards g_resourcePath, which is process-wide and shared by every manager; LoadSkinImage reads it
// through GetResourcePath while it holds the image mutex.
std::mutex g_pathMutex;
// Kept ending in '/' when non-empty, so callers can append bare file names; when empty, file names
// are used as given.
std::u16string g_resourcePath;

// Styles every window knows, so that layouts name a role instead of repeating its colours.
const std::map<std::u16string, std::u16string, std::less<>>& BuiltinStyles() {
    // Built once on the first call as a function-local static. GetStyle falls back here only when
    // m_styles has no entry of that name, so an AddStyle with the same name overrides a built-in
    // style.
    static const std::map<std::u16string, std::u16string, std::less<>> styles = {
        {u"primary",
         u"bkcolor='#FFF08C00' hotbkcolor='#FFF59A1C' pushedbkcolor='#FFD97A00' "
         u"textcolor='#FFFFFFFF' hottextcolor='#FFFFFFFF' bordersize='0' font='1' "
         u"borderround='4,4' align='center'"},
        {u"secondary",
         u"bkcolor='#FFFFFFFF' hotbkcolor='#FFF4F7FB' pushedbkcolor='#FFE6ECF3' "
         u"textcolor='#FF1F2933' bordercolor='#FFB9C7D8' hotbordercolor='#FF8FA5BF' "
         u"bordersize='1' borderround='4,4' align='center'"},
        {u"odds",
         u"bkcolor='#FFFFFFFF' hotbkcolor='#FFFFF8EC' pushedbkcolor='#FFFFE3B3' "
         u"textcolor='#FF0B4F9C' font='1' bordercolor='#FFB9C7D8' hotbordercolor='#FFF08C00' "
         u"bordersize='1' borderround='3,3' align='center'"},
        {u"link",
         u"textcolor='#FF0B4F9C' hottextcolor='#FFF08C00' font='7' align='center' "
         u"bkcolor='#00000000'"},
        {u"headerbutton",
         u"textcolor='#FFFFFFFF' hottextcolor='#FFFFD27A' hotbkcolor='#FF1B4571' "
         u"pushedbkcolor='#FF0E2A47' bordercolor='#FF3A5F86' bordersize='1' align='center'"},
        {u"tab",
         u"textcolor='#FF12355B' hottextcolor='#FFF08C00' selectedtextcolor='#FFFFFFFF' "
         u"selectedbkcolor='#FF12355B' hotbkcolor='#FFEAF0F7' align='center' font='0'"},
        {u"treeview_style", u"textcolor='#FF1F2933' font='0'"},
        {u"section", u"bkcolor='#FF2E5A88' textcolor='#FFFFFFFF' font='1' textpadding='8,0,8,0'"},
        {u"caption", u"bkcolor='#FF12355B' textcolor='#FFFFFFFF' font='4' textpadding='16,0,0,0'"},
    };
    return styles;
}

// Every standard font uses one family. Sizes are pixels at 96 DPI and are scaled later by
// ManagerFont.
TFontInfo StandardFont(int size, bool bold, bool underline = false) {
    TFontInfo f;
    f.sFontName = u"Noto Sans CJK SC";
    f.iSize = size;
    f.bBold = bold;
    f.bUnderline = underline;
    return f;
}

// Receives the Qt timers of control timers and hands them to their control.
class TimerHost : public QObject {
public:
    explicit TimerHost(CPaintManagerUI* manager) : m_manager(manager) {}

protected:
    // Looks the firing Qt timer up by its Qt id and delivers UIEVENT_TIMER with the control's own
    // id in wParam. It returns right after DoEvent because the handler may call SetTimer or
    // KillTimer, which change the vector being iterated. An id no longer in the list, for a timer
    // already killed, is ignored.
    void timerEvent(QTimerEvent* e) override {
        auto* impl = m_manager->GetImpl();
        for (const auto& t : impl->timers) {
            if (t.qtId == e->timerId()) {
                TEventUI ev;
                ev.Type = UIEVENT_TIMER;
                ev.pSender = t.control;
                ev.wParam = t.id;
                t.control->DoEvent(ev);
                return;
            }
        }
    }

private:
    // Not owned. The manager deletes this host in its destructor.
    CPaintManagerUI* m_manager;
};

// Pre-order depth-first walk, so matches come parent before children and siblings in child order;
// FindSubControlByClass's index counts in this order.
void CollectByClass(CControlUI* c, std::u16string_view cls, std::vector<CControlUI*>& out) {
    if (c == nullptr) {
        return;
    }
    if (cls == c->GetClass()) {
        out.push_back(c);
    }
    int n = c->GetChildCount();
    for (int i = 0; i < n; ++i) {
        CollectByClass(c->GetChildAt(i), cls, out);
    }
}

// Returns the deepest visible control under pt, trying children from last to first so the one
// painted on top wins. An invisible control, or a point outside its rect, excludes its whole
// subtree. A container's scrollbar area claims the point before its children do. A control that is
// not mouse-enabled returns nullptr, so the point falls through to its earlier siblings and then
// to its parent.
CControlUI* HitTest(CControlUI* c, POINT pt) {
    if (c == nullptr || !c->IsVisible() || !PtInRect(c->GetPos(), pt)) {
        return nullptr;
    }
    if (auto* cont = dynamic_cast<CContainerUI*>(c)) {
        if (cont->HasScrollBar() && PtInRect(cont->GetScrollBarRect(), pt)) {
            return c;
        }
    }
    int n = c->GetChildCount();
    for (int i = n - 1; i >= 0; --i) {
        if (CControlUI* f = HitTest(c->GetChildAt(i), pt)) {
            return f;
        }
    }
    return c->IsMouseEnabled() ? c : nullptr;
}

// A hover change repaints the whole row, whose background shows the hot state.
void InvalidateHot(CControlUI* c) {
    if (c == nullptr) {
        return;
    }
    // Only the nearest ancestor-or-self exposing the ListItem interface is repainted as a row.
    // Controls outside any list item repaint just themselves below.
    for (CControlUI* p = c; p != nullptr; p = p->GetParent()) {
        if (p->GetInterface(u"ListItem") != nullptr) {
            p->Invalidate();
            break;
        }
    }
    c->Invalidate();
}

}  // namespace

// Fills font ids 0 to 8 with the standard set; GetFontInfo sends ids with no entry to
// m_defaultFont. For example, id 4 is 16 px bold, which the built-in caption style uses through
// font='4'.
CPaintManagerUI::CPaintManagerUI(NameLookup lookup)
    : m_lookup(lookup), m_pImpl(std::make_unique<Impl>()) {
    m_defaultFont = StandardFont(12, false);
    m_fonts[0] = StandardFont(12, false);
    m_fonts[1] = StandardFont(12, true);
    m_fonts[2] = StandardFont(13, false);
    m_fonts[3] = StandardFont(13, true);
    m_fonts[4] = StandardFont(16, true);
    m_fonts[5] = StandardFont(11, false);
    m_fonts[6] = StandardFont(14, true);
    m_fonts[7] = StandardFont(12, false, true);
    m_fonts[8] = StandardFont(22, true);
    // Owned raw and deleted in the destructor, after ReapObjects has stopped its timers.
    m_pImpl->timerHost = new TimerHost(this);
}

CPaintManagerUI::~CPaintManagerUI() {
    // Stops every Qt timer through the host and deletes the tree before the host itself is
    // deleted. In the reverse order, killTimer would run on a deleted object.
    ReapObjects();
    delete m_pImpl->timerHost;
}

// Appends '/' when it is missing: u"skin" becomes u"skin/", so LoadSkinImage's path plus file
// gives u"skin/logo.png". An empty path stays empty.
void CPaintManagerUI::SetResourcePath(std::u16string_view path) {
    std::lock_guard<std::mutex> lock(g_pathMutex);
    g_resourcePath = path;
    if (!g_resourcePath.empty() && g_resourcePath.back() != u'/') {
        g_resourcePath.push_back(u'/');
    }
}

std::u16string CPaintManagerUI::GetResourcePath() {
    std::lock_guard<std::mutex> lock(g_pathMutex);
    return g_resourcePath;
}

// surface must be a QWidget or null. It is used for update(), tooltips and layout posts; until it
// is set, GetClientSize answers from the scaled initial size.
void CPaintManagerUI::Init(HWND hwnd, void* surface) {
    m_hWnd = hwnd;
    m_pImpl->surface = static_cast<QWidget*>(surface);
}

// ReapObjects first deletes any old tree and clears timers, hover and pushed state; then m_pRoot
// takes the new root. TreeRearranged bumps the name epoch, so every cached FindControl answer is
// recomputed against the new tree, and NeedUpdate requests the first layout. Returns false only
// for a null root, which leaves the manager empty.
bool CPaintManagerUI::AttachDialog(CControlUI* root) {
    ReapObjects();
    m_pRoot.reset(root);
    if (root != nullptr) {
        root->SetManager(this, nullptr, true);
    }
    TreeRearranged();
    NeedUpdate();
    return root != nullptr;
}

// Timers are stopped before m_pRoot.reset deletes the controls, so no tick targets a deleted
// control. Hover and pushed are cleared because they point into the deleted tree.
void CPaintManagerUI::ReapObjects() {
    for (const auto& t : m_pImpl->timers) {
        m_pImpl->timerHost->killTimer(t.qtId);
    }
    m_pImpl->timers.clear();
    m_pRoot.reset();
    m_pEventHover = nullptr;
    m_pEventClick = nullptr;
}

// Lays out first if a layout is pending, so the hit test sees current positions. The const_cast is
// needed because layout changes the tree while the lookup is const.
CControlUI* CPaintManagerUI::FindControl(POINT pt) const {
    const_cast<CPaintManagerUI*>(this)->UpdateLayout();
    return HitTest(m_pRoot.get(), pt);
}

// A null parent or the root goes through FindControl (index or walk, per m_lookup). Any other
// parent is searched by walking its subtree in pre-order, so the parent itself matches first.
CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* parent,
                                                  std::u16string_view name) const {
    if (parent == nullptr || parent == m_pRoot.get()) {
        return FindControl(name);
    }
    return FindControlByWalk(parent, name);
}

// Collects every match on each call. An out-of-range index, including a negative one, gives
// nullptr; index 1 is the second match in pre-order.
CControlUI* CPaintManagerUI::FindSubControlByClass(CControlUI* parent, std::u16string_view cls,
                                                   int index) const {
    auto all = FindSubControlsByClass(parent, cls);
    return index >= 0 && index < static_cast<int>(all.size()) ? all[index] : nullptr;
}

std::vector<CControlUI*> CPaintManagerUI::FindSubControlsByClass(CControlUI* parent,
                                                                 std::u16string_view cls) const {
    std::vector<CControlUI*> out;
    // A null parent means the whole tree.
    CollectByClass(parent != nullptr ? parent : m_pRoot.get(), cls, out);
    return out;
}

// Ignores non-positive or unchanged values. Clearing the font cache makes ManagerFont rebuild its
// QFonts at the new scale: a 12 px font at dpi 144 becomes 12*144/96 = 18 px.
void CPaintManagerUI::SetDPI(int dpi) {
    if (dpi <= 0 || dpi == m_nDPI) {
        return;
    }
    m_nDPI = dpi;
    m_pImpl->fontCache.clear();
    // Every fixed size scales: lay the whole tree out again.
    std::vector<CControlUI*> stack{m_pRoot.get()};
    // Uses an explicit stack instead of recursion to mark every control for update; null children
    // are skipped.
    while (!stack.empty()) {
        CControlUI* c = stack.back();
        stack.pop_back();
        if (c == nullptr) {
            continue;
        }
        c->NeedUpdate();
        for (int i = 0; i < c->GetChildCount(); ++i) {
            stack.push_back(c->GetChildAt(i));
        }
    }
    // Finally raises the manager's own flag, which posts one layout request to the surface.
    NeedUpdate();
}

void CPaintManagerUI::AddNotifier(INotifyUI* notifier) {
    // Adding the same notifier twice is a no-op, so it is called once per message.
    if (std::find(m_aNotifiers.begin(), m_aNotifiers.end(), notifier) == m_aNotifiers.end()) {
        m_aNotifiers.push_back(notifier);
    }
}

// Removes every occurrence; a notifier that is not registered is ignored.
void CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) {
    m_aNotifiers.erase(std::remove(m_aNotifiers.begin(), m_aNotifiers.end(), notifier),
                       m_aNotifiers.end());
}

void CPaintManagerUI::SendNotify(CControlUI* control, std::u16string_view type, WPARAM wParam,
                                 LPARAM lParam) {
    TNotifyUI msg;
    msg.sType = type;
    msg.pSender = control;
    msg.wParam = wParam;
    msg.lParam = lParam;
    SendNotify(msg);
}

void CPaintManagerUI::SendNotify(TNotifyUI& msg) {
    // A notifier may remove itself (a window closing); walk a copy.
    auto notifiers = m_aNotifiers;
    // A notifier in the snapshot is called only if it is still registered, so one removed by an
    // earlier notifier in the same dispatch is skipped. A notifier added during dispatch first
    // receives the next message.
    for (INotifyUI* n : notifiers) {
        if (std::find(m_aNotifiers.begin(), m_aNotifiers.end(), n) != m_aNotifiers.end()) {
            GuardHandler([&] { n->Notify(msg); });
        }
    }
}

// Replaces any timer with the same control and id, so re-arming changes the period instead of
// adding a second timer. An elapse of 0 becomes 1 ms. Returns false for a null control or when
// startTimer returns 0, Qt's value for a timer it could not start.
bool CPaintManagerUI::SetTimer(CControlUI* control, UINT id, UINT elapse) {
    if (control == nullptr) {
        return false;
    }
    KillTimer(control, id);
    int qtId = m_pImpl->timerHost->startTimer(static_cast<int>(std::max<UINT>(elapse, 1)));
    if (qtId == 0) {
        return false;
    }
    m_pImpl->timers.push_back({control, id, qtId});
    return true;
}

// Erases only the first match and returns at once, since erase invalidates the iterator. Returns
// false when there is no such timer.
bool CPaintManagerUI::KillTimer(CControlUI* control, UINT id) {
    auto& timers = m_pImpl->timers;
    for (auto it = timers.begin(); it != timers.end(); ++it) {
        if (it->control == control && it->id == id) {
            m_pImpl->timerHost->killTimer(it->qtId);
            timers.erase(it);
            return true;
        }
    }
    return false;
}

// Removes every timer of the control, advancing with the iterator that erase returns.
void CPaintManagerUI::KillTimer(CControlUI* control) {
    auto& timers = m_pImpl->timers;
    for (auto it = timers.begin(); it != timers.end();) {
        if (it->control == control) {
            m_pImpl->timerHost->killTimer(it->qtId);
            it = timers.erase(it);
        } else {
            ++it;
        }
    }
}

// Drops only this id's cached QFont, so the next ManagerFont call rebuilds it; other ids keep
// their cache entries.
void CPaintManagerUI::AddFont(int id, const TFontInfo& font) {
    m_fonts[id] = font;
    m_pImpl->fontCache.erase(id);
}

// Ids with no entry fall back to the default font; -1 does too unless it was added.
const TFontInfo& CPaintManagerUI::GetFontInfo(int id) const {
    auto it = m_fonts.find(id);
    return it != m_fonts.end() ? it->second : m_defaultFont;
}

// Clears the whole cache because every id without an entry of its own resolves to the default
// font.
void CPaintManagerUI::SetDefaultFont(const TFontInfo& font) {
    m_defaultFont = font;
    m_pImpl->fontCache.clear();
}

void CPaintManagerUI::AddDefaultAttributeList(std::u16string_view controlName,
                                              std::u16string_view list) {
    // A later call for the same control name replaces the earlier list.
    m_defaultAttrs[std::u16string(controlName)] = std::u16string(list);
}

std::u16string CPaintManagerUI::GetDefaultAttributeList(std::u16string_view controlName) const {
    auto it = m_defaultAttrs.find(controlName);
    return it != m_defaultAttrs.end() ? it->second : std::u16string();
}

void CPaintManagerUI::AddStyle(std::u16string_view name, std::u16string_view list) {
    m_styles[std::u16string(name)] = std::u16string(list);
}

// Manager styles win over built-in ones; an unknown name gives an empty list.
std::u16string CPaintManagerUI::GetStyle(std::u16string_view name) const {
    auto it = m_styles.find(name);
    if (it != m_styles.end()) {
        return it->second;
    }
    auto b = BuiltinStyles().find(name);
    return b != BuiltinStyles().end() ? b->second : std::u16string();
}

void CPaintManagerUI::Invalidate() {
    if (m_pImpl->surface) {
        m_pImpl->surface->update();
    }
}

// An empty rect would repaint nothing, so it is skipped.
void CPaintManagerUI::Invalidate(const RECT& rc) {
    if (m_pImpl->surface && !IsRectEmpty(rc)) {
        m_pImpl->surface->update(Qr(rc));
    }
}

// Coalesces requests: while a layout is pending, further calls post nothing, so any number of
// changes before the event loop runs cost one LayoutRequest. UpdateLayout clears the flag.
void CPaintManagerUI::NeedUpdate() {
    if (m_bUpdateNeeded) {
        return;
    }
    m_bUpdateNeeded = true;
    if (m_pImpl->surface) {
        QCoreApplication::postEvent(m_pImpl->surface, new QEvent(QEvent::LayoutRequest));
        m_pImpl->surface->update();
    }
}

// Gives the live surface size when a surface is bound. Otherwise it gives the initial size scaled
// by DPI: 600x400 at dpi 120 gives 750x500.
SIZE CPaintManagerUI::GetClientSize() const {
    if (m_pImpl->surface) {
        return SIZE{m_pImpl->surface->width(), m_pImpl->surface->height()};
    }
    return SIZE{Scale(m_szInitWindowSize.cx), Scale(m_szInitWindowSize.cy)};
}

// Runs only when the flag is set and a root exists, and never re-entrantly: inLayout blocks a
// nested call coming from SetPos. The flag is cleared before SetPos, so a NeedUpdate raised during
// the pass schedules another pass instead of being lost. Native widgets are re-placed only after
// the pass, once positions are final.
void CPaintManagerUI::UpdateLayout() {
    if (!m_bUpdateNeeded || m_pRoot == nullptr || m_pImpl->inLayout) {
        return;
    }
    m_pImpl->inLayout = true;
    m_bUpdateNeeded = false;
    SIZE sz = GetClientSize();
    m_pRoot->SetPos(RECT{0, 0, sz.cx, sz.cy}, false);
    m_pImpl->inLayout = false;
    SyncNatives(this);
    Invalidate();
}

// Clears the hover and pushed pointers, the control's timers and its native registration, so none
// of them points at the control once it is deleted.
void CPaintManagerUI::ReapControl(CControlUI* control) {
    if (m_pEventHover == control) {
        m_pEventHover = nullptr;
    }
    if (m_pEventClick == control) {
        m_pEventClick = nullptr;
    }
    KillTimer(control);
    UnregisterNative(control);
}

// Registering twice is a no-op.
void CPaintManagerUI::RegisterNative(CControlUI* control) {
    if (std::find(m_natives.begin(), m_natives.end(), control) == m_natives.end()) {
        m_natives.push_back(control);
    }
}

void CPaintManagerUI::UnregisterNative(CControlUI* control) {
    auto it = std::find(m_natives.begin(), m_natives.end(), control);
    if (it != m_natives.end()) {
        m_natives.erase(it);
    }
}

// Iterates a copy because SyncNative may register or unregister controls during the loop.
void SyncNatives(CPaintManagerUI* manager) {
    auto natives = manager->m_natives;
    for (CControlUI* c : natives) {
        c->SyncNative();
    }
}

// A null manager gives a null widget.
QWidget* ManagerSurface(CPaintManagerUI* manager) {
    return manager != nullptr ? manager->GetImpl()->surface.data() : nullptr;
}

// Lays out first so hit tests use current geometry, then dispatches by type. A mouse move updates
// the hover and, while a control is pushed, also goes to that control, so a drag keeps reaching it
// outside its rect. Button down or double click captures the hit control as pushed, and button up
// goes to the captured control wherever the pointer is. Right-button down is delivered but does
// not capture.
void CPaintManagerUI::HandleEvent(int type, POINT pt, WPARAM wParam, unsigned key) {
    UpdateLayout();
    TEventUI ev;
    ev.Type = type;
    ev.ptMouse = pt;
    ev.wParam = wParam;
    ev.chKey = key;
    switch (type) {
        case UIEVENT_MOUSEMOVE: {
            CControlUI* hit = HitTest(m_pRoot.get(), pt);
            if (hit != m_pEventHover) {
                CControlUI* old = m_pEventHover;
                // Updated before the leave event, so handlers and paints triggered by it already
                // see the new hot control. The old control gets MOUSELEAVE before the new one gets
                // MOUSEENTER.
                m_pEventHover = hit;
                if (old != nullptr) {
                    TEventUI leave = ev;
                    leave.Type = UIEVENT_MOUSELEAVE;
                    leave.pSender = old;
                    old->DoEvent(leave);
                    InvalidateHot(old);
                }
                if (m_pEventHover != nullptr) {
                    TEventUI enter = ev;
                    enter.Type = UIEVENT_MOUSEENTER;
                    enter.pSender = m_pEventHover;
                    m_pEventHover->DoEvent(enter);
                    InvalidateHot(m_pEventHover);
                }
                // The tooltip follows the new hover and is cleared when nothing is hovered.
                if (m_pImpl->surface) {
                    m_pImpl->surface->setToolTip(
                        m_pEventHover != nullptr ? Qs(m_pEventHover->GetToolTip()) : QString());
                }
            }
            // The pushed control also receives the plain move, with pSender set to it.
            if (m_pEventClick != nullptr) {
                ev.pSender = m_pEventClick;
                m_pEventClick->DoEvent(ev);
            }
            break;
        }
        case UIEVENT_MOUSELEAVE:
            // The pointer has left the surface, so hover is cleared before the leave event. The
            // old control's hot state is repainted only if its handler did not set a new hover.
            if (m_pEventHover != nullptr) {
                CControlUI* old = m_pEventHover;
                m_pEventHover = nullptr;
                ev.pSender = old;
                old->DoEvent(ev);
                if (m_pEventHover == nullptr) {
                    InvalidateHot(old);
                }
            }
            break;
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_DBLCLICK:
        case UIEVENT_RBUTTONDOWN: {
            CControlUI* hit = HitTest(m_pRoot.get(), pt);
            // Nothing is delivered for a miss or a disabled control, and the pushed control stays
            // as it was.
            if (hit == nullptr || !hit->IsEnabled()) {
                break;
            }
            if (type == UIEVENT_BUTTONDOWN || type == UIEVENT_DBLCLICK) {
                m_pEventClick = hit;
            }
            ev.pSender = hit;
            hit->DoEvent(ev);
            break;
        }
        case UIEVENT_BUTTONUP: {
            CControlUI* c = m_pEventClick;
            // Capture is released before delivery, so a handler that calls GetPushedControl sees
            // none.
            m_pEventClick = nullptr;
            if (c != nullptr) {
                ev.pSender = c;
                c->DoEvent(ev);
            }
            break;
        }
        case UIEVENT_SCROLLWHEEL: {
            // The wheel goes to the control under the pointer, not to the hovered one, and does
            // not capture.
            CControlUI* hit = HitTest(m_pRoot.get(), pt);
            if (hit != nullptr) {
                ev.pSender = hit;
                hit->DoEvent(ev);
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace ludora
