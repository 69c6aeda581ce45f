// demo_load: the demo service under many users. Starts the service in this process on a
// loopback address (its state in SQLite in a temporary folder, its clock standing still so
// that nothing settles), makes the users' accounts, and lets worker threads drive the users
// for a bounded time and number of requests. Then it checks that every request got a
// well-formed reply and that the money held (balances, frozen money and stakes, less payouts)
// did not change, that each account's ledger adds up, and that the store agrees with each
// user's own account of its money; it prints requests per second and latencies.
//   demo_load [--users 300] [--threads 16] [--seconds 60] [--max-requests N]
//             [--address 127.x.y.z] [--keep-alive] [--seed N]
// Exit status 0 when everything held, 1 when a check failed, 2 on wrong use.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/demo_load.h"
#include "server/wire.h"

namespace {

using namespace ludora::demo;
using namespace ludora::demo::load;

// Defaults for any flag not given; an empty address means OwnAddress picks one.
struct Options {
    int users = 300;
    int threads = 16;
    double seconds = 60;
    std::int64_t maxRequests = 1000000;
    std::string address;
    bool keepAlive = false;
    std::uint64_t seed = 20261213;
};

const char* kUsage =
    "usage: demo_load [--users N (1-2000)] [--threads N (1-64)] [--seconds S (at most 600)]\n"
    "                 [--max-requests N] [--address 127.x.y.z] [--keep-alive] [--seed N]\n";

// Every flag except --keep-alive takes a value. A missing value, an unknown flag or an
// out-of-range value fails the whole parse, and main prints the usage and returns 2. A repeated
// flag overwrites the earlier one.
bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--keep-alive") {
            o.keepAlive = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        std::string v = argv[++i];
        // Parsed for every value. --seconds and --address ignore it: seconds goes through atof, so
        // fractions are allowed and a non-number gives 0, which the range check rejects.
        auto number = ParseInt(v);
        if (arg == "--users" && number && *number >= 1 && *number <= 2000) {
            o.users = static_cast<int>(*number);
        } else if (arg == "--threads" && number && *number >= 1 && *number <= 64) {
            o.threads = static_cast<int>(*number);
        } else if (arg == "--seconds") {
            o.seconds = std::atof(v.c_str());
            // Written as a negation so that a NaN from atof is rejected too.
            if (!(o.seconds > 0 && o.seconds <= 600))
                return false;
        } else if (arg == "--max-requests" && number && *number >= 1 && *number <= 100000000) {
            o.maxRequests = *number;
        } else if (arg == "--address" && v.rfind("127.", 0) == 0) {
            o.address = v;  // loopback only
        } else if (arg == "--seed" && number && *number >= 0) {
            o.seed = static_cast<std::uint64_t>(*number);
        } else {
            return false;
        }
    }
    return true;
}

// A loopback address of this process's own, apart from the tests' ones.
std::string OwnAddress() {
    // pid 12345 gives 127.(1 + 95).(49).253, that is 127.96.49.253.
    int pid = static_cast<int>(getpid());
    return "127." + std::to_string(1 + pid % 250) + "." + std::to_string((pid / 250) % 250) +
           ".253";
}

double Millis(std::uint32_t micros) {
    return micros / 1000.0;
}

struct Percentiles {
    std::size_t count = 0;
    double p50 = 0, p90 = 0, p99 = 0, max = 0;
};
// Takes the vector by value, so sorting leaves the caller's copy alone. Nearest rank without
// interpolation: index floor(q·n), clamped to n − 1. With 1,000 samples, p50 is element 500; with
// 10 samples, p99 is element 9, the maximum.
Percentiles Of(std::vector<std::uint32_t> micros) {
    Percentiles p;
    p.count = micros.size();
    if (micros.empty())
        return p;
    std::sort(micros.begin(), micros.end());
    auto at = [&](double q) {
        std::size_t i = static_cast<std::size_t>(q * static_cast<double>(micros.size()));
        return Millis(micros[std::min(i, micros.size() - 1)]);
    };
    p.p50 = at(0.50);
    p.p90 = at(0.90);
    p.p99 = at(0.99);
    p.max = Millis(micros.back());
    return p;
}

std::string Yuan(std::int64_t cents) {
    return ludora::demo::Money(cents);
}

