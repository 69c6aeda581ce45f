// The demo service's betting endpoint on arbitrary request targets: query decoding, GBK
// parameters and every request handler against a seeded world in memory. Each input starts
// from the same world (its changes are rolled back), so that a finding replays on its own.
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "server/betting_service.h"
#include "server/chat_service.h"
#include "server/wire.h"

namespace {

struct World {
    World() : store(":memory:"), book(store), market(store, book, 7) {
        clock.Fix(*ludora::demo::ParseStamp("20261212120000"));
        ludora::demo::SeedWorld(store, book, market, 7, clock.Now());
    }
    ludora::demo::Clock clock;
    ludora::demo::Store store;
    ludora::demo::Book book;
    ludora::demo::Market market;
};

[[noreturn]] void Broken(const char* what, const std::string& reply) {
    std::fprintf(stderr, "%s: %.200s\n", what, reply.c_str());
    std::abort();
}

// The betting endpoint answers "1|..." or "0|..." to everything.
void CheckBettingReply(const std::string& reply) {
    if (reply.rfind("1|", 0) != 0 && reply.rfind("0|", 0) != 0)
        Broken("betting reply without its verdict", reply);
}

// The chat endpoint answers a JSON object with a numeric "Code".
void CheckChatReply(const std::string& reply) {
    Json::Value value;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    if (!reader->parse(reply.data(), reply.data() + reply.size(), &value, &errors) ||
        !value.isObject() || !value["Code"].isInt()) {
        Broken("chat reply that is no JSON object with a code", reply);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    std::string input(reinterpret_cast<const char*>(data), size);
    // Everything an input changes is undone after it: the handlers' own transactions become
    // part of this one.
    world.store.Exec("BEGIN");
    // The first byte picks the endpoint; the rest is a request target or a chat body. A
    // failure of the store is answered by the service's transport as "busy", as here.
    if (!input.empty() && input[0] == 'C') {
        ludora::demo::ChatService chat(world.store, world.book, world.clock);
        std::string reply;
        try {
            reply = chat.Handle(input.substr(1));
        } catch (const ludora::demo::StoreError&) {
            reply = "{\"Code\":9}";
        }
        CheckChatReply(reply);
    } else if (auto request =
                   ludora::demo::ParseBetRequest("/betengine/ZOReroro220.dll?" + input)) {
        ludora::demo::BettingService service(world.store, world.book, world.clock);
        std::string reply;
        try {
            reply = service.Handle(*request);
        } catch (const ludora::demo::StoreError&) {
            reply = "0|busy";
        }
        CheckBettingReply(reply);
        ludora::demo::Utf8ToGbk(reply);
    }
    world.store.Exec("ROLLBACK");
    return 0;
}
