/*
 * Fills an empty store once with a demo world of accounts, fixture days, season outrights and a
 * month of account history. The history is built as a list of timed Actions that close over the
 * Book: deposits, adjustments, single bets, parlays, outright bets, banker markets and takes. That
 * list is stable-sorted by time and replayed, with Market::SettleDue called before each action so
 * that settlements interleave with betting in time order. All writes happen inside one
 * transaction, and once the "seeded" key exists later calls return at once.
 */
#include <algorithm>
#include <functional>
#include <memory>
#include <tuple>

#include "server/market.h"
#include "server/wire.h"

namespace ludora::demo {

namespace {

// One demo account; deposit is multiplied by 100 when it is paid in.
struct SeedAccount {
    const char* name;
    const char* password;
    const char* nickname;
    const char* email;
    const char* phone;
    std::int64_t deposit;  // yuan
    int privateRoom;
};

const SeedAccount kAccounts[] = {
    {kDemoUser, kDemoPassword, "DemoPlayer", "demo@ludora.example", "13800138000", 50000, 0},
    {"lucky88", "lucky888", "Lucky88", "lucky88@ludora.example", "13912345678", 80000, 0},
    {"banker_wang", "wang2026", "WangDaZhuang", "wang@ludora.example", "13611112222", 200000, 1},
    {"tiger_li", "tiger123", "TigerLi", "tiger@ludora.example", "15099998888", 60000, 0},
    {"zhao_qian", "zq654321", "ZhaoQian", "zhaoqian@ludora.example", "18655554444", 120000, 0},
    {"sun_hk", "sunhk2026", "SunHK", "sunhk@ludora.example", "17733332222", 150000, 1},
};

// One step of the replayed history; when executed, run receives at as its time.
struct Action {
    std::int64_t at;
    std::function<void(std::int64_t)> run;
};

struct OddsRow {
    std::int64_t id, odds, selection;
};

// Active odds of one kind for one match, in seq order; callers skip the pick when the result is
// empty.
std::vector<OddsRow> OddsOf(Store& store, std::int64_t matchId, int kind) {
    std::vector<OddsRow> rows;
    Statement s = store.Query(
        "SELECT id, odds, selection FROM odds WHERE match_id = ? AND kind = ? AND active = 1 "
        "ORDER BY seq",
        matchId, kind);
    while (s.Step())
        rows.push_back({s.Int(0), s.Int(1), s.Int(2)});
    return rows;
}

}  // namespace

void SeedWorld(Store& store, Book& book, Market& market, std::uint64_t seed, std::int64_t now) {
    // The "seeded" key is written last, inside the same transaction as everything else.
    if (!store.Meta("seeded").empty())
        return;
    Store::Transaction tx(store);
    Rng rng(seed ^ 0x5EEDULL);
    std::int64_t today = LocalMidnight(now);
    std::int64_t monthAgo = now - 30 * 86400;

    std::vector<std::int64_t> accounts;
    for (const SeedAccount& a : kAccounts) {
        Account account;
        account.name = a.name;
        account.password = a.password;
        account.nickname = a.nickname;
        account.email = a.email;
        account.phone = a.phone;
        account.withdrawPassword = "8888";
        account.privateRoom = a.privateRoom;
        account.showMessages = 1;
        // Accounts are dated a day before the first deposit, so they exist when the history
        // replays.
        accounts.push_back(book.CreateAccount(account, monthAgo - 86400));
    }

    // Fixtures: a month of results behind, the coming days ahead.
    std::int64_t day = LocalMidnight(today - 30 * 86400 + 43200);
    while (day <= LocalMidnight(today + Market::kDaysAhead * 86400 + 43200)) {
        market.CreateDay(day, now);
        if (day >= today - 7 * 86400 && day <= today + 3 * 86400)
            market.CreateIndexDay(day);
        // Rewritten on each pass, so it ends as the last day created.
        store.SetMeta("fixtures_until", std::to_string(day));
        day = LocalMidnight(day + 36 * 3600);
    }

    // Season outrights, one that closed a few days ago and one that closes soon.
    for (const League& league : Leagues()) {
        std::string title = std::string("2026/27赛季 ") + league.name + "总冠军";
        std::int64_t close = now + rng.Int(120, 200) * 86400;
        if (std::string(league.name) == "日职联") {
            title = std::string("2026赛季 ") + league.name + "总冠军";
            close = today - 3 * 86400 + 15 * 3600;
        } else if (std::string(league.name) == "中超") {
            title = std::string("2026赛季 ") + league.name + "总冠军";
            close = today + 2 * 86400 + 20 * 3600;
        }
        store.Run(
            "INSERT INTO outrights(id, event, sport, title, start, close) "
            "VALUES((SELECT IFNULL(MAX(id), 8000) + 1 FROM outrights), '总冠军', ?, ?, ?, ?)",
            league.sport, title, close, close);
        std::int64_t id = store.LastId();
        int key = 1;
        for (const char* team : league.teams) {
            int strength = Strength(league, team);
            // Odds fall as strength rises and never go below 1500: strength 10 gives 2500 plus up
            // to 5000, and strength 5 gives 90000 plus up to 5000.
            std::int64_t odds = std::max<std::int64_t>(
                1500, (11 - strength) * (11 - strength) * 2500 + rng.Int(0, 20) * 250);
            store.Run(
                "INSERT INTO outright_items(id, outright_id, key, name, odds) "
                "VALUES((SELECT IFNULL(MAX(id), 80000) + 1 FROM outright_items), ?, ?, ?, ?)",
                id, key++, team, odds);
        }
    }

    std::vector<Action> actions;
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        std::int64_t id = accounts[i];
        // Deposits go out a minute apart from monthAgo in kAccounts order, and 50000 yuan becomes
        // an amount of 5000000. Each reference string carries the action's time.
        std::int64_t amount = kAccounts[i].deposit * 100;
        actions.push_back(
            {monthAgo + static_cast<std::int64_t>(i) * 60, [&book, id, amount](std::int64_t at) {
                 book.Move(id, at, 30, amount, "D" + std::to_string(at));
             }});
    }
    actions.push_back({monthAgo + 10 * 86400, [&book, id = accounts[0]](std::int64_t at) {
                           book.Move(id, at, 20, 88800, "A" + std::to_string(at));
                       }});
    actions.push_back({monthAgo + 12 * 86400, [&book, id = accounts[0]](std::int64_t at) {
                           book.Move(id, at, 1, -200000, "W" + std::to_string(at));
                       }});

