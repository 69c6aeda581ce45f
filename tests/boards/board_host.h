// A window that hosts one board the way the main window does: a list with the board's
// header, clicks and item selections forwarded to the board, its filter messages counted.
#pragma once

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "base/text.h"
#include "boards/board_base.h"
#include "ui/paint_manager.h"
#include "ui/window.h"

namespace ludora::testing {

// Points the UI resource path at the skin folder set at build time. Call it before any window is
// created so that layouts and the images they name are looked up there.
inline void UseSkinFolder() {
    CPaintManagerUI::SetResourcePath(u"" LUDORA_SKIN_DIR);
}

// The list header the main window's layout gives `listName`, or empty when it has none.
inline std::u16string MainWindowHeader(std::u16string_view listName) {
    // Reads the whole main-window layout as raw bytes. If the file cannot be opened, `layout` is
    // empty, the search below finds nothing and the result is empty.
    std::ifstream in(LUDORA_SKIN_DIR "UILudora.xml", std::ios::binary);
    const std::string layout((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    // The first place the exact `name="..."` text appears is taken as the list. The header
    // searches that follow start from there.
    const std::size_t list = layout.find("name=\"" + Utf16ToUtf8(listName) + "\"");
    if (list == std::string::npos) {
        return {};
    }
    const std::size_t begin = layout.find("<ListHeader ", list);
    const std::size_t end = layout.find("</ListHeader>", list);
    // Both tags are searched from the list onward. A closing tag found before any opening one, or
    // either tag missing, gives an empty header rather than a broken slice.
    if (begin == std::string::npos || end == std::string::npos || end < begin) {
        return {};
    }
    // The slice runs through the end of the closing tag. For example, with begin 100 and end 180
    // it takes 180 + 13 - 100 = 93 characters.
    return Utf8ToUtf16(layout.substr(begin, end + std::strlen("</ListHeader>") - begin));
}

inline std::u16string HostLayout(std::u16string_view listName, std::u16string_view title) {
    // Titles starting with basketball's name label the fourth column 让分; every other title gets
    // 盘口.
    const std::u16string handicap = title.starts_with(u"篮球") ? u"让分" : u"盘口";
    // The main window's own header, except on the handicap tabs, whose rows are tested against
    // the header below.
    std::u16string header =
        listName == u"listZQRQP" || listName == u"listLQRQP" ? u"" : MainWindowHeader(listName);
    // Also reached when the main layout has no header for this list, so every host list has
    // columns.
    if (header.empty()) {
        header =
            u"<ListHeader height=\"26\">"
            u"<ListHeaderItem text=\"时间\" width=\"64\" align=\"center\"/>"
            u"<ListHeaderItem text=\"主队\" width=\"200\"/>"
            u"<ListHeaderItem text=\"主队赔率\" width=\"90\" align=\"center\"/>"
            u"<ListHeaderItem text=\"" +
            handicap +
            u"\" width=\"120\" align=\"center\"/>"
            u"<ListHeaderItem text=\"客队\" width=\"200\"/>"
            u"<ListHeaderItem text=\"客队赔率\" width=\"90\" align=\"center\"/>"
            u"<ListHeaderItem text=\"资料\" align=\"center\"/></ListHeader>";
    }
    // `Notify` relies on the button name `btnEventsFilter`, and `Open` and `List` find the list by
    // `listName`.
    return u"<Window size=\"1100,640\"><VerticalLayout bkcolor=\"#FFF4F7FB\">"
           u"<Label text=\"体育 LUDORA\" height=\"44\" style=\"caption\" font=\"8\"/>"
           u"<HorizontalLayout height=\"32\" inset=\"12,0,12,0\" childvalign=\"vcenter\">"
           u"<Label name=\"lblYourPosition\" text=\"您现在的位置:" +
           std::u16string(title) +
           u"\" font=\"2\" textcolor=\"#FF6B7785\"/>"
           u"<Button name=\"btnEventsFilter\" text=\"赛事列表\" width=\"84\" height=\"24\" "
           u"style=\"secondary\"/></HorizontalLayout>"
           u"<List name=\"" +
           std::u16string(listName) +
           u"\" vscrollbar=\"true\" bkcolor=\"#FFFFFFFF\" bordercolor=\"#FFD3DBE5\" "
           u"bordersize=\"1\" padding=\"12,0,12,12\">" +
           header + u"</List></VerticalLayout></Window>";
}

// Hosts the board in a generated layout. It forwards the filter button to `ShowEventFilter` and
// other clicks and item selections to the board's `Notify`, and it counts filter-changed messages.
// The board is held by reference, so it must outlive the host.
class BoardHost : public WindowImplBase {
public:
    BoardHost(CPKBase& board, std::u16string listName, std::u16string title)
        : m_board(board),
          m_listName(std::move(listName)),
          m_layout(HostLayout(m_listName, title)) {}

    std::u16string GetSkinFile() override { return m_layout; }
    LPCTSTR GetWindowClassName() const override { return u"CBoardHost"; }

    // Creates the window and hands the board its owner and list.
    bool Open(std::u16string requestPath) {
        // If the window fails, the board is never set up.
        if (Create(nullptr, u"体育", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE) == nullptr) {
            return false;
        }
        BoardSetup setup;
        setup.owner = GetHWND();
        setup.manager = &m_PaintManager;
        // The list lookup can be null. `Setup` still runs, and `Open` then reports false through
        // `List()`.
        setup.controls = {m_PaintManager.FindControl(m_listName)};
        setup.requestPath = std::move(requestPath);
        m_board.Setup(setup);
        return List() != nullptr;
    }
    CListUI* List() { return static_cast<CListUI*>(m_PaintManager.FindControl(m_listName)); }

    void Notify(TNotifyUI& msg) override {
        // The filter button's click is not passed to the board's `Notify`. The base `Notify` runs
        // after every message.
        if (msg.sType == u"click" && msg.pSender != nullptr &&
            msg.pSender->GetName() == u"btnEventsFilter") {
            m_board.ShowEventFilter();
        } else if (msg.sType == u"click" || msg.sType == u"itemselect") {
            m_board.Notify(msg);
        }
        WindowImplBase::Notify(msg);
    }
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM, LPARAM, bool&) override {
        // Every custom message returns 0 and leaves the handled flag untouched. Only the
        // filter-changed one is counted.
        if (uMsg == kMsgEventFilterChanged) {
            ++filterMessages;
        }
        return 0;
    }

    // Read by tests to see how many filter-changed messages reached the window.
    int filterMessages = 0;

private:
    CPKBase& m_board;
    std::u16string m_listName;
    std::u16string m_layout;
};

}  // namespace ludora::testing