// The held sum printed here is the figure the final check requires to be the same before and
// after.
void PrintLedger(const char* when, const Ledger& m) {
    std::printf(
        "%s: balances %s + frozen %s + stakes %s - payouts %s = %s held; ledger breaks %lld, "
        "chain breaks %lld, frozen breaks %lld, negative %lld, over-taken markets %lld\n",
        when, Yuan(m.balances).c_str(), Yuan(m.frozen).c_str(), Yuan(m.stakes).c_str(),
        Yuan(m.payouts).c_str(), Yuan(m.Held()).c_str(), static_cast<long long>(m.ledgerBreaks),
        static_cast<long long>(m.chainBreaks), static_cast<long long>(m.frozenBreaks),
        static_cast<long long>(m.negative), static_cast<long long>(m.overTaken));
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // mkdtemp replaces the XXXXXX in place, which works because data() of a std::string is
    // writable.
    std::string folder = (std::filesystem::temp_directory_path() / "ludora-load-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        std::perror("demo_load: temporary folder");
        return 2;
    }
    // Set inside the block, so the server and the users are destroyed before the folder is
    // removed.
    int status = 0;
    {
        ServerOptions options;
        options.address = o.address.empty() ? OwnAddress() : o.address;
        options.httpsPort = 0;
        options.httpPort = 0;
        options.dataDir = folder;
        options.fixedTime = *ParseStamp("20261212120000");
        options.liveMarket = false;
        options.seed = 7;
        DemoServer server(options);
        std::string error;
        if (!server.Start(error)) {
            std::fprintf(stderr, "demo_load: the service did not start: %s\n", error.c_str());
            std::filesystem::remove_all(folder);
            return 2;
        }
        // Every user's requests go to this one target, checked against the service's own
        // certificate authority. The port is read back from the started server.
        Target target{options.address, server.HttpsPort(), server.Certificates().caPath,
                      o.keepAlive};

        // The users' accounts: one in ten is a banker with more money.
        struct Made {
            std::string name, password;
            bool banker;
            std::int64_t id, balance;
        };
        // All accounts are made in one transaction, committed once. Each user with i % 10 == 0 is
        // a banker holding 100,000 × 100 cents, and the others hold 20,000 × 100. With 300 users
        // that is 30 bankers, matching the (users + 9) / 10 printed below.
        std::vector<Made> made = server.WithState([&](Store& store, Book& book) {
            std::vector<Made> list;
            Store::Transaction tx(store);
            for (int i = 0; i < o.users; ++i) {
                char name[16], password[16];
                std::snprintf(name, sizeof name, "load%04d", i);
                std::snprintf(password, sizeof password, "pw%06d", i);
                Account a;
                a.name = name;
                a.password = password;
                a.nickname = std::string("Load") + std::to_string(i);
                a.email = std::string(name) + "@load.example";
                a.withdrawPassword = "1234";
                a.balance = (i % 10 == 0 ? 100000 : 20000) * std::int64_t{100};
                list.push_back({name, password, i % 10 == 0, book.CreateAccount(a, 0), a.balance});
            }
            tx.Commit();
            return list;
        });
        std::vector<std::unique_ptr<User>> users;
        // Each user gets its own seed, o.seed + i, so no two users share one.
        for (std::size_t i = 0; i < made.size(); ++i) {
            users.push_back(std::make_unique<User>(made[i].name, made[i].password, made[i].banker,
                                                   made[i].id, made[i].balance, target,
                                                   o.seed + i));
        }
        // Read before any request, to compare against the ledger read after the run.
        Ledger before = server.WithState([](Store& store, Book&) { return ReadLedger(store); });
        PrintLedger("before", before);

        std::printf(
            "demo_load: %d users (%d bankers), %d threads, %.1f s or %lld requests at most, %s, "
            "service on %s:%d\n",
            o.users, (o.users + 9) / 10, o.threads, o.seconds,
            static_cast<long long>(o.maxRequests),
            o.keepAlive ? "kept connections" : "a new connection per request",
            options.address.c_str(), server.HttpsPort());
        // Flushed so the header appears before a run that may be long.
        std::fflush(stdout);

        // A run that does not end within a minute of its time is stopped.
        std::mutex doneMutex;
        std::condition_variable doneSignal;
        bool done = false;
        // If the workers are not joined within the run's time plus 60 s, the watchdog exits with
        // status 1 through _Exit, skipping all destructors. The predicate covers spurious wake-ups
        // and a notify that comes before the wait.
        auto limit = std::chrono::duration<double>(o.seconds + 60);
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> lock(doneMutex);
            if (!doneSignal.wait_for(lock, limit, [&] { return done; })) {
                std::fprintf(stderr, "demo_load: the run did not end in time\n");
                std::_Exit(1);
            }
        });

        // Shared by all workers. fetch_add counts each request before it is sent, so at most
        // maxRequests steps run in all.
        std::atomic<std::int64_t> sent{0};
        auto start = std::chrono::steady_clock::now();
        auto deadline = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(o.seconds));
        // One tally per thread, so the loop needs no lock; the tallies are merged after the join.
        std::vector<Tally> tallies(static_cast<std::size_t>(o.threads));
        std::vector<std::thread> workers;
        for (int t = 0; t < o.threads; ++t) {
            workers.emplace_back([&, t] {
                std::vector<User*> mine;
                // Users are dealt round robin: thread t takes users t, t + threads and so on. 300
                // users on 16 threads gives threads 0 to 11 nineteen users each and threads 12 to
                // 15 eighteen each. A thread left with no users ends at once.
                for (std::size_t i = static_cast<std::size_t>(t); i < users.size();
                     i += static_cast<std::size_t>(o.threads)) {
                    mine.push_back(users[i].get());
                }
                Tally& tally = tallies[static_cast<std::size_t>(t)];
                for (std::size_t k = 0; !mine.empty(); ++k) {
                    if (std::chrono::steady_clock::now() >= deadline ||
                        sent.fetch_add(1) >= o.maxRequests) {
                        break;
                    }
                    // A thread steps its own users in turn, one request each, and no user is
                    // shared between threads.
                    mine[k % mine.size()]->Step(tally);
                }
            });
        }
        for (std::thread& w : workers)
            w.join();
        // Taken after every worker has joined, so it covers the last replies.
        double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        {
            std::lock_guard<std::mutex> lock(doneMutex);
            done = true;
        }
        doneSignal.notify_all();
        watchdog.join();

        Tally all;
        for (const Tally& t : tallies)
            all.Add(t);
        std::vector<std::uint32_t> every;
        std::vector<std::vector<std::uint32_t>> byKind(kKindCount);
        for (const Sample& s : all.samples) {
            every.push_back(s.micros);
            byKind[static_cast<std::size_t>(s.kind)].push_back(s.micros);
        }
        Percentiles total = Of(every);
        std::printf(
            "requests %zu in %.2f s: %.1f per second; latency p50 %.2f ms, p90 %.2f ms, p99 "
            "%.2f ms, max %.2f ms\n",
            total.count, elapsed, static_cast<double>(total.count) / elapsed, total.p50, total.p90,
            total.p99, total.max);
        std::printf("%-18s %8s %9s %9s %9s %9s %9s\n", "request", "count", "p50 ms", "p99 ms",
                    "max ms", "accepted", "refused");
        for (int k = 0; k < kKindCount; ++k) {
            Percentiles p = Of(byKind[static_cast<std::size_t>(k)]);
            std::printf("%-18s %8zu %9.2f %9.2f %9.2f %9lld %9lld\n",
                        KindName(static_cast<Kind>(k)), p.count, p.p50, p.p99, p.max,
                        static_cast<long long>(all.accepted[static_cast<std::size_t>(k)]),
                        static_cast<long long>(all.refused[static_cast<std::size_t>(k)]));
        }
        // Pairs of (count, message) sorted through reverse iterators, so the most frequent refusal
        // comes first; at most eight are printed.
        std::vector<std::pair<std::int64_t, std::string>> refusals;
        for (const auto& [message, count] : all.refusals)
            refusals.emplace_back(count, message);
        std::sort(refusals.rbegin(), refusals.rend());
        for (std::size_t i = 0; i < refusals.size() && i < 8; ++i) {
            std::printf("  refused %6lld x %s\n", static_cast<long long>(refusals[i].first),
                        refusals[i].second.c_str());
        }

        // The money, and each user's own account of it.
        Ledger after = server.WithState([](Store& store, Book&) { return ReadLedger(store); });
        PrintLedger("after", after);
        // Compares each account's stored balance and frozen money with what the user tracked from
        // its replies. Every mismatch is counted, but only the first four are recorded as faults.
        std::int64_t disagreeing = server.WithState([&](Store& store, Book&) {
            std::int64_t count = 0;
            for (const auto& u : users) {
                Statement s =
                    store.Query("SELECT balance, frozen FROM accounts WHERE id = ?", u->Id());
                if (!s.Step() || s.Int(0) != u->Balance() || s.Int(1) != u->Frozen()) {
                    if (count++ < 4) {
                        all.Fault(u->Name() + ": the store holds " + Yuan(s.Int(0)) + " and " +
                                  Yuan(s.Int(1)) + " frozen, the replies told " +
                                  Yuan(u->Balance()) + " and " + Yuan(u->Frozen()));
                    }
                }
            }
            return count;
        });
        // The service stops only after the last read of its state.
        server.Stop();

        bool ok = true;
        // Each check prints its own line, and every check runs even after one fails; ok is the AND
        // of them all.
        auto check = [&](bool holds, const std::string& what) {
            std::printf("%s %s\n", holds ? "ok:    " : "FAILED:", what.c_str());
            ok = ok && holds;
        };
        check(total.count > 0, "requests were sent");
        check(all.transportFailures == 0,
              "every request got a reply (" + std::to_string(all.transportFailures) + " did not)");
        check(all.malformed == 0,
              "every reply was well-formed (" + std::to_string(all.malformed) + " were not)");
        check(before.Consistent() && after.Consistent(),
              "ledgers add up, frozen money matches the markets, nothing negative");
        check(before.Held() == after.Held(),
              "money held before " + Yuan(before.Held()) + ", after " + Yuan(after.Held()));
        check(disagreeing == 0, "the store agrees with every user's own account (" +
                                    std::to_string(disagreeing) + " disagree)");
        check(all.accepted[kAskSingle] > 0 && all.accepted[kAskParlay] > 0,
              "singles and parlays were placed");
        // The recorded examples of faults are printed after the checks.
        for (const std::string& e : all.examples)
            std::printf("  %s\n", e.c_str());
        status = ok ? 0 : 1;
    }
    // The error_code form keeps a failed removal from throwing, and it leaves the exit status as
    // it was.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return status;
}
