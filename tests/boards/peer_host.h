// A window that hosts the peer board the way the main window's peer page does: the tree with
// the open-market button, the offers list and the no-data label; clicks and item selections
// go to the board.
#pragma once

#include <string>

#include "boards/peer_board.h"
#include "ui/window.h"

namespace ludora::testing {

// The peer page of the main window: the tree, the offers list and the no-data label.
class PeerHost : public WindowImplBase {
public:
    // Holds the board by reference and does not own it, so the board must outlive the host because
    // Open and Notify both forward to it.
    explicit PeerHost(CPKWSP& board) : m_board(board) {}
    // The skin is inline XML; Open looks up listWSP, treeViewWSP and lblWSPNoData by name, so
    // renaming any of them here leaves the board's pointers null and Open returning false.
    std::u16string GetSkinFile() override {
        return u"<Window size=\"1000,560\"><VerticalLayout bkcolor=\"#FFF4F7FB\">"
               u"<Label text=\"体育 LUDORA\" height=\"44\" style=\"caption\" font=\"8\"/>"
               u"<Label text=\"您现在的位置:对赌万事盘\" height=\"32\" textpadding=\"12,0,0,0\" "
               u"font=\"2\" textcolor=\"#FF6B7785\"/>"
               u"<HorizontalLayout childpadding=\"10\" inset=\"14,0,14,10\">"
               u"<VerticalLayout width=\"300\" bkcolor=\"#FFFFFFFF\" bordercolor=\"#FFD3DBE5\" "
               u"bordersize=\"1\" inset=\"1,1,1,1\">"
               u"<Label text=\"玩法 / 赛事\" height=\"30\" style=\"section\"/>"
               u"<TreeView name=\"treeViewWSP\" vscrollbar=\"true\" style=\"treeview_style\"/>"
               u"<HorizontalLayout height=\"44\" inset=\"10,8,10,8\">"
               u"<Button name=\"btnOpenWSP\" text=\"我要开盘\" style=\"primary\"/>"
               u"</HorizontalLayout></VerticalLayout>"
               u"<VerticalLayout>"
               u"<List name=\"listWSP\" bkcolor=\"#FFFFFFFF\" bordercolor=\"#FFD3DBE5\" "
               u"bordersize=\"1\" vscrollbar=\"true\"><ListHeader height=\"26\">"
               u"<ListHeaderItem text=\"时间\" width=\"64\" align=\"center\"/>"
               u"<ListHeaderItem text=\"庄家\" width=\"180\" textpadding=\"8,0,0,0\"/>"
               u"<ListHeaderItem text=\"赔率\" width=\"90\" align=\"right\" "
               u"textpadding=\"0,0,8,0\"/>"
               u"<ListHeaderItem text=\"庄家彩金\" width=\"130\" align=\"right\" "
               u"textpadding=\"0,0,8,0\"/>"
               u"<ListHeaderItem text=\"可投金额\" width=\"130\" align=\"right\" "
               u"textpadding=\"0,0,8,0\"/>"
               u"<ListHeaderItem text=\"\"/></ListHeader></List>"
               u"<Label name=\"lblWSPNoData\" text=\"暂无对赌盘口\" height=\"40\" align=\"center\" "
               u"visible=\"false\"/>"
               u"</VerticalLayout></HorizontalLayout></VerticalLayout></Window>";
    }
    LPCTSTR GetWindowClassName() const override { return u"CPeerHost"; }

    // The window must be created first, because FindControl needs the parsed skin. Returns false
    // when creation fails, or when after setup and init any of the board's tree, list or no-data
    // pointers is still null.
    bool Open() {
        if (Create(nullptr, u"体育", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE) == nullptr) {
            return false;
        }
        BoardSetup setup;
        setup.owner = GetHWND();
        setup.manager = &m_PaintManager;
        // The controls go in as list, tree, then no-data label, and Setup receives them in that
        // order, so this order must stay in step with what CPKWSP::Setup reads.
        for (const char16_t* name : {u"listWSP", u"treeViewWSP", u"lblWSPNoData"}) {
            setup.controls.push_back(m_PaintManager.FindControl(name));
        }
        m_board.Setup(setup);
        // The board gets a windowinit notification sent by hand. The pointer check below runs
        // after it, so it sees whatever the board set during Setup or during init.
        TNotifyUI init;
        init.sType = u"windowinit";
        m_board.Notify(init);
        return m_board.m_pTree != nullptr && m_board.m_pList != nullptr &&
               m_board.m_pNoData != nullptr;
    }
    // Only click and itemselect messages are forwarded to the board. Every message, forwarded or
    // not, still reaches the base class afterwards.
    void Notify(TNotifyUI& msg) override {
        if (msg.sType == u"click" || msg.sType == u"itemselect") {
            m_board.Notify(msg);
        }
        WindowImplBase::Notify(msg);
    }

private:
    // Owned by whoever built the board, not by this window.
    CPKWSP& m_board;
};

}  // namespace ludora::testing
