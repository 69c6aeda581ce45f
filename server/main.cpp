// ludora-demo-server: the demo operator service on a loopback address.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "server/demo_server.h"
#include "server/wire.h"

namespace {

// Printed whole to stdout by --help or -h, after which main returns 0 at once, so options after it
// are never read.
const char* kHelp =
    "Usage: ludora-demo-server [options]\n"
    "\n"
    "The demo operator service of the Ludora client: the betting endpoint\n"
    "(/betengine/ZOReroro220.dll) and the customer-service chat over HTTPS, the\n"
    "notice file (/ZurAzuze.xml) over plain HTTP, with persistent state in SQLite\n"
    "and a living market (odds drift, lines move, finished matches settle).\n"
    "\n"
    "Options:\n"
    "  --address A        loopback address to listen on (default 127.0.0.1; any\n"
    "                     127.x.y.z works without further set-up)\n"
    "  --https-port N     HTTPS port (default 443; 0 picks a free port)\n"
    "  --http-port N      plain HTTP port for the notice file (default 80)\n"
    "  --data DIR         data folder: database, CA and server certificate\n"
    "                     (default ./ludora-demo-data)\n"
    "  --database PATH    database file (default DIR/ludora-demo.sqlite);\n"
    "                     \":memory:\" keeps nothing\n"
    "  --seed N           seed of the demo world, used when the database is new\n"
    "                     (default 20261212); the same seed and clock give the same world\n"
    "  --clock WHEN       fix the clock at WHEN (\"YYYYMMDDhhmmss\" local time, or\n"
    "                     seconds since 1970): nothing drifts or settles by itself\n"
    "  --no-live          keep the clock running but do not drift odds or settle\n"
    "  --publish-version N  version number published in /pcupdate/version.txt\n"
    "                     (default 0: clients are never asked to update)\n"
    "  --proxy-list TEXT  the reply of /betengine/ProxyList.htm (default 127.0.0.1|3128)\n"
    "  --fault KIND:HOW   make one kind of request fail, repeatable. KIND is a\n"
    "                     SubjectID (4027), chat, version, config, proxylist, notice,\n"
    "                     hostlist, qr, instructions, page, or * for all. HOW is a\n"
    "                     comma list of delay=MS, status=CODE, truncate (half the\n"
    "                     body), oversize (over 1 MiB), badgbk (bytes that are no GBK),\n"
    "                     drop (close the connection, no reply), garbage (random\n"
    "                     bytes), trickle=MS (the body a few bytes at a time over MS)\n"
    "  --fault-file PATH  more KIND:HOW lines, one a line, read again whenever the\n"
    "                     file changes: faults can be switched while the service runs\n"
    "  --help             this text\n"
    "\n"
    "Ports below 1024 need root or CAP_NET_BIND_SERVICE. Clients trust the service\n"
    "through SSL_CERT_FILE set to the CA file printed at start.\n";

// Returns 2, the exit status main gives for any command-line error; a service that fails to start
// exits with 1 instead.
int Usage(const char* message) {
    std::fprintf(stderr, "ludora-demo-server: %s (see --help)\n", message);
    return 2;
}

// Accepts 0 to 65535 inclusive; 0 passes through, which for HTTPS means any free port. On a
// rejected value `port` keeps its default.
bool Port(const char* text, int& port) {
    auto v = ludora::demo::ParseInt(text);
    if (!v || *v < 0 || *v > 65535)
        return false;
    port = static_cast<int>(*v);
    return true;
}

}  // namespace

