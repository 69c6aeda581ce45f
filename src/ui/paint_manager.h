// Owns a window's control tree: finds controls, lays out, paints, routes input, sends
// notifications, and holds the window's fonts, default attributes and DPI.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/control.h"

namespace ludora {

struct TFontInfo {
    std::u16string sFontName;
    int iSize = 12;  // pixels at 96 DPI
    bool bBold = false;
    bool bUnderline = false;
    bool bItalic = false;
};

// Every control of a manager that carries one name, in the tree or not (built and not yet
// added, or detached), and the first of them in tree order while `known` equals the index's
// current epoch.
struct UINameEntry {
    std::vector<CControlUI*> controls;
    CControlUI* first = nullptr;
    std::uint64_t known = 0;
};

// How a manager finds controls by name: through an index kept current as controls come, go
// and are renamed (every window), or by walking the tree on every lookup (kept to measure the
// index against).
enum class NameLookup { Index, TreeWalk };

class CPaintManagerUI {
public:
    explicit CPaintManagerUI(NameLookup lookup = NameLookup::Index);
    ~CPaintManagerUI();
    CPaintManagerUI(const CPaintManagerUI&) = delete;
    CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

    // The skin folder: layouts, templates and images are looked up there by bare file name.
    static void SetResourcePath(std::u16string_view path);
    static std::u16string GetResourcePath();

    HWND GetPaintWindow() const { return m_hWnd; }

    // Takes ownership of `root` (any previous tree is deleted) and gives every control this
    // manager.
    bool AttachDialog(CControlUI* root);
    CControlUI* GetRoot() const { return m_pRoot.get(); }
    // Deletes the tree now (before the window goes).
    void ReapObjects();

    // Lookup. The first control in layout order with that name; nullptr when none. Answered
    // from the name index: rows built from one template share their names, and the first
    // row's control is the one found.
    CControlUI* FindControl(std::u16string_view name) const;
    // The topmost visible, mouse-enabled control at a point of the surface.
    CControlUI* FindControl(POINT pt) const;
    CControlUI* FindSubControlByName(CControlUI* parent, std::u16string_view name) const;
    CControlUI* FindSubControlByClass(CControlUI* parent, std::u16string_view cls,
                                      int index = 0) const;
    // Every control below `parent` (itself included) whose class name is `cls`.
    std::vector<CControlUI*> FindSubControlsByClass(CControlUI* parent,
                                                    std::u16string_view cls) const;

    // DPI: sizes and fonts of the skin are given at 96 and scaled by dpi / 96.
    void SetDPI(int dpi);
    int GetDPI() const { return m_nDPI; }
    int Scale(int v) const { return m_nDPI == 96 ? v : v * m_nDPI / 96; }

    // Notifications go to every notifier, in the order they were added.
    void AddNotifier(INotifyUI* notifier);
    void RemoveNotifier(INotifyUI* notifier);
    void SendNotify(CControlUI* control, std::u16string_view type, WPARAM wParam = 0,
                    LPARAM lParam = 0);
    void SendNotify(TNotifyUI& msg);

    // Control timers (a scrolling text): UIEVENT_TIMER to the control. UI thread only.
    bool SetTimer(CControlUI* control, UINT id, UINT elapse);
    bool KillTimer(CControlUI* control, UINT id);
    void KillTimer(CControlUI* control);  // all of its timers

    // Fonts: index -1 is the default font. Each window starts with the skin's standard set
    // (see skin/README.md); a layout's <Font id=...> replaces or adds entries.
    void AddFont(int id, const TFontInfo& font);
    const TFontInfo& GetFontInfo(int id) const;
    void SetDefaultFont(const TFontInfo& font);

    // Attribute lists applied to every control of a class before its own attributes
    // (<Default name="Button" value="..."/>), and named styles (style="primary").
    void AddDefaultAttributeList(std::u16string_view controlName, std::u16string_view list);
    std::u16string GetDefaultAttributeList(std::u16string_view controlName) const;
    void AddStyle(std::u16string_view name, std::u16string_view list);
    std::u16string GetStyle(std::u16string_view name) const;

    // Window description from the layout's <Window> element.
    SIZE GetInitSize() const { return m_szInitWindowSize; }
    void SetInitSize(int cx, int cy) { m_szInitWindowSize = {cx, cy}; }
    SIZE GetMinInfo() const { return m_szMinWindow; }
    void SetMinInfo(int cx, int cy) { m_szMinWindow = {cx, cy}; }

    // Layout and painting.
    void Invalidate();
    void Invalidate(const RECT& rc);
    void NeedUpdate();
    // Lays the tree out now if anything changed (hit tests, tests and native widgets need the
    // current geometry).
    void UpdateLayout();
    SIZE GetClientSize() const;

    // Input state, for painting hot and pushed states.
    CControlUI* GetHotControl() const { return m_pEventHover; }
    CControlUI* GetPushedControl() const { return m_pEventClick; }
    // A control is going away: forget any reference to it.
    void ReapControl(CControlUI* control);
    // Native widgets are re-placed after every layout pass and scroll.
    void RegisterNative(CControlUI* control);
    void UnregisterNative(CControlUI* control);

    // Drives input the way the surface would (used by the surface, and by tests that click
    // a control without a pointer device).
    void HandleEvent(int type, POINT pt, WPARAM wParam = 0, unsigned key = 0);

    // The name index is kept current by the controls themselves: a control names itself
    // (listing), is renamed or leaves this manager (unlisting), a subtree joins the tree, or
    // controls move within it or out of it without being deleted.
    void ListName(CControlUI* control, std::u16string_view name);
    void UnlistName(CControlUI* control, std::u16string_view name);
    void RenameControl(CControlUI* control, std::u16string_view oldName,
                       std::u16string_view newName);
    void SubtreeAttached(CControlUI* control);
    void TreeRearranged();

    struct Impl;
    Impl* GetImpl() const { return m_pImpl.get(); }

    // The window binds its surface here.
    void Init(HWND hwnd, void* surface);

private:
    friend class WindowImplBase;
    friend void SyncNatives(CPaintManagerUI* manager);

    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::u16string_view s) const {
            return std::hash<std::u16string_view>{}(s);
        }
    };
    bool InTree(const CControlUI* control) const;
    void Offer(CControlUI* control);

    NameLookup m_lookup;
    // Entries stay where they are while they have controls (the controls point at theirs).
    mutable std::unordered_map<std::u16string, UINameEntry, NameHash, std::equal_to<>> m_names;
    // Moving controls within the tree or out of it forgets every cached answer at once.
    std::uint64_t m_nameEpoch = 1;
    HWND m_hWnd = nullptr;
    std::unique_ptr<Impl> m_pImpl;
    std::unique_ptr<CControlUI> m_pRoot;
    std::vector<INotifyUI*> m_aNotifiers;
    std::map<int, TFontInfo> m_fonts;
    TFontInfo m_defaultFont;
    std::map<std::u16string, std::u16string, std::less<>> m_defaultAttrs;
    std::map<std::u16string, std::u16string, std::less<>> m_styles;
    std::vector<CControlUI*> m_natives;
    CControlUI* m_pEventHover = nullptr;
    CControlUI* m_pEventClick = nullptr;
    SIZE m_szInitWindowSize{600, 400};
    SIZE m_szMinWindow;
    int m_nDPI = 96;
    bool m_bUpdateNeeded = true;
};

// The lookup by walking the tree from `root` (the first control in tree order with that name),
// as FindControl answered before the index; for measurements and cross-checks.
CControlUI* FindControlByWalk(CControlUI* root, std::u16string_view name);

}  // namespace ludora
