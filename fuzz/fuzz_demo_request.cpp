// The demo service's betting endpoint on arbitrary request targets: query decoding, GBK
// parameters and every request handler against a seeded world in memory.
#include <cstddef>
#include <cstdint>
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    std::string input(reinterpret_cast<const char*>(data), size);
    // The first byte picks the endpoint; the rest is a request target or a chat body.
    if (!input.empty() && input[0] == 'C') {
        ludora::demo::ChatService chat(world.store, world.book, world.clock);
        chat.Handle(input.substr(1));
        return 0;
    }
    ludora::demo::BettingService service(world.store, world.book, world.clock);
    if (auto request = ludora::demo::ParseBetRequest("/betengine/ZOReroro220.dll?" + input)) {
        std::string reply = service.Handle(*request);
        ludora::demo::Utf8ToGbk(reply);
    }
    return 0;
}
