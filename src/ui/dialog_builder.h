// Builds control trees from layout files of the skin folder (parsed once, then cached) and
// creates controls by their layout names, including the program's own registered ones.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "ui/control.h"

namespace ludora {

// Asked for every element the builder does not know (custom controls of one window).
class IDialogBuilderCallback {
public:
    virtual CControlUI* CreateControl(std::u16string_view className) = 0;

protected:
    ~IDialogBuilderCallback() = default;
};

class CControlFactory {
public:
    using CreateClass = CControlUI* (*)();
    static CControlFactory* GetInstance();
    // Makes `name` usable as an element in layouts ("CChartViewUI").
    void RegistControl(std::u16string_view name, CreateClass factory);
    // nullptr for an unknown name.
    CControlUI* CreateControl(std::u16string_view name) const;
};

class CPaintManagerUI;

class CDialogBuilder {
public:
    // Builds the tree of a layout or template file (bare name in the skin folder, or an XML
    // text starting with '<'). The type argument is accepted for the usual call shape and not
    // used. With a manager, the new tree gets it (and, for a <Window> file, the window's fonts,
    // defaults and size); with a parent container, the tree is added to it. Returns the new
    // root (owned by the parent if given, otherwise by the caller) or nullptr on error.
    CControlUI* Create(std::u16string_view xml, std::u16string_view type = {},
                       IDialogBuilderCallback* callback = nullptr,
                       CPaintManagerUI* manager = nullptr, CControlUI* parent = nullptr);
    // Why the last Create returned nullptr.
    std::u16string GetLastErrorMessage() const { return m_sError; }

    // Checks a layout without building a window: parse errors and unknown elements.
    static bool Validate(std::u16string_view file, std::u16string* error);
    // Every `name` attribute of a layout file, in order.
    static std::vector<std::u16string> ListControlNames(std::u16string_view file);
    // Drops the cache (tests that rewrite layouts).
    static void ClearCache();

private:
    std::u16string m_sError;
};

}  // namespace ludora