    // Looks the account up when the action runs, not when it is queued, so each action sees what
    // earlier ones left.
    auto account = [&](std::int64_t id) {
        Statement s = store.Query("SELECT name FROM accounts WHERE id = ?", id);
        s.Step();
        return *book.FindAccount(s.Text(0));
    };

    // Matches that take bets in the seed: the last week and the coming days.
    struct SeedMatch {
        std::int64_t id, start;
        int sport, parlay;
    };
    std::vector<SeedMatch> matches;
    {
        // Only matches from a week ago onward with at least one odds row are taken. They are
        // ordered by start, which the parlay code below relies on.
        Statement s = store.Query(
            "SELECT m.id, m.start, m.sport, m.parlay FROM matches m WHERE m.start >= ? AND "
            "EXISTS(SELECT 1 FROM odds o WHERE o.match_id = m.id) ORDER BY m.start, m.id",
            now - 7 * 86400);
        while (s.Step()) {
            matches.push_back(
                {s.Int(0), s.Int(1), static_cast<int>(s.Int(2)), static_cast<int>(s.Int(3))});
        }
    }
    auto placedBefore = [&](std::int64_t start) {
        // A match three days off with a draw of 10 hours gives start − 10h, which is then cut to
        // 5–300 minutes before now, so no seeded bet lies in the future. The lower clamp keeps
        // bets within the last eight days.
        std::int64_t at = start - rng.Int(2, 40) * 3600;
        at = std::max(at, now - 8 * 86400);
        return std::min(at, now - rng.Int(5, 300) * 60);
    };
    auto kindsOf = [](int sport) {
        return sport == 9 ? std::vector<int>{kHandicap, kPointsOverUnder, kOddEven}
                          : std::vector<int>{kHandicap, kWinDrawLose, kCorrectScore, kOverUnder};
    };

