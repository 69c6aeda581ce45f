/*
 * Turns layout XML, given inline or read from files under the resource path, into trees of
 * controls. Load parses each source once into Node trees and caches the result, failures included,
 * under a mutex. Create applies a Window root's fonts, defaults and styles to the paint manager
 * and then builds from the first control element. Build makes each control by tag, applies the
 * manager's defaults and then the element's attributes, and recurses into children and Includes.
 * Validate and ListControlNames walk the same cached trees without building anything.
 */
#include "ui/dialog_builder.h"

#include <QFile>
#include <QXmlStreamReader>
#include <map>
#include <memory>
#include <mutex>

#include "ui/container.h"
#include "ui/controls.h"
#include "ui/list.h"
#include "ui/native_controls.h"
#include "ui/paint_manager.h"
#include "ui/ui_private.h"

namespace ludora {

namespace {

// A parsed layout element. Files are parsed once; building a row walks these.
struct Node {
    std::u16string tag;
    std::vector<std::pair<std::u16string, std::u16string>> attrs;
    std::vector<Node> children;
    // Searches linearly and returns the first match, so a duplicated attribute name yields its
    // first value; returns nullptr when the name is absent.
    const std::u16string* Attr(std::u16string_view name) const {
        for (const auto& a : attrs) {
            if (a.first == name) {
                return &a.second;
            }
        }
        return nullptr;
    }
};

// Either root is set and error is empty, or root is null and error says why; the shared const root
// lets every copy taken from the cache share one tree.
struct Parsed {
    std::shared_ptr<const Node> root;
    std::u16string error;
};

std::mutex g_cacheMutex;
std::map<std::u16string, Parsed, std::less<>>& Cache() {
    static std::map<std::u16string, Parsed, std::less<>> cache;
    return cache;
}

std::mutex g_factoryMutex;
// The transparent std::less<> comparator lets CreateControl look up a u16string_view key without
// building a string.
std::map<std::u16string, CControlFactory::CreateClass, std::less<>>& Registered() {
    static std::map<std::u16string, CControlFactory::CreateClass, std::less<>> map;
    return map;
}

// Gives each built-in tag a plain function pointer of the factory's CreateClass type.
template <class T>
CControlUI* Make() {
    return new T;
}

const std::map<std::u16string, CControlFactory::CreateClass, std::less<>>& Builtins() {
    // CreateByTag and ValidateNode check this fixed map before the registered factory, so a
    // registered name that equals a built-in tag is never used by them. The TreeNode lambda
    // captures nothing, so it converts to the same function-pointer type.
    static const std::map<std::u16string, CControlFactory::CreateClass, std::less<>> map = {
        {u"Control", &Make<CControlUI>},
        {u"Container", &Make<CContainerUI>},
        {u"VerticalLayout", &Make<CVerticalLayoutUI>},
        {u"HorizontalLayout", &Make<CHorizontalLayoutUI>},
        {u"TileLayout", &Make<CTileLayoutUI>},
        {u"TabLayout", &Make<CTabLayoutUI>},
        {u"Label", &Make<CLabelUI>},
        {u"Text", &Make<CTextUI>},
        {u"Button", &Make<CButtonUI>},
        {u"Option", &Make<COptionUI>},
        {u"CheckBox", &Make<CCheckBoxUI>},
        {u"Progress", &Make<CProgressUI>},
        {u"Edit", &Make<CEditUI>},
        {u"RichEdit", &Make<CRichEditUI>},
        {u"Combo", &Make<CComboUI>},
        {u"ListLabelElement", &Make<CListLabelElementUI>},
        {u"DateTime", &Make<CDateTimeUI>},
        {u"List", &Make<CListUI>},
        {u"ListHeader", &Make<CListHeaderUI>},
        {u"ListHeaderItem", &Make<CListHeaderItemUI>},
        {u"ListTextElement", &Make<CListTextElementUI>},
        {u"ListContainerElement", &Make<CListContainerElementUI>},
        {u"TreeView", &Make<CTreeViewUI>},
        {u"TreeNode", [] { return static_cast<CControlUI*>(new CTreeNodeUI); }},
        {u"RollText", &Make<CRollTextUI>},
        {u"WebBrowser", &Make<CWebBrowserUI>},
    };
    return map;
}

// These tags configure the window or pull in other files instead of making controls; Create skips
// them when choosing the root, and ValidateNode needs no factory for them.
bool IsStructural(std::u16string_view tag) {
    return tag == u"Window" || tag == u"Font" || tag == u"Default" || tag == u"Style" ||
           tag == u"Image" || tag == u"Include";
}

// Open elements wait on a stack; when one closes it moves into its parent's children, or becomes
// the root once the stack is empty.
Parsed ParseText(const QString& text, const std::u16string& where) {
    QXmlStreamReader xml(text);
    Parsed out;
    std::vector<Node> stack;
    std::unique_ptr<Node> root;
    while (!xml.atEnd()) {
        auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            Node n;
            n.tag = Us(xml.name().toString());
            for (const auto& a : xml.attributes()) {
                n.attrs.emplace_back(Us(a.name().toString()), Us(a.value().toString()));
            }
            stack.push_back(std::move(n));
            // Up to 64 open elements are accepted, and the 65th nested one fails the whole parse.
            if (stack.size() > 64) {
                out.error = where + u": elements nested too deeply";
                return out;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            Node n = std::move(stack.back());
            stack.pop_back();
            if (stack.empty()) {
                root = std::make_unique<Node>(std::move(n));
            } else {
                stack.back().children.push_back(std::move(n));
            }
        }
    }
    if (xml.hasError()) {
        // The reader's message comes with its line number, so a broken file can be found.
        out.error = where + u": " + Us(xml.errorString()) + u" (line " +
                    Us(QString::number(xml.lineNumber())) + u")";
        return out;
    }
    if (!root) {
        out.error = where + u": no element";
        return out;
    }
    // Releasing into a shared_ptr to const keeps the cached tree immutable while callers hold
    // copies of it.
    out.root = std::shared_ptr<const Node>(root.release());
    return out;
}

Parsed Load(std::u16string_view xml) {
    // Text starting with '<' is parsed as inline XML; anything else is a path relative to the
    // resource path.
    bool inlineText = !xml.empty() && xml.front() == u'<';
    // Layout text given inline is cached under itself, files under their path.
    std::u16string path =
        inlineText ? std::u16string(xml) : CPaintManagerUI::GetResourcePath() + std::u16string(xml);
    {
        std::lock_guard<std::mutex> lock(g_cacheMutex);
        auto it = Cache().find(path);
        if (it != Cache().end()) {
            return it->second;
        }
    }
    // The QFile is built even for inline text but is opened only on the file branch.
    QFile f(Qs(path));
    Parsed p;
    if (inlineText) {
        p = ParseText(Qs(xml), u"(text)");
    } else if (!f.open(QIODevice::ReadOnly)) {
        p.error = std::u16string(xml) + u": cannot open " + path;
    } else if (f.size() > 4 * 1024 * 1024) {
        p.error = std::u16string(xml) + u": file too large";
    } else {
        p = ParseText(QString::fromUtf8(f.readAll()), std::u16string(xml));
    }
    // The lock is not held while reading and parsing, so two threads loading the same new source
    // can both parse it, and the later store replaces the earlier one.
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    // Failures are stored as well, so a missing file keeps reporting its error until ClearCache
    // runs.
    Cache()[path] = p;
    return p;
}

// The error field keeps the reason for the first failure, and includeDepth counts the Include
// levels currently being built.
struct BuildContext {
    IDialogBuilderCallback* callback;
    CPaintManagerUI* manager;
    std::u16string error;
    int includeDepth = 0;
};

// Built-in tags are tried first, then the registered factory, then the caller's callback; nullptr
// means the tag is unknown to all three.
CControlUI* CreateByTag(std::u16string_view tag, IDialogBuilderCallback* callback) {
    auto b = Builtins().find(tag);
    if (b != Builtins().end()) {
        return b->second();
    }
    if (CControlUI* c = CControlFactory::GetInstance()->CreateControl(tag)) {
        return c;
    }
    return callback != nullptr ? callback->CreateControl(tag) : nullptr;
}

CControlUI* Build(const Node& node, BuildContext& ctx);

bool BuildChildren(const Node& node, CControlUI* control, BuildContext& ctx) {
    for (const Node& child : node.children) {
        if (child.tag == u"Include") {
            const std::u16string* src = child.Attr(u"source");
            // The check runs before the increment, so nine nested levels of Include build and the
            // tenth fails.
            if (src == nullptr || ctx.includeDepth > 8) {
                ctx.error = u"Include without source or nested too deeply";
                return false;
            }
            Parsed inc = Load(*src);
            if (!inc.root) {
                ctx.error = inc.error;
                return false;
            }
            ++ctx.includeDepth;
            CControlUI* c = Build(*inc.root, ctx);
            // The depth is decremented even when the build failed, so it stays balanced for later
            // siblings.
            --ctx.includeDepth;
            if (c == nullptr) {
                return false;
            }
            // The included root becomes a single child of this control, which must expose
            // "Container" and accept Add; until Add succeeds this code owns the child and deletes
            // it on failure.
            auto* cont = static_cast<CContainerUI*>(control->GetInterface(u"Container"));
            if (cont == nullptr || !cont->Add(c)) {
                delete c;
                ctx.error = u"Include inside a control that takes no children";
                return false;
            }
            // The Include element is never built as a control itself.
            continue;
        }
        CControlUI* c = Build(child, ctx);
        if (c == nullptr) {
            return false;
        }
        auto* cont = static_cast<CContainerUI*>(control->GetInterface(u"Container"));
        if (cont == nullptr || !cont->Add(c)) {
            delete c;
            ctx.error = u"<" + child.tag + u"> inside <" + node.tag + u">, which takes no children";
            return false;
        }
    }
    return true;
}

CControlUI* Build(const Node& node, BuildContext& ctx) {
    CControlUI* c = CreateByTag(node.tag, ctx.callback);
    if (c == nullptr) {
        ctx.error = u"unknown element <" + node.tag + u">";
        return nullptr;
    }
    // The manager is attached first, then the tag's default attributes, then the element's own
    // attributes, so explicit attributes override the defaults.
    if (ctx.manager != nullptr) {
        c->SetManager(ctx.manager, nullptr, false);
        std::u16string defaults = ctx.manager->GetDefaultAttributeList(node.tag);
        if (!defaults.empty()) {
            c->ApplyAttributeList(defaults);
        }
    }
    for (const auto& a : node.attrs) {
        c->SetAttribute(a.first, a.second);
    }
    // Children are built after the attributes are set; if any child fails, this control is deleted
    // and ctx.error keeps the reason.
    if (!BuildChildren(node, c, ctx)) {
        delete c;
        return nullptr;
    }
    return c;
}

void ApplyWindow(const Node& window, CPaintManagerUI* manager) {
    for (const auto& a : window.attrs) {
        if (a.first == u"size") {
            // ParseSize provides both numbers, cx for the width and cy for the height.
            SIZE s = ParseSize(a.second);
            manager->SetInitSize(s.cx, s.cy);
        } else if (a.first == u"mininfo") {
            SIZE s = ParseSize(a.second);
            manager->SetMinInfo(s.cx, s.cy);
        }
    }
    for (const Node& n : window.children) {
        if (n.tag == u"Font") {
            TFontInfo f;
            const std::u16string* v;
            // A missing name falls back to "Noto Sans CJK SC" and a missing size to 12; the size
            // and the id take the cx part of ParseSize.
            f.sFontName = (v = n.Attr(u"name")) != nullptr ? *v : u"Noto Sans CJK SC";
            f.iSize = (v = n.Attr(u"size")) != nullptr ? ParseSize(*v).cx : 12;
            f.bBold = (v = n.Attr(u"bold")) != nullptr && ParseBool(*v);
            f.bUnderline = (v = n.Attr(u"underline")) != nullptr && ParseBool(*v);
            f.bItalic = (v = n.Attr(u"italic")) != nullptr && ParseBool(*v);
            int id = (v = n.Attr(u"id")) != nullptr ? ParseSize(*v).cx : -1;
            // A font without an id, or with a negative one, is not added by id but can still
            // become the default font.
            if (id >= 0) {
                manager->AddFont(id, f);
            }
            if ((v = n.Attr(u"default")) != nullptr && ParseBool(*v)) {
                manager->SetDefaultFont(f);
            }
        } else if (n.tag == u"Default") {
            const std::u16string* name = n.Attr(u"name");
            const std::u16string* value = n.Attr(u"value");
            // A Default or Style element missing either name or value is skipped without an error.
            if (name != nullptr && value != nullptr) {
                manager->AddDefaultAttributeList(*name, *value);
            }
        } else if (n.tag == u"Style") {
            const std::u16string* name = n.Attr(u"name");
            const std::u16string* value = n.Attr(u"value");
            if (name != nullptr && value != nullptr) {
                manager->AddStyle(*name, *value);
            }
        }
    }
}

// Uses the same lookups as Build, except that tags known only to a builder callback fail here; a
// registered control is created and deleted just to prove that its factory works.
bool ValidateNode(const Node& node, std::u16string* error, int depth) {
    if (!IsStructural(node.tag) && Builtins().find(node.tag) == Builtins().end()) {
        CControlUI* c = CControlFactory::GetInstance()->CreateControl(node.tag);
        if (c == nullptr) {
            if (error != nullptr) {
                *error = u"unknown element <" + node.tag + u">";
            }
            return false;
        }
        delete c;
    }
    if (node.tag == u"Include") {
        const std::u16string* src = node.Attr(u"source");
        // The depth counts element nesting within the current file, and each included file is
        // validated through Validate starting from depth 0.
        if (src == nullptr || depth > 8 || !CDialogBuilder::Validate(*src, error)) {
            if (error != nullptr && src == nullptr) {
                *error = u"Include without source";
            }
            return false;
        }
    }
    for (const Node& c : node.children) {
        if (!ValidateNode(c, error, depth + 1)) {
            return false;
        }
    }
    return true;
}

// Gathers every name attribute depth first; Include files are expanded through the cache, and any
// that fail to load are skipped without an error.
void CollectNames(const Node& node, std::vector<std::u16string>& out) {
    if (const std::u16string* n = node.Attr(u"name")) {
        out.push_back(*n);
    }
    for (const Node& c : node.children) {
        if (c.tag == u"Include") {
            if (const std::u16string* src = c.Attr(u"source")) {
                Parsed inc = Load(*src);
                if (inc.root) {
                    CollectNames(*inc.root, out);
                }
            }
        }
        // Include elements are also visited themselves after their files, so a name set on the
        // Include is listed too.
        CollectNames(c, out);
    }
}

}  // namespace

// One instance per process; the registrations are kept in the Registered map, not in the object.
CControlFactory* CControlFactory::GetInstance() {
    static CControlFactory factory;
    return &factory;
}

// Registering a name that already exists replaces its creator.
void CControlFactory::RegistControl(std::u16string_view name, CreateClass factory) {
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    Registered()[std::u16string(name)] = factory;
}

CControlUI* CControlFactory::CreateControl(std::u16string_view name) const {
    CreateClass f = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_factoryMutex);
        auto it = Registered().find(name);
        if (it != Registered().end()) {
            f = it->second;
        }
    }
    // The creator runs after the lock is released, so a creator that itself registers or creates
    // controls cannot deadlock on the non-recursive mutex.
    return f != nullptr ? f() : nullptr;
}

