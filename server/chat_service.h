// The customer-service chat endpoint: form-encoded requests in, UTF-8 JSON out, and an agent
// who answers a user's message a few seconds later.
#pragma once

#include <cstdint>
#include <string>

#include "server/book.h"
#include "server/clock.h"
#include "server/store.h"
#include "server/throttle.h"

namespace ludora::demo {

class ChatService {
public:
    // Without guards failed passwords are not counted (tools that run handlers directly).
    ChatService(Store& store, Book& book, Clock& clock, Guards* guards = nullptr)
        : m_store(store), m_book(book), m_clock(clock), m_guards(guards) {}

    // The reply to one POST body from the client at `peer`; the caller holds the service's
    // lock.
    std::string Handle(const std::string& body, const std::string& peer = "");

    static constexpr std::int64_t kAnswerDelay = 5;
    static constexpr const char* kWelcome = "您好, 欢迎光临在线客服, 请问有什么可以帮您?";

private:
    Store& m_store;
    Book& m_book;
    Clock& m_clock;
    Guards* m_guards;
};

}  // namespace ludora::demo
