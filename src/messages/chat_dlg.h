// The customer-service chat: polls the chat endpoint every ten seconds, shows each message
// once as a speech bubble (the agent on the left, the user on the right) with the welcome
// text, and sends what the user types. Nothing here blocks the window or reports a failure:
// a failed poll is simply followed by the next one.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "ui/window.h"

namespace ludora {

class CListUI;

inline constexpr UINT_PTR kTimerChatPoll = 41229;
inline constexpr UINT kChatPollMs = 10000;
inline constexpr UINT kChatPollSoonMs = 100;  // after an accepted send
inline constexpr std::int32_t kTagChatPoll = 1227;
inline constexpr std::int32_t kTagChatSend = 1228;

// `text` with a break opportunity inside every long run of characters that has none.
std::u16string WrappableText(std::u16string_view text);

class CIM0Dlg : public WindowImplBase {
public:
    std::u16string GetSkinFile() override { return u"UIIM0.xml"; }
    LPCTSTR GetWindowClassName() const override { return u"CIM0"; }
    void Notify(TNotifyUI& msg) override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

    // A bubble on the user's side (right) or the agent's (left); false when its template
    // cannot be built.
    enum class Side { Agent, User };
    bool AddBubble(Side side, std::u16string_view time, std::u16string_view body);

    std::int32_t ReadIndex() const { return m_readIndex; }

    // Where a bubble's text needs `estimated` pixels and a line is `lineHeight` high: the text
    // height rounded up to whole lines.
    static int BubbleTextHeight(int estimated, int lineHeight);

private:
    void Poll();
    void SendTyped();
    void OnPollReply(const class Reply& reply);
    void OnSendReply(const class Reply& reply);
    void StartPollTimer(UINT ms);

    CListUI* m_list = nullptr;
    std::int32_t m_readIndex = 0;
    std::set<std::string> m_seen;  // ids shown, and "1" once the welcome text is
    // One poll at a time: a slow service must not collect a queue of them. A poll asked for
    // while one runs follows right after it.
    bool m_pollRunning = false;
    bool m_pollAgain = false;
    // One send at a time: a second click or Enter while one runs would send the text twice.
    // The text sent is kept so that an accepted send takes only it out of the edit, not what
    // the user typed meanwhile.
    bool m_sendRunning = false;
    std::u16string m_sentText;
};

}  // namespace ludora
