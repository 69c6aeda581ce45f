// The private messages the operator sent the logged-in user: one shown at a time, with
// stepping, reload and deletion.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/window.h"

namespace ludora {

struct PrivateMessage {
    std::u16string id;
    std::u16string title;
    std::u16string body;
    std::u16string time;  // "%Y-%m-%d %H:%M:%S"
};

// The messages of a 4002 reply; false with `error` set when the reply refuses. Lines with
// fewer than four fields are passed over.
bool ReadPrivateMessages(std::u16string_view reply, std::vector<PrivateMessage>& messages,
                         std::u16string& error);

class CPrivateMessageDlg : public WindowImplBase {
public:
    std::u16string GetSkinFile() override { return u"UIPrivateMsg.xml"; }
    LPCTSTR GetWindowClassName() const override { return u"CPrivateMessageDlg"; }
    void Notify(TNotifyUI& msg) override;

    const std::vector<PrivateMessage>& Messages() const { return m_messages; }
    int CurrentIndex() const { return m_current; }

private:
    void Load();
    void Reload();
    void Show(int index);
    void Previous() { Show(m_current - 1); }
    void Next() { Show(m_current + 1); }
    void DeleteCurrent();
    void ClearShown();

    std::vector<PrivateMessage> m_messages;
    int m_current = -1;
};

}  // namespace ludora