    // Single bets of every kind by the demo account and the others.
    for (const SeedMatch& m : matches) {
        for (std::size_t who = 0; who < accounts.size(); ++who) {
            // The demo account bets on a match with chance 30, each other account with chance 8.
            if (!rng.Chance(who == 0 ? 30 : 8))
                continue;
            std::vector<int> kinds = kindsOf(m.sport);
            int kind = kinds[static_cast<std::size_t>(
                rng.Int(0, static_cast<std::int64_t>(kinds.size()) - 1))];
            std::vector<OddsRow> rows = OddsOf(store, m.id, kind);
            if (rows.empty())
                continue;
            OddsRow row = rows[static_cast<std::size_t>(
                rng.Int(0, static_cast<std::int64_t>(rows.size()) - 1))];
            std::int64_t stake = rng.Int(1, 50) * 1000;
            std::int64_t at = placedBefore(m.start);
            if (at >= m.start)
                continue;
            std::int64_t id = accounts[who];
            actions.push_back(
                {at, [&, id, row, stake](std::int64_t when) {
                     // The [&] captures refer to locals of SeedWorld, which these actions use only
                     // during the replay below.
                     book.PlaceBet(account(id), when, {{row.id, row.odds}}, {{1, stake}}, "客户端");
                 }});
        }
    }

    // Parlays of two to four matches.
    for (int p = 0; p < 40; ++p) {
        // first leaves at least five matches after it to draw legs from, and legs come only from
        // matches flagged parlay.
        if (matches.size() < 8)
            break;
        std::size_t first =
            static_cast<std::size_t>(rng.Int(0, static_cast<std::int64_t>(matches.size()) - 5));
        int legs = static_cast<int>(rng.Int(2, 4));
        std::vector<LegRequest> picks;
        std::int64_t earliest = matches[first].start;
        for (std::size_t i = first; i < matches.size() && static_cast<int>(picks.size()) < legs;
             ++i) {
            if (!matches[i].parlay || !rng.Chance(60))
                continue;
            std::vector<int> kinds = kindsOf(matches[i].sport);
            int kind = kinds[static_cast<std::size_t>(
                rng.Int(0, static_cast<std::int64_t>(kinds.size()) - 1))];
            std::vector<OddsRow> rows = OddsOf(store, matches[i].id, kind);
            if (rows.empty())
                continue;
            OddsRow row = rows[static_cast<std::size_t>(
                rng.Int(0, static_cast<std::int64_t>(rows.size()) - 1))];
            picks.push_back({row.id, row.odds});
            // matches is sorted by start, so earliest stays matches[first].start, which is never
            // later than any picked leg.
            earliest = std::min(earliest, matches[i].start);
        }
        if (static_cast<int>(picks.size()) < 2)
            continue;
        int n = static_cast<int>(picks.size());
        std::vector<TypeRequest> types;
        static const int kFull[] = {0, 1, 2, 4, 8};
        // kFull is indexed by the leg count, 2 to 4. Three-leg and two-leg parlays sometimes add a
        // second type with its own stake.
        types.push_back({kFull[n], rng.Int(1, 20) * 500});
        if (n == 3 && rng.Chance(50))
            types.push_back({7, rng.Int(1, 5) * 100 * 10});
        if (n == 2 && rng.Chance(40))
            types.push_back({3, rng.Int(1, 5) * 1000});
        // Every third parlay goes to a random other account, and the rest go to the demo account.
        std::int64_t id = accounts[p % 3 == 0 ? static_cast<std::size_t>(rng.Int(1, 5)) : 0];
        std::int64_t at = placedBefore(earliest);
        if (at >= earliest)
            continue;
        actions.push_back({at, [&, id, picks, types](std::int64_t when) {
                               book.PlaceBet(account(id), when, picks, types, "客户端");
                           }});
    }

