/*
 * Answers the client's query requests for the demo server. ParseBetRequest turns a request target
 * into a BetRequest. BettingService::Handle then finds the subject in kOperations, checks the
 * group name, authenticates personal subjects and dispatches to one handler per subject; the bet
 * record subjects all reach Records. Read handlers query m_store and join each row's fields with
 * '|', and List wraps the rows as a "1|count" status line followed by one line per record.
 * Handlers that change the book pass the work to m_book and turn its Outcome into "1|" or "0|"
 * plus its message.
 */
#include "server/betting_service.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "server/wire.h"

namespace ludora::demo {

namespace {

// Puts a '|' between fields and none at either end, keeping empty fields: {"1", "", "x"} gives
// "1||x".
std::string Join(std::initializer_list<std::string> fields) {
    std::string line;
    bool first = true;
    for (const std::string& f : fields) {
        if (!first)
            line += '|';
        line += f;
        first = false;
    }
    return line;
}

// A list reply: the status line, then one line per record, without a line end after the last.
std::string List(const std::vector<std::string>& lines) {
    // The count in the status line is the number of lines, whatever they hold: lines "a" and "b"
    // give "1|2\na\nb", and match header lines count the same as the odds lines under them.
    std::string reply = "1|" + std::to_string(lines.size());
    for (const std::string& line : lines) {
        reply += '\n';
        reply += line;
    }
    return reply;
}

std::string Fail(const std::string& message) {
    return "0|" + message;
}

// The answer to a request that changes the book: its verdict, then its message.
std::string Reply(const Outcome& o) {
    // Each result from m_book becomes "1|" or "0|" followed by the Outcome's message as it stands.
    return (o.ok ? "1|" : "0|") + o.message;
}

// The kinds of play a banker can open a market on: every kind but the handicap.
bool IsPeerKind(std::int64_t kind) {
    return kind == kWinDrawLose || kind == kCorrectScore || kind == kOverUnder ||
           kind == kPointsOverUnder || kind == kOddEven;
}

std::string I(std::int64_t v) {
    return std::to_string(v);
}

// A parameter past the end reads as an empty string rather than failing, so callers reading by
// index need no size check of their own.
std::string Param(const BetRequest& r, std::size_t i) {
    return i < r.params.size() ? r.params[i] : std::string();
}

std::optional<std::int64_t> IntParam(const BetRequest& r, std::size_t i) {
    return ParseInt(Param(r, i));
}

// Keeps the first keep characters and appends "***"; a text no longer than keep comes back whole,
// e.g. "abcdefg" with 3 gives "abc***" and "ab" stays "ab".
std::string Mask(const std::string& text, std::size_t keep) {
    if (text.size() <= keep)
        return text;
    return text.substr(0, keep) + "***";
}

// The columns are passed as indexes so one helper serves several queries. A void match or a
// missing home score gives "无效"; otherwise the scores come back as "home:away", so 2 and 1 give
// "2:1".
std::string ScoreText(Statement& s, int home, int away, int status) {
    if (s.Int(status) == kVoid || s.IsNull(home))
        return "无效";
    return I(s.Int(home)) + ":" + I(s.Int(away));
}

// The result of a match seen from the side that gave the handicap (the home side unless the
// home side received it).
int GiverResult(int sport, std::int64_t magnitude, bool homeReceives, int home, int away) {
    // The handicap selection marks a receiving home side by adding 1000 to the magnitude:
    // magnitude 25 gives selection 25 when home gives and 1025 when home receives.
    std::int64_t selection = homeReceives ? 1000 + magnitude : magnitude;
    return LegOutcome(sport, kHandicap, selection, home, away);
}

struct Range {
    std::int64_t from, to;
};
// Both bounds must parse. Reversed bounds are swapped so that from is never after to, e.g. 5 and 2
// give {2, 5}.
std::optional<Range> DateRange(const BetRequest& r) {
    auto from = ParseStamp(Param(r, 0));
    auto to = ParseStamp(Param(r, 1));
    if (!from || !to)
        return std::nullopt;
    if (*from > *to)
        std::swap(*from, *to);
    return Range{*from, *to};
}

// Only kPersonal makes Handle authenticate; kPublic and kNoUser pass unchecked there, and Login
// authenticates on its own.
enum Access { kPublic, kPersonal, kNoUser };

struct Operation {
    int subject;
    const char* group;
    Access access;
};

// Each subject's expected group name (the name of the first query item) and access level; a
// subject missing here is refused before any handler runs. Every subject without its own case in
// Handle is kPersonal, so Records always receives an account.
const Operation kOperations[] = {
    {1001, "DATA_ACQUIRE", kNoUser},  {1002, "DATA_ACQUIRE", kNoUser},
    {2002, "DATA_UPDATE", kPersonal}, {2004, "DATA_UPDATE", kNoUser},
    {2014, "DATA_UPDATE", kPersonal}, {2016, "DATA_UPDATE", kNoUser},
    {2020, "DATA_UPDATE", kNoUser},   {2021, "DATA_UPDATE", kNoUser},
    {2022, "DATA_UPDATE", kNoUser},   {3001, "DATA_TRANS", kNoUser},
    {3008, "DATA_TRANS", kPersonal},  {3009, "DATA_TRANS", kPersonal},
    {3010, "DATA_TRANS", kPersonal},  {3050, "DATA_TRANS", kPersonal},
    {4002, "DATA_QUERY", kPersonal},  {4011, "DATA_QUERY", kPersonal},
    {4012, "DATA_QUERY", kPersonal},  {4015, "DATA_QUERY", kPersonal},
    {4016, "DATA_QUERY", kPublic},    {4017, "DATA_QUERY", kPublic},
    {4018, "DATA_QUERY", kPersonal},  {4019, "DATA_QUERY", kPersonal},
    {4020, "DATA_QUERY", kPersonal},  {4021, "DATA_QUERY", kPersonal},
    {4022, "DATA_QUERY", kPublic},    {4023, "DATA_QUERY", kPublic},
    {4024, "DATA_QUERY", kPublic},    {4025, "DATA_QUERY", kPublic},
    {4026, "DATA_QUERY", kPublic},    {4027, "DATA_QUERY", kPublic},
    {4028, "DATA_QUERY", kPublic},    {4029, "DATA_QUERY", kPersonal},
    {4030, "DATA_QUERY", kPersonal},  {4032, "DATA_QUERY", kPublic},
    {4040, "DATA_QUERY", kPublic},    {4050, "DATA_QUERY", kPersonal},
    {4051, "DATA_QUERY", kPersonal},  {4054, "DATA_QUERY", kPersonal},
    {4061, "DATA_QUERY", kPersonal},  {5001, "DATA_QUERY", kPublic},
    {5002, "DATA_QUERY", kPublic},
};

}  // namespace

// The group is the name of the first query item, and txtSubjectID must be present and decode to
// 0..99999. A missing user or password becomes empty. The password is kept both as raw GBK, which
// authentication uses, and as UTF-8. txtPara is split into raw parameters before each is converted
// from GBK, so paramsGbk and params have the same length. hasPara records that txtPara appeared
// even if it holds nothing.
std::optional<BetRequest> ParseBetRequest(const std::string& target) {
    std::vector<QueryItem> items = ParseQuery(target);
    if (items.empty())
        return std::nullopt;
    BetRequest r;
    r.group = items.front().name;
    auto subject = FindRaw(items, "txtSubjectID");
    if (!subject)
        return std::nullopt;
    auto number = ParseInt(PercentDecode(*subject));
    if (!number || *number < 0 || *number > 99999)
        return std::nullopt;
    r.subject = static_cast<int>(*number);
    r.user = GbkToUtf8(PercentDecode(FindRaw(items, "txtUserName").value_or("")));
    r.passwordGbk = PercentDecode(FindRaw(items, "txtPwd").value_or(""));
    r.password = GbkToUtf8(r.passwordGbk);
    if (auto para = FindRaw(items, "txtPara")) {
        r.hasPara = true;
        r.paramsGbk = SplitRawParams(*para);
        for (const std::string& p : r.paramsGbk)
            r.params.push_back(GbkToUtf8(p));
    }
    return r;
}

std::string BettingService::Handle(const BetRequest& r) {
    const Operation* op = nullptr;
    // The scan keeps the last entry with the subject; the table holds each subject once.
    for (const Operation& o : kOperations) {
        if (o.subject == r.subject)
            op = &o;
    }
    // A known subject under the wrong group fails the same way as an unknown one.
    if (!op || r.group != op->group)
        return Fail("无效的请求");
    // The time is read once here and passed on, so the handlers of one request share a single now.
    std::int64_t now = m_clock.Now();
    std::optional<Account> account;
    if (op->access == kPersonal) {
        // An empty user or password stops here, before Authenticate, so guest requests are never
        // counted as failed logins.
        if (r.user.empty() || r.password.empty())
            return Fail("游客模式无法使用此功能,请先登陆");
        std::string failure;
        account = Authenticate(r, "用户名或密码错误", failure);
        if (!account)
            return failure;
    }
    switch (r.subject) {
        case 1001:
            return "1|" + I(now) + "|" + Notice(now);
        case 1002:
            return "1|ok|" + LocalText(now, "%Y-%m-%d %H:%M:%S");
        case 3001:
            return Login(r);
        case 4012:
            return UserInfo(*account);
        case 4027:
            return MarketList(r, now);
        case 5001:
            return Outrights(now);
        case 5002:
            return OutrightItems(r);
        case 4028:
            return CorrectScores(r);
        case 4017:
            return PeerBoard(r, now);
        case 4016:
            return OpenMarketMatches(r, now);
        case 4032:
            return OpenMarketOutcomes(r);
        case 3010:
            return Bet(*account, r, false, now);
        case 3050:
            return Bet(*account, r, true, now);
        case 3008:
            return OpenMarket(*account, r, now);
        case 3009:
            return TakeOffer(*account, r, now);
        case 2014:
            return Withdraw(*account, r, now);
        case 4011:
            return Movements(*account, r);
        case 4025:
            return Results(r, now);
        case 4040:
            return OutrightResults(r);
        case 4022:
            return OddsHistory(r);
        case 4023:
        case 4024:
        case 4026:
            return TeamHistory(r, now);
        case 4061:
            // A hex MD5 of the account name, the local date and a fixed word, so the value stays
            // the same for an account through one local day.
            return "1|ok|" +
                   Md5Hex(account->name + "|" + LocalText(now, "%Y%m%d") + "|ludora-live");
        case 4002:
            return Messages(*account);
        case 2002:
            return DeleteMessage(*account, r);
        case 2020:
        case 2021:
        case 2022:
            return Register(r, now);
        case 2016:
            return ResetPassword(r, now);
        case 2004:
            return ChangeDetails(r);
        // Each subject reaching this default is kPersonal in kOperations, so *account is set;
        // Records refuses subjects it has no case for.
        default:
            return Records(*account, r);
    }
}

// Counts open matches starting after now, and those starting before LocalMidnight(now) plus 86400
// seconds, for the first notice. (now / 600) % 5 picks the notice: now = 1800 gives 3, the fourth.
std::string BettingService::Notice(std::int64_t now) {
    std::int64_t open =
        m_store.Scalar(0, "SELECT COUNT(*) FROM matches WHERE status = 0 AND start > ?", now);
    std::int64_t today = m_store.Scalar(
        0, "SELECT COUNT(*) FROM matches WHERE status = 0 AND start > ? AND start < ?", now,
        LocalMidnight(now) + 86400);
    std::string notices[] = {
        "欢迎光临! 目前共有 " + I(open) + " 场赛事开售, 其中今日 " + I(today) + " 场, 祝您好运!",
        "温馨提示: 过关投注最多可串十场比赛, 同一场比赛在一次过关中只能选择一个投注项目。",
        "对赌万事盘火热进行中, 您可以自己开盘做庄, 同一赛事相同盘口最多可开出三个盘。",
        "本周末所有三串一及以上的过关投注赢利额外加奖5%, 详情请咨询在线客服。",
        "为保障您的帐户安全, 请定期修改登陆密码和提彩密码, 切勿将密码告诉他人。",
    };
    // A new notice every ten minutes.
    std::size_t index = static_cast<std::size_t>((now / 600) % 5);
    return notices[index];
}

namespace {
// Changes only A to Z. It keys the withdraw-password guard, so case variants of a name share one
// counter.
std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}
constexpr const char* kLocked = "密码错误次数过多, 请15分钟后再试";
}  // namespace

