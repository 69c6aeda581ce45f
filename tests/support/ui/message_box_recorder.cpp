/*
 * Installs itself as the message-box handler for its lifetime and restores the previous one
 * afterwards. Each box is recorded, then answered from the queue, else by the set default, else
 * IDYES for yes/no boxes and IDOK otherwise.
 */
#include "support/ui/message_box_recorder.h"

namespace ludora::testing {

MessageBoxRecorder::MessageBoxRecorder() {
    m_previous = SetMessageBoxHandler([this](const MessageBoxRequest& r) { return Handle(r); });
}

MessageBoxRecorder::~MessageBoxRecorder() {
    SetMessageBoxHandler(std::move(m_previous));
}

int MessageBoxRecorder::Handle(const MessageBoxRequest& r) {
    m_calls.push_back(r);
    if (!m_answers.empty()) {
        int a = m_answers.front();
        m_answers.pop_front();
        return a;
    }
    if (m_default != 0) {
        return m_default;
    }
    return (r.type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
}

}  // namespace ludora::testing
