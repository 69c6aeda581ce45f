/*
 * Drives the chat window. Poll and SendTyped each send a form body in the background, and their
 * replies come back through callbacks to OnPollReply and OnSendReply. The polling timer is stopped
 * while a poll runs and restarted only by its reply: at the normal interval, or soon when another
 * poll was asked for meanwhile. An accepted send also triggers the next poll soon. A set of seen
 * ids keeps each message to one bubble. AddBubble builds each bubble from a layout template and
 * sizes its text with the helpers above it.
 */
#include "messages/chat_dlg.h"

#include <algorithm>
#include <ctime>

#include "access/request.h"
#include "base/local_time.h"
#include "base/text.h"
#include "messages/chat_reply.h"
#include "net/user_context.h"
#include "ui/container.h"
#include "ui/controls.h"
#include "ui/dialog_builder.h"
#include "ui/list.h"
#include "ui/notify_map.h"
#include "ui/render_engine.h"

namespace ludora {

namespace {

constexpr std::u16string_view kChatPath = u"/cms/cms_service.aspx";

// Every chat call is a POST of the form body, converted from UTF-8, to the user's server host; the
// tag tells poll and send apart.
Request ChatRequest(std::int32_t tag, const std::string& body) {
    Request request = ServerRequest(std::u16string(kChatPath));
    request.host = UserContext::Get().m_serverHost;
    request.verb = u"POST";
    request.body = Utf8ToUtf16(body);
    request.tag = tag;
    return request;
}

// An empty view when the task holds no data, which ParseObject then refuses as not being a JSON
// object.
std::string_view ReplyBytes(const Reply& reply) {
    const HttpTask& task = reply.Task();
    return task.Data() != nullptr ? std::string_view(task.Data(), task.Received())
                                  : std::string_view();
}

std::u16string LocalHourMinute() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    LocalTime(now, local);
    // "HH:MM" is five characters plus the terminator, well within eight.
    char text[8];
    std::strftime(text, sizeof text, "%H:%M", &local);
    return AsciiToUtf16(text);
}

// Fits the bubble `text` to `body`: the height it needs wrapped within its fixed width is
// returned; a text shorter than one line narrows the bubble to the text.
int FitBubbleText(CControlUI* text, std::u16string_view body) {
    auto* label = dynamic_cast<CLabelUI*>(text);
    const RECT pad = label != nullptr ? label->GetTextPadding() : RECT{};
    const int font = label != nullptr ? label->GetFont() : -1;
    const int padX = static_cast<int>(pad.left + pad.right);
    // At least one pixel, so padding wider than the control still leaves a positive wrap width.
    const int width = std::max(1, text->GetFixedWidth() - padX);
    const SIZE needed = CRenderEngine::GetTextSize(text->GetManager(), body, font, width, false);
    // Measured again with width 0. When that width is under the wrap width and the text has no
    // line break, the bubble shrinks to it plus the padding and two pixels.
    const SIZE oneLine = CRenderEngine::GetTextSize(text->GetManager(), body, font, 0, false);
    if (oneLine.cx < width && body.find(u'\n') == std::u16string_view::npos) {
        text->SetFixedWidth(static_cast<int>(oneLine.cx) + padX + 2);
    }
    // The wrapped height plus the vertical padding, before it is rounded up to whole lines.
    return static_cast<int>(needed.cy + pad.top + pad.bottom);
}

}  // namespace

std::u16string WrappableText(std::u16string_view text) {
    // Lines break at spaces (and between Chinese characters); a long run without either, an
    // address say, gets a zero-width break opportunity every few characters so that it wraps
    // within the bubble instead of running out of it.
    constexpr std::size_t kRun = 12;
    std::u16string out;
    // One extra slot per twelve characters makes room for the inserted breaks.
    out.reserve(text.size() + text.size() / kRun);
    std::size_t run = 0;
    for (char16_t c : text) {
        // Example: 30 Latin letters get a break before the 13th and the 25th, because run restarts
        // at 1 whenever a break goes in.
        const bool space = c == u' ' || c == u'\n' || c == u'\t' || c == u'\r';
        run = space ? 0 : run + 1;
        // Characters from U+2E80 up still add to the run but never take a break before them, so
        // the break lands before the next lower character.
        if (run > kRun && c < 0x2E80) {  // Chinese text breaks by itself
            out += u'\u200B';
            run = 1;
        }
        out += c;
    }
    return out;
}