// The key comes from user name and peer. The block check runs before the password check, so a
// locked key is refused without the password being looked at. A failure is counted only for a
// non-empty user, and a success clears the key's count. Without m_guards neither happens.
std::optional<Account> BettingService::Authenticate(const BetRequest& r, const std::string& wrong,
                                                    std::string& failure) {
    std::string key = LoginKey(r.user, r.peer);
    std::int64_t now = m_clock.Now();
    if (m_guards && m_guards->logins.Blocked(key, now)) {
        failure = Fail(kLocked);
        return std::nullopt;
    }
    std::optional<Account> a = m_book.AuthenticateGbk(r.user, r.passwordGbk);
    if (!a) {
        if (m_guards && !r.user.empty())
            m_guards->logins.Count(key, now);
        failure = Fail(wrong);
        return std::nullopt;
    }
    if (m_guards)
        m_guards->logins.Clear(key);
    return a;
}

std::string BettingService::Login(const BetRequest& r) {
    std::string failure;
    std::optional<Account> a = Authenticate(r, "用户名或密码错误", failure);
    if (!a)
        return failure;
    // Unread counts the account's messages not marked deleted. The last reply field asks the
    // client to show them only when showMessages is 1 and at least one exists.
    std::int64_t unread = m_store.Scalar(
        0, "SELECT COUNT(*) FROM messages WHERE account_id = ? AND deleted = 0", a->id);
    std::string vendor = Param(r, 0);
    // The vendor is stored only when given, and the reply echoes it through Clean.
    if (!vendor.empty())
        m_store.Run("UPDATE accounts SET vendor = ? WHERE id = ?", vendor, a->id);
    bool show = a->showMessages == 1 && unread > 0;
    // Thirteen fields: status, message, nickname, private room, name, vendor, balance, frozen,
    // masked email and phone, unread count, 0 and the show flag.
    return Join({"1", "登录成功", a->nickname, I(a->privateRoom), a->name, Clean(vendor),
                 Money(a->balance), Money(a->frozen), Mask(a->email, 3), Mask(a->phone, 3),
                 I(unread), "0", show ? "1" : "0"});
}

