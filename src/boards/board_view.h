// What the user narrows and orders a board by, applied to the sections of the last reply:
// favourite matches and leagues first, in sections of their own (收藏), then the others; and a
// search by team or league name. Neither changes what was fetched: the board keeps the parsed
// sections (which row tags index) and hands its list an arrangement of them, made again
// whenever the favourites or the search change and after every refresh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "boards/board_base.h"
#include "net/client_settings.h"

namespace ludora {

// Whether `text` contains `needle`, Latin letters compared without case (ASCII and full-width
// forms alike: "ｍａｎ" finds "Man"); everything else, Chinese included, exactly. Spaces around
// the needle do not count; an empty needle is found everywhere.
bool ContainsFolded(std::u16string_view text, std::u16string_view needle);

// Whether a match of `section` passes the search: its home or away team or the section's
// event (league) contains the search text.
bool MatchFound(const EventSection& section, const MatchOdds& match, std::u16string_view search);

// The kick-off of a match as favourites keep it: "YYYY-MM-DD HH:MM" (section date, start time).
std::u16string KickOffOf(const EventSection& section, const MatchOdds& match);

// The title of a favourites section of the event `event`.
std::u16string FavouriteTitle(std::u16string_view event);

// The sections a board's list shows: first, per parsed section in order, the matches that are
// favourites (starred themselves, or of a starred league) as a section of its own, titled
// FavouriteTitle(event); then the parsed sections with the rest. Only matches that pass
// `search` appear; sections left empty go. The shown sections hold, per match, only its id
// (what the list's rows need to find it again); `from` and `matches` say where each shown
// section and match is in the parsed sections.
struct ShownSections {
    std::vector<EventSection> sections;
    std::vector<std::size_t> from;                  // parsed section of each shown section
    std::vector<std::vector<std::size_t>> matches;  // parsed match of each shown match
    std::size_t favourites = 0;  // the first this many sections are favourites (收藏)
};
ShownSections ArrangeSections(const std::vector<EventSection>& parsed,
                              const ClientSettings& favourites, std::u16string_view search);

// A match is finished, for its favourite, this long after its kick-off.
inline constexpr std::int64_t kFavouriteMatchLifetime = 6 * 3600;
// Drops the favourite matches whose kick-off (local time) is more than the lifetime before
// `now` (seconds since 1970); true when any went.
bool DropFinishedFavourites(ClientSettings& settings, std::int64_t now);

// Stars or unstars a match (by id, kept with its kick-off) or a league; false when nothing
// changed.
bool ToggleFavouriteMatch(ClientSettings& settings, const EventSection& section,
                          const MatchOdds& match);
bool ToggleFavouriteLeague(ClientSettings& settings, std::u16string_view league);
bool IsFavouriteMatch(const ClientSettings& settings, std::u16string_view matchId);
bool IsFavouriteLeague(const ClientSettings& settings, std::u16string_view league);

// Counts the changes of the favourites of this run: a board whose rows were arranged at an
// older count arranges them again when it is shown.
unsigned FavouritesVersion();
void NoteFavouritesChanged();

}  // namespace ludora