    // Outright and index bets.
    {
        Statement s = store.Query(
            "SELECT i.id, i.odds, o.close FROM outright_items i JOIN outrights o ON o.id = "
            "i.outright_id WHERE o.close > ? ORDER BY i.id",
            now - 7 * 86400);
        std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t>> items;
        while (s.Step())
            items.emplace_back(s.Int(0), s.Int(1), s.Int(2));
        for (const auto& entry : items) {
            // Plain copies: lambdas may not capture structured bindings everywhere.
            std::int64_t item = std::get<0>(entry), odds = std::get<1>(entry);
            std::int64_t close = std::get<2>(entry);
            if (!rng.Chance(7))
                continue;
            // The bet time is at most an hour before close and 1 to 144 hours before now, but not
            // before eight days ago. Items are dropped when that time is not before close.
            std::int64_t at = std::min(close - 3600, now - rng.Int(1, 6 * 24) * 3600);
            at = std::max(at, now - 8 * 86400);
            if (at >= close)
                continue;
            std::int64_t id =
                accounts[rng.Chance(60) ? 0 : static_cast<std::size_t>(rng.Int(1, 5))];
            std::int64_t stake = rng.Int(1, 30) * 1000;
            actions.push_back(
                {at, [&, id, item, odds, stake](std::int64_t when) {
                     book.PlaceOutright(account(id), when, {item, odds}, stake, "客户端");
                 }});
        }
    }