std::string BettingService::UserInfo(const Account& a) {
    // The last field is balance plus frozen.
    return Join({"1", a.name, a.nickname, Money(a.frozen), Money(a.balance), I(a.privateRoom),
                 Money(a.balance + a.frozen)});
}

namespace {
struct MatchRow {
    std::int64_t id, sport, start, neutral, parlay;
    std::string event, home, away;
};
std::string MatchLine(const MatchRow& m) {
    return Join({I(m.id), I(m.sport), m.event, OleDate(m.start), "0", m.home, m.away, I(m.neutral),
                 I(m.parlay)});
}
}  // namespace

std::string BettingService::MarketList(const BetRequest& r, std::int64_t now) {
    auto kind = IntParam(r, 0);
    // Only the kinds -1, 0, 1, 2, 3 and 7 pass, which also limits the kinds text spliced into the
    // query below to fixed values.
    if (!kind ||
        (*kind != -1 && *kind != 0 && *kind != 1 && *kind != 2 && *kind != 3 && *kind != 7)) {
        return Fail("参数错误");
    }
    // Which odds lines follow each match line: the over/under board reads football (3) and
    // basketball (6) from one reply; the parlay board every kind of a parlay match.
    std::string kinds;
    switch (*kind) {
        case -1:
            kinds = "0,1,2,3,6,7";
            break;
        case 3:
            kinds = "3,6";
            break;
        default:
            kinds = I(*kind);
    }
    // Kind -1 serves the parlay board, so it lists only matches open for parlays.
    std::string parlayOnly = *kind == -1 ? " AND m.parlay = 1" : "";
    // Ordering by start and match id keeps each match's odds rows together, and seq orders them
    // within the match.
    Statement s = m_store.Query(
        "SELECT m.id, m.sport, m.start, m.neutral, m.parlay, m.event, m.home, m.away, o.id, "
        "o.kind, "
        "o.selection, o.odds, o.sum FROM matches m JOIN odds o ON o.match_id = m.id "
        "WHERE m.status = 0 AND m.start > ? AND o.active = 1 AND o.kind IN (" +
            kinds + ")" + parlayOnly + " ORDER BY m.start, m.id, o.seq, o.id",
        now);
    std::vector<std::string> lines;
    // A header line is written whenever the match id changes: rows for matches 7, 7, 9 give header
    // 7, odds, odds, header 9, odds.
    std::int64_t current = -1;
    while (s.Step()) {
        MatchRow m{s.Int(0), s.Int(1),  s.Int(2),  s.Int(3),
                   s.Int(4), s.Text(5), s.Text(6), s.Text(7)};
        if (m.id != current) {
            lines.push_back(MatchLine(m));
            current = m.id;
        }
        // Ten fields: match id, kind, 0, odds id, selection, odds, sum and three zeros.
        lines.push_back(Join({I(m.id), I(s.Int(9)), "0", I(s.Int(8)), I(s.Int(10)), Odds(s.Int(11)),
                              I(s.Int(12)), "0", "0", "0"}));
    }
    return List(lines);
}

std::string BettingService::Outrights(std::int64_t now) {
    Statement s = m_store.Query(
        "SELECT o.id, o.sport, o.event, o.close, o.title, i.id, i.key, i.odds, i.name "
        "FROM outrights o JOIN outright_items i ON i.outright_id = o.id "
        "WHERE o.status = 0 AND o.close > ? ORDER BY o.close, o.id, i.id",
        now);
    std::vector<std::string> lines;
    std::int64_t current = -1;
    while (s.Step()) {
        // Same grouping as MarketList: one header per outright, then one line per item.
        if (s.Int(0) != current) {
            current = s.Int(0);
            lines.push_back(Join({I(current), I(s.Int(1)), s.Text(2), OleDate(s.Int(3)), "0",
                                  s.Text(4), "", "0", "0"}));
        }
        lines.push_back(Join(
            {I(current), "1", I(s.Int(5)), I(s.Int(6)), Odds(s.Int(7)), "0", s.Text(8), "0", "0"}));
    }
    return List(lines);
}

std::string BettingService::OutrightItems(const BetRequest& r) {
    // The outright id is the second parameter; the first is not read.
    auto id = IntParam(r, 1);
    if (!id)
        return Fail("参数错误");
    Statement s = m_store.Query(
        "SELECT i.id, i.key, i.odds, i.name, o.status FROM outright_items i JOIN outrights o ON "
        "o.id = i.outright_id WHERE o.id = ? ORDER BY i.id",
        *id);
    std::vector<std::string> lines;
    while (s.Step()) {
        // All rows share the outright's status, so a closed outright fails on its first row; no
        // rows at all means the outright does not exist.
        if (s.Int(4) != kOpen)
            return Fail("该盘口已停止投注");
        lines.push_back(Join(
            {I(*id), "1", I(s.Int(0)), I(s.Int(1)), Odds(s.Int(2)), "0", s.Text(3), "0", "0"}));
    }
    if (lines.empty())
        return Fail("盘口不存在");
    return List(lines);
}

std::string BettingService::CorrectScores(const BetRequest& r) {
    auto id = IntParam(r, 1);
    if (!id)
        return Fail("参数错误");
    // Only active kind 2 odds. The same rules as OutrightItems apply for closed matches and empty
    // results.
    Statement s = m_store.Query(
        "SELECT o.id, o.selection, o.odds, m.status FROM odds o JOIN matches m ON m.id = "
        "o.match_id WHERE o.match_id = ? AND o.kind = 2 AND o.active = 1 ORDER BY o.seq",
        *id);
    std::vector<std::string> lines;
    while (s.Step()) {
        if (s.Int(3) != kOpen)
            return Fail("该赛事已停止投注");
        lines.push_back(Join({I(*id), "2", I(s.Int(0)), I(s.Int(1)), Odds(s.Int(2)), "0"}));
    }
    if (lines.empty())
        return Fail("该赛事没有比分盘");
    return List(lines);
}

