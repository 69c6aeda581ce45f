// s.cnf: the client's own preferences, kept beside p.cnf: the odds format, where the main
// window was and which board it showed, and the user's favourite matches and leagues.
//
// A small UTF-8 text: the first line "ludora-settings 1", then one "key=value" per line:
//   odds=decimal | hongkong | malay | indonesian
//   window=left,top,width,height      (the normal, not maximised, frame on the screen)
//   maximised=0 | 1
//   board=<page of the main window>
//   match=<kick-off "YYYY-MM-DD HH:MM">,<match id>     (one line per favourite match)
//   league=<event name>                                (one line per favourite league)
// A missing file, one that is not this text (another first line, another version, bytes that
// are no UTF-8, a line without "=") or one larger than kMaxSettingsFileSize gives the defaults;
// a value that cannot be read gives that value's default. Keys this version does not know are
// skipped. The file is replaced as a whole (WriteFileAtomically), never edited in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/odds_format.h"

namespace ludora {

inline constexpr char kSettingsFileName[] = "s.cnf";
inline constexpr int kSettingsVersion = 1;
inline constexpr std::size_t kMaxSettingsFileSize = 256 * 1024;
// Favourites kept at most, of each kind; the oldest go first.
inline constexpr std::size_t kMaxFavourites = 500;

// The main window's frame as it was last shown (not maximised), on the screen.
struct WindowPlacement {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowPlacement&) const = default;
};

struct FavouriteMatch {
    std::u16string matchId;
    std::u16string kickOff;  // local "YYYY-MM-DD HH:MM", for dropping it once finished
    bool operator==(const FavouriteMatch&) const = default;
};

struct ClientSettings {
    OddsFormat oddsFormat = OddsFormat::Decimal;
    std::optional<WindowPlacement> window;
    bool maximised = false;
    int lastBoard = -1;  // none remembered
    std::vector<FavouriteMatch> favouriteMatches;
    std::vector<std::u16string> favouriteLeagues;
    bool operator==(const ClientSettings&) const = default;
};

std::string EncodeSettings(const ClientSettings& settings);
// The settings a file's bytes hold; the defaults when the bytes are not a settings file of
// this version.
ClientSettings DecodeSettings(std::string_view bytes);

// The settings of `folder`/s.cnf, the defaults when there is none or it cannot be read.
ClientSettings LoadSettings(const std::filesystem::path& folder = ".");
// Replaces `folder`/s.cnf; false when it could not be written.
bool SaveSettings(const ClientSettings& settings, const std::filesystem::path& folder = ".");

// The settings of this run: loaded from the settings folder on first use, saved there by
// SaveCurrentSettings. The folder is the current directory, where p.cnf lives.
ClientSettings& CurrentSettings();
bool SaveCurrentSettings();
// Points the settings of this run at `folder` and loads them from there (tests, each with a
// folder of its own).
void UseSettingsFolder(const std::filesystem::path& folder);

}  // namespace ludora