    // Bankers' markets of several users on every kind, and bets taken on them.
    for (const SeedMatch& m : matches) {
        // Banker markets leave out the handicap kind.
        std::vector<int> kinds = m.sport == 9
                                     ? std::vector<int>{kPointsOverUnder, kOddEven}
                                     : std::vector<int>{kWinDrawLose, kCorrectScore, kOverUnder};
        for (int kind : kinds) {
            if (!rng.Chance(22))
                continue;
            std::size_t bankerIndex = static_cast<std::size_t>(rng.Int(0, 5));
            // The demo account banks only about half the times it is drawn; otherwise the market
            // goes to index 2.
            if (bankerIndex == 0 && !rng.Chance(50))
                bankerIndex = 2;
            std::int64_t banker = accounts[bankerIndex];
            std::vector<OddsRow> rows = OddsOf(store, m.id, kind);
            if (rows.empty())
                continue;
            std::vector<LegRequest> offers;
            std::int64_t highest = 0;
            // Correct score offers four consecutive rows from a random offset up to 20; other
            // kinds offer the first three rows or fewer.
            std::size_t count = kind == kCorrectScore ? 4 : std::min<std::size_t>(rows.size(), 3);
            std::size_t from = kind == kCorrectScore ? static_cast<std::size_t>(rng.Int(0, 20)) : 0;
            for (std::size_t i = from; i < rows.size() && offers.size() < count; ++i) {
                // Bankers type odds with two decimals, one on the correct-score page.
                std::int64_t unit = kind == kCorrectScore ? 100 : 10;
                // Odds are moved by up to ±10% and rounded to the unit, never below one unit. For
                // example, 1950 with a draw of 5 gives 1950 + 97 = 2047, which rounds to 2050 for
                // unit 10.
                std::int64_t code = rows[i].odds + rows[i].odds * rng.Int(-10, 10) / 100;
                code = std::max(unit, (code + unit / 2) / unit * unit);
                offers.push_back({rows[i].id, code});
                highest = std::max(highest, code);
            }
            // The stake is never below the highest offered code.
            std::int64_t stake = std::max<std::int64_t>(highest, rng.Int(5, 50) * 10000);
            // The market opens 24 to 72 hours before start, but not before eight days ago, and an
            // open time in the future becomes an hour before now. Markets whose open time is not
            // before the start are dropped.
            std::int64_t openAt = std::max(m.start - rng.Int(24, 72) * 3600, now - 8 * 86400);
            if (openAt >= now)
                openAt = now - 3600;
            if (openAt >= m.start)
                continue;
            std::int64_t openId = m.id * 10 + kind;
            // Shared so the opener's result reaches its takers, whose times lie at least ten
            // minutes later and so replay after it. A value of 0 means no market was recorded, and
            // the takers then do nothing.
            auto marketId = std::make_shared<std::int64_t>(0);
            actions.push_back(
                {openAt, [&, banker, openId, stake, offers, marketId](std::int64_t when) {
                     *marketId = book.OpenMarket(account(banker), when, openId, stake, offers).id;
                 }});
            int takers = static_cast<int>(rng.Int(0, 3));
            for (int t = 0; t < takers; ++t) {
                std::size_t takerIndex = static_cast<std::size_t>(rng.Int(0, 5));
                // The taker is never the banker: a clash moves to the next account, wrapping
                // round.
                if (takerIndex == bankerIndex)
                    takerIndex = (takerIndex + 1) % accounts.size();
                std::int64_t taker = accounts[takerIndex];
                std::int64_t at = openAt + rng.Int(1, 20) * 600;
                if (at >= m.start || at >= now)
                    continue;
                std::int64_t amount = rng.Int(1, 20) * 1000;
                std::size_t offerIndex = static_cast<std::size_t>(
                    rng.Int(0, static_cast<std::int64_t>(offers.size()) - 1));
                actions.push_back({at, [&, taker, amount, offerIndex, marketId](std::int64_t when) {
                                       if (*marketId == 0)
                                           return;
                                       // Offer ids are unknown when the action is queued, so the
                                       // offer is found at run time by its position among the
                                       // market's offers in id order.
                                       std::int64_t offer = store.Scalar(
                                           0,
                                           "SELECT id FROM banker_offers WHERE market_id = ? ORDER "
                                           "BY id LIMIT 1 OFFSET ?",
                                           *marketId, static_cast<std::int64_t>(offerIndex));
                                       book.TakeOffer(account(taker), when, offer, amount);
                                   }});
            }
        }
    }

    // The stable sort keeps queued order among equal times. Settling up to each action's time
    // first means bets and takes meet matches already settled by then, and the last call settles
    // whatever is due by now.
    std::stable_sort(actions.begin(), actions.end(),
                     [](const Action& a, const Action& b) { return a.at < b.at; });
    for (const Action& a : actions) {
        market.SettleDue(a.at);
        a.run(a.at);
    }
    market.SettleDue(now);

    // Three private messages for the demo account.
    const char* kTitles[] = {"欢迎加入", "周末串关加奖活动", "系统维护通知"};
    const char* kBodies[] = {
        "尊敬的会员, 欢迎您使用本公司的体育投注服务。如有任何疑问, 请点击在线客服与我们联系。",
        "本周末所有三串一及以上的过关投注, 赢利部分额外加奖5%, 加奖彩金将于结算后自动派发。",
        ("为提供更好的服务, 系统将于本周三凌晨03:00至05:00进行例行维护, 期间暂停投注, "
         "敬请谅解。")};
    // Message ids are 301 to 303, dated 3, 2 and 1 days before now plus 0, 1 and 2 hours.
    for (int i = 0; i < 3; ++i) {
        store.Run("INSERT INTO messages(id, account_id, title, body, at) VALUES(?,?,?,?,?)",
                  301 + i, accounts[0], kTitles[i], kBodies[i], now - (3 - i) * 86400 + i * 3600);
    }
    store.SetMeta("seeded", "1");
    store.SetMeta("seed", std::to_string(seed));
    store.SetMeta("last_drift", std::to_string(now));
    tx.Commit();
}

}  // namespace ludora::demo