// Only IsPeerKind kinds. Each match gets a header (id, start, 0, event, home, away), followed by
// one line per open offer: match, kind, market id, offer id, selection, stake, odds, taken, banker
// nickname, 0.
std::string BettingService::PeerBoard(const BetRequest& r, std::int64_t now) {
    auto kind = IntParam(r, 0);
    if (!kind || !IsPeerKind(*kind)) {
        return Fail("参数错误");
    }
    Statement s = m_store.Query(
        "SELECT m.id, m.start, m.event, m.home, m.away, k.id, f.id, f.selection, k.stake, f.odds, "
        "k.liability, a.nickname FROM banker_markets k JOIN matches m ON m.id = k.match_id "
        "JOIN banker_offers f ON f.market_id = k.id JOIN accounts a ON a.id = k.account_id "
        "WHERE k.kind = ? AND k.status = 0 AND m.status = 0 AND m.start > ? "
        "ORDER BY m.start, m.id, k.id, f.id",
        *kind, now);
    std::vector<std::string> lines;
    std::int64_t current = -1;
    while (s.Step()) {
        if (s.Int(0) != current) {
            current = s.Int(0);
            lines.push_back(
                Join({I(current), OleDate(s.Int(1)), "0", s.Text(2), s.Text(3), s.Text(4)}));
        }
        std::int64_t odds = s.Int(9);
        // What the client shows as available is stake / odds - taken: taken is the banker's
        // liability expressed at this offer's odds.
        std::int64_t taken = odds > 0 ? s.Int(10) * 1000 / odds : 0;
        lines.push_back(Join({I(current), I(*kind), I(s.Int(5)), I(s.Int(6)), I(s.Int(7)),
                              Money(s.Int(8)), Odds(odds), Money(taken), s.Text(11), "0"}));
    }
    return List(lines);
}

std::string BettingService::OpenMarketMatches(const BetRequest& r, std::int64_t now) {
    auto kind = IntParam(r, 0);
    if (!kind || !IsPeerKind(*kind)) {
        return Fail("参数错误");
    }
    // Distinct matches with active odds of the kind, ordered by event so the dialog can group
    // them.
    Statement s = m_store.Query(
        "SELECT DISTINCT m.id, m.event, m.start, m.home, m.away FROM matches m JOIN odds o ON "
        "o.match_id = m.id WHERE m.status = 0 AND m.start > ? AND o.kind = ? AND o.active = 1 "
        "ORDER BY m.event, m.start, m.id",
        now, *kind);
    std::vector<std::string> lines;
    // The match id of the open-market dialog names match and kind together (match id x 10 +
    // kind), since the outcome query that follows carries nothing else.
    while (s.Step()) {
        // For example, match 42 with kind 3 gives 423.
        lines.push_back(Join({I(s.Int(0) * 10 + *kind), s.Text(1), OleDate(s.Int(2)), "0",
                              s.Text(3), s.Text(4), "0"}));
    }
    return List(lines);
}

std::string BettingService::OpenMarketOutcomes(const BetRequest& r) {
    auto id = IntParam(r, 0);
    // Ids below 10 are refused. Otherwise 423 decodes to match 423 / 10 = 42 and kind 423 % 10 =
    // 3.
    if (!id || *id < 10)
        return Fail("参数错误");
    Statement s = m_store.Query(
        "SELECT o.id, o.selection, o.odds FROM odds o JOIN matches m ON m.id = o.match_id "
        "WHERE o.match_id = ? AND o.kind = ? AND o.active = 1 AND m.status = 0 ORDER BY o.seq",
        *id / 10, *id % 10);
    std::vector<std::string> lines;
    while (s.Step())
        lines.push_back(Join({I(s.Int(0)), I(s.Int(1)), Odds(s.Int(2))}));
    // No active outcomes, or a match no longer open, gives the same refusal.
    if (lines.empty())
        return Fail("该赛事已停止开盘");
    return List(lines);
}

namespace {
// Fixed-width digits, as the bet parameters pack them.
std::optional<std::vector<std::int64_t>> Chunks(const std::string& text, std::size_t count,
                                                std::size_t width) {
    // The text must be exactly count * width characters, and each slice a non-negative number:
    // "0000000012" with count 1 and width 10 gives [12], while "12" gives nothing.
    if (text.size() != count * width)
        return std::nullopt;
    std::vector<std::int64_t> values;
    for (std::size_t i = 0; i < count; ++i) {
        auto v = ParseInt(text.substr(i * width, width));
        if (!v || *v < 0)
            return std::nullopt;
        values.push_back(*v);
    }
    return values;
}
}  // namespace

std::string BettingService::Bet(const Account& a, const BetRequest& r, bool outright,
                                std::int64_t now) {
    // "legs|ids|odds codes|types|masks|amounts|0"
    if (r.params.size() != 7)
        return Fail("投注参数错误");
    auto legs = ParseInt(r.params[0]);
    auto types = ParseInt(r.params[3]);
    // Legs 1 to 10 and types 1 to 6 bound the chunk counts below.
    if (!legs || !types || *legs < 1 || *legs > 10 || *types < 1 || *types > 6) {
        return Fail("投注参数错误");
    }
    auto n = static_cast<std::size_t>(*legs);
    auto t = static_cast<std::size_t>(*types);
    // Ids take 10 digits and odds codes 8 per leg, while masks take 8 digits and amounts 6 per
    // type. Two legs therefore need a 20-character ids parameter.
    auto ids = Chunks(r.params[1], n, 10);
    auto codes = Chunks(r.params[2], n, 8);
    auto masks = Chunks(r.params[4], t, 8);
    auto amounts = Chunks(r.params[5], t, 6);
    if (!ids || !codes || !masks || !amounts)
        return Fail("投注参数错误");
    std::vector<LegRequest> legRequests;
    for (std::size_t i = 0; i < n; ++i)
        legRequests.push_back({(*ids)[i], (*codes)[i]});
    std::vector<TypeRequest> typeRequests;
    for (std::size_t i = 0; i < t; ++i) {
        // Amounts are scaled by 100 before reaching the book, so "000050" becomes a stake of 5000.
        typeRequests.push_back({static_cast<int>((*masks)[i]), (*amounts)[i] * 100});
    }
    Outcome o;
    if (outright) {
        // An outright bet takes exactly one leg and one type whose mask is 1.
        if (n != 1 || t != 1 || typeRequests[0].mask != 1)
            return Fail("投注参数错误");
        o = m_book.PlaceOutright(a, now, legRequests[0], typeRequests[0].stake, "客户端");
    } else {
        o = m_book.PlaceBet(a, now, legRequests, typeRequests, "客户端");
    }
    return Reply(o);
}

std::string BettingService::OpenMarket(const Account& a, const BetRequest& r, std::int64_t now) {
    if (r.params.size() != 5)
        return Fail("开盘参数错误");
    auto openId = ParseInt(r.params[0]);
    auto count = ParseInt(r.params[1]);
    auto stake = ParseInt(r.params[2]);
    // Count must be 1 to 26 and stake 0 to 100000000. The stake is scaled by 100 for the book, and
    // each offer takes a 10-digit id and a 7-digit code.
    if (!openId || !count || !stake || *count < 1 || *count > 26 || *stake < 0 ||
        *stake > 100000000) {
        return Fail("开盘参数错误");
    }
    auto n = static_cast<std::size_t>(*count);
    auto ids = Chunks(r.params[3], n, 10);
    auto codes = Chunks(r.params[4], n, 7);
    if (!ids || !codes)
        return Fail("开盘参数错误");
    std::vector<LegRequest> offers;
    for (std::size_t i = 0; i < n; ++i)
        offers.push_back({(*ids)[i], (*codes)[i]});
    Outcome o = m_book.OpenMarket(a, now, *openId, *stake * 100, offers);
    return Reply(o);
}

