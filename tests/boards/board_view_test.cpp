/*
 * Tests how parsed board sections are arranged for display: narrowing by a search text, favourite
 * matches and leagues lifted into starred sections of their own, and toggling and expiring
 * favourites. Parsed builds a fixed three-section input. ArrangeSections turns it, with
 * ClientSettings and a search text, into ShownSections. Shown flattens that result into one line
 * per section and checks each back-reference into the input. The expiry test fixes the time zone
 * so the stored local start times map to fixed instants.
 */
#include "boards/board_view.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "support/time_zone.h"

namespace ludora {
namespace {

// Fills only the fields the arrangement and favourites code read here; the start time defaults to
// 20:00 so most matches share it.
MatchOdds Match(const char16_t* id, const char16_t* home, const char16_t* away,
                const char16_t* time = u"20:00") {
    MatchOdds m;
    m.matchId = id;
    m.homeName = home;
    m.awayName = away;
    m.startTime = time;
    return m;
}

EventSection Section(const char16_t* event, const char16_t* date, std::vector<MatchOdds> matches) {
    EventSection s;
    s.eventName = event;
    s.date = date;
    s.matches = std::move(matches);
    return s;
}

// Builds a fresh copy on each call. The ids 1 to 4 are unique, so a shown line can name its
// matches by id alone, and two sections share a date so date grouping is not what separates them.
std::vector<EventSection> Parsed() {
    return {
        Section(u"英超", u"2026-12-12",
                {Match(u"1", u"曼彻斯特联", u"利物浦"), Match(u"2", u"Arsenal", u"Chelsea")}),
        Section(u"西甲", u"2026-12-12", {Match(u"3", u"皇家马德里", u"巴塞罗那")}),
        Section(u"NBA", u"2026-12-13", {Match(u"4", u"Lakers", u"Celtics", u"08:30")}),
    };
}

// Each shown section as "title date*: ids" (* marks a favourite section); each id is checked
// against the parsed match the arrangement says it comes from.
std::vector<std::string> Shown(const ShownSections& shown,
                               const std::vector<EventSection>& parsed = Parsed()) {
    std::vector<std::string> out;
    EXPECT_EQ(shown.from.size(), shown.sections.size());
    EXPECT_EQ(shown.matches.size(), shown.sections.size());
    // The loop also stops at from.size(), so a from list shorter than sections fails the EXPECT
    // above instead of indexing past its end.
    for (std::size_t i = 0; i < shown.sections.size() && i < shown.from.size(); ++i) {
        const EventSection& s = shown.sections[i];
        // A favourite section points back at the section it was taken from, so its date must agree
        // even though its title carries a prefix.
        const EventSection& from = parsed[shown.from[i]];
        EXPECT_EQ(s.date, from.date);
        std::string line = Utf16ToUtf8(s.eventName) + " " + Utf16ToUtf8(s.date) +
                           (i < shown.favourites ? "*" : "") + ":";
        for (std::size_t m = 0; m < s.matches.size(); ++m) {
            line += " " + Utf16ToUtf8(s.matches[m].matchId);
            // The stored index is the match's position in its source section; for example, a
            // favourite section holding match 2 has from 0 and match index 1, and match 1 sits at
            // index 0.
            EXPECT_EQ(s.matches[m].matchId, from.matches[shown.matches[i][m]].matchId);
        }
        out.push_back(line);
    }
    return out;
}

// Blank searches show everything, and the search is trimmed at both ends but not inside. Latin
// letters match without regard to case or full-width form. A league name brings every match of
// that league, and a search longer than a name matches nothing.
TEST(BoardSearch, FindsTeamsAndLeaguesLatinLettersWithoutCase) {
    struct Case {
        const char16_t* search;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {u"", {"英超 2026-12-12: 1 2", "西甲 2026-12-12: 3", "NBA 2026-12-13: 4"}},
        {u"   ", {"英超 2026-12-12: 1 2", "西甲 2026-12-12: 3", "NBA 2026-12-13: 4"}},
        {u"利物浦", {"英超 2026-12-12: 1"}},   // away team
        {u"马德", {"西甲 2026-12-12: 3"}},     // part of a name
        {u"英超", {"英超 2026-12-12: 1 2"}},   // the league: all its matches
        {u"arsenal", {"英超 2026-12-12: 2"}},  // case
        {u"CHEL", {"英超 2026-12-12: 2"}},
        {u"ｌａｋｅｒｓ", {"NBA 2026-12-13: 4"}},  // full-width letters
        {u"nba", {"NBA 2026-12-13: 4"}},
        {u" 巴塞 ", {"西甲 2026-12-12: 3"}},  // spaces around
        {u"巴 塞", {}},                       // spaces inside count
        {u"拜仁", {}},
        {u"曼彻斯特联队", {}},  // longer than the name
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh Parsed() with default settings, and the search text is
        // printed when its case fails.
        EXPECT_EQ(Shown(ArrangeSections(Parsed(), ClientSettings{}, c.search)), c.shown)
            << Utf16ToUtf8(c.search);
    }
}

// Favourite matches are keyed by id plus the section date and start time. Id 9 has no parsed
// match, so it yields no section. Match 2 leaves its ordinary section, which keeps only match 1,
// and the favourite NBA league takes its whole section to the top.
TEST(BoardFavourites, StarredMatchesAndLeaguesComeFirstInSectionsOfTheirOwn) {
    ClientSettings fav;
    fav.favouriteMatches = {{u"2", u"2026-12-12 20:00"}, {u"9", u"2026-12-12 20:00"}};
    fav.favouriteLeagues = {u"NBA"};
    EXPECT_EQ(Shown(ArrangeSections(Parsed(), fav, u"")),
              (std::vector<std::string>{"收藏 · 英超 2026-12-12*: 2", "收藏 · NBA 2026-12-13*: 4",
                                        "英超 2026-12-12: 1", "西甲 2026-12-12: 3"}));
    // The search narrows the favourites too; a search of the favourites' title finds nothing
    // that the league's name does not.
    EXPECT_EQ(
        Shown(ArrangeSections(Parsed(), fav, u"a")),
        (std::vector<std::string>{"收藏 · 英超 2026-12-12*: 2", "收藏 · NBA 2026-12-13*: 4"}));
    // Only names of leagues and teams are searched, never the prefix added to favourite titles.
    EXPECT_EQ(Shown(ArrangeSections(Parsed(), fav, u"收藏")), std::vector<std::string>{});
    EXPECT_EQ(Shown(ArrangeSections(Parsed(), fav, u"利物浦")),
              (std::vector<std::string>{"英超 2026-12-12: 1"}));
}

// Each toggle returns true when it changed the settings. A stored match key is the section date
// joined by a space to the start time. An empty league name is refused and returns false.
TEST(BoardFavourites, TogglingAddsAndRemovesAndFinishedMatchesDropOut) {
    // This is a POSIX TZ string for eight hours ahead of UTC, so a local start time converts to
    // the same instant on any machine.
    const test::TimeZone zone("CST-8");
    const std::vector<EventSection> parsed = Parsed();
    ClientSettings fav;
    EXPECT_TRUE(ToggleFavouriteMatch(fav, parsed[0], parsed[0].matches[1]));
    EXPECT_TRUE(ToggleFavouriteMatch(fav, parsed[2], parsed[2].matches[0]));
    EXPECT_EQ(fav.favouriteMatches, (std::vector<FavouriteMatch>{{u"2", u"2026-12-12 20:00"},
                                                                 {u"4", u"2026-12-13 08:30"}}));
    EXPECT_TRUE(ToggleFavouriteLeague(fav, u"西甲"));
    EXPECT_TRUE(IsFavouriteLeague(fav, u"西甲"));
    EXPECT_TRUE(ToggleFavouriteLeague(fav, u"西甲"));
    EXPECT_FALSE(IsFavouriteLeague(fav, u"西甲"));
    EXPECT_FALSE(ToggleFavouriteLeague(fav, u""));

    // 2026-12-13 02:00 in Beijing: the 20:00 match of the day before kicked off six hours ago.
    const std::int64_t at0200 = 1'797'098'400;
    // At exactly six hours (21600 s) after kick-off the match stays and false reports that nothing
    // was dropped. At 21660 s it is dropped and true is returned, so the cut-off is strictly more
    // than six hours.
    EXPECT_FALSE(DropFinishedFavourites(fav, at0200));
    EXPECT_EQ(fav.favouriteMatches.size(), 2u);
    EXPECT_TRUE(DropFinishedFavourites(fav, at0200 + 60));
    EXPECT_EQ(fav.favouriteMatches, (std::vector<FavouriteMatch>{{u"4", u"2026-12-13 08:30"}}));
    // Toggling a stored match again removes it and still returns true.
    EXPECT_TRUE(ToggleFavouriteMatch(fav, parsed[2], parsed[2].matches[0]));
    EXPECT_TRUE(fav.favouriteMatches.empty());
}

}  // namespace
}  // namespace ludora