// The second parameter is ignored, and m_sError is reset on every call, so it describes only the
// latest attempt.
CControlUI* CDialogBuilder::Create(std::u16string_view xml, std::u16string_view,
                                   IDialogBuilderCallback* callback, CPaintManagerUI* manager,
                                   CControlUI* parent) {
    m_sError.clear();
    Parsed parsed = Load(xml);
    if (!parsed.root) {
        m_sError = parsed.error;
        return nullptr;
    }
    const Node* root = parsed.root.get();
    // Manager settings are applied only when a manager is given; only the first control element
    // under Window is built, and its later siblings are ignored.
    if (root->tag == u"Window") {
        if (manager != nullptr) {
            ApplyWindow(*root, manager);
        }
        root = nullptr;
        for (const Node& n : parsed.root->children) {
            if (!IsStructural(n.tag)) {
                root = &n;
                break;
            }
        }
        if (root == nullptr) {
            m_sError = std::u16string(xml) + u": the window has no controls";
            return nullptr;
        }
    }
    BuildContext ctx{callback, manager, {}};
    CControlUI* control = Build(*root, ctx);
    if (control == nullptr) {
        // The reason is prefixed with the source, which for inline layouts is the whole XML text.
        m_sError = std::u16string(xml) + u": " + ctx.error;
        return nullptr;
    }
    if (parent != nullptr) {
        auto* cont = static_cast<CContainerUI*>(parent->GetInterface(u"Container"));
        // If the parent cannot take the control, the whole built tree is deleted and nullptr is
        // returned.
        if (cont == nullptr || !cont->Add(control)) {
            delete control;
            m_sError = u"the parent takes no children";
            return nullptr;
        }
    }
    return control;
}

bool CDialogBuilder::Validate(std::u16string_view file, std::u16string* error) {
    Parsed parsed = Load(file);
    if (!parsed.root) {
        if (error != nullptr) {
            *error = parsed.error;
        }
        return false;
    }
    return ValidateNode(*parsed.root, error, 0);
}

// Returns an empty list when the source fails to load and reports no error.
std::vector<std::u16string> CDialogBuilder::ListControlNames(std::u16string_view file) {
    std::vector<std::u16string> out;
    Parsed parsed = Load(file);
    if (parsed.root) {
        CollectNames(*parsed.root, out);
    }
    return out;
}

void CDialogBuilder::ClearCache() {
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    // Trees already handed out stay alive through their shared_ptr; only later loads read and
    // parse the sources again.
    Cache().clear();
}

}  // namespace ludora