// Parses the options, blocks the stop signals, starts the service and prints where it listens,
// then waits for SIGINT or SIGTERM while logging traffic once a minute.
int main(int argc, char** argv) {
    ludora::demo::ServerOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Moves `i` past the value it returns, so the loop's own ++i lands on the next option; at
        // the last argument it returns nullptr and leaves `i` alone.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (arg == "--no-live") {
            options.liveMarket = false;
            continue;
        }
        const char* v = value();
        if (!v)
            return Usage(("missing value for " + arg).c_str());
        if (arg == "--address") {
            options.address = v;
        } else if (arg == "--https-port") {
            if (!Port(v, options.httpsPort))
                return Usage("bad port");
        } else if (arg == "--http-port") {
            if (!Port(v, options.httpPort))
                return Usage("bad port");
        } else if (arg == "--data") {
            options.dataDir = v;
        } else if (arg == "--database") {
            options.database = v;
        } else if (arg == "--seed") {
            auto seed = ludora::demo::ParseInt(v);
            if (!seed || *seed < 0)
                return Usage("bad seed");
            options.seed = static_cast<std::uint64_t>(*seed);
        } else if (arg == "--clock") {
            // A value of exactly 14 characters is read as local time, e.g. "20261212080000"; any
            // other length is read as seconds, e.g. "1700000000".
            auto at =
                std::strlen(v) == 14 ? ludora::demo::ParseStamp(v) : ludora::demo::ParseInt(v);
            if (!at || *at < 0)
                return Usage("bad clock");
            options.fixedTime = *at;
        } else if (arg == "--publish-version") {
            // The value must parse as an integer, but the text itself is what gets published, not
            // the parsed number.
            if (!ludora::demo::ParseInt(v))
                return Usage("bad version");
            options.publishedVersion = v;
        } else if (arg == "--proxy-list") {
            options.proxyList = v;
        } else if (arg == "--fault-file") {
            options.faultFile = v;
        } else if (arg == "--fault") {
            std::string kindAndHow = v;
            // Splits at the first colon: "4027:delay=500" gives kind "4027" with a 500 ms delay.
            // Text with no colon is rejected.
            std::size_t colon = kindAndHow.find(':');
            auto fault = colon == std::string::npos
                             ? std::nullopt
                             : ludora::demo::ParseFault(kindAndHow.substr(colon + 1));
            if (!fault)
                return Usage("bad fault");
            // A repeated kind replaces its earlier fault entirely; the two are not merged.
            options.faults[kindAndHow.substr(0, colon)] = *fault;
        } else {
            return Usage(("unknown option " + arg).c_str());
        }
    }

    // Signals are taken by sigwait below, not by whichever server thread they would hit.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // This is done before the server exists because a thread inherits its creator's signal mask. A
    // thread started earlier could take SIGINT and end the process through the default action,
    // skipping Stop.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    ludora::demo::DemoServer server(options);
    std::string error;
    // On failure the error is printed and main returns 1; the server's destructor still runs.
    if (!server.Start(error)) {
        std::fprintf(stderr, "ludora-demo-server: %s\n", error.c_str());
        return 1;
    }
    std::printf("Ludora demo service\n");
    std::printf("  betting and chat: https://%s:%d/\n", options.address.c_str(),
                server.HttpsPort());
    std::printf("  notice file:      http://%s:%d/ZurAzuze.xml\n", options.address.c_str(),
                server.HttpPort());
    std::printf("  database:         %s\n", server.DatabasePath().c_str());
    std::printf("  CA certificate:   %s  (SSL_CERT_FILE for the client)\n",
                server.Certificates().caPath.c_str());
    std::printf("  server cert, key: %s, %s\n", server.Certificates().certPath.c_str(),
                server.Certificates().keyPath.c_str());
    // The account the seeded store is expected to know, shown so a client can log in by hand.
    std::printf("  demo account:     %s / %s\n", ludora::demo::kDemoUser,
                ludora::demo::kDemoPassword);
    std::printf("Press Ctrl+C to stop.\n");
    std::fflush(stdout);
    // Every minute in which something was served, and once at the end, the log says how many
    // HTTPS connections and requests the service has served: with kept connections the
    // requests should far outnumber the connections.
    auto report = [&server](const char* when) {
        const auto served = server.HttpsServed();
        std::printf("ludora-demo-server: %s%zu HTTPS connections, %zu requests served\n", when,
                    served.connections, served.requests);
        std::fflush(stdout);
    };
    std::size_t reported = 0;
    const timespec minute{60, 0};
    // sigtimedwait returns the signal number when SIGINT or SIGTERM arrives, which ends the loop.
    // After 60 s with no signal it returns -1, as it also does when interrupted, and the wait
    // starts again.
    while (sigtimedwait(&signals, nullptr, &minute) < 0) {
        const std::size_t requests = server.HttpsServed().requests;
        // Only the request count decides whether to log. A quiet minute, or one with connections
        // but no requests, prints nothing.
        if (requests != reported) {
            reported = requests;
            report("");
        }
    }
    // The service is stopped before the final line so that the counts it reports can no longer
    // grow.
    server.Stop();
    report("stopped after ");
    return 0;
}
