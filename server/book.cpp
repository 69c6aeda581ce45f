/*
 * Keeps the money side of the betting book on top of Store: accounts, fixed-odds and parlay bets,
 * outrights, user-opened banker markets, and their settlement. Every balance change goes through
 * Move, which updates the balance and appends a movement row holding the balance before it, so
 * placing, withdrawing and settling all leave a ledger trail. The placement methods finish all
 * validation first and only then open a Store::Transaction for their inserts and debits.
 * SettleMatch writes the match result and each pending leg's result, then calls SettleBets and
 * SettleBankers inside the same transaction, so a bet is paid only once none of its legs is
 * pending.
 */
#include "server/book.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>

#include "server/wire.h"

namespace ludora::demo {

namespace {

// Formats with snprintf into a 512-byte stack buffer, so any output longer than 511 bytes is
// truncated.
std::string Printf(const char* format, auto... args) {
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// A refusal carries no record id (0), only the message returned to the client.
Outcome Refuse(std::string message) {
    return Outcome{false, std::move(message), 0};
}

// Amounts are in hundredths (stake checks compare against 100 for one unit), so a single bet's
// stake runs from 10 to 999999 whole units.
constexpr std::int64_t kMinStake = 10 * 100;
constexpr std::int64_t kMaxStake = 999999 * 100;

// The odds code the client sends is the net odds times 1000 truncated from a decimal text,
// so one thousandth of difference is rounding, not a change of odds.
bool SameOdds(std::int64_t code, std::int64_t odds) {
    // Example: a stored odds value of 850 accepts codes 849 to 851, while 848 is refused as
    // changed.
    return std::llabs(code - odds) <= 1;
}

// Column indexes follow kAccountColumns exactly, so reordering either one breaks every account
// lookup.
Account ReadAccount(Statement& s) {
    Account a;
    a.id = s.Int(0);
    a.name = s.Text(1);
    a.password = s.Text(2);
    a.nickname = s.Text(3);
    a.email = s.Text(4);
    a.phone = s.Text(5);
    a.withdrawPassword = s.Text(6);
    a.balance = s.Int(7);
    a.frozen = s.Int(8);
    a.privateRoom = static_cast<int>(s.Int(9));
    a.showMessages = static_cast<int>(s.Int(10));
    return a;
}

// The trailing space lets callers append a WHERE clause directly.
constexpr const char* kAccountColumns =
    "SELECT id, name, password, nickname, email, phone, withdraw_pwd, balance, frozen, "
    "private_room, show_messages FROM accounts ";

// Codes 1 to 25 index the two parallel tables, so code 1 reads kHome[0] and kAway[0] and yields
// "1:0". Anything outside that range yields an empty text, which never equals a real score.
std::string ScoreOfCode(int code) {
    static const int kHome[] = {1, 2, 2, 3, 3, 3, 4, 4, 4, 4, 0, 1, 2,
                                3, 4, 0, 0, 1, 0, 1, 2, 0, 1, 2, 3};
    static const int kAway[] = {0, 0, 1, 0, 1, 2, 0, 1, 2, 3, 0, 1, 2,
                                3, 4, 1, 2, 2, 3, 3, 3, 4, 4, 4, 4};
    if (code < 1 || code > 25)
        return "";
    return std::to_string(kHome[code - 1]) + ":" + std::to_string(kAway[code - 1]);
}

// Calls f with every k-element subset of 0..n-1 as ascending indexes, in lexicographic order: n =
// 3, k = 2 gives {0,1}, {0,2}, {1,2}. When k is greater than n there is no call.
void ForEachCombination(int n, int k, const std::function<void(const std::vector<int>&)>& f) {
    std::vector<int> pick;
    std::function<void(int)> walk = [&](int from) {
        if (static_cast<int>(pick.size()) == k) {
            f(pick);
            return;
        }
        for (int i = from; i < n; ++i) {
            pick.push_back(i);
            walk(i + 1);
            pick.pop_back();
        }
    };
    walk(0);
}

}  // namespace

// Each set bit k-1 of mask asks for all k-leg combinations, and bets is their count summed. For
// example, 3 legs with mask 7 gives 3 singles, 3 doubles and 1 treble, 7 bets in all, and 4 legs
// with mask 4 gives C(4,3) = 4 trebles. Only pairs listed in the table are accepted; any other
// pair returns 0, which PlaceBet refuses.
int ParlayBets(int legs, int mask) {
    struct Pair {
        int legs, mask, bets;
    };
    static const Pair kTypes[] = {
        {1, 1, 1},   {2, 2, 1},   {2, 3, 3},   {3, 4, 1},    {3, 2, 3},  {3, 7, 7},  {4, 8, 1},
        {4, 4, 4},   {4, 2, 6},   {4, 15, 15}, {5, 16, 1},   {5, 8, 5},  {5, 4, 10}, {5, 2, 10},
        {5, 31, 31}, {6, 32, 1},  {6, 16, 6},  {6, 8, 15},   {6, 4, 20}, {6, 2, 15}, {6, 63, 63},
        {7, 64, 1},  {8, 128, 1}, {9, 256, 1}, {10, 512, 1},
    };
    for (const Pair& p : kTypes) {
        if (p.legs == legs && p.mask == mask)
            return p.bets;
    }
    return 0;
}

// Turns a final score into one leg's result; a kind not handled here always loses.
int LegOutcome(int sport, int kind, std::int64_t selection, int homeScore, int awayScore) {
    switch (kind) {
        case kHandicap:
            return HandicapResult(sport, selection, homeScore, awayScore);
        case kOverUnder:
        case kPointsOverUnder:
            return OverUnderResult(selection, homeScore + awayScore);
        case kWinDrawLose: {
            // Selection is a bit mask over home win (1), draw (2) and away win (4), so selection 3
            // wins on a home win or a draw.
            int bit = homeScore > awayScore ? 1 : (homeScore == awayScore ? 2 : 4);
            return (selection & bit) ? kWin : kLose;
        }
        case kCorrectScore: {
            std::string score = std::to_string(homeScore) + ":" + std::to_string(awayScore);
            bool listed = false;
            for (int code = 1; code <= 25; ++code)
                listed = listed || ScoreOfCode(code) == score;
            // Selection 26 backs any score outside the 25 listed ones, so it wins only when the
            // result matches none of them.
            if (selection == 26)
                return listed ? kLose : kWin;
            return ScoreOfCode(static_cast<int>(selection)) == score ? kWin : kLose;
        }
        case kOddEven: {
            // Selection 1 backs an odd total and any other selection backs an even one, so a 2:1
            // result (total 3) wins for selection 1.
            bool odd = (homeScore + awayScore) % 2 == 1;
            return (selection == 1) == odd ? kWin : kLose;
        }
        default:
            return kLose;
    }
}

// The active handicap row with the lowest seq is taken as the match's main line; with no such row
// the result is empty.
std::optional<HandicapLine> FirstHandicapLine(Store& store, std::int64_t matchId) {
    Statement s = store.Query(
        "SELECT selection, odds FROM odds WHERE match_id = ? AND kind = 0 AND active = 1 "
        "ORDER BY seq LIMIT 1",
        matchId);
    if (!s.Step())
        return std::nullopt;
    return HandicapLine{HandicapOfHomeLine(s.Int(0)), s.Int(1)};
}

// Maps a bet kind to the movement kind written to the ledger; an unknown kind falls back to the
// handicap's value 2.
int EntryKindOfBet(int kind) {
    switch (kind) {
        case kHandicap:
            return 2;
        case kWinDrawLose:
            return 6;
        case kCorrectScore:
            return 7;
        case kOverUnder:
            return 9;
        case kPointsOverUnder:
            return 11;
        case kOddEven:
            return 12;
        default:
            return 2;
    }
}

// Does the same for banker markets; an unknown kind falls back to the win-draw-lose value.
int EntryKindOfBanker(int kind) {
    switch (kind) {
        case kWinDrawLose:
            return 14;
        case kCorrectScore:
            return 15;
        case kOverUnder:
            return 16;
        case kPointsOverUnder:
            return 18;
        case kOddEven:
            return 19;
        default:
            return 14;
    }
}

// The magnitude drops a leading 1000 and the sign decides who receives: -1025 gives magnitude 25
// with the home side receiving, while 500 gives 500 with the home side giving.
Handicap HandicapOfHomeLine(std::int64_t c) {
    Handicap h;
    std::int64_t m = std::llabs(c);
    if (m > 1000)
        m -= 1000;
    h.magnitude = static_cast<int>(m);
    h.homeReceives = c < 0;
    return h;
}

std::optional<Account> Book::FindAccount(const std::string& name) {
    Statement s = m_store.Query(std::string(kAccountColumns) + "WHERE name = ?", name);
    if (!s.Step())
        return std::nullopt;
    return ReadAccount(s);
}

// An empty name or password is refused before any lookup, and the stored password must equal the
// UTF-8 text exactly.
std::optional<Account> Book::Authenticate(const std::string& name, const std::string& password) {
    if (name.empty() || password.empty())
        return std::nullopt;
    std::optional<Account> a = FindAccount(name);
    if (!a || a->password != password)
        return std::nullopt;
    return a;
}

// Follows the same rule, but compares the password bytes exactly as the client sent them, through
// SameSecret.
std::optional<Account> Book::AuthenticateGbk(const std::string& name,
                                             const std::string& passwordGbk) {
    if (name.empty() || passwordGbk.empty())
        return std::nullopt;
    std::optional<Account> a = FindAccount(name);
    if (!a || !SameSecret(a->password, passwordGbk))
        return std::nullopt;
    return a;
}

// The row is inserted with zero balance and zero frozen amount; a nonzero starting balance is then
// credited through Move with kind 1, so it appears in the ledger like any other movement.
std::int64_t Book::CreateAccount(const Account& a, std::int64_t now) {
    m_store.Run(
        "INSERT INTO accounts(name, password, nickname, email, phone, withdraw_pwd, balance, "
        "frozen, private_room, show_messages, created) VALUES(?,?,?,?,?,?,0,0,?,?,?)",
        a.name, a.password, a.nickname, a.email, a.phone, a.withdrawPassword, a.privateRoom,
        a.showMessages, now);
    // LastId has to be read straight after the insert, before Move runs its own insert.
    std::int64_t id = m_store.LastId();
    if (a.balance != 0)
        Move(id, now, 1, a.balance, Printf("D%08lld", static_cast<long long>(id)));
    return id;
}

// Reads the balance before adding, so each movement row can record balance_before. The read, the
// update and the insert are separate statements, and the placement and settlement callers hold a
// Store::Transaction around them. A negative amount is a debit.
void Book::Move(std::int64_t accountId, std::int64_t now, int kind, std::int64_t amount,
                const std::string& serial) {
    std::int64_t before = m_store.Scalar(0, "SELECT balance FROM accounts WHERE id = ?", accountId);
    m_store.Run("UPDATE accounts SET balance = balance + ? WHERE id = ?", amount, accountId);
    m_store.Run(
        "INSERT INTO movements(account_id, at, kind, amount, serial, balance_before) "
        "VALUES(?,?,?,?,?,?)",
        accountId, now, kind, amount, serial, before);
}

Outcome Book::PlaceBet(const Account& account, std::int64_t now,
                       const std::vector<LegRequest>& legs, const std::vector<TypeRequest>& types,
                       const std::string& place) {
    int n = static_cast<int>(legs.size());
    // The upper limit of 10 matches the largest leg count in the ParlayBets table.
    if (n < 1 || n > 10)
        return Refuse("过关场数必须在1至10场之间");
    if (types.empty())
        return Refuse("请选择投注类型");
    struct Leg {
        std::int64_t oddsId, matchId, kind, selection, odds;
    };
    std::vector<Leg> found;
    std::set<std::int64_t> matches;
    // Each leg is re-read from odds and matches so the client's view is checked against current
    // state: the match must be open and not yet started, the line must still be active, and the
    // odds must be within one thousandth.
    for (const LegRequest& request : legs) {
        Statement s = m_store.Query(
            "SELECT o.id, o.match_id, o.kind, o.selection, o.odds, o.active, m.start, m.status, "
            "m.parlay, m.home, m.away FROM odds o JOIN matches m ON m.id = o.match_id "
            "WHERE o.id = ?",
            request.itemId);
        if (!s.Step())
            return Refuse("投注项目不存在, 请刷新后重新选择");
        std::string title = s.Text(9) + " vs " + s.Text(10);
        if (s.Int(7) != kOpen || s.Int(6) <= now)
            return Refuse(title + " 已停止投注");
        if (s.Int(5) == 0)
            return Refuse(title + " 的盘口已变化, 请刷新后重新投注");
        if (!SameOdds(request.oddsCode, s.Int(4))) {
            // Adding 1000 turns the stored net odds into the gross figure shown to the user.
            return Refuse(title + " 的赔率已变化为 " + Odds(s.Int(4) + 1000) +
                          ", 请刷新后重新投注");
        }
        if (n > 1 && s.Int(8) == 0)
            return Refuse(title + " 不接受过关投注");
        // Two legs on the same match are refused, because a parlay's legs must come from different
        // matches.
        if (!matches.insert(s.Int(1)).second)
            return Refuse("在一次过关中, 您不能投注于同一场比赛");
        found.push_back({s.Int(0), s.Int(1), s.Int(2), s.Int(3), s.Int(4)});
    }
    // total is what the account pays, bets × stake for each type: 3 legs at mask 7 with stake 1000
    // cost 7 × 1000 = 7000.
    std::int64_t total = 0;
    for (const TypeRequest& t : types) {
        int bets = ParlayBets(n, t.mask);
        // A single accepts only mask 1.
        if (bets == 0 || (n == 1 && t.mask != 1))
            return Refuse("过关类型错误");
        // In a parlay each stake needs only one unit, and the 10-unit minimum applies to the
        // total, checked below. A single needs its stake inside the full single range.
        if (t.stake < 100)
            return Refuse("请输入投注金额");
        if (n == 1 && (t.stake < kMinStake || t.stake > kMaxStake))
            return Refuse("请输入正确的金额");
        total += bets * t.stake;
        // The cap is checked after each addition, so the running total is refused as soon as it
        // passes 100 × kMaxStake.
        if (total > 100 * kMaxStake)
            return Refuse("投注彩金超过上限");
    }
    if (total < kMinStake)
        return Refuse("请输入投注金额");
    // Checks against the account snapshot the caller passed in; the balance is not re-read here.
    if (total > account.balance)
        return Refuse("投注彩金不能超过可用金");

    // All validation is done, so every insert and debit from here on is committed together or not
    // at all.
    Store::Transaction tx(m_store);
    std::int64_t first = 0;
    // Writes one bets row per type request, each carrying copies of all the legs. The reply gives
    // the first row's id and the sum of all debits.
    for (const TypeRequest& t : types) {
        std::int64_t amount = ParlayBets(n, t.mask) * t.stake;
        // The odds column of every row stores the first leg's odds.
        m_store.Run(
            "INSERT INTO bets(account_id, category, legs, type_mask, stake, total, placed, odds, "
            "place) VALUES(?,?,?,?,?,?,?,?,?)",
            account.id, n == 1 ? kSingle : kParlay, n, t.mask, t.stake, amount, now, found[0].odds,
            place);
        std::int64_t betId = m_store.LastId();
        if (first == 0)
            first = betId;
        for (const Leg& leg : found) {
            m_store.Run(
                "INSERT INTO bet_legs(bet_id, match_id, odds_id, kind, selection, odds) "
                "VALUES(?,?,?,?,?,?)",
                betId, leg.matchId, leg.oddsId, leg.kind, leg.selection, leg.odds);
        }
        // A single uses the ledger kind of its leg's bet kind, while every parlay uses 13.
        int entry = n == 1 ? EntryKindOfBet(static_cast<int>(found[0].kind)) : 13;
        Move(account.id, now, entry, -amount, Printf("B%08lld", static_cast<long long>(betId)));
    }
    tx.Commit();
    return Outcome{true,
                   Printf("投注成功! 注单号: %lld, 扣除彩金 %s 元", static_cast<long long>(first),
                          Money(total).c_str()),
                   first};
}

// An outright bet has no leg row; the bet row keeps the item and the odds at placement, which
// SettleOutright later reads.
Outcome Book::PlaceOutright(const Account& account, std::int64_t now, const LegRequest& leg,
                            std::int64_t stake, const std::string& place) {
    Statement s = m_store.Query(
        "SELECT i.odds, o.status, o.close, i.name FROM outright_items i "
        "JOIN outrights o ON o.id = i.outright_id WHERE i.id = ?",
        leg.itemId);
    if (!s.Step())
        return Refuse("投注项目不存在, 请刷新后重新选择");
    if (s.Int(1) != kOpen || s.Int(2) <= now)
        return Refuse("该盘口已停止投注");
    if (!SameOdds(leg.oddsCode, s.Int(0))) {
        return Refuse(s.Text(3) + " 的赔率已变化为 " + Odds(s.Int(0) + 1000) + ", 请重新投注");
    }
    if (stake < kMinStake || stake > kMaxStake)
        return Refuse("请输入正确的金额");
    if (stake > account.balance)
        return Refuse("投注彩金不能超过可用金");
    Store::Transaction tx(m_store);
    m_store.Run(
        "INSERT INTO bets(account_id, category, legs, type_mask, stake, total, placed, "
        "outright_item, odds, place) VALUES(?,?,1,1,?,?,?,?,?,?)",
        account.id, kOutright, stake, stake, now, leg.itemId, s.Int(0), place);
    std::int64_t betId = m_store.LastId();
    // Outright stakes use ledger kind 50, the same kind SettleOutright uses when it pays them.
    Move(account.id, now, 50, -stake, Printf("B%08lld", static_cast<long long>(betId)));
    tx.Commit();
    return Outcome{true,
                   Printf("投注成功! 注单号: %lld, 扣除彩金 %s 元", static_cast<long long>(betId),
                          Money(stake).c_str()),
                   betId};
}

Outcome Book::OpenMarket(const Account& account, std::int64_t now, std::int64_t openId,
                         std::int64_t stake, const std::vector<LegRequest>& offers) {
    // openId packs the match id and the kind as matchId × 10 + kind, so 12345 means match 1234,
    // kind 5.
    std::int64_t matchId = openId / 10;
    int kind = static_cast<int>(openId % 10);
    if (kind != kWinDrawLose && kind != kCorrectScore && kind != kOverUnder &&
        kind != kPointsOverUnder && kind != kOddEven) {
        return Refuse("该盘口不能开盘");
    }
    Statement m = m_store.Query("SELECT status, start, sport FROM matches WHERE id = ?", matchId);
    if (!m.Step())
        return Refuse("赛事不存在");
    if (m.Int(0) != kOpen || m.Int(1) <= now)
        return Refuse("该赛事已停止开盘");
    if (stake < 100)
        return Refuse("开盘彩金不能小于1！");
    if (offers.empty())
        return Refuse("请选择开盘项目");
    // Counts this account's markets on the same match and kind that are still at status 0, so a
    // fourth one is refused.
    std::int64_t open = m_store.Scalar(
        0,
        "SELECT COUNT(*) FROM banker_markets WHERE account_id = ? AND match_id = ? AND kind = ? "
        "AND status = 0",
        account.id, matchId, kind);
    if (open >= 3)
        return Refuse("同一帐户、同一赛事相同盘口最多可开出三个盘");
    std::set<std::int64_t> seen;
    struct Offer {
        std::int64_t oddsId, selection, odds;
    };
    std::vector<Offer> accepted;
    for (const LegRequest& offer : offers) {
        Statement o = m_store.Query(
            "SELECT selection, odds FROM odds WHERE id = ? AND match_id = ? AND kind = ? AND "
            "active = 1",
            offer.itemId, matchId, kind);
        if (!o.Step())
            return Refuse("开盘项目不存在, 请重新选择赛事");
        // The duplicate check runs after the lookup, so an unknown id is reported as missing
        // before any repeat is reported.
        if (!seen.insert(offer.itemId).second)
            return Refuse("开盘项目重复");
        std::int64_t code = offer.oddsCode;
        std::int64_t suggested = o.Int(1);
        // A correct-score odds code must be at least 100, and any other kind's at least 10.
        if (kind == kCorrectScore ? code < 100 : code < 10) {
            return Refuse(kind == kCorrectScore ? "赔率不能小于1.1！" : "赔率不能小于1.01！");
        }
        // Allows roughly 20% drift from the suggested odds. With 900 suggested, |diff| × 5 must
        // stay within 905, so 719 to 1081 pass and 1082 is refused.
        if (std::llabs(code - suggested) * 5 > suggested + 5) {
            return Refuse("赔率上下浮动不能超过建议赔率的20%！");
        }
        // Net odds x 10 in yuan is the odds code in cents.
        if (code > stake)
            return Refuse("开盘彩金不能低于任意一个赔率减1乘以10！");
        accepted.push_back({offer.itemId, o.Int(0), code});
    }
    // The balance is checked only after every offer passes, so offer errors are reported first.
    if (stake > account.balance)
        return Refuse("开盘彩金不能超过可用金");
    Store::Transaction tx(m_store);
    m_store.Run(
        "INSERT INTO banker_markets(account_id, match_id, kind, stake, created) "
        "VALUES(?,?,?,?,?)",
        account.id, matchId, kind, stake, now);
    std::int64_t marketId = m_store.LastId();
    for (const Offer& o : accepted) {
        m_store.Run(
            "INSERT INTO banker_offers(market_id, odds_id, selection, odds) VALUES(?,?,?,?)",
            marketId, o.oddsId, o.selection, o.odds);
    }
    // The stake leaves the balance through Move and is added to frozen, so it stays recorded as
    // locked until WithdrawMarket or SettleBankers releases it.
    Move(account.id, now, EntryKindOfBanker(kind), -stake,
         Printf("K%08lld", static_cast<long long>(marketId)));
    m_store.Run("UPDATE accounts SET frozen = frozen + ? WHERE id = ?", stake, account.id);
    tx.Commit();
    return Outcome{true,
                   Printf("开盘成功! 盘口编号: %lld, 冻结彩金 %s 元",
                          static_cast<long long>(marketId), Money(stake).c_str()),
                   marketId};
}

Outcome Book::TakeOffer(const Account& account, std::int64_t now, std::int64_t offerId,
                        std::int64_t stake) {
    Statement s = m_store.Query(
        "SELECT f.odds, f.odds_id, f.selection, k.id, k.account_id, k.stake, k.liability, "
        "k.status, k.kind, m.id, m.status, m.start FROM banker_offers f "
        "JOIN banker_markets k ON k.id = f.market_id JOIN matches m ON m.id = k.match_id "
        "WHERE f.id = ?",
        offerId);
    if (!s.Step())
        return Refuse("该盘口不存在, 请刷新后重新选择");
    if (s.Int(7) != 0)
        return Refuse("庄家已撤盘");
    if (s.Int(10) != kOpen || s.Int(11) <= now)
        return Refuse("该赛事已停止投注");
    if (s.Int(4) == account.id)
        return Refuse("您不能投注自己开出的盘口");
    if (stake < kMinStake || stake > kMaxStake)
        return Refuse("请输入正确的金额");
    if (stake > account.balance)
        return Refuse("投注彩金不能超过可用金");
    std::int64_t odds = s.Int(0);
    // cover is the part of the market stake not yet committed to earlier takers.
    std::int64_t cover = s.Int(5) - s.Int(6);
    // Liability is rounded up to the next hundredth: stake 10000 at odds 850 gives (8500000 + 999)
    // / 1000 = 8500.
    std::int64_t liability = (stake * odds + 999) / 1000;
    if (liability > cover) {
        // The reply suggests the largest whole-unit stake that still fits: cover 5000 at odds 850
        // gives 5000 × 1000 / 850 = 5882, then / 100 = 58.
        std::int64_t most = odds > 0 ? cover * 1000 / odds / 100 : 0;
        return Refuse(Printf("庄家可受注彩金不足, 最多可投 %lld 元", static_cast<long long>(most)));
    }
    Store::Transaction tx(m_store);
    m_store.Run(
        "INSERT INTO bets(account_id, category, legs, type_mask, stake, total, placed, "
        "peer_offer, odds, place) VALUES(?,?,1,1,?,?,?,?,?,'对赌')",
        account.id, kPeer, stake, stake, now, offerId, odds);
    std::int64_t betId = m_store.LastId();
    // The leg row lets SettleMatch and SettleBets settle this bet like a single on the match's own
    // result.
    m_store.Run(
        "INSERT INTO bet_legs(bet_id, match_id, odds_id, kind, selection, odds) "
        "VALUES(?,?,?,?,?,?)",
        betId, s.Int(9), s.Int(1), s.Int(8), s.Int(2), odds);
    // The new liability is added to the market, so later takers see less cover.
    m_store.Run("UPDATE banker_markets SET liability = liability + ? WHERE id = ?", liability,
                s.Int(3));
    Move(account.id, now, EntryKindOfBet(static_cast<int>(s.Int(8))), -stake,
         Printf("B%08lld", static_cast<long long>(betId)));
    tx.Commit();
    return Outcome{true,
                   Printf("投注成功! 注单号: %lld, 扣除彩金 %s 元", static_cast<long long>(betId),
                          Money(stake).c_str()),
                   betId};
}

Outcome Book::WithdrawMarket(const Account& account, std::int64_t now, std::int64_t marketId) {
    // The given id is used only to check ownership and to find its match and kind.
    Statement s = m_store.Query(
        "SELECT k.match_id, k.kind, m.start, m.status FROM banker_markets k "
        "JOIN matches m ON m.id = k.match_id WHERE k.id = ? AND k.account_id = ?",
        marketId, account.id);
    if (!s.Step())
        return Refuse("盘口不存在");
    if (s.Int(3) != kOpen || s.Int(2) <= now)
        return Refuse("赛事已开始, 无法撤单");
    Store::Transaction tx(m_store);
    // Every open market this account holds on the same match and kind is withdrawn together, not
    // only the given one.
    Statement open = m_store.Query(
        "SELECT id, stake, liability FROM banker_markets WHERE account_id = ? AND match_id = ? "
        "AND kind = ? AND status = 0",
        account.id, s.Int(0), s.Int(1));
    std::int64_t released = 0;
    int count = 0;
    // Rows are collected first, so the query is finished before the updates run against the same
    // table.
    std::vector<std::pair<std::int64_t, std::int64_t>> markets;
    while (open.Step())
        markets.emplace_back(open.Int(0), open.Int(1) - open.Int(2));
    // Each market returns only its stake minus its liability, and the liability stays frozen for
    // SettleBankers. A market with nothing left to return is still set to status 1.
    for (auto [id, release] : markets) {
        m_store.Run("UPDATE banker_markets SET status = 1 WHERE id = ?", id);
        if (release > 0) {
            Move(account.id, now, EntryKindOfBanker(static_cast<int>(s.Int(1))), release,
                 Printf("K%08lld", static_cast<long long>(id)));
            m_store.Run("UPDATE accounts SET frozen = frozen - ? WHERE id = ?", release,
                        account.id);
        }
        released += release;
        ++count;
    }
    tx.Commit();
    // When no open market was found nothing was written, and the reply is a refusal.
    if (count == 0)
        return Refuse("该盘口已撤单");
    return Outcome{
        true, Printf("撤单成功! 共撤掉 %d 个盘口, 退回彩金 %s 元", count, Money(released).c_str()),
        marketId};
}

// An empty score voids the match: it gets status 2 and every pending leg becomes kPush.
void Book::SettleMatch(std::int64_t matchId, std::optional<std::pair<int, int>> score,
                       std::int64_t now) {
    Statement m = m_store.Query("SELECT sport, status FROM matches WHERE id = ?", matchId);
    // Only an open match settles, so a second call for the same match does nothing.
    if (!m.Step() || m.Int(1) != kOpen)
        return;
    int sport = static_cast<int>(m.Int(0));
    Store::Transaction tx(m_store);
    // The main handicap line is copied onto the match. When the home side receives, the giver odds
    // are read from the second active handicap row by seq.
    if (auto line = FirstHandicapLine(m_store, matchId)) {
        Handicap h = line->handicap;
        std::int64_t giverOdds = line->homeOdds;
        if (h.homeReceives) {
            giverOdds = m_store.Scalar(giverOdds,
                                       "SELECT odds FROM odds WHERE match_id = ? AND kind = 0 "
                                       "AND active = 1 ORDER BY seq LIMIT 1 OFFSET 1",
                                       matchId);
        }
        m_store.Run("UPDATE matches SET hcap = ?, hcap_recv = ?, hcap_odds = ? WHERE id = ?",
                    h.magnitude, h.homeReceives ? 1 : 0, giverOdds, matchId);
    }
    if (score) {
        m_store.Run(
            "UPDATE matches SET status = 1, home_score = ?, away_score = ?, settled_at = ? "
            "WHERE id = ?",
            score->first, score->second, now, matchId);
    } else {
        m_store.Run("UPDATE matches SET status = 2, settled_at = ? WHERE id = ?", now, matchId);
    }
    // A leg whose result is below 0 is pending. Results are gathered first and written only after
    // the query is exhausted.
    Statement legs = m_store.Query(
        "SELECT id, kind, selection FROM bet_legs WHERE match_id = ? AND result < 0", matchId);
    std::vector<std::pair<std::int64_t, int>> results;
    while (legs.Step()) {
        int r = score ? LegOutcome(sport, static_cast<int>(legs.Int(1)), legs.Int(2), score->first,
                                   score->second)
                      : kPush;
        results.emplace_back(legs.Int(0), r);
    }
    for (auto [id, r] : results)
        m_store.Run("UPDATE bet_legs SET result = ? WHERE id = ?", r, id);
    // Bets are settled first, so peer bets already have payouts when SettleBankers sums them into
    // banker income.
    SettleBets(matchId, now);
    SettleBankers(matchId, now);
    tx.Commit();
}

void Book::SettleBets(std::int64_t matchId, std::int64_t now) {
    // Checks every unsettled bet with a leg on this match. A parlay whose other legs are still
    // pending is skipped here and is settled when its last match settles.
    Statement bets = m_store.Query(
        "SELECT DISTINCT b.id, b.account_id, b.category, b.type_mask, b.stake, b.legs "
        "FROM bets b JOIN bet_legs l ON l.bet_id = b.id WHERE l.match_id = ? AND b.status = 0",
        matchId);
    struct Bet {
        std::int64_t id, account, category, mask, stake, legs;
    };
    std::vector<Bet> list;
    while (bets.Step()) {
        list.push_back(
            {bets.Int(0), bets.Int(1), bets.Int(2), bets.Int(3), bets.Int(4), bets.Int(5)});
    }
    for (const Bet& bet : list) {
        Statement legs = m_store.Query(
            "SELECT l.result, l.odds, l.kind, m.status FROM bet_legs l "
            "JOIN matches m ON m.id = l.match_id WHERE l.bet_id = ? ORDER BY l.id",
            bet.id);
        std::vector<std::int64_t> factors;
        bool pending = false;
        // A bet is void only when every one of its legs' matches has status kVoid.
        bool allVoid = true;
        int kind = 0;
        while (legs.Step()) {
            if (legs.Int(0) < 0)
                pending = true;
            if (legs.Int(3) != kVoid)
                allVoid = false;
            // The kind is taken from the last leg, which for a single is its only leg.
            kind = static_cast<int>(legs.Int(2));
            factors.push_back(PayoutFactor(static_cast<int>(legs.Int(0)), legs.Int(1)));
        }
        if (pending || factors.empty())
            continue;
        std::int64_t payout = 0;
        int n = static_cast<int>(factors.size());
        // For each set bit k-1 of the mask, every k-leg combination pays stake × the product of
        // its factors / 1000, truncated per combination. Example: 2 legs, mask 3, stake 1000 and
        // factors 1850 and 2000 give 1850 + 2000 + 3700 = 7550.
        for (int k = 1; k <= n; ++k) {
            if (!(bet.mask & (1 << (k - 1))))
                continue;
            ForEachCombination(n, k, [&](const std::vector<int>& pick) {
                long double value = static_cast<long double>(bet.stake);
                for (int i : pick)
                    value = value * static_cast<long double>(factors[i]) / 1000.0L;
                payout += static_cast<std::int64_t>(value);
            });
        }
        int status = allVoid ? kVoid : kSettled;
        m_store.Run("UPDATE bets SET status = ?, payout = ?, settled_at = ? WHERE id = ?", status,
                    payout, now, bet.id);
        if (payout > 0) {
            // Payouts use the same ledger kinds as placement: 13 for a parlay, otherwise the value
            // for the leg's kind.
            int entry = bet.category == kParlay ? 13 : EntryKindOfBet(kind);
            Move(bet.account, now, entry, payout,
                 Printf("P%08lld", static_cast<long long>(bet.id)));
        }
    }
}

void Book::SettleBankers(std::int64_t matchId, std::int64_t now) {
    // Settles markets still at status 0 and those set to status 1 by WithdrawMarket.
    Statement markets = m_store.Query(
        "SELECT id, account_id, kind, stake, liability, status FROM banker_markets "
        "WHERE match_id = ? AND status IN (0, 1)",
        matchId);
    struct Market {
        std::int64_t id, account, kind, stake, liability, status;
    };
    std::vector<Market> list;
    while (markets.Step()) {
        list.push_back({markets.Int(0), markets.Int(1), markets.Int(2), markets.Int(3),
                        markets.Int(4), markets.Int(5)});
    }
    for (const Market& k : list) {
        // income is the sum of what the takers on this market's offers staked minus what they were
        // paid, so it is positive when they mostly lost.
        std::int64_t income = m_store.Scalar(
            0,
            "SELECT SUM(b.stake - b.payout) FROM bets b JOIN banker_offers f ON f.id = "
            "b.peer_offer WHERE f.market_id = ? AND b.category = 3",
            k.id);
        // A status 0 market still has its whole stake frozen, while a withdrawn one has only its
        // liability frozen, since WithdrawMarket already returned the rest.
        std::int64_t locked = k.status == 0 ? k.stake : k.liability;
        m_store.Run("UPDATE banker_markets SET status = 2, income = ?, settled_at = ? WHERE id = ?",
                    income, now, k.id);
        m_store.Run("UPDATE accounts SET frozen = frozen - ? WHERE id = ?", locked, k.account);
        // The banker gets back the locked amount plus income, which is negative when takers won.
        // With stake 10000 and one taker staking 10000 who was paid 18500, income is -8500 and the
        // credit is 1500.
        if (locked + income != 0) {
            Move(k.account, now, EntryKindOfBanker(static_cast<int>(k.kind)), locked + income,
                 Printf("K%08lld", static_cast<long long>(k.id)));
        }
    }
}

void Book::SettleOutright(std::int64_t outrightId, std::int64_t winnerItem, std::int64_t now) {
    // Only an open outright settles, so repeated calls do nothing.
    Statement o = m_store.Query("SELECT status FROM outrights WHERE id = ?", outrightId);
    if (!o.Step() || o.Int(0) != kOpen)
        return;
    Store::Transaction tx(m_store);
    m_store.Run("UPDATE outrights SET status = 1, winner = ?, settled_at = ? WHERE id = ?",
                winnerItem, now, outrightId);
    Statement bets = m_store.Query(
        "SELECT b.id, b.account_id, b.stake, b.odds, b.outright_item FROM bets b "
        "JOIN outright_items i ON i.id = b.outright_item WHERE i.outright_id = ? AND b.status = 0",
        outrightId);
    struct Bet {
        std::int64_t id, account, stake, odds, item;
    };
    std::vector<Bet> list;
    while (bets.Step())
        list.push_back({bets.Int(0), bets.Int(1), bets.Int(2), bets.Int(3), bets.Int(4)});
    for (const Bet& b : list) {
        // A winner gets stake × (1000 + odds) / 1000, truncated, so stake 1000 at odds 2500
        // returns 3500. Bets on other items pay nothing but are still marked settled.
        std::int64_t payout = b.item == winnerItem ? b.stake * (1000 + b.odds) / 1000 : 0;
        m_store.Run("UPDATE bets SET status = 1, payout = ?, settled_at = ? WHERE id = ?", payout,
                    now, b.id);
        if (payout > 0)
            Move(b.account, now, 50, payout, Printf("P%08lld", static_cast<long long>(b.id)));
    }
    tx.Commit();
}

}  // namespace ludora::demo