int CIM0Dlg::BubbleTextHeight(int estimated, int lineHeight) {
    // A zero or negative line height leaves the estimate unchanged, and an exact multiple is
    // already whole lines.
    if (lineHeight <= 0 || estimated % lineHeight == 0) {
        return estimated;
    }
    // Example: 37 pixels at 18 per line gives 37 / 18 = 2, rounded up to 3 lines, which is 54
    // pixels.
    return (estimated / lineHeight + 1) * lineHeight;
}

void CIM0Dlg::Notify(TNotifyUI& msg) {
    static const ClickMap<CIM0Dlg> kClicks{{u"btnSend", &CIM0Dlg::SendTyped}};
    if (msg.sType == u"windowinit") {
        // The base runs first for this message, and the early return keeps it from running a
        // second time.
        WindowImplBase::Notify(msg);
        m_list = dynamic_cast<CListUI*>(m_PaintManager.FindControl(u"listMSG"));
        // The first poll runs at once; later polls come from the timer its reply restarts.
        Poll();
        return;
    }
    // "return" is Enter in the edit, and it sends exactly as the button does.
    if (msg.sType == u"return") {
        SendTyped();
    } else {
        kClicks.Dispatch(*this, msg);
    }
    WindowImplBase::Notify(msg);
}

LRESULT CIM0Dlg::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, bool& bHandled) {
    bHandled = false;
    if (uMsg == WM_CLOSE) {
        // Stops the polling timer; bHandled stays false, so the close itself goes on.
        KillTimer(GetHWND(), kTimerChatPoll);
    } else if (uMsg == WM_TIMER && wParam == kTimerChatPoll && IsWindowEnabled(GetHWND())) {
        Poll();
    }
    return 0;
}

void CIM0Dlg::StartPollTimer(UINT ms) {
    // Killing first replaces any pending interval with the new one.
    KillTimer(GetHWND(), kTimerChatPoll);
    SetTimer(GetHWND(), kTimerChatPoll, ms);
}

void CIM0Dlg::Poll() {
    // No tick fires while this poll runs; OnPollReply restarts the timer.
    KillTimer(GetHWND(), kTimerChatPoll);
    if (m_pollRunning) {
        m_pollAgain = true;
        return;
    }
    m_pollRunning = true;
    const UserContext& context = UserContext::Get();
    const std::string body =
        ChatPollBody(Utf16ToUtf8(context.m_vendorCode), Utf16ToUtf8(context.m_userName),
                     Utf16ToUtf8(context.m_password), m_readIndex);
    RunInBackground(GetHWND(), ChatRequest(kTagChatPoll, body),
                    [this](const Reply& reply) { OnPollReply(reply); });
}

void CIM0Dlg::SendTyped() {
    CControlUI* input = m_PaintManager.FindControl(u"editInput");
    // An empty edit sends nothing, and while a send runs both Enter and the button do nothing.
    if (m_sendRunning || input == nullptr || input->GetText().empty()) {
        return;
    }
    m_sendRunning = true;
    m_sentText = input->GetText();
    const UserContext& context = UserContext::Get();
    const std::string body =
        ChatSendBody(Utf16ToUtf8(context.m_vendorCode), Utf16ToUtf8(context.m_userName),
                     Utf16ToUtf8(context.m_password), Utf16ToUtf8(m_sentText));
    RunInBackground(GetHWND(), ChatRequest(kTagChatSend, body),
                    [this](const Reply& reply) { OnSendReply(reply); });
}