std::string BettingService::TakeOffer(const Account& a, const BetRequest& r, std::int64_t now) {
    auto offer = IntParam(r, 0);
    auto amount = IntParam(r, 1);
    // The parameter count is checked after IntParam, which reads missing parameters as empty. The
    // amount must be 0 to 100000000 and is scaled by 100.
    if (r.params.size() != 2 || !offer || !amount || *amount < 0 || *amount > 100000000) {
        return Fail("投注参数错误");
    }
    Outcome o = m_book.TakeOffer(a, now, *offer, *amount * 100);
    return Reply(o);
}

std::string BettingService::Withdraw(const Account& a, const BetRequest& r, std::int64_t now) {
    auto id = IntParam(r, 0);
    if (!id)
        return Fail("参数错误");
    // The first parameter names the market; whether it can be withdrawn is left to the book.
    Outcome o = m_book.WithdrawMarket(a, now, *id);
    return Reply(o);
}

std::string BettingService::Movements(const Account& a, const BetRequest& r) {
    auto range = DateRange(r);
    if (!range)
        return Fail("日期格式错误");
    // Movements inside the inclusive date range, newest first, with id breaking ties.
    Statement s = m_store.Query(
        "SELECT at, kind, amount, serial, balance_before FROM movements WHERE account_id = ? AND "
        "at >= ? AND at <= ? ORDER BY at DESC, id DESC",
        a.id, range->from, range->to);
    std::vector<std::string> lines;
    while (s.Step()) {
        lines.push_back(
            Join({OleDate(s.Int(0)), I(s.Int(1)), Money(s.Int(2)), s.Text(3), Money(s.Int(4))}));
    }
    return List(lines);
}

