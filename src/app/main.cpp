// ludora: the betting client.
#include "app/ludora_app.h"
#include "net/server_discovery.h"
#include "net/user_context.h"

int main(int argc, char** argv) {
    // The process-wide state comes first, as it did when it was built by static construction:
    // the user context (host list, p.cnf, version, machine identifier), then the discovery.
    ludora::UserContext::Get();
    ludora::ServerDiscovery::Get();
    ludora::CLudoraApp app;
    return app.InitInstance(argc, argv);
}
