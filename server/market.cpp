/*
 * Builds and runs a deterministic demo sports market in the store. A small SplitMix64 Rng is
 * reseeded from m_seed and a fixture, day, match id or outright id, so a given seed always yields
 * the same fixtures, odds, histories, results and winners. Tick drives everything inside one
 * transaction: it extends fixtures one local day at a time (CreateDay and CreateIndexDay, which
 * call CreateMatch, then CreateOdds, then WriteHistory, or CreatePastMatch for old days), runs
 * Drift every kDriftPeriod seconds, and lastly SettleDue passes finished matches and outrights to
 * the Book. Fixture progress and the last drift time are kept as store meta keys, while scores
 * forced by DecideResult live only in this object's map until their match settles. Within a match,
 * odds rows are ordered by seq, and the first row of each two-way pair is the home or first side;
 * MoveLine and Drift rely on that order.
 */
#include "server/market.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <optional>

#include "server/wire.h"

namespace ludora::demo {

// Adds a fixed step to the state and then mixes the result, so each output depends only on the
// seed and how many calls came before it.
std::uint64_t Rng::Next() {
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Empty or reversed ranges collapse to lo. The span is computed unsigned so that hi - lo + 1 fits.
// Example: Int(1, 100) gives a span of 100, so Next() % 100 is 0..99 and the result is 1..100;
// Chance(4) is then true for 4 of those 100 values.
std::int64_t Rng::Int(std::int64_t lo, std::int64_t hi) {
    if (hi <= lo)
        return lo;
    auto span = static_cast<std::uint64_t>(hi - lo) + 1;
    return lo + static_cast<std::int64_t>(Next() % span);
}

// Built once on first use and kept for the life of the program, so the pointers that LeagueOf
// returns into it stay valid. Team order within a league sets Strength, and sport 9 selects
// basketball timing and markets throughout.
const std::vector<League>& Leagues() {
    static const std::vector<League> kLeagues = {
        {"英超", 1, {"曼城",       "阿森纳",   "利物浦",     "切尔西",     "曼联",
                     "热刺",       "纽卡斯尔", "阿斯顿维拉", "布莱顿",     "西汉姆联",
                     "水晶宫",     "富勒姆",   "布伦特福德", "狼队",       "埃弗顿",
                     "诺丁汉森林", "伯恩茅斯", "莱斯特城",   "伊普斯维奇", "南安普顿"}},
        {"西甲",
         1,
         {"皇家马德里", "巴塞罗那", "马德里竞技", "皇家社会", "比利亚雷亚尔", "皇家贝蒂斯",
          "塞维利亚", "毕尔巴鄂竞技", "瓦伦西亚", "赫罗纳", "奥萨苏纳", "塞尔塔", "马洛卡",
          "赫塔费", "阿拉维斯", "巴列卡诺"}},
        {"意甲",
         1,
         {"国际米兰", "AC米兰", "尤文图斯", "那不勒斯", "罗马", "拉齐奥", "亚特兰大", "佛罗伦萨",
          "博洛尼亚", "都灵", "乌迪内斯", "热那亚", "蒙扎", "莱切", "恩波利", "维罗纳"}},
        {"德甲",
         1,
         {"拜仁慕尼黑", "勒沃库森", "多特蒙德", "RB莱比锡", "斯图加特", "法兰克福", "沃尔夫斯堡",
          "门兴格拉德巴赫", "弗赖堡", "霍芬海姆", "美因茨", "云达不莱梅", "奥格斯堡", "柏林联合",
          "海登海姆", "波鸿"}},
        {"法甲",
         1,
         {"巴黎圣日耳曼", "摩纳哥", "马赛", "里尔", "里昂", "尼斯", "朗斯", "雷恩", "斯特拉斯堡",
          "图卢兹", "兰斯", "南特", "蒙彼利埃", "布雷斯特", "欧塞尔", "勒阿弗尔"}},
        {"中超",
         1,
         {"上海海港", "上海申花", "成都蓉城", "北京国安", "山东泰山", "天津津门虎", "浙江队",
          "河南队", "长春亚泰", "青岛海牛", "武汉三镇", "深圳新鹏城", "梅州客家", "青岛西海岸",
          "沧州雄狮", "南通支云"}},
        {"日职联",
         1,
         {"神户胜利船", "广岛三箭", "町田泽维亚", "鹿岛鹿角", "川崎前锋", "横滨水手", "浦和红钻",
          "大阪钢巴", "名古屋鲸八", "FC东京", "柏太阳神", "湘南丽海", "京都不死鸟", "新潟天鹅",
          "福冈黄蜂", "札幌冈萨多"}},
        {"欧冠", 1, {"皇家马德里", "曼城",     "拜仁慕尼黑",   "巴黎圣日耳曼",  "国际米兰",
                     "阿森纳",     "巴塞罗那", "利物浦",       "勒沃库森",      "马德里竞技",
                     "多特蒙德",   "尤文图斯", "AC米兰",       "本菲卡",        "波尔图",
                     "阿贾克斯",   "埃因霍温", "费耶诺德",     "凯尔特人",      "萨尔茨堡红牛",
                     "布鲁日",     "年轻人",   "顿涅茨克矿工", "萨格勒布迪纳摩"}},
        {"NBA",
         9,
         {"波士顿凯尔特人", "丹佛掘金",     "俄克拉荷马雷霆", "明尼苏达森林狼", "洛杉矶快船",
          "达拉斯独行侠",   "纽约尼克斯",   "密尔沃基雄鹿",   "克利夫兰骑士",   "菲尼克斯太阳",
          "新奥尔良鹈鹕",   "费城76人",     "洛杉矶湖人",     "印第安纳步行者", "萨克拉门托国王",
          "奥兰多魔术",     "金州勇士",     "迈阿密热火",     "休斯顿火箭",     "芝加哥公牛",
          "亚特兰大老鹰",   "布鲁克林篮网", "犹他爵士",       "孟菲斯灰熊",     "多伦多猛龙",
          "圣安东尼奥马刺", "波特兰开拓者", "夏洛特黄蜂",     "华盛顿奇才",     "底特律活塞"}},
        {"CBA", 9, {"辽宁本钢",   "广东华南虎",   "浙江稠州金租", "新疆伊力特",       "上海久事",
                    "北京首钢",   "山东高速",     "浙江方兴渡",   "深圳马可波罗",     "山西汾酒",
                    "广州龙狮",   "青岛国信水产", "北京控股",     "吉林九台农商银行", "南京同曦",
                    "天津先行者", "福建浔兴股份", "四川金强",     "江苏肯帝亚",       "宁波町渥"}},
    };
    return kLeagues;
}

// The first team that matches scores 10, and later teams fall in integer steps. Example with 20
// teams: index 0 gives 10, and index 19 gives 10 - 190/20 = 1. A name not in the list, or an empty
// league, gives 5.
int Strength(const League& league, const std::string& team) {
    auto n = static_cast<int>(league.teams.size());
    for (int i = 0; i < n; ++i) {
        if (team == league.teams[static_cast<std::size_t>(i)])
            return 10 - i * 10 / n;
    }
    return 5;
}

std::int64_t LocalMidnight(std::int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    // localtime_r is the reentrant POSIX form and writes into our own tm instead of a shared
    // buffer.
    localtime_r(&t, &tm);
    tm.tm_hour = 0;
    tm.tm_min = 0;
    tm.tm_sec = 0;
    // Setting tm_isdst to -1 lets mktime decide whether daylight time applies at that midnight, so
    // a day with a clock change still maps to its real midnight.
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

namespace {

constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ULL;

// FNV-1a: unlike std::hash, the same on every standard library.
std::uint64_t Fnv(const std::string& text) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char c : text)
        h = (h ^ c) * 0x100000001b3ULL;
    return h;
}

// The length of a match in seconds (150 minutes for sport 9, otherwise 110). Settlement and
// settled_at both use start plus this value as the match end.
std::int64_t Duration(int sport) {
    return sport == 9 ? 150 * 60 : 110 * 60;
}

// Computes e^-lambda * lambda^k / k! as a running product, so no factorial is ever formed.
// Example: lambda 1.35, k 0 gives about 0.259.
double Poisson(double lambda, int k) {
    double p = std::exp(-lambda);
    for (int i = 1; i <= k; ++i)
        p *= lambda / i;
    return p;
}

// Expected home and away goals from a strength difference. Example: diff 0 gives 1.35 and 1.15;
// diff 5 gives 1.95 and 0.65; diff -9 gives 0.27, which is clamped to 0.3, and 2.05. Pricing and
// ScoreOf use the same values, so results follow the odds.
std::pair<double, double> Lambdas(int diff) {
    double home = std::clamp(1.35 + 0.12 * diff, 0.3, 3.5);
    double away = std::clamp(1.15 - 0.10 * diff, 0.25, 3.0);
    return {home, away};
}

// Net odds in thousandths from a probability and the operator's margin, in steps of 10.
std::int64_t NetOdds(double probability, double margin, std::int64_t lo, std::int64_t hi) {
    // A zero probability takes decimal 1000, which then clamps to hi. Example: probability 0.5
    // with margin 0.92 gives decimal 1.84, then lround(84) * 10 = 840.
    double decimal = probability > 0 ? margin / probability : 1000.0;
    auto net = static_cast<std::int64_t>(std::lround((decimal - 1.0) * 100.0)) * 10;
    return std::clamp(net, lo, hi);
}

// Inverse-CDF sampling: adds terms to the Poisson total until it passes u, and stops at 12.
// Example with lambda 1.35: u = 0.2 is under P(0) ≈ 0.259, giving 0; u = 0.5 passes only after
// 0.259 + 0.350, giving 1.
int SamplePoisson(double lambda, Rng& rng) {
    double u = rng.Unit();
    int k = 0;
    double cumulative = Poisson(lambda, 0);
    while (u > cumulative && k < 12) {
        ++k;
        cumulative += Poisson(lambda, k);
    }
    return k;
}

// A linear search by name that returns nullptr for an unknown name; SettleDue then falls back to a
// strength difference of 0.
const League* LeagueOf(const std::string& name) {
    for (const League& l : Leagues()) {
        if (name == l.name)
            return &l;
    }
    return nullptr;
}

// Correct-score codes 1 to 25 as (home, away) goals.
constexpr int kScoreHome[] = {1, 2, 2, 3, 3, 3, 4, 4, 4, 4, 0, 1, 2,
                              3, 4, 0, 0, 1, 0, 1, 2, 0, 1, 2, 3};
// Index c holds code c + 1, so code 1 is 1:0, code 11 is 0:0 and code 15 is 4:4. CreateOdds adds a
// 26th code that takes the probability of every score not listed here.
constexpr int kScoreAway[] = {0, 0, 1, 0, 1, 2, 0, 1, 2, 3, 0, 1, 2,
                              3, 4, 1, 2, 2, 3, 3, 3, 4, 4, 4, 4};

}  // namespace

std::int64_t Market::CreateMatch(const League& league, const std::string& home,
                                 const std::string& away, std::int64_t start, bool neutral,
                                 std::int64_t openedAt, std::int64_t historyUntil) {
    // The seed comes from the start time and the team names, so a fixture gets the same odds and
    // history whatever order fixtures are created in.
    Rng rng(m_seed ^ (static_cast<std::uint64_t>(start) * kGolden) ^ Fnv(home + away));
    // Home advantage adds 1 unless the ground is neutral. SettleDue rebuilds diff the same way, so
    // the settled score matches the priced strengths.
    int diff = Strength(league, home) - Strength(league, away) + (neutral ? 0 : 1);
    // Ids start above 240000 and grow from the current maximum. Because past meetings are inserted
    // after this row, they get higher ids even though they were played earlier.
    m_store.Run(
        "INSERT INTO matches(id, sport, event, start, home, away, neutral, parlay) "
        "VALUES((SELECT IFNULL(MAX(id), 240000) + 1 FROM matches), ?, ?, ?, ?, ?, ?, ?)",
        league.sport, league.name, start, home, away, neutral ? 1 : 0, rng.Chance(90) ? 1 : 0);
    std::int64_t id = m_store.LastId();
    // Odds must exist before WriteHistory, which reads the first handicap line back from the store
    // and writes nothing without it.
    CreateOdds(id, league.sport, diff, rng);
    // Clamping until to at least openedAt keeps the history interval non-negative; if now is still
    // before opening, every point lands at openedAt.
    WriteHistory(id, openedAt, std::max(openedAt, historyUntil), rng);
    // Earlier meetings of the two teams, for the match history.
    int meetings = static_cast<int>(rng.Int(2, 4));
    for (int i = 0; i < meetings; ++i) {
        // Each meeting falls 60 to 900 days before this fixture, at 19:30 local time on that day.
        std::int64_t when = LocalMidnight(start - rng.Int(60, 900) * 86400) + 19 * 3600 + 30 * 60;
        bool swap = rng.Chance(50);
        CreatePastMatch(league, swap ? away : home, swap ? home : away, when);
    }
    return id;
}

void Market::CreatePastMatch(const League& league, const std::string& home, const std::string& away,
                             std::int64_t start) {
    // The seed hashes away + home, the reverse of CreateMatch's order, so a meeting does not
    // repeat a fixture's draws.
    Rng rng(m_seed ^ (static_cast<std::uint64_t>(start) * kGolden) ^ Fnv(away + home));
    // Past meetings always count home advantage, since they are never neutral.
    int diff = Strength(league, home) - Strength(league, away) + 1;
    // The line magnitude is stored one above the goal or point figure, as in CreateOdds. Example:
    // football diff 3 gives 4; basketball diff 4 gives clamp(11, 3, 25) + 1 = 12.
    int magnitude = league.sport == 9 ? std::clamp(std::abs(diff) * 2 + 3, 3, 25) + 1
                                      : std::min(std::abs(diff), 10) + 1;
    // One meeting in ten records a price of 0; the others get 800 to 1050 in steps of 10.
    std::int64_t odds = rng.Chance(10) ? 0 : 800 + rng.Int(0, 25) * 10;
    m_store.Run(
        "INSERT INTO matches(id, sport, event, start, home, away, neutral, parlay, status, "
        "hcap, hcap_recv, hcap_odds) VALUES((SELECT IFNULL(MAX(id), 240000) + 1 FROM matches), "
        "?, ?, ?, ?, ?, 0, 0, 0, ?, ?, ?)",
        league.sport, league.name, start, home, away, magnitude, diff < 0 ? 1 : 0, odds);
    std::int64_t id = m_store.LastId();
    // The row is inserted open (status 0) first because ScoreOf is seeded by the new id. The match
    // then ends as status 1 with a score, or status 2 void, settled at start plus its duration.
    std::optional<std::pair<int, int>> score = ScoreOf(id, league.sport, diff);
    if (score) {
        m_store.Run(
            "UPDATE matches SET status = 1, home_score = ?, away_score = ?, settled_at = ? "
            "WHERE id = ?",
            score->first, score->second, start + Duration(league.sport), id);
    } else {
        m_store.Run("UPDATE matches SET status = 2, settled_at = ? WHERE id = ?",
                    start + Duration(league.sport), id);
    }
}

void Market::CreateOdds(std::int64_t matchId, int sport, int diff, Rng& rng) {
    int seq = 0;
    // seq increases with each row in insertion order; readers take rows ORDER BY seq and treat the
    // first row of a pair as the home or first side.
    auto add = [&](int kind, std::int64_t selection, std::int64_t odds, std::int64_t sum) {
        m_store.Run(
            "INSERT INTO odds(id, match_id, kind, selection, odds, sum, seq) "
            "VALUES((SELECT IFNULL(MAX(id), 5000000) + 1 FROM odds), ?, ?, ?, ?, ?, ?)",
            matchId, kind, selection, odds, sum, seq++);
    };
    // Two-way pairs: the two net odds add up to the sum of field 6 exactly.
    auto pair = [&](int kind, std::int64_t first, std::int64_t second, std::int64_t sum) {
        // Example with sum 190: 950 plus or minus up to 120 in steps of 5 gives 830..1070, and the
        // second side gets 1900 minus that.
        std::int64_t a = sum * 10 / 2 + rng.Int(-24, 24) * 5;
        add(kind, first, a, sum);
        add(kind, second, sum * 10 - a, sum);
    };
    static const std::int64_t kSums[] = {188, 190, 192, 194};
    if (sport == 9) {
        // Example: diff 4 gives clamp(8 + 3 + 0..2, 3, 25) + 1 = 12..14.
        std::int64_t m =
            std::clamp(std::abs(diff) * 2 + 3 + static_cast<int>(rng.Int(0, 2)), 3, 25) + 1;
        if (diff >= 0) {
            // Home giving the line is stored as +m/-m, and home receiving as -(1000+m)/+(1000+m).
            // MoveLine writes the same encoding.
            pair(kHandicap, m, -m, kSums[rng.Int(0, 3)]);
        } else {
            pair(kHandicap, -(1000 + m), 1000 + m, kSums[rng.Int(0, 3)]);
        }
        // Draws 195..235, so total runs from 783 to 943.
        std::int64_t total = 4 * (195 + rng.Int(0, 40)) + 2 + 1;  // x.5 points, odd code
        pair(kPointsOverUnder, total, -total, kSums[rng.Int(0, 3)]);
        pair(kOddEven, 1, 2, 190);
        // Basketball gets only handicap, points total and odd/even, with no result or score
        // markets.
        return;
    }
    std::int64_t m = std::min(std::abs(diff), 10) + 1;
    if (diff >= 0) {
        pair(kHandicap, m, -m, kSums[rng.Int(0, 3)]);
    } else {
        pair(kHandicap, -(1000 + m), 1000 + m, kSums[rng.Int(0, 3)]);
    }
    auto [lh, la] = Lambdas(diff);
    double win = 0, draw = 0, lose = 0;
    double listed = 0;
    double scores[26] = {};
    // Goals are capped at 10 each; mass beyond that is dropped from win, draw and lose.
    for (int h = 0; h <= 10; ++h) {
        for (int a = 0; a <= 10; ++a) {
            double p = Poisson(lh, h) * Poisson(la, a);
            (h > a ? win : (h == a ? draw : lose)) += p;
            for (int c = 0; c < 25; ++c) {
                if (kScoreHome[c] == h && kScoreAway[c] == a) {
                    scores[c] += p;
                    listed += p;
                }
            }
        }
    }
    // Code 26 takes the probability of every score missing from the table, floored at 0.
    scores[25] = std::max(0.0, 1.0 - listed);
    // Selections 1, 2 and 4 are single outcomes; 3, 5 and 6 combine two of them and so use a lower
    // floor of 30.
    add(kWinDrawLose, 1, NetOdds(win, 0.92, 50, 20000), 0);
    add(kWinDrawLose, 2, NetOdds(draw, 0.92, 50, 20000), 0);
    add(kWinDrawLose, 4, NetOdds(lose, 0.92, 50, 20000), 0);
    add(kWinDrawLose, 3, NetOdds(win + draw, 0.92, 30, 20000), 0);
    add(kWinDrawLose, 5, NetOdds(win + lose, 0.92, 30, 20000), 0);
    add(kWinDrawLose, 6, NetOdds(draw + lose, 0.92, 30, 20000), 0);
    for (int c = 0; c < 26; ++c)
        add(kCorrectScore, c + 1, NetOdds(scores[c], 0.85, 2500, 250000), 0);
    // Example: diff 0 gives lambdas summing to 2.5, so lround(10) - 1 = 9 and the pair is
    // selections 10 and -10.
    std::int64_t quarters = std::clamp(std::lround((lh + la) * 4.0) - 1, 6L, 14L);
    pair(kOverUnder, quarters + 1, -(quarters + 1), kSums[rng.Int(0, 3)]);
}

void Market::WriteHistory(std::int64_t matchId, std::int64_t from, std::int64_t until, Rng& rng) {
    auto first = FirstHandicapLine(m_store, matchId);
    if (!first)
        return;
    Handicap h = first->handicap;
    std::int64_t odds = first->homeOdds;
    // The points are spread evenly from from to until using integer division by count - 1.
    int count = static_cast<int>(rng.Int(18, 40));
    struct Point {
        std::int64_t at, odds;
        int line;
        bool recv;
    };
    std::vector<Point> points;
    int line = h.magnitude;
    bool recv = h.homeReceives;
    // Built from the newest point back, so the last point carries the current price and line
    // exactly. The odds wander back within 700..1200, the line moves by one with 8% chance and
    // stays at least 1, and recv never changes.
    for (int i = count - 1; i >= 0; --i) {
        std::int64_t at = from + (until - from) * i / std::max(1, count - 1);
        points.push_back({at, odds, line, recv});
        // Walk back in time: the earlier prices and now and then an earlier line.
        odds = std::clamp<std::int64_t>(odds + rng.Int(-6, 6) * 5, 700, 1200);
        if (rng.Chance(8))
            line = std::max(1, line + (rng.Chance(50) ? 1 : -1));
    }
    // Reversing puts the points in time order before they are inserted.
    std::reverse(points.begin(), points.end());
    for (const Point& p : points) {
        m_store.Run(
            "INSERT INTO odds_history(match_id, kind, at, odds, line, recv) VALUES(?,0,?,?,?,?)",
            matchId, p.at, p.odds, p.line, p.recv ? 1 : 0);
    }
}

std::optional<std::pair<int, int>> Market::ScoreOf(std::int64_t matchId, int sport, int diff) {
    // Seeded by match id alone, so repeated calls give the same result and a settlement can be
    // reproduced.
    Rng rng(m_seed ^ (static_cast<std::uint64_t>(matchId) * kGolden) ^ 0x5C0FEULL);
    // Two percent of matches are void, and then no score is returned.
    if (rng.Chance(2))
        return std::nullopt;
    if (sport == 9) {
        int home = static_cast<int>(rng.Int(88, 122)) + diff * 2;
        int away = static_cast<int>(rng.Int(88, 122)) - diff * 2;
        // Raising the home score breaks a tie, so a sport 9 game never ends level.
        if (home == away)
            ++home;  // basketball plays overtime
        return std::make_pair(home, away);
    }
    auto [lh, la] = Lambdas(diff);
    int home = SamplePoisson(lh, rng);
    int away = SamplePoisson(la, rng);
    return std::make_pair(home, away);
}

void Market::CreateDay(std::int64_t midnight, std::int64_t now) {
    Rng rng(m_seed ^ (static_cast<std::uint64_t>(midnight) * kGolden));
    std::time_t t = static_cast<std::time_t>(midnight);
    std::tm tm{};
    localtime_r(&t, &tm);
    // Minutes after local midnight; slots beyond 24 hours, such as 26*60, start early the next
    // morning.
    static const int kFootballSlots[] = {12 * 60 + 30, 15 * 60, 18 * 60 + 35,
                                         19 * 60 + 30, 20 * 60, 22 * 60,
                                         23 * 60 + 45, 26 * 60, 27 * 60 + 30};
    static const int kNbaSlots[] = {8 * 60, 8 * 60 + 30, 9 * 60, 10 * 60, 11 * 60};
    static const int kCbaSlots[] = {19 * 60 + 35, 20 * 60};
    for (const League& league : Leagues()) {
        std::string name = league.name;
        int count;
        if (name == "欧冠") {
            // tm_wday 2 and 3 are Tuesday and Wednesday, the only days this league plays.
            count = (tm.tm_wday == 2 || tm.tm_wday == 3) ? static_cast<int>(rng.Int(2, 4)) : 0;
        } else if (name == "NBA") {
            count = static_cast<int>(rng.Int(3, 5));
        } else if (name == "CBA") {
            count = static_cast<int>(rng.Int(1, 3));
        } else {
            count = static_cast<int>(rng.Int(0, 2));
        }
        std::vector<std::string> teams(league.teams.begin(), league.teams.end());
        // A Fisher-Yates shuffle. Pairing teams 0-1, 2-3 and so on keeps any team from playing
        // twice in a day in one league, and the loop below stops when teams run out.
        for (std::size_t i = teams.size(); i > 1; --i) {
            std::swap(
                teams[i - 1],
                teams[static_cast<std::size_t>(rng.Int(0, static_cast<std::int64_t>(i) - 1))]);
        }
        for (int i = 0; i < count && static_cast<std::size_t>(2 * i + 1) < teams.size(); ++i) {
            int slot;
            if (league.sport == 9) {
                slot = name == "NBA" ? kNbaSlots[rng.Int(0, 4)] : kCbaSlots[rng.Int(0, 1)];
            } else {
                slot = kFootballSlots[rng.Int(0, 8)];
            }
            std::int64_t start = midnight + slot * 60;
            // slot and neutral are drawn in both branches below, so the day's draws, and with them
            // its fixtures, do not depend on now.
            bool neutral = rng.Chance(name == "欧冠" ? 15 : 4);
            const std::string& home = teams[static_cast<std::size_t>(2 * i)];
            const std::string& away = teams[static_cast<std::size_t>(2 * i + 1)];
            // Only a match that ended over eight days before now becomes a bare past result; newer
            // ones get full markets, with history opened five days before kick-off.
            if (start + Duration(league.sport) <= now - 8 * 86400) {
                CreatePastMatch(league, home, away, start);
            } else {
                CreateMatch(league, home, away, start, neutral, start - 5 * 86400,
                            std::min(now, start));
            }
        }
    }
}

void Market::CreateIndexDay(std::int64_t midnight) {
    Rng rng(m_seed ^ (static_cast<std::uint64_t>(midnight) * kGolden) ^ 0x1D3EULL);
    static const char* kIndices[] = {"上证指数",    "深证成指",       "恒生指数",
                                     "日经225指数", "道琼斯工业指数", "纳斯达克综合指数"};
    static const char* kChoices[] = {"涨幅1%以上", "涨幅0.5%-1%", "涨幅0-0.5%", "平盘",
                                     "跌幅0-0.5%", "跌幅0.5%-1%", "跌幅1%以上"};
    static const std::int64_t kOdds[] = {3200, 2600, 1800, 14000, 1900, 2700, 3400};
    std::string day = LocalText(midnight, "%m月%d日");
    for (int i = 0; i < 3; ++i) {
        // Offsets 0, 2 and 4 from one draw, taken mod 6, always pick three different indices.
        const char* index = kIndices[(rng.Int(0, 5) + i * 2) % 6];
        // Betting closes at 15:00 local time, which is also stored as the start.
        std::int64_t close = midnight + 15 * 3600;
        m_store.Run(
            "INSERT INTO outrights(id, event, sport, title, start, close) "
            "VALUES((SELECT IFNULL(MAX(id), 8000) + 1 FROM outrights), '股票指数', 0, ?, ?, ?)",
            std::string(index) + " " + day + "收盘", close, close);
        std::int64_t id = m_store.LastId();
        for (int c = 0; c < 7; ++c) {
            m_store.Run(
                "INSERT INTO outright_items(id, outright_id, key, name, odds) "
                "VALUES((SELECT IFNULL(MAX(id), 80000) + 1 FROM outright_items), ?, ?, ?, ?)",
                id, c + 1, kChoices[c], kOdds[c] + rng.Int(-10, 10) * 20);
        }
    }
}

void Market::Tick(std::int64_t now) {
    Store::Transaction tx(m_store);
    // A stored 0 means no fixtures have been laid down, and the loop is skipped.
    std::int64_t until = std::stoll(m_store.Meta("fixtures_until", "0"));
    std::int64_t target = LocalMidnight(now) + kDaysAhead * 86400;
    while (until != 0 && until < LocalMidnight(target)) {
        // Adding 36 hours and then taking local midnight steps exactly one calendar day, even
        // across 23- or 25-hour days. Example: Monday midnight plus 36 hours is Tuesday noon,
        // which gives Tuesday midnight.
        until = LocalMidnight(until + 36 * 3600);
        CreateDay(until, now);
        CreateIndexDay(until);
        // Saved after each day, so the meta key always names the last day written.
        m_store.SetMeta("fixtures_until", std::to_string(until));
    }
    std::int64_t last = std::stoll(m_store.Meta("last_drift", "0"));
    // With no last_drift stored it reads 0, so the first tick always drifts.
    if (now - last >= kDriftPeriod) {
        Drift(now);
        m_store.SetMeta("last_drift", std::to_string(now));
    }
    // Settlement runs after the drift, within the same transaction.
    SettleDue(now);
    tx.Commit();
}

void Market::DecideResult(std::int64_t matchId, int homeScore, int awayScore) {
    // Kept only in this object's map, not in the store. A second call for the same id replaces the
    // first, and SettleDue takes the entry out when it settles that match.
    m_decided[matchId] = {homeScore, awayScore};
}

void Market::SettleDue(std::int64_t now) {
    struct Due {
        std::int64_t id, end;
        int sport, diff;
    };
    std::vector<Due> due;
    // Past meetings are stored with status 1 or 2, so only open fixtures come back.
    Statement s = m_store.Query(
        "SELECT id, sport, start, event, home, away, neutral FROM matches WHERE status = 0 AND "
        "start <= ? ORDER BY start, id",
        now);
    // Rows are gathered before settling so that the Book is never called while this statement is
    // still stepping. Matches that started but are still within their duration are skipped.
    while (s.Step()) {
        int sport = static_cast<int>(s.Int(1));
        std::int64_t end = s.Int(2) + Duration(sport);
        if (end > now)
            continue;
        const League* league = LeagueOf(s.Text(3));
        int diff = league ? Strength(*league, s.Text(4)) - Strength(*league, s.Text(5)) +
                                (s.Int(6) ? 0 : 1)
                          : 0;
        due.push_back({s.Int(0), end, sport, diff});
    }
    for (const Due& d : due) {
        auto decided = m_decided.find(d.id);
        std::optional<std::pair<int, int>> score;
        if (decided != m_decided.end()) {
            score = decided->second;
            m_decided.erase(decided);
        } else {
            // With no forced score, this uses the same seeded score that the pricing strengths
            // imply.
            score = ScoreOf(d.id, d.sport, d.diff);
        }
        m_book.SettleMatch(d.id, score, d.end);
    }

    Statement o = m_store.Query(
        "SELECT id, close FROM outrights WHERE status = 0 AND close <= ? ORDER BY close, id", now);
    std::vector<std::pair<std::int64_t, std::int64_t>> outrights;
    while (o.Step())
        outrights.emplace_back(o.Int(0), o.Int(1));
    for (auto [id, close] : outrights) {
        // The favourite wins more often: pick by weights of 1 / decimal odds.
        Statement items = m_store.Query(
            "SELECT id, odds FROM outright_items WHERE outright_id = ? ORDER BY id", id);
        std::vector<std::pair<std::int64_t, double>> weights;
        double total = 0;
        while (items.Step()) {
            // 1000 / (1000 + net) is 1 / decimal odds. Example: 3200 gives about 0.238 and 14000
            // gives about 0.067.
            double w = 1000.0 / static_cast<double>(1000 + items.Int(1));
            weights.emplace_back(items.Int(0), w);
            total += w;
        }
        // An outright with no items is skipped and stays open.
        if (weights.empty())
            continue;
        // Seeded by outright id, so the same item wins each time.
        Rng rng(m_seed ^ (static_cast<std::uint64_t>(id) * kGolden) ^ 0x0A7ULL);
        double pick = rng.Unit() * total;
        // The last item is the fallback in case rounding leaves pick at or past the final weight.
        std::int64_t winner = weights.back().first;
        for (auto [item, w] : weights) {
            if (pick < w) {
                winner = item;
                break;
            }
            pick -= w;
        }
        m_book.SettleOutright(id, winner, close);
    }
}

void Market::RecordHandicap(std::int64_t matchId, std::int64_t now) {
    auto first = FirstHandicapLine(m_store, matchId);
    if (!first)
        return;
    const Handicap& h = first->handicap;
    // Writes the same row shape as WriteHistory, so live moves continue the seeded history.
    m_store.Run(
        "INSERT INTO odds_history(match_id, kind, at, odds, line, recv) VALUES(?,0,?,?,?,?)",
        matchId, now, first->homeOdds, h.magnitude, h.homeReceives ? 1 : 0);
}

void Market::MoveLine(std::int64_t matchId, int sport, std::int64_t now, Rng& rng) {
    Statement s = m_store.Query(
        "SELECT id, selection, sum, seq FROM odds WHERE match_id = ? AND kind = 0 AND active = 1 "
        "ORDER BY seq",
        matchId);
    std::vector<std::int64_t> ids;
    std::int64_t homeSelection = 0, sum = 190, seq = 0;
    while (s.Step()) {
        // The first row by seq is the home side and carries the line, the sum and the base seq.
        if (ids.empty()) {
            homeSelection = s.Int(1);
            sum = s.Int(2);
            seq = s.Int(3);
        }
        ids.push_back(s.Int(0));
    }
    if (ids.size() != 2)
        return;
    Handicap h = HandicapOfHomeLine(homeSelection);
    // A signed line seen from home: positive when home gives.
    int signedLine = h.homeReceives ? -(h.magnitude - 1) : h.magnitude - 1;
    signedLine += rng.Chance(50) ? 1 : -1;
    int limit = sport == 9 ? 30 : 12;
    signedLine = std::clamp(signedLine, -limit, limit);
    std::int64_t m = std::abs(signedLine) + 1;
    std::int64_t home = signedLine >= 0 ? m : -(1000 + m);
    std::int64_t away = signedLine >= 0 ? -m : 1000 + m;
    // A moved line gets new bet item ids, so a bet sent for the old line is refused rather
    // than taken on a line the user never saw.
    for (std::int64_t id : ids)
        m_store.Run("UPDATE odds SET active = 0 WHERE id = ?", id);
    std::int64_t a = sum * 10 / 2 + rng.Int(-10, 10) * 5;
    // The new pair reuses the old seq values; only active rows are read, so the order stays the
    // same.
    for (int i = 0; i < 2; ++i) {
        m_store.Run(
            "INSERT INTO odds(id, match_id, kind, selection, odds, sum, seq) "
            "VALUES((SELECT IFNULL(MAX(id), 5000000) + 1 FROM odds), ?, 0, ?, ?, ?, ?)",
            matchId, i == 0 ? home : away, i == 0 ? a : sum * 10 - a, sum, seq + i);
    }
    // Called after the insert so that the history row reflects the new line.
    RecordHandicap(matchId, now);
}

void Market::Drift(std::int64_t now) {
    Rng rng(m_seed ^ (static_cast<std::uint64_t>(now) * kGolden) ^ 0xD21F7ULL);
    // Only matches starting after now and within six days drift; started matches keep their
    // prices.
    Statement s = m_store.Query(
        "SELECT id, sport FROM matches WHERE status = 0 AND start > ? AND start < ? ORDER BY id",
        now, now + 6 * 86400);
    std::vector<std::pair<std::int64_t, int>> open;
    while (s.Step())
        open.emplace_back(s.Int(0), static_cast<int>(s.Int(1)));
    for (auto [matchId, sport] : open) {
        if (rng.Chance(4)) {
            // A line move replaces this match's price drift for this run.
            MoveLine(matchId, sport, now, rng);
            continue;
        }
        // Kinds that a sport lacks return no pair and are skipped by the size check.
        for (int kind : {kHandicap, kOverUnder, kPointsOverUnder, kOddEven}) {
            if (!rng.Chance(kind == kHandicap ? 35 : 20))
                continue;
            Statement pair = m_store.Query(
                "SELECT id, odds, sum FROM odds WHERE match_id = ? AND kind = ? AND active = 1 "
                "ORDER BY seq",
                matchId, kind);
            std::vector<std::int64_t> ids;
            std::int64_t a = 0, sum = 0;
            while (pair.Step()) {
                if (ids.empty()) {
                    a = pair.Int(1);
                    sum = pair.Int(2);
                }
                ids.push_back(pair.Int(0));
            }
            if (ids.size() != 2)
                continue;
            // Both sides stay at least 600, and their total stays sum * 10. Example: sum 190 keeps
            // a within 600..1300.
            std::int64_t moved =
                std::clamp<std::int64_t>(a + rng.Int(-5, 5) * 5, 600, sum * 10 - 600);
            if (moved == a)
                continue;
            m_store.Run("UPDATE odds SET odds = ? WHERE id = ?", moved, ids[0]);
            m_store.Run("UPDATE odds SET odds = ? WHERE id = ?", sum * 10 - moved, ids[1]);
            if (kind == kHandicap)
                RecordHandicap(matchId, now);
        }
        if (rng.Chance(15)) {
            // Shifts every active kind-1 price of the match by the same step of 10, with a floor
            // of 30.
            m_store.Run(
                "UPDATE odds SET odds = MAX(30, odds + ?) WHERE match_id = ? AND kind = 1 AND "
                "active = 1",
                rng.Int(-3, 3) * 10, matchId);
        }
    }
}

}  // namespace ludora::demo
