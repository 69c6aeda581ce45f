// The paint manager's name index: name -> the controls that carry it, and the first of them in
// tree order, cached until the tree changes in a way that could change the answer.
#include <algorithm>
#include <vector>

#include "ui/paint_manager.h"

namespace ludora {

namespace {

// The chain from the root down to `c` (root first).
void PathFromRoot(const CControlUI* c, std::vector<const CControlUI*>& path) {
    // Clearing first lets callers reuse one buffer. The chain is collected from the leaf upwards
    // and then reversed, so path[0] is the topmost ancestor.
    path.clear();
    for (; c != nullptr; c = c->GetParent()) {
        path.push_back(c);
    }
    std::reverse(path.begin(), path.end());
}

// Whether `a` comes before `b` in tree order (a parent before its children, siblings in their
// order). Both are in the same tree.
bool Precedes(const CControlUI* a, const CControlUI* b) {
    // Thread-local buffers avoid a fresh allocation on every comparison made on one thread.
    thread_local std::vector<const CControlUI*> pa;
    thread_local std::vector<const CControlUI*> pb;
    PathFromRoot(a, pa);
    PathFromRoot(b, pb);
    size_t i = 0;
    // Advances while both chains share an ancestor; i stops at the first depth where they differ.
    while (i < pa.size() && i < pb.size() && pa[i] == pb[i]) {
        ++i;
    }
    // If one chain ran out, one control is an ancestor of the other. The same control on both
    // sides gives false.
    if (i == pa.size() || i == pb.size()) {
        return i == pa.size() && i != pb.size();  // an ancestor comes first
    }
    // Otherwise pa[i] and pb[i] are siblings under pa[i-1], and whichever the parent lists first
    // decides. If a's branch is child 2 and b's is child 0, child 0 is met first, so the result is
    // false.
    const CControlUI* parent = pa[i - 1];
    const int n = parent->GetChildCount();
    for (int k = 0; k < n; ++k) {
        const CControlUI* child = parent->GetChildAt(k);
        if (child == pa[i]) {
            return true;
        }
        if (child == pb[i]) {
            return false;
        }
    }
    return false;
}

}  // namespace

// Pre-order depth-first: a control is checked before its children, and children in index order, so
// the first match is the earliest in tree order.
CControlUI* FindControlByWalk(CControlUI* root, std::u16string_view name) {
    if (root == nullptr) {
        return nullptr;
    }
    if (root->GetName() == name) {
        return root;
    }
    const int n = root->GetChildCount();
    for (int i = 0; i < n; ++i) {
        if (CControlUI* f = FindControlByWalk(root->GetChildAt(i), name)) {
            return f;
        }
    }
    return nullptr;
}

// True only when the control belongs to this manager and its topmost ancestor is the root. A built
// but unattached subtree, or a detached one, gives false.
bool CPaintManagerUI::InTree(const CControlUI* control) const {
    if (control == nullptr || control->GetManager() != this) {
        return false;
    }
    while (control->GetParent() != nullptr) {
        control = control->GetParent();
    }
    return control == m_pRoot.get();
}

// Reuses an entry's cached first while known equals the current epoch. Otherwise a single carrier
// is checked by climbing to the root, and several carriers fall back to a full walk. The answer,
// which is null when no carrier is in the tree, is then cached for this epoch.
CControlUI* CPaintManagerUI::FindControl(std::u16string_view name) const {
    if (m_lookup == NameLookup::TreeWalk) {
        return FindControlByWalk(m_pRoot.get(), name);
    }
    auto it = m_names.find(name);
    if (it == m_names.end()) {
        return nullptr;
    }
    UINameEntry& entry = it->second;
    if (entry.known != m_nameEpoch) {
        if (entry.controls.size() == 1) {
            CControlUI* only = entry.controls.front();
            entry.first = InTree(only) ? only : nullptr;
        } else {
            // Several carry the name (template rows): the walk stops at the first row's.
            entry.first = FindControlByWalk(m_pRoot.get(), name);
        }
        entry.known = m_nameEpoch;
    }
    return entry.first;
}

// A control is in at most one entry, and a set m_pNameEntry makes a second ListName a no-op. Entry
// pointers survive later insertions because unordered_map keeps its elements in place on rehash.
// m_iNameSlot records the control's index so UnlistName needs no search. The cached first is left
// alone here.
void CPaintManagerUI::ListName(CControlUI* control, std::u16string_view name) {
    if (m_lookup == NameLookup::TreeWalk || name.empty() || control->m_pNameEntry != nullptr) {
        return;
    }
    auto it = m_names.find(name);
    if (it == m_names.end()) {
        it = m_names.emplace(std::u16string(name), UINameEntry{}).first;
    }
    UINameEntry& entry = it->second;
    control->m_pNameEntry = &entry;
    control->m_iNameSlot = entry.controls.size();
    entry.controls.push_back(control);
}

// Swap-and-pop: the last carrier moves into the leaving control's slot and takes its slot number,
// so removing slot 0 of [a,b,c] leaves [c,b] with c at slot 0. An emptied entry is erased. If the
// cache named this control, the entry is marked unknown so the next lookup recomputes it.
void CPaintManagerUI::UnlistName(CControlUI* control, std::u16string_view name) {
    UINameEntry* entry = control->m_pNameEntry;
    if (entry == nullptr) {
        return;
    }
    control->m_pNameEntry = nullptr;
    CControlUI* last = entry->controls.back();
    entry->controls[control->m_iNameSlot] = last;
    last->m_iNameSlot = control->m_iNameSlot;
    entry->controls.pop_back();
    if (entry->controls.empty()) {
        auto it = m_names.find(name);
        if (it != m_names.end() && &it->second == entry) {
            m_names.erase(it);
        }
    } else if (entry->first == control) {
        entry->known = 0;
    }
}

// Re-lists the control under the new name, then offers it to that entry's cached answer if it is
// in the tree, so the cache can stay current without a recompute.
void CPaintManagerUI::RenameControl(CControlUI* control, std::u16string_view oldName,
                                    std::u16string_view newName) {
    UnlistName(control, oldName);
    ListName(control, newName);
    if (m_lookup == NameLookup::Index && !newName.empty() && InTree(control)) {
        Offer(control);
    }
}

// Can only improve a current cached answer: the control becomes first when there is no first yet
// or when it precedes the cached one. A stale entry is left to recompute on its next lookup.
void CPaintManagerUI::Offer(CControlUI* control) {
    UINameEntry* entry = control->m_pNameEntry;
    if (entry == nullptr || entry->known != m_nameEpoch || entry->first == control) {
        return;  // not named, nothing cached, or already the answer
    }
    if (entry->first == nullptr || Precedes(control, entry->first)) {
        entry->first = control;
    }
}

// A joining subtree can only add carriers, so each control in it is offered in pre-order (children
// are pushed in reverse) instead of invalidating every cache. Nothing happens when no name is
// listed or when the subtree is not under the root.
void CPaintManagerUI::SubtreeAttached(CControlUI* control) {
    if (m_lookup == NameLookup::TreeWalk || m_names.empty() || !InTree(control)) {
        return;
    }
    std::vector<CControlUI*> stack{control};
    while (!stack.empty()) {
        CControlUI* c = stack.back();
        stack.pop_back();
        Offer(c);
        for (int i = c->GetChildCount() - 1; i >= 0; --i) {
            stack.push_back(c->GetChildAt(i));
        }
    }
}

// Moves and removals can change any answer, so advancing the epoch invalidates every cached entry
// at once. Entries recompute lazily on their next lookup.
void CPaintManagerUI::TreeRearranged() {
    ++m_nameEpoch;
}

}  // namespace ludora