std::string BettingService::Records(const Account& a, const BetRequest& r) {
    // These subjects are the settled forms and need a date range. The others (4054, 4029, 4018,
    // 4020, 4050) list unsettled records.
    bool settled = r.subject == 4015 || r.subject == 4030 || r.subject == 4051 ||
                   r.subject == 4019 || r.subject == 4021;
    Range range{0, 0};
    if (settled) {
        auto parsed = DateRange(r);
        if (!parsed)
            return Fail("日期格式错误");
        range = *parsed;
    }
    std::vector<std::string> lines;
    // Both forms take the two range parameters, so that one query text serves both; the
    // unsettled form ignores them ("0 <= 0").
    std::string status = settled ? "b.status IN (1, 2) AND b.settled_at >= ? AND b.settled_at <= ?"
                                 : "b.status = 0 AND ? <= ? + 0";
    // Validity field: "1" for a void bet, "0" otherwise.
    auto validity = [](std::int64_t st) {
        return st == kVoid ? std::string("1") : std::string("0");
    };
    switch (r.subject) {
        case 4054:
        case 4015: {
            // One line per leg row of the account's category 0 bets, newest first.
            Statement s = m_store.Query(
                "SELECT b.id, b.stake, b.payout, b.placed, b.place, b.status, m.id, m.sport, "
                "m.event, m.home, m.away, m.start, l.kind, l.selection, l.odds, m.home_score, "
                "m.away_score, m.status FROM bets b JOIN bet_legs l ON l.bet_id = b.id "
                "JOIN matches m ON m.id = l.match_id WHERE b.account_id = ? AND b.category = 0 "
                "AND " +
                    status + " ORDER BY b.placed DESC, b.id DESC",
                a.id, range.from, range.to);
            while (s.Step()) {
                if (!settled) {
                    lines.push_back(Join({I(s.Int(0)), a.name, Money(s.Int(1)), "0",
                                          OleDate(s.Int(3)), s.Text(4), I(s.Int(6)), I(s.Int(7)),
                                          s.Text(8), s.Text(9), s.Text(10), OleDate(s.Int(11)), "0",
                                          I(s.Int(12)), I(s.Int(13)), Odds(s.Int(14)), "0"}));
                } else {
                    // The settled form reorders the fields and adds payout, payout minus stake,
                    // validity and the score text: stake 100 with payout 250 gives 150.
                    lines.push_back(Join({I(s.Int(0)),
                                          a.name,
                                          Money(s.Int(1)),
                                          Money(s.Int(2)),
                                          OleDate(s.Int(3)),
                                          s.Text(4),
                                          I(s.Int(6)),
                                          Money(s.Int(2) - s.Int(1)),
                                          validity(s.Int(5)),
                                          s.Text(8),
                                          I(s.Int(7)),
                                          OleDate(s.Int(11)),
                                          s.Text(9),
                                          s.Text(10),
                                          "0",
                                          "0",
                                          I(s.Int(12)),
                                          I(s.Int(13)),
                                          Odds(s.Int(14)),
                                          ScoreText(s, 15, 16, 17)}));
                }
            }
            break;
        }
        case 4029:
        case 4030: {
            Statement s = m_store.Query(
                "SELECT b.id, b.legs, b.stake, b.type_mask, b.placed, b.place, b.payout, b.total, "
                "b.status FROM bets b WHERE b.account_id = ? AND b.category = 1 AND " +
                    status + " ORDER BY b.placed DESC, b.id DESC",
                a.id, range.from, range.to);
            struct Header {
                std::string line;
                std::int64_t id;
            };
            // All headers are read before any leg query runs, and each header line is then
            // followed directly by its own legs.
            std::vector<Header> headers;
            while (s.Step()) {
                std::string line = Join({I(s.Int(0)), I(s.Int(1)), Money(s.Int(2)), I(s.Int(3)),
                                         OleDate(s.Int(4)), s.Text(5)});
                if (settled) {
                    // Settled headers add payout, payout minus total and validity.
                    line += "|" + Money(s.Int(6)) + "|" + Money(s.Int(6) - s.Int(7)) + "|" +
                            validity(s.Int(8));
                }
                headers.push_back({line, s.Int(0)});
            }
            for (const Header& h : headers) {
                lines.push_back(h.line);
                Statement legs = m_store.Query(
                    "SELECT m.id, m.sport, m.event, m.home, m.away, m.start, l.odds_id, l.kind, "
                    "l.selection, l.odds, m.home_score, m.away_score, m.status, l.result "
                    "FROM bet_legs l JOIN matches m ON m.id = l.match_id WHERE l.bet_id = ? "
                    "ORDER BY l.id",
                    h.id);
                while (legs.Step()) {
                    std::string leg =
                        Join({I(h.id), I(legs.Int(0)), I(legs.Int(1)), legs.Text(2), legs.Text(3),
                              legs.Text(4), OleDate(legs.Int(5)), I(legs.Int(6)), I(legs.Int(7)),
                              I(legs.Int(8)), Odds(legs.Int(9))});
                    if (settled)
                        leg += "|" + ScoreText(legs, 10, 11, 12);
                    lines.push_back(leg);
                }
            }
            break;
        }
        case 4050:
        case 4051: {
            Statement s = m_store.Query(
                "SELECT b.id, b.stake, b.payout, b.placed, b.place, b.status, o.id, i.id, o.event, "
                "o.title, i.name, i.key, o.close, b.odds, (SELECT name FROM outright_items w "
                "WHERE w.id = o.winner) FROM bets b JOIN outright_items i ON i.id = "
                "b.outright_item JOIN outrights o ON o.id = i.outright_id WHERE b.account_id = ? "
                "AND b.category = 2 AND " +
                    status + " ORDER BY b.placed DESC, b.id DESC",
                a.id, range.from, range.to);
            while (s.Step()) {
                // Each outright bet yields two lines, the bet and then its item, so the status
                // count is twice the number of bets.
                std::string bet = Join({I(s.Int(0)), a.name, Money(s.Int(1)), Money(s.Int(2)),
                                        OleDate(s.Int(3)), s.Text(4)});
                std::string item =
                    Join({I(s.Int(0)), I(s.Int(6)), I(s.Int(7)), s.Text(8), s.Text(9), s.Text(10),
                          I(s.Int(11)), OleDate(s.Int(12)), "0", "0", Odds(s.Int(13))});
                if (settled) {
                    bet += "|0|" + Money(s.Int(2) - s.Int(1)) + "|" + validity(s.Int(5));
                    // Settled item lines end with 0, the chosen item's name and the winning item's
                    // name from the subquery.
                    item += "|0|" + s.Text(10) + "|" + s.Text(14);
                }
                lines.push_back(bet);
                lines.push_back(item);
            }
            break;
        }
        case 4018:
        case 4019: {
            // Bets taken on banker offers (category 3), each joined to the banker's nickname
            // through offer and market.
            Statement s = m_store.Query(
                "SELECT l.kind, b.id, m.home, m.away, l.selection, l.odds, b.stake, b.placed, "
                "a.nickname, m.event, b.payout, b.status, m.home_score, m.away_score, m.status "
                "FROM bets b JOIN bet_legs l ON l.bet_id = b.id JOIN matches m ON m.id = "
                "l.match_id JOIN banker_offers f ON f.id = b.peer_offer JOIN banker_markets k ON "
                "k.id = f.market_id JOIN accounts a ON a.id = k.account_id WHERE b.account_id = ? "
                "AND b.category = 3 AND " +
                    status + " ORDER BY b.placed DESC, b.id DESC",
                a.id, range.from, range.to);
            while (s.Step()) {
                if (!settled) {
                    lines.push_back(Join({I(s.Int(0)), I(s.Int(1)), s.Text(2), s.Text(3),
                                          I(s.Int(4)), Odds(s.Int(5)), Money(s.Int(6)),
                                          OleDate(s.Int(7)), s.Text(8), s.Text(9)}));
                } else {
                    lines.push_back(
                        Join({I(s.Int(0)), I(s.Int(1)), s.Text(2), s.Text(3),
                              ScoreText(s, 12, 13, 14), I(s.Int(4)), Odds(s.Int(5)),
                              Money(s.Int(6)), OleDate(s.Int(7)), s.Text(8), Money(s.Int(10)),
                              Money(s.Int(10) - s.Int(6)), s.Text(9), validity(s.Int(11))}));
                }
            }
            break;
        }
        case 4020:
        case 4021: {
            // Unsettled markets are those with status 0 or 1; settled ones have status 2 and a
            // settled time in range.
            std::string where = settled ? "k.status = 2 AND k.settled_at >= ? AND k.settled_at <= ?"
                                        : "k.status IN (0, 1) AND ? <= ? + 0";
            Statement s = m_store.Query(
                "SELECT k.id, k.kind, m.id, m.home, m.away, k.stake, k.created, k.liability, "
                "k.income, m.home_score, m.away_score, m.status FROM banker_markets k JOIN "
                "matches m ON m.id = k.match_id WHERE k.account_id = ? AND " +
                    where + " ORDER BY k.created DESC, k.id DESC",
                a.id, range.from, range.to);
            struct Header {
                std::string line;
                std::int64_t id;
            };
            std::vector<Header> headers;
            while (s.Step()) {
                std::string line;
                if (!settled) {
                    line = Join({I(s.Int(0)), I(s.Int(1)), I(s.Int(2)), s.Text(3), s.Text(4),
                                 Money(s.Int(5)), OleDate(s.Int(6)), Money(s.Int(7))});
                } else {
                    line = Join({I(s.Int(0)), I(s.Int(1)), I(s.Int(2)), s.Text(3), s.Text(4),
                                 ScoreText(s, 9, 10, 11), Money(s.Int(5)), OleDate(s.Int(6)),
                                 Money(s.Int(8))});
                }
                headers.push_back({line, s.Int(0)});
            }
            for (const Header& h : headers) {
                lines.push_back(h.line);
                // Bets on any offer of this market, oldest first, with the taker's nickname.
                Statement bets = m_store.Query(
                    "SELECT l.selection, b.odds, b.stake, b.placed, b.payout, a.nickname FROM bets "
                    "b JOIN bet_legs l ON l.bet_id = b.id JOIN banker_offers f ON f.id = "
                    "b.peer_offer JOIN accounts a ON a.id = b.account_id WHERE f.market_id = ? "
                    "ORDER BY b.placed, b.id",
                    h.id);
                while (bets.Step()) {
                    if (!settled) {
                        lines.push_back(
                            Join({I(h.id), I(bets.Int(0)), Odds(bets.Int(1)), Money(bets.Int(2)),
                                  OleDate(bets.Int(3)), bets.Text(5)}));
                    } else {
                        // Two signed differences, one the negative of the other: stake 100 with
                        // payout 250 gives -150 and 150.
                        lines.push_back(
                            Join({I(h.id), I(bets.Int(0)), Odds(bets.Int(1)), Money(bets.Int(2)),
                                  OleDate(bets.Int(3)), Money(bets.Int(2) - bets.Int(4)),
                                  Money(bets.Int(4) - bets.Int(2))}));
                    }
                }
            }
            break;
        }
        default:
            // Subjects with no case here fail as invalid.
            return Fail("无效的请求");
    }
    return List(lines);
}

