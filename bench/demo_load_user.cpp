// A simulated user of the demo service: its requests, packed as the client packs them, and the
// form every reply must have.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <set>

#include "bench/demo_load.h"
#include "server/wire.h"

namespace ludora::demo::load {

namespace {

constexpr std::size_t kExamples = 8;

// Pads with leading zeros to at least `width` digits, so Digits(42, 6) gives "000042"; a longer
// value keeps all its digits, since the width of %0*lld is only a minimum.
std::string Digits(std::int64_t value, int width) {
    char text[32];
    std::snprintf(text, sizeof text, "%0*lld", width, static_cast<long long>(value));
    return text;
}

// "0.950" to thousandths.
std::int64_t Thousandths(const std::string& net) {
    // Rounds instead of truncating, so a parse such as 949.9999 from "0.950" still packs as 950.
    return std::llround(std::stod(net) * 1000);
}

// The amount in cents that follows `marker` in a reply message ("扣除彩金 12.50 元").
std::optional<std::int64_t> AmountAfter(const std::string& text, const std::string& marker) {
    // Reads the first occurrence of `marker` and takes the text up to the next space. It accepts
    // only a dot followed by exactly two digits: "12.50 元" gives whole 12 and cents 50, so 1250,
    // while "12.5" or "12" give nothing.
    std::size_t at = text.find(marker);
    if (at == std::string::npos)
        return std::nullopt;
    at += marker.size();
    std::size_t end = text.find(' ', at);
    // With no space after the number, substr with npos takes the rest of the text.
    std::string number = text.substr(at, end == std::string::npos ? end : end - at);
    std::size_t dot = number.find('.');
    if (dot == std::string::npos || number.size() != dot + 3)
        return std::nullopt;
    auto whole = ParseInt(number.substr(0, dot));
    auto cents = ParseInt(number.substr(dot + 1));
    if (!whole || !cents || *whole < 0)
        return std::nullopt;
    return *whole * 100 + *cents;
}

// The whole number that follows `marker` ("盘口编号: 12,").
std::optional<std::int64_t> NumberAfter(const std::string& text, const std::string& marker) {
    // Takes the run of ASCII digits right after the marker, so "盘口编号: 12," yields 12 and the comma
    // ends the run.
    std::size_t at = text.find(marker);
    if (at == std::string::npos)
        return std::nullopt;
    at += marker.size();
    std::size_t end = at;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    return ParseInt(text.substr(at, end - at));
}

// The records of a list reply must have one of these field counts.
std::vector<std::size_t> RecordWidths(Kind kind) {
    // An empty list means the reply is not a list, and Check then skips the count and width
    // checks. Boards mix 9-field match lines with 10-field odds lines, and the readers keep only
    // the 10-field ones.
    switch (kind) {
        case kAskBoard:
        case kAskParlayBoard:
            return {9, 10};  // match lines, odds lines
        case kAskPeerBoard:
            return {6, 10};  // match lines, offer lines
        case kAskOpenMatches:
            return {7};
        case kAskOpenOutcomes:
            return {3};
        default:
            return {};
    }
}

}  // namespace

// The order must follow the Kind enum, because the kind indexes the array directly; each name
// carries the subject id that its request sends.
const char* KindName(Kind kind) {
    static const char* kNames[kKindCount] = {
        "login 3001",        "user info 4012",  "board 4027",       "parlay board 4027",
        "single bet 3010",   "parlay bet 3010", "peer board 4017",  "take offer 3009",
        "open matches 4016", "outcomes 4032",   "open market 3008", "withdraw 2014"};
    return kNames[kind];
}

// Keeps only the text of the first kExamples faults; the counters are raised by the callers.
void Tally::Fault(const std::string& what) {
    if (examples.size() < kExamples)
        examples.push_back(what);
}

// Examples are merged through Fault, so the merged tally still holds at most kExamples, with this
// tally's own examples first.
void Tally::Add(const Tally& other) {
    samples.insert(samples.end(), other.samples.begin(), other.samples.end());
    for (int k = 0; k < kKindCount; ++k) {
        accepted[k] += other.accepted[k];
        refused[k] += other.refused[k];
    }
    transportFailures += other.transportFailures;
    malformed += other.malformed;
    for (const std::string& e : other.examples)
        Fault(e);
    for (const auto& [message, count] : other.refusals)
        refusals[message] += count;
}

// Each user owns its own HTTPS client. URL encoding is off so the "|" separators go out as
// written. Connecting may take up to 10 s and a reply up to 30 s before the request counts as a
// transport failure.
User::User(std::string name, std::string password, bool banker, std::int64_t id,
           std::int64_t balance, const Target& target, std::uint64_t seed)
    : m_name(std::move(name)),
      m_password(std::move(password)),
      m_banker(banker),
      m_id(id),
      m_balance(balance),
      m_client(std::make_unique<httplib::SSLClient>(target.address, target.port)),
      m_random(seed) {
    m_client->set_ca_cert_path(target.caPath.c_str());
    m_client->enable_server_certificate_verification(true);
    m_client->set_keep_alive(target.keepAlive);
    m_client->set_url_encode(false);
    m_client->set_connection_timeout(10, 0);
    m_client->set_read_timeout(30, 0);
}

User::Reply User::Send(Tally& tally, Kind kind, const char* group, int subject,
                       const std::string& para) {
    // Names, passwords and parameters here are digits, letters and "|": nothing to encode.
    std::string target = std::string("/betengine/ZOReroro220.dll?") + group +
                         "&txtLanguage=1&txtSubjectID=" + std::to_string(subject) +
                         "&txtUserName=" + m_name + "&txtPwd=" + m_password + "&txtPara=" + para;
    // The timing covers the whole Get, including the TCP and TLS handshakes when the connection is
    // not kept.
    auto start = std::chrono::steady_clock::now();
    httplib::Result result = m_client->Get(target.c_str());
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
    // A sample is recorded even for a failed request, with the time capped at the largest uint32
    // microsecond count.
    tally.samples.push_back({kind, static_cast<std::uint32_t>(std::min<std::int64_t>(
                                       micros, std::numeric_limits<std::uint32_t>::max()))});
    Reply reply;
    // Accepted and refused are counted only for well-formed replies; transport failures and
    // malformed replies are counted inside Check. Refusals are grouped by kind name plus the
    // service's message.
    if (Check(tally, kind, result, reply)) {
        (reply.accepted ? tally.accepted : tally.refused)[kind]++;
        if (!reply.accepted)
            tally.refusals[std::string(KindName(kind)) + ": " + reply.message]++;
    }
    return reply;
}

// Checks in order: transport, HTTP 200, valid GBK, then the status line. It returns true only for
// a well-formed reply, and sets accepted only for a "1" status.
bool User::Check(Tally& tally, Kind kind, const httplib::Result& result, Reply& reply) {
    const std::string what = std::string(KindName(kind)) + " of " + m_name + ": ";
    if (!result) {
        ++tally.transportFailures;
        tally.Fault(what + "no reply (" + httplib::to_string(result.error()) + ")");
        return false;
    }
    auto malformed = [&](const std::string& why) {
        ++tally.malformed;
        tally.Fault(what + why + ": " + result->body.substr(0, 120));
        return false;
    };
    if (result->status != 200)
        return malformed("HTTP " + std::to_string(result->status));
    if (!IsWholeGbk(result->body))
        return malformed("not GBK");
    const std::string text = GbkToUtf8(result->body);
    std::vector<std::string> lines = SplitFields(text, '\n');
    std::vector<std::string> status = SplitFields(lines[0], '|');
    // A refusal must be "0|text" on a single line.
    if (status[0] == "0") {
        if (status.size() < 2 || status[1].empty() || lines.size() != 1)
            return malformed("a refusal without its text");
        // The service's answer to a request that failed inside it: never a well-formed refusal.
        if (status[1].find("服务器繁忙") != std::string::npos)
            return malformed("failed inside the service");
        reply.ok = true;
        reply.message = status[1];
        return true;
    }
    if (status[0] != "1" || status.size() < 2)
        return malformed("no status");
    reply.message = status[1];
    std::vector<std::size_t> widths = RecordWidths(kind);
    if (!widths.empty()) {
        // In a list reply, field 1 is the record count: "1|3" must be followed by exactly three
        // lines, four lines in all, and the status line must have no third field.
        auto count = ParseInt(status[1]);
        if (status.size() != 2 || !count || *count < 0 ||
            static_cast<std::size_t>(*count) + 1 != lines.size()) {
            return malformed("a list whose count is not its length");
        }
        for (std::size_t i = 1; i < lines.size(); ++i) {
            std::vector<std::string> fields = SplitFields(lines[i], '|');
            // A single record of an unexpected width makes the whole reply malformed, so callers
            // see it as not accepted.
            if (std::find(widths.begin(), widths.end(), fields.size()) == widths.end())
                return malformed("a record of " + std::to_string(fields.size()) + " fields");
            reply.records.push_back(std::move(fields));
        }
    } else if ((kind == kAskLogin && status.size() < 13) ||
               (kind == kAskUserInfo && status.size() < 7)) {
        return malformed("too few fields");
    }
    reply.ok = true;
    reply.accepted = true;
    return true;
}

void User::Step(Tally& tally) {
    if (!m_loggedIn) {
        LogIn(tally);
        return;
    }
    // Out of 100: rolls 1–2 log in again, 3–10 ask user info, 11–30 read the board, 31–38 read the
    // parlay board, 39–58 bet a single, 59–70 bet a parlay, 71–80 read the peer board and 81–90
    // take an offer. For bankers, 91–97 open a market and 98–100 withdraw one; other users read
    // the board on 91–100 instead.
    int roll = Pick(1, 100);
    if (roll <= 2) {
        LogIn(tally);  // the user starts the client again
    } else if (roll <= 10) {
        Send(tally, kAskUserInfo, "DATA_QUERY", 4012, "LOADV|M" + m_name);
    } else if (roll <= 30) {
        ReadBoard(tally, false);
    } else if (roll <= 38) {
        ReadBoard(tally, true);
    } else if (roll <= 58) {
        BetSingle(tally);
    } else if (roll <= 70) {
        BetParlay(tally);
    } else if (roll <= 80) {
        ReadPeerBoard(tally);
    } else if (roll <= 90) {
        TakeOffer(tally);
    } else if (m_banker && roll <= 97) {
        OpenMarket(tally);
    } else if (m_banker) {
        Withdraw(tally);
    } else {
        ReadBoard(tally, false);
    }
}

void User::LogIn(Tally& tally) {
    // A refusal is both counted and kept as an example. m_loggedIn is left as it was, so a user
    // never logged in retries on its next Step.
    Reply r = Send(tally, kAskLogin, "DATA_TRANS", 3001, "LOADV|M" + m_name);
    if (!r.accepted) {
        tally.Fault("login of " + m_name + " refused: " + r.message);
        return;
    }
    m_loggedIn = true;
}

void User::ReadBoard(Tally& tally, bool parlay) {
    static const int kKinds[] = {0, 1, 2, 3, 7};
    // The parlay board is asked for with kind -1; a plain board uses one of the kinds 0, 1, 2, 3
    // or 7.
    int kind = parlay ? -1 : kKinds[Pick(0, 4)];
    Reply r = Send(tally, parlay ? kAskParlayBoard : kAskBoard, "DATA_QUERY", 4027,
                   std::to_string(kind) + "|0|0");
    if (!r.accepted)
        return;
    // The cached board is replaced only by an accepted reply. From each 10-field odds line it
    // keeps field 0 as the match, field 3 as the item and field 5 as the net odds text.
    std::vector<OddsLine>& board = parlay ? m_parlayBoard : m_board;
    board.clear();
    for (const auto& f : r.records) {
        auto id = ParseInt(f[3]);
        auto match = ParseInt(f[0]);
        if (f.size() == 10 && id && match)
            board.push_back({*id, *match, f[5]});
    }
}

void User::BetSingle(Tally& tally) {
    // With nothing cached, the step reads the board instead, so each Step still sends exactly one
    // request.
    if (m_board.empty()) {
        ReadBoard(tally, false);
        return;
    }
    const OddsLine& line = m_board[static_cast<std::size_t>(Pick(0, int(m_board.size()) - 1))];
    int amount = Pick(10, 100);
    // For item 123 at "0.950" and amount 25, the parameter is
    // "1|0000000123|00000950|1|00000001|000025|0", and 2500 cents should be taken.
    Reply r = Send(tally, kAskSingle, "DATA_TRANS", 3010,
                   "1|" + Digits(line.itemId, 10) + "|" + Digits(Thousandths(line.netOdds), 8) +
                       "|1|00000001|" + Digits(amount, 6) + "|0");
    if (!r.accepted)
        return;
    auto taken = AmountAfter(r.message, "扣除彩金 ");
    if (!taken || *taken != amount * 100)
        tally.Fault("single bet of " + m_name + " took " + r.message);
    // The balance follows what the reply says was taken, even when that differs from the expected
    // amount.
    if (taken)
        m_balance -= *taken;
}

void User::BetParlay(Tally& tally) {
    // Two or three legs on different matches.
    std::vector<const OddsLine*> legs;
    std::set<std::int64_t> matches;
    std::size_t wanted = static_cast<std::size_t>(Pick(2, 3));
    // Up to 20 random picks are made, keeping each leg only if its match is new; fewer than two
    // distinct matches sends a parlay board read instead.
    for (int tries = 0; tries < 20 && !m_parlayBoard.empty() && legs.size() < wanted; ++tries) {
        const OddsLine& line =
            m_parlayBoard[static_cast<std::size_t>(Pick(0, int(m_parlayBoard.size()) - 1))];
        if (matches.insert(line.matchId).second)
            legs.push_back(&line);
    }
    if (legs.size() < 2) {
        ReadBoard(tally, true);
        return;
    }
    // One all-legs bet, or every combination (二串三, 三串七).
    bool every = Pick(0, 1) == 1;
    // Mask and bet count go together: two legs give mask 2 for one bet or 3 for three bets; three
    // legs give 4 for one bet or 7 for seven bets. Three legs with every combination at 15 each
    // should take 7 × 15 × 100 = 10500 cents.
    int mask = legs.size() == 2 ? (every ? 3 : 2) : (every ? 7 : 4);
    int bets = legs.size() == 2 ? (every ? 3 : 1) : (every ? 7 : 1);
    int perBet = Pick(10, 20);
    std::string ids, codes;
    for (const OddsLine* leg : legs) {
        ids += Digits(leg->itemId, 10);
        // The 8-digit odds codes are joined without separators, in the same order as the ids.
        codes += Digits(Thousandths(leg->netOdds), 8);
    }
    Reply r = Send(tally, kAskParlay, "DATA_TRANS", 3010,
                   std::to_string(legs.size()) + "|" + ids + "|" + codes + "|1|" + Digits(mask, 8) +
                       "|" + Digits(perBet, 6) + "|0");
    if (!r.accepted)
        return;
    auto taken = AmountAfter(r.message, "扣除彩金 ");
    if (!taken || *taken != std::int64_t{bets} * perBet * 100)
        tally.Fault("parlay of " + m_name + " took " + r.message);
    if (taken)
        m_balance -= *taken;
}

void User::ReadPeerBoard(Tally& tally) {
    static const int kKinds[] = {1, 2, 3, 6, 7};
    Reply r = Send(tally, kAskPeerBoard, "DATA_QUERY", 4017, std::to_string(kKinds[Pick(0, 4)]));
    if (!r.accepted)
        return;
    m_offers.clear();
    for (const auto& f : r.records) {
        // Field 3 of a 10-field line is the offer id; the cache is replaced only by an accepted
        // reply.
        auto offer = ParseInt(f[3]);
        if (f.size() == 10 && offer)
            m_offers.push_back(*offer);
    }
}

void User::TakeOffer(Tally& tally) {
    if (m_offers.empty()) {
        ReadPeerBoard(tally);
        return;
    }
    // An offer stays cached after it is taken, so the same offer can be taken again.
    std::int64_t offer = m_offers[static_cast<std::size_t>(Pick(0, int(m_offers.size()) - 1))];
    int amount = Pick(10, 50);
    Reply r = Send(tally, kAskTakeOffer, "DATA_TRANS", 3009,
                   std::to_string(offer) + "|" + std::to_string(amount));
    if (!r.accepted)
        return;
    auto taken = AmountAfter(r.message, "扣除彩金 ");
    if (!taken || *taken != amount * 100)
        tally.Fault("take of " + m_name + " took " + r.message);
    if (taken)
        m_balance -= *taken;
}

// A banker opens a market in three requests, as the open-market dialog does: the matches of a
// kind, the outcomes of one match, then the market on one or two outcomes.
void User::OpenMarket(Tally& tally) {
    // Each call sends one request. Cached outcomes lead to the market request, cached matches to
    // the outcomes request, and otherwise the matches of a random kind are asked for.
    if (!m_openOutcomes.empty()) {
        std::vector<OddsLine> chosen = {m_openOutcomes[0]};
        if (m_openOutcomes.size() > 1 && Pick(0, 1) == 1)
            chosen.push_back(m_openOutcomes.back());
        m_openOutcomes.clear();
        std::string ids, codes;
        for (const OddsLine& o : chosen) {
            ids += Digits(o.itemId, 10);
            // Outcome odds are packed to 7 digits here, against 8 in bets.
            codes += Digits(Thousandths(o.netOdds), 7);
        }
        int stake = Pick(500, 3000);
        Reply r = Send(tally, kAskOpenMarket, "DATA_TRANS", 3008,
                       std::to_string(m_openMatch) + "|" + std::to_string(chosen.size()) + "|" +
                           std::to_string(stake) + "|" + ids + "|" + codes);
        if (!r.accepted)
            return;
        auto frozen = AmountAfter(r.message, "冻结彩金 ");
        if (!frozen || *frozen != stake * 100)
            tally.Fault("market of " + m_name + " froze " + r.message);
        if (frozen) {
            // The frozen amount moves from balance to frozen, mirroring what the Ledger expects an
            // open market to hold.
            m_balance -= *frozen;
            m_frozen += *frozen;
        }
        // The market id is kept only when the reply names one, and only then can it be withdrawn
        // later.
        if (auto id = NumberAfter(r.message, "盘口编号: "))
            m_markets.push_back(*id);
        return;
    }
    if (!m_openMatches.empty()) {
        m_openMatch =
            m_openMatches[static_cast<std::size_t>(Pick(0, int(m_openMatches.size()) - 1))];
        // Clearing the matches means the next call sends the market request if outcomes came back,
        // or else starts again with a matches request.
        m_openMatches.clear();
        Reply r = Send(tally, kAskOpenOutcomes, "DATA_QUERY", 4032, std::to_string(m_openMatch));
        // Records are read whether or not the reply was accepted; a refusal carries none, so
        // nothing is added.
        for (const auto& f : r.records) {
            auto id = ParseInt(f[0]);
            if (id)
                m_openOutcomes.push_back({*id, m_openMatch, f[2]});
        }
        return;
    }
    static const int kKinds[] = {1, 2, 3, 6, 7};
    Reply r = Send(tally, kAskOpenMatches, "DATA_QUERY", 4016, std::to_string(kKinds[Pick(0, 4)]));
    for (const auto& f : r.records) {
        if (auto id = ParseInt(f[0]))
            m_openMatches.push_back(*id);
    }
}

void User::Withdraw(Tally& tally) {
    if (m_markets.empty()) {
        OpenMarket(tally);
        return;
    }
    // The market is removed before the request, so a refused or failed withdrawal is not tried
    // again.
    std::size_t at = static_cast<std::size_t>(Pick(0, int(m_markets.size()) - 1));
    std::int64_t market = m_markets[at];
    m_markets.erase(m_markets.begin() + static_cast<std::ptrdiff_t>(at));
    Reply r = Send(tally, kAskWithdraw, "DATA_UPDATE", 2014, std::to_string(market));
    if (!r.accepted)
        return;
    auto released = AmountAfter(r.message, "退回彩金 ");
    if (!released) {
        tally.Fault("withdrawal of " + m_name + ": " + r.message);
        return;
    }
    // The released amount moves from frozen back to balance; any part the service still holds
    // stays in m_frozen.
    m_balance += *released;
    m_frozen -= *released;
}

}  // namespace ludora::demo::load
