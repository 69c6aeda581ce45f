// Replaces the message box for one test: records every box and answers from a queue.
#pragma once

#include <deque>
#include <vector>

#include "ui/message_box.h"

namespace ludora::testing {

class MessageBoxRecorder {
public:
    MessageBoxRecorder();   // installs itself
    ~MessageBoxRecorder();  // puts the previous handler back
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    // Answers for the next boxes, in order. When the queue is empty a box gets the default:
    // IDOK for OK boxes, otherwise the value of SetDefaultAnswer (IDOK / IDYES style boxes
    // get IDYES for YES/NO unless set).
    void Answer(int result) { m_answers.push_back(result); }
    void SetDefaultAnswer(int result) { m_default = result; }

    const std::vector<MessageBoxRequest>& Calls() const { return m_calls; }
    // The last box, or an empty request when none was shown.
    MessageBoxRequest Last() const {
        return m_calls.empty() ? MessageBoxRequest{} : m_calls.back();
    }
    void Clear() { m_calls.clear(); }

private:
    int Handle(const MessageBoxRequest& r);

    std::vector<MessageBoxRequest> m_calls;
    std::deque<int> m_answers;
    int m_default = 0;
    MessageBoxHandler m_previous;
};

}  // namespace ludora::testing
