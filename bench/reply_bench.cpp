// How long a full market list reply takes from the wire bytes to lines and fields, beside the
// C library's own GBK decoder on the same bytes.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "base/text.h"
#include "net/protocol.h"

namespace ludora {
namespace {

// 1 << 20 is 1,048,576 bytes, the largest size the built reply may reach.
constexpr std::size_t kReplySize = 1 << 20;

// A market list reply as the boards receive it: the status line, then per match one match
// line and two handicap odds lines, with Chinese league and team names, cut at 1 MiB on a
// line boundary.
const std::string& MarketReply() {
    // A function-local static, so the reply is built once on first use and shared by every
    // benchmark; building it is never inside a timed loop.
    static const std::string reply = [] {
        const std::array<const char16_t*, 8> leagues = {
            u"英格兰超级联赛", u"西班牙甲级联赛",   u"意大利甲级联赛", u"德国甲级联赛",
            u"法国甲级联赛",   u"中国足球超级联赛", u"日本职业联赛",   u"美国职业篮球联赛"};
        const std::array<const char16_t*, 16> teams = {
            u"曼彻斯特联", u"托特纳姆热刺", u"利物浦",       u"阿森纳",
            u"皇家马德里", u"巴塞罗那",     u"国际米兰",     u"尤文图斯",
            u"拜仁慕尼黑", u"多特蒙德",     u"巴黎圣日耳曼", u"里昂",
            u"上海海港",   u"北京国安",     u"洛杉矶湖人",   u"金州勇士"};
        std::string out = "1|\n";
        // The loop has no condition and ends only at the size check below, so the reply holds only
        // whole matches.
        for (int match = 0;; ++match) {
            const int id = 1000000 + match;
            const std::u16string home = teams[match % teams.size()];
            // Away is (7m + 3) % 16 and home m % 16; they would be equal only if 6m + 3 were a
            // multiple of 16, which is impossible because 6m + 3 is odd.
            const std::u16string away = teams[(match * 7 + 3) % teams.size()];
            const std::u16string league = leagues[match % leagues.size()];
            // Sport "9" goes only with league index 7, that is every eighth match.
            const char* sport = match % leagues.size() == 7 ? "9" : "1";
            char date[32];
            // For match 45 this prints "46001.1665": 45 / 40 = 1 and 45 * 37 = 1665.
            std::snprintf(date, sizeof date, "%d.%04d", 46000 + match / 40, (match * 37) % 10000);
            std::u16string lines;
            lines +=
                Format("%d|%s|%s|%s|%s 20:45|%s|%s|%d|%s\n", id, sport, league, date, u"2026-01-05",
                       home, away, match % 13 == 0 ? 1 : 0, u"常规赛 第十八轮 主场");
            // Runs from -1000 to 1000 in steps of 250; the second odds line carries its negation.
            const int handicap = (match % 9) * 250 - 1000;
            // The two odds lines are 0.85 + x and 0.95 - x with x = (match % 10) / 100, so each
            // pair sums to 1.80; their ids 300000000 + 2m and 300000001 + 2m never repeat.
            lines += Format("%d|0|让球|%d|%d|%.3f|190|0|1|%d\n", id, 300000000 + 2 * match,
                            handicap, 0.85 + (match % 10) / 100.0, 20260105);
            lines += Format("%d|0|让球|%d|%d|%.3f|190|0|2|%d\n", id, 300000001 + 2 * match,
                            -handicap, 0.95 - (match % 10) / 100.0, 20260105);
            // Converted per match, so the size check below measures GBK bytes, as the finished
            // reply is stored.
            const std::string bytes = Utf16ToGbk(lines);
            if (out.size() + bytes.size() > kReplySize) {
                break;
            }
            out += bytes;
        }
        out.pop_back();  // the server ends the last line without a line break
        return out;
    }();
    return reply;
}

// A baseline: the same bytes through bare iconv, with no splitting and no string building.
void BM_BareIconvDecode(benchmark::State& state) {
    const std::string& reply = MarketReply();
    iconv_t cd = iconv_open("UTF-16LE", "GBK");
    // iconv_open reports failure with (iconv_t)-1, so the benchmark is skipped when no GBK
    // converter exists.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("no GBK converter");
        return;
    }
    // A GBK character is one or two bytes and becomes one UTF-16 unit of two bytes, so twice the
    // input size is enough; the 16 bytes are spare.
    std::vector<char> out(reply.size() * 2 + 16);
    for (auto _ : state) {
        // Calling with null buffers resets the converter's shift state, so every run starts alike.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(reply.data());
        std::size_t inLeft = reply.size();
        char* outp = out.data();
        std::size_t outLeft = out.size();
        iconv(cd, &in, &inLeft, &outp, &outLeft);
        benchmark::DoNotOptimize(outp);
        benchmark::ClobberMemory();
    }
    iconv_close(cd);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply.size()));
}
BENCHMARK(BM_BareIconvDecode)->Unit(benchmark::kMillisecond);

void BM_Decode(benchmark::State& state) {
    const std::string& reply = MarketReply();
    for (auto _ : state) {
        std::u16string text = GbkToUtf16(reply);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply.size()));
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);

// Decoding happens once before the loop, so only ReadListReply is timed; bytes are still counted
// as the GBK input, which makes the rates comparable.
void BM_Split(benchmark::State& state) {
    const std::u16string text = GbkToUtf16(MarketReply());
    for (auto _ : state) {
        // A match line has nine fields and an odds line ten.
        const ListReply list = ReadListReply(text, {.neededFields = 9});
        benchmark::DoNotOptimize(list.records.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * MarketReply().size()));
}
BENCHMARK(BM_Split)->Unit(benchmark::kMillisecond);

// The whole path a board takes: decode, split into lines, split every record into fields.
void BM_DecodeAndSplit(benchmark::State& state) {
    const std::string& reply = MarketReply();
    std::size_t records = 0;
    for (auto _ : state) {
        const std::u16string text = GbkToUtf16(reply);
        const ListReply list = ReadListReply(text, {.neededFields = 9});
        if (!list.ok) {
            state.SkipWithError("reply not read");
            return;
        }
        records = list.records.size();
        benchmark::DoNotOptimize(list.records.data());
    }
    state.counters["lines"] = static_cast<double>(records);
    // Each match writes three lines, so records / 3 gives the match count.
    state.counters["matches"] = static_cast<double>(records / 3);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply.size()));
}
BENCHMARK(BM_DecodeAndSplit)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ludora

BENCHMARK_MAIN();
