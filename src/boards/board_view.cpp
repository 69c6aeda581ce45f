/*
 * Filters and orders a board's parsed sections for display: ArrangeSections keeps the matches that
 * pass a trimmed, case-folded search, putting favourite leagues and starred matches first under
 * titled sections and the rest after, each shown entry keeping indexes back into the parsed data.
 * Favourites live in ClientSettings; toggling one saves the settings, bumps a global version and
 * rearranges the board, and FollowFavourites lets another board catch up when it was arranged at
 * an older version. Rearrange captures the user's place, rebinds the rows to the new arrangement
 * and restores the place.
 */
#include "boards/board_view.h"

#include <algorithm>
#include <ctime>
#include <iterator>
#include <memory>
#include <unordered_set>

#include "base/local_time.h"
#include "base/text.h"
#include "boards/board_sections.h"
#include "ui/list.h"

namespace ludora {

namespace {

char16_t Fold(char16_t c) {
    // Full-width capitals, full-width small letters and ASCII capitals all fold to ASCII small
    // letters, so 'Ｂ', 'ｂ' and 'B' all become 'b'; any other character is compared as it is.
    if (c >= u'Ａ' && c <= u'Ｚ') {
        return static_cast<char16_t>(c - u'Ａ' + u'a');
    }
    if (c >= u'ａ' && c <= u'ｚ') {
        return static_cast<char16_t>(c - u'ａ' + u'a');
    }
    if (c >= u'A' && c <= u'Z') {
        return static_cast<char16_t>(c - u'A' + u'a');
    }
    return c;
}

bool IsBlank(char16_t c) {
    // Space, tab and the ideographic space U+3000 count as blanks.
    return c == u' ' || c == u'\t' || c == u'\u3000';
}

std::u16string_view Trimmed(std::u16string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Local time as "YYYY-MM-DD HH:MM", the shape DropFinishedFavourites compares kick-offs against;
// an empty text when the conversion fails.
std::u16string LocalMinute(std::int64_t seconds) {
    const auto when = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!LocalTime(when, local)) {
        return {};
    }
    return Format("%04d-%02d-%02d %02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min);
}

// Counts the changes of the favourites (any board's stars, finished matches dropped).
unsigned g_favouritesVersion = 1;

}  // namespace

bool ContainsFolded(std::u16string_view text, std::u16string_view needle) {
    // Only the needle is trimmed; a blank or empty search matches everything.
    needle = Trimmed(needle);
    if (needle.empty()) {
        return true;
    }
    if (needle.size() > text.size()) {
        return false;
    }
    // Folding is applied at every start position: for text of length 10 and a needle of 3, starts
    // 0 to 7 are tried.
    for (std::size_t at = 0; at + needle.size() <= text.size(); ++at) {
        std::size_t k = 0;
        while (k < needle.size() && Fold(text[at + k]) == Fold(needle[k])) {
            ++k;
        }
        if (k == needle.size()) {
            return true;
        }
    }
    return false;
}

bool MatchFound(const EventSection& section, const MatchOdds& match, std::u16string_view search) {
    // A match passes on its home name, its away name or its section's event name.
    return ContainsFolded(match.homeName, search) || ContainsFolded(match.awayName, search) ||
           ContainsFolded(section.eventName, search);
}

std::u16string KickOffOf(const EventSection& section, const MatchOdds& match) {
    return section.date + u" " + match.startTime;
}

bool IsFavouriteMatch(const ClientSettings& settings, std::u16string_view matchId) {
    return std::any_of(settings.favouriteMatches.begin(), settings.favouriteMatches.end(),
                       [&](const FavouriteMatch& m) { return m.matchId == matchId; });
}

bool IsFavouriteLeague(const ClientSettings& settings, std::u16string_view league) {
    return std::find(settings.favouriteLeagues.begin(), settings.favouriteLeagues.end(), league) !=
           settings.favouriteLeagues.end();
}

std::u16string FavouriteTitle(std::u16string_view event) {
    return u"收藏 · " + std::u16string(event);
}

ShownSections ArrangeSections(const std::vector<EventSection>& parsed,
                              const ClientSettings& favourites, std::u16string_view search) {
    // Favourites and the rest are built apart and joined at the end, so favourite sections always
    // come first and favourites counts them.
    ShownSections starred;
    ShownSections others;
    const bool anyFavourite =
        !favourites.favouriteMatches.empty() || !favourites.favouriteLeagues.empty();
    // Looked up once per match of a board of thousands.
    std::unordered_set<std::u16string_view> starredIds;
    for (const FavouriteMatch& m : favourites.favouriteMatches) {
        starredIds.insert(m.matchId);
    }
    const auto open = [](ShownSections& into, const EventSection& section, std::size_t from,
                         std::u16string title) {
        EventSection shown;
        shown.eventName = std::move(title);
        shown.date = section.date;
        into.sections.push_back(std::move(shown));
        into.from.push_back(from);
        into.matches.emplace_back();
    };
    for (std::size_t s = 0; s < parsed.size(); ++s) {
        const EventSection& section = parsed[s];
        // A favourite league puts every match of its section among the favourites.
        const bool league = anyFavourite && IsFavouriteLeague(favourites, section.eventName);
        bool starredOpen = false;
        bool othersOpen = false;
        for (std::size_t m = 0; m < section.matches.size(); ++m) {
            const MatchOdds& match = section.matches[m];
            if (!MatchFound(section, match, search)) {
                continue;
            }
            // Each match is placed on its own, so one parsed section can open a section in both
            // groups: its starred match goes to a titled favourites section while the rest of its
            // event stays below.
            const bool favourite =
                league || (!starredIds.empty() && starredIds.count(match.matchId) != 0);
            ShownSections& into = favourite ? starred : others;
            bool& isOpen = favourite ? starredOpen : othersOpen;
            // A shown section opens on the first match that passes the search, so sections with no
            // passing match do not appear.
            if (!isOpen) {
                open(into, section, s,
                     favourite ? FavouriteTitle(section.eventName) : section.eventName);
                isOpen = true;
            }
            // Only the id is copied into the shown section; the parsed index kept in matches leads
            // back to the full odds.
            MatchOdds id;
            id.matchId = match.matchId;
            into.sections.back().matches.push_back(std::move(id));
            into.matches.back().push_back(m);
        }
    }
    // Counted before the others are appended: shown sections below this index are favourites.
    starred.favourites = starred.sections.size();
    const auto append = [](auto& to, auto& from) {
        to.insert(to.end(), std::make_move_iterator(from.begin()),
                  std::make_move_iterator(from.end()));
    };
    append(starred.sections, others.sections);
    append(starred.from, others.from);
    append(starred.matches, others.matches);
    return starred;
}

bool DropFinishedFavourites(ClientSettings& settings, std::int64_t now) {
    // Favourites kicking off before now minus kFavouriteMatchLifetime are dropped; when the
    // cut-off cannot be formatted nothing is removed.
    const std::u16string oldest = LocalMinute(now - kFavouriteMatchLifetime);
    if (oldest.empty()) {
        return false;
    }
    // Kick-offs are "YYYY-MM-DD HH:MM": their order is the order of the texts.
    const auto gone =
        std::remove_if(settings.favouriteMatches.begin(), settings.favouriteMatches.end(),
                       [&](const FavouriteMatch& m) { return m.kickOff < oldest; });
    // True only when at least one favourite went, so the caller knows whether there is anything to
    // save.
    const bool any = gone != settings.favouriteMatches.end();
    settings.favouriteMatches.erase(gone, settings.favouriteMatches.end());
    return any;
}

bool ToggleFavouriteMatch(ClientSettings& settings, const EventSection& section,
                          const MatchOdds& match) {
    // A match without an id cannot be remembered and is refused.
    if (match.matchId.empty()) {
        return false;
    }
    auto& matches = settings.favouriteMatches;
    const auto it = std::find_if(matches.begin(), matches.end(), [&](const FavouriteMatch& m) {
        return m.matchId == match.matchId;
    });
    // A present id is removed; an absent one is added with its kick-off, so it can expire later.
    if (it != matches.end()) {
        matches.erase(it);
    } else {
        matches.push_back({match.matchId, KickOffOf(section, match)});
        // New favourites go to the back; past kMaxFavourites the oldest one, at the front, is
        // dropped.
        if (matches.size() > kMaxFavourites) {
            matches.erase(matches.begin());
        }
    }
    return true;
}

bool ToggleFavouriteLeague(ClientSettings& settings, std::u16string_view league) {
    if (league.empty()) {
        return false;
    }
    auto& leagues = settings.favouriteLeagues;
    const auto it = std::find(leagues.begin(), leagues.end(), league);
    if (it != leagues.end()) {
        leagues.erase(it);
    } else {
        leagues.emplace_back(league);
        // Leagues follow the same rule: past kMaxFavourites the earliest added league is dropped.
        if (leagues.size() > kMaxFavourites) {
            leagues.erase(leagues.begin());
        }
    }
    return true;
}

// ---- the board's side ----

const ShownSections& CPKBase::Shown() {
    if (!m_shown) {
        m_shown = std::make_unique<ShownSections>();
    }
    return *m_shown;
}

void CPKBase::ArrangeShown() {
    // Shown() makes sure m_shown exists; assigning into it keeps the object the rows reference.
    Shown();
    *m_shown = ArrangeSections(m_sections, CurrentSettings(), m_search);
    // The version arranged at is remembered, so FollowFavourites can tell whether favourites
    // changed since.
    m_favouritesArranged = FavouritesVersion();
}

void CPKBase::Rearrange(bool keepPlace) {
    if (m_busy != 0 || m_pList == nullptr || !m_sectionRows ||
        m_pList->GetDataProvider() != m_sectionRows.get()) {
        // No rows of sections in the list: the next BuildSections arranges them.
        return;
    }
    // The place is captured before the arrangement changes, while the rows still describe the old
    // one.
    const BoardPlace place = CapturePlace();
    ArrangeShown();
    if (!m_sectionRows->Rearrange(m_shown->sections)) {
        return;
    }
    // The controls stay (a star's click may still be on its way through one of them): the
    // rows are bound to them again. The selection goes back to its match where that is shown.
    m_pList->SelectItem(-1, false, false);
    m_pList->ReloadRows();
    if (keepPlace) {
        RestorePlace(place);
    } else {
        // Without keeping the place, as after a new search, the same match is still reselected
        // where shown, but the list starts from the top.
        BoardPlace selectionOnly = place;
        selectionOnly.hasTop = false;
        RestorePlace(selectionOnly);
        m_pList->ScrollToRow(0);
    }
}

void CPKBase::SetSearch(std::u16string_view search) {
    // An unchanged search, or a board that is not searchable, leaves the board as it is.
    if (search == m_search || !Searchable()) {
        return;
    }
    m_search = search;
    Rearrange(false);
}

void CPKBase::FollowFavourites() {
    // Only a version other than the one arranged at triggers a rearrange, and the user's place is
    // kept.
    if (m_favouritesArranged != FavouritesVersion()) {
        Rearrange(true);
    }
}

bool CPKBase::OnStarClick(const TNotifyUI& msg) {
    if (msg.sType != u"click" || msg.pSender == nullptr) {
        return false;
    }
    const std::u16string name = msg.pSender->GetName();
    const UINT_PTR tag = msg.pSender->GetTag();
    if (name == u"btnStar") {
        // A match star acts only when its tag still leads to a parsed match; the click is taken
        // either way.
        if (MatchFromTag(msg.pSender) != nullptr) {
            ToggleFavourite(tag % kTagUnit, static_cast<int>(tag / kTagUnit));
        }
        return true;
    }
    if (name == u"btnStarLeague") {
        // A league star's tag is the parsed section index itself.
        ToggleFavourite(tag, -1);
        return true;
    }
    return false;
}

bool CPKBase::ToggleSelectedFavourite() {
    if (m_pList == nullptr || !m_sectionRows || !m_shown ||
        m_pList->GetDataProvider() != m_sectionRows.get()) {
        return false;
    }
    const int row = m_pList->GetCurSel();
    const auto& rows = m_sectionRows->Rows();
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) {
        return false;
    }
    const CSectionRows::RowRef ref = rows[static_cast<std::size_t>(row)];
    const auto s = static_cast<std::size_t>(ref.section);
    if (s >= m_shown->from.size()) {
        return false;
    }
    // A header row toggles its parsed section's league; a match row toggles the parsed match
    // behind it.
    if (ref.match < 0) {
        ToggleFavourite(m_shown->from[s], -1);
    } else if (static_cast<std::size_t>(ref.match) < m_shown->matches[s].size()) {
        ToggleFavourite(m_shown->from[s],
                        static_cast<int>(m_shown->matches[s][static_cast<std::size_t>(ref.match)]));
    } else {
        return false;
    }
    return true;
}

void CPKBase::ToggleFavourite(std::size_t section, int match) {
    if (section >= m_sections.size()) {
        return;
    }
    const EventSection& from = m_sections[section];
    ClientSettings& settings = CurrentSettings();
    bool changed = false;
    if (match < 0) {
        changed = ToggleFavouriteLeague(settings, from.eventName);
    } else if (static_cast<std::size_t>(match) < from.matches.size()) {
        changed =
            ToggleFavouriteMatch(settings, from, from.matches[static_cast<std::size_t>(match)]);
    }
    // Only a real change saves, bumps the version and rearranges, keeping the user's place.
    if (changed) {
        SaveCurrentSettings();
        NoteFavouritesChanged();
        Rearrange(true);
    }
}

unsigned FavouritesVersion() {
    return g_favouritesVersion;
}

void NoteFavouritesChanged() {
    ++g_favouritesVersion;
}

}  // namespace ludora
