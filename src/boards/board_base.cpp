#include "boards/board_base.h"

#include <ctime>
#include <utility>

#include "net/http_task.h"
#include "net/protocol.h"
#include "net/user_context.h"
#include "ui/dialog_builder.h"
#include "ui/list.h"
#include "ui/message_box.h"

namespace ludora {

std::u16string MatchOdds::Slot(int slot) const {
    auto it = slots.find(slot);
    return it == slots.end() ? std::u16string() : it->second;
}

CPKBase::CPKBase() = default;
CPKBase::~CPKBase() = default;

LRESULT CPKBase::HandleMessage(UINT, WPARAM, LPARAM, bool&) {
    return 0;
}

LRESULT CPKBase::HandleTimer(WPARAM, LPARAM) {
    return 0;
}

void CPKBase::Setup(HWND owner, CListUI* list, std::u16string requestPath) {
    m_hOwner = owner;
    m_pList = list;
    m_requestPath = std::move(requestPath);
}

int CPKBase::Refresh(int) {
    return kWaitCancelled;
}

void CPKBase::ShowEventFilter() {}

bool CPKBase::IsFilterActive() {
    return !m_selectedEvents.empty();
}

}  // namespace ludora