std::string BettingService::Results(const BetRequest& r, std::int64_t now) {
    // Parameter "-1" asks for open matches still to start, together with their first active kind 0
    // line. Otherwise it lists settled or void matches within the date range.
    bool forecast = Param(r, 0) == "-1";
    std::optional<Statement> s;
    if (forecast) {
        s.emplace(m_store.Query(
            "SELECT m.event, m.home, m.away, m.home_score, m.away_score, m.start, m.sport, "
            "m.status, (SELECT selection FROM odds o WHERE o.match_id = m.id AND o.kind = 0 AND "
            "o.active = 1 ORDER BY o.seq LIMIT 1), m.hcap, m.hcap_recv FROM matches m "
            "WHERE m.status = 0 AND m.start > ? ORDER BY m.start, m.id",
            now));
    } else {
        auto range = DateRange(r);
        if (!range)
            return Fail("日期格式错误");
        s.emplace(m_store.Query(
            "SELECT m.event, m.home, m.away, m.home_score, m.away_score, m.start, m.sport, "
            "m.status, NULL, m.hcap, m.hcap_recv FROM matches m WHERE m.status IN (1, 2) AND "
            "m.start >= ? AND m.start <= ? ORDER BY m.start DESC, m.id",
            range->from, range->to));
    }
    std::vector<std::string> lines;
    while (s->Step()) {
        std::int64_t magnitude = s->Int(9);
        std::int64_t received = s->Int(10);
        // When a kind 0 line exists, its handicap replaces the stored hcap and hcap_recv columns.
        if (!s->IsNull(8)) {
            Handicap h = HandicapOfHomeLine(s->Int(8));
            magnitude = h.magnitude;
            received = h.homeReceives ? 1 : 0;
        }
        std::string home = "0", away = "0";
        if (!forecast) {
            // Forecasts show 0 for both scores. Results show -1 for both unless the match is
            // settled and has a home score.
            bool valid = s->Int(7) == kSettled && !s->IsNull(3);
            home = valid ? I(s->Int(3)) : "-1";
            away = valid ? I(s->Int(4)) : "-1";
        }
        lines.push_back(Join({s->Text(0), s->Text(1), s->Text(2), home, away, OleDate(s->Int(5)),
                              I(magnitude), I(received), I(s->Int(6))}));
    }
    return List(lines);
}

std::string BettingService::OutrightResults(const BetRequest& r) {
    auto range = DateRange(r);
    if (!range)
        return Fail("日期格式错误");
    // Settled outrights closing in the range, with the winning item's name and odds.
    Statement s = m_store.Query(
        "SELECT o.event, o.title, o.id, o.close, w.name, w.odds FROM outrights o JOIN "
        "outright_items w ON w.id = o.winner WHERE o.status = 1 AND o.close >= ? AND o.close <= ? "
        "ORDER BY o.close DESC, o.id",
        range->from, range->to);
    std::vector<std::string> lines;
    while (s.Step()) {
        lines.push_back(Join({s.Text(0), s.Text(1), I(s.Int(2)), "1", "0", OleDate(s.Int(3)),
                              Odds(s.Int(5)), "0", "0", s.Text(4)}));
    }
    return List(lines);
}

std::string BettingService::OddsHistory(const BetRequest& r) {
    auto match = IntParam(r, 0);
    auto kind = IntParam(r, 1);
    if (!match || !kind)
        return Fail("参数错误");
    // History rows in time order, with id breaking ties.
    Statement s = m_store.Query(
        "SELECT odds, line, at, recv FROM odds_history WHERE match_id = ? AND kind = ? "
        "ORDER BY at, id",
        *match, *kind);
    std::vector<std::string> lines;
    while (s.Step())
        lines.push_back(Join({Odds(s.Int(0)), I(s.Int(1)), OleDate(s.Int(2)), I(s.Int(3))}));
    return List(lines);
}

std::string BettingService::TeamHistory(const BetRequest& r, std::int64_t now) {
    auto match = IntParam(r, 0);
    if (!match)
        return Fail("参数错误");
    // The match supplies sport and both teams. Parameter 1 equal to "1" picks the home team;
    // anything else picks the away team.
    Statement m = m_store.Query("SELECT home, away, sport FROM matches WHERE id = ?", *match);
    if (!m.Step())
        return Fail("赛事不存在");
    std::string home = m.Text(0), away = m.Text(1);
    std::int64_t sport = m.Int(2);
    bool first = Param(r, 1) == "1";
    std::string columns =
        "SELECT start, home, away, home_score, away_score, hcap, hcap_odds, hcap_recv, sport "
        "FROM matches WHERE status = 1 AND start < ? AND sport = ? AND ";
    std::optional<Statement> s;
    std::string team = first ? home : away;
    // 4023 lists the team's last six finished matches at either venue, and 4024 its last three at
    // home or away respectively. Otherwise the query lists the last ten meetings of the two teams
    // either way round.
    if (r.subject == 4023) {
        s.emplace(m_store.Query(columns + "(home = ? OR away = ?) ORDER BY start DESC LIMIT 6", now,
                                sport, team, team));
    } else if (r.subject == 4024) {
        s.emplace(m_store.Query(
            columns + (first ? "home = ?" : "away = ?") + " ORDER BY start DESC LIMIT 3", now,
            sport, team));
    } else {
        s.emplace(m_store.Query(columns + "((home = ? AND away = ?) OR (home = ? AND away = ?)) "
                                          "ORDER BY start DESC LIMIT 10",
                                now, sport, home, away, away, home));
    }
    std::vector<std::string> lines;
    while (s->Step()) {
        std::string h = s->Text(1), a = s->Text(2);
        int hs = static_cast<int>(s->Int(3)), as = static_cast<int>(s->Int(4));
        std::int64_t magnitude = s->Int(5);
        bool received = s->Int(7) == 1;
        // The result as seen from the side that gave the handicap.
        std::string result =
            I(GiverResult(static_cast<int>(s->Int(8)), magnitude, received, hs, as));
        std::string odds = Odds(s->Int(6));
        std::string date = OleDate(s->Int(0));
        if (r.subject == 4023) {
            // Fields are turned so the chosen team's score comes first, with a flag for playing at
            // home.
            bool atHome = h == team;
            lines.push_back(
                Join({date, atHome ? "1" : "0", I(atHome ? hs : as), atHome ? a : h,
                      I(atHome ? as : hs), I(magnitude), odds, received ? "1" : "0", result}));
        } else if (r.subject == 4024) {
            lines.push_back(Join({date, I(first ? hs : as), first ? a : h, I(first ? as : hs),
                                  I(magnitude), odds, received ? "1" : "0", result}));
        } else {
            lines.push_back(Join(
                {date, h, I(hs), a, I(as), odds, "0", I(magnitude), received ? "1" : "0", result}));
        }
    }
    return List(lines);
}

std::string BettingService::Messages(const Account& a) {
    Statement s = m_store.Query(
        "SELECT id, title, body, at FROM messages WHERE account_id = ? AND deleted = 0 "
        "ORDER BY at DESC, id DESC",
        a.id);
    std::vector<std::string> lines;
    while (s.Step()) {
        // Newest first; title and body pass through Clean.
        lines.push_back(Join({I(s.Int(0)), Clean(s.Text(1)), Clean(s.Text(2)), OleDate(s.Int(3))}));
    }
    return List(lines);
}