void CIM0Dlg::OnPollReply(const Reply& reply) {
    m_pollRunning = false;
    // The timer restarts before the reply is checked, so a failed or refused poll still schedules
    // the next one.
    StartPollTimer(m_pollAgain ? kChatPollSoonMs : kChatPollMs);
    m_pollAgain = false;
    if (!reply.Completed()) {
        return;
    }
    const std::optional<ChatPollReply> poll = ReadChatPollReply(ReplyBytes(reply));
    if (!poll || poll->code != 0) {
        return;
    }
    for (const ChatMessage& m : poll->messages) {
        // Messages without an id, or with one already shown, are skipped, since a later poll can
        // return the same message.
        if (m.id.empty() || !m_seen.insert(m.id).second) {
            continue;
        }
        // The highest numeric id seen becomes the ReadIndex of the next poll body.
        m_readIndex = std::max(m_readIndex, ChatIdNumber(m.id));
        // A message without an agent name is the user's own and goes on the right.
        AddBubble(m.csName.empty() ? Side::User : Side::Agent, Utf8ToUtf16(m.time),
                  Utf8ToUtf16(m.body));
    }
    // The key "1" marks the welcome as shown. It therefore appears once, after the messages of the
    // first poll read with code 0, stamped with the local time.
    if (m_seen.insert("1").second) {
        AddBubble(Side::Agent, LocalHourMinute(), Utf8ToUtf16(poll->welcome));
    }
}

void CIM0Dlg::OnSendReply(const Reply& reply) {
    m_sendRunning = false;
    const std::u16string sent = std::move(m_sentText);
    // Clearing after the move leaves m_sentText empty for the next send.
    m_sentText.clear();
    if (!reply.Completed()) {
        return;  // the text stays for another try
    }
    const std::optional<std::int64_t> code = ReadChatSendCode(ReplyBytes(reply));
    // A refused send leaves the edit untouched.
    if (!code || *code != 0) {
        return;
    }
    // The sent text leaves the edit; what was typed after it while the send ran stays.
    if (CControlUI* input = m_PaintManager.FindControl(u"editInput")) {
        const std::u16string now = input->GetText();
        // Example: "hi" is sent and the user types " there" meanwhile, so the edit reads "hi
        // there" and becomes " there". If the start of the text was changed, nothing is taken out.
        if (now.starts_with(sent)) {
            input->SetText(now.substr(sent.size()));
        }
    }
    // The message comes back with the next poll: let it follow at once.
    if (m_pollRunning) {
        // A running poll cannot be hurried; its reply starts the soon timer instead.
        m_pollAgain = true;
    } else {
        StartPollTimer(kChatPollSoonMs);
    }
}

bool CIM0Dlg::AddBubble(Side side, std::u16string_view time, std::u16string_view body) {
    if (m_list == nullptr) {
        return false;
    }
    CDialogBuilder builder;
    CControlUI* row =
        builder.Create(side == Side::User ? u"UIMsgBubbleRight.xml" : u"UIMsgBubbleLeft.xml", {},
                       nullptr, &m_PaintManager, nullptr);
    if (row == nullptr) {
        return false;
    }
    // The row joins the list before its parts are looked up. A template without "msgTime" or
    // "text" stays in the list with its own texts, and the call still returns true.
    m_list->Add(row);
    auto* container = dynamic_cast<CContainerUI*>(row);
    CControlUI* timeLabel = container != nullptr ? container->FindSubControl(u"msgTime") : nullptr;
    CControlUI* text = container != nullptr ? container->FindSubControl(u"text") : nullptr;
    if (timeLabel == nullptr || text == nullptr) {
        return true;
    }
    timeLabel->SetText(time);
    const std::u16string shown = WrappableText(body);
    text->SetText(shown);
    // The time label's height serves as the line height for rounding.
    const int lineHeight = timeLabel->GetFixedHeight();
    const int height = BubbleTextHeight(FitBubbleText(text, shown), lineHeight);
    text->SetMinHeight(height);
    // The row holds one time line, the text and four pixels of spacing.
    row->SetFixedHeight(lineHeight + height + 4);
    // Scrolls the list to the newest bubble.
    m_list->EnsureVisible(m_list->GetCount() - 1);
    return true;
}

}  // namespace ludora