std::string BettingService::DeleteMessage(const Account& a, const BetRequest& r) {
    auto id = IntParam(r, 0);
    if (!id)
        return Fail("参数错误");
    m_store.Run("UPDATE messages SET deleted = 1 WHERE id = ? AND account_id = ? AND deleted = 0",
                *id, a.id);
    // changes() reports rows touched by the last statement, so 0 means the account has no
    // undeleted message with that id.
    if (m_store.Scalar(0, "SELECT changes()") == 0)
        return Fail("该消息不存在或已被删除");
    return "1|消息已删除";
}

// 2020 checks a user name, 2021 a nickname, and 2022 performs the registration. Format checks run
// on the raw GBK parameters and lookups on the UTF-8 ones.
std::string BettingService::Register(const BetRequest& r, std::int64_t now) {
    auto gbk = [&](std::size_t i) {
        return i < r.paramsGbk.size() ? r.paramsGbk[i] : std::string();
    };
    if (r.subject == 2020) {
        if (!IsUserName(gbk(0)))
            return Fail("请输入正确的用户名");
        if (m_book.FindAccount(Param(r, 0)))
            return Fail("该用户名已被注册, 请换一个用户名");
        return "1|恭喜您, 该用户名可以注册";
    }
    if (r.subject == 2021) {
        if (!IsNickName(gbk(0)))
            return Fail("请输入正确的昵称");
        if (m_store.Scalar(0, "SELECT COUNT(*) FROM accounts WHERE nickname = ?", Param(r, 0)) >
            0) {
            return Fail("该昵称已被使用, 请换一个昵称");
        }
        return "1|恭喜您, 该昵称可以使用";
    }
    // Full registration needs 23 parameters, of which 0 to 4, 6, 9 and 22 are read.
    if (r.params.size() != 23)
        return Fail("注册信息不完整");
    if (!IsUserName(gbk(0)))
        return Fail("请输入正确的用户名");
    if (!IsLoginPassword(gbk(1)) || !IsWholeGbk(gbk(1)))
        return Fail("请输入正确的密码");
    if (!IsNickName(gbk(2)))
        return Fail("请输入正确的昵称");
    if (!IsEmail(gbk(3)))
        return Fail("请输入正确的邮箱");
    if (!IsWithdrawPassword(gbk(4)) || !IsWholeGbk(gbk(4)))
        return Fail("请输入正确的提彩密码");
    if (!IsPhone(gbk(6)))
        return Fail("请输入正确的手机号");
    // Parameter 9 must equal the signature computed from user name and password.
    if (gbk(9) != RegistrationSignature(gbk(0), gbk(1)))
        return Fail("注册信息校验失败, 请重新提交");
    if (m_book.FindAccount(Param(r, 0)))
        return Fail("该用户名已被注册, 请换一个用户名");
    if (m_store.Scalar(0, "SELECT COUNT(*) FROM accounts WHERE nickname = ?", Param(r, 2)) > 0) {
        return Fail("该昵称已被使用, 请换一个昵称");
    }
    // The registration guard is checked only after validation, and counted only after the commit.
    if (m_guards && m_guards->registrations.Blocked(r.peer, now))
        return Fail("注册过于频繁, 请稍后再试");
    Account a;
    a.name = Param(r, 0);
    a.password = Param(r, 1);
    a.nickname = Param(r, 2);
    a.email = Param(r, 3);
    a.withdrawPassword = Param(r, 4);
    a.phone = Param(r, 6);
    a.showMessages = 1;
    // Account, vendor, trial credit and welcome message are written inside one transaction, and
    // Commit is reached only after all four.
    Store::Transaction tx(m_store);
    std::int64_t id = m_book.CreateAccount(a, now);
    m_store.Run("UPDATE accounts SET vendor = ? WHERE id = ?", Param(r, 22), id);
    // New accounts get trial credit so that they can place a bet at once.
    m_book.Move(id, now, 20, 100000, "A" + std::to_string(id));
    m_store.Run("INSERT INTO messages(account_id, title, body, at) VALUES(?,?,?,?)", id, "注册成功",
                "欢迎加入! 体验彩金1000元已存入您的帐户, 祝您好运。", now);
    tx.Commit();
    if (m_guards)
        m_guards->registrations.Count(r.peer, now);
    return "1|注册成功! 体验彩金1000元已存入您的帐户, 请使用新帐户登陆";
}

std::string BettingService::ResetPassword(const BetRequest& r, std::int64_t now) {
    std::optional<Account> a = m_book.FindAccount(r.user);
    // An empty user name fails the same way as an unknown one.
    if (r.user.empty() || !a)
        return Fail("该用户名不存在");
    // The request time is stored. The reply shows the email masked: the part before '@' is cut to
    // its first character plus "***".
    m_store.Run("UPDATE accounts SET reset_requested = ? WHERE id = ?", now, a->id);
    std::string email = a->email;
    std::size_t at = email.find('@');
    std::string shown =
        at == std::string::npos ? Mask(email, 1) : email.substr(0, 1) + "***" + email.substr(at);
    return "1|重置密码的邮件已发送至 " + Clean(shown) + ", 请查收";
}

std::string BettingService::ChangeDetails(const BetRequest& r) {
    std::string failure;
    // The old login password is verified first, through the login guard.
    std::optional<Account> a = Authenticate(r, "用户名或原登陆密码错误", failure);
    if (!a)
        return failure;
    if (r.params.size() != 20)
        return Fail("资料信息不完整");
    // ParseBetRequest builds params one-to-one from paramsGbk, so the size check above covers this
    // direct indexing.
    auto gbk = [&](std::size_t i) { return r.paramsGbk[i]; };
    std::string key = LowerAscii(a->name);
    std::int64_t now = m_clock.Now();
    // The withdraw-password guard is keyed on the lowercased name and checked before the old
    // withdraw password is compared; a mismatch is counted and a match clears the count.
    if (m_guards && m_guards->withdrawPasswords.Blocked(key, now))
        return Fail("提彩" + std::string(kLocked));
    if (!SameSecret(a->withdrawPassword, gbk(0))) {
        if (m_guards)
            m_guards->withdrawPasswords.Count(key, now);
        return Fail("原提彩密码错误");
    }
    if (m_guards)
        m_guards->withdrawPasswords.Clear(key);
    if (!IsLoginPassword(gbk(1)) || !IsWholeGbk(gbk(1)))
        return Fail("请输入正确的登陆密码");
    if (!IsWithdrawPassword(gbk(2)) || !IsWholeGbk(gbk(2)))
        return Fail("请输入正确的提彩密码");
    if (!IsEmail(gbk(3)))
        return Fail("请输入正确的邮箱");
    if (!gbk(5).empty() && !IsPhone(gbk(5)))
        return Fail("请输入正确的手机号");
    // An empty phone parameter keeps the stored phone through the CASE expression.
    m_store.Run(
        "UPDATE accounts SET password = ?, withdraw_pwd = ?, email = ?, phone = "
        "CASE WHEN ? = '' THEN phone ELSE ? END WHERE id = ?",
        Param(r, 1), Param(r, 2), Param(r, 3), Param(r, 5), Param(r, 5), a->id);
    return "1|资料修改成功, 请使用新的登陆密码登陆";
}

}  // namespace ludora::demo
