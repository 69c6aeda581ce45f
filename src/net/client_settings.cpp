/*
 * Turns ClientSettings into the key=value text and back, and holds the single copy this run uses.
 * DecodeSettings checks the whole buffer first. It then requires the header with the current
 * version, and reads each later line by its key: a bad value falls back to its default and a
 * duplicate favourite is dropped. LoadSettings reads one byte past the size limit so that
 * DecodeSettings can refuse a larger file, and SaveSettings writes EncodeSettings' text in one
 * atomic replacement. CurrentSettings loads from the run's folder on first call and hands out that
 * same object afterwards.
 */
#include "net/client_settings.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "base/file_util.h"
#include "base/text.h"

namespace ludora {

namespace {

constexpr std::string_view kHeader = "ludora-settings ";

// A whole decimal int, optional minus sign, nothing else.
std::optional<int> ReadInt(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars refuses a plus sign and leading spaces, and reports overflow as out of range. The
    // ptr check refuses trailing text, so "12x" stops at 'x' and gives nullopt.
    if (ec != std::errc() || ptr != end || text.empty()) {
        return std::nullopt;
    }
    return value;
}

std::optional<WindowPlacement> ReadPlacement(std::string_view text) {
    int values[4] = {};
    for (int i = 0; i < 4; ++i) {
        // The first three numbers end at a comma and the last at the end of the text, so
        // "1,2,3,4,5" fails because "4,5" is not an int.
        const std::size_t comma = i < 3 ? text.find(',') : text.size();
        if (comma == std::string_view::npos) {
            return std::nullopt;
        }
        const std::optional<int> v = ReadInt(text.substr(0, comma));
        if (!v) {
            return std::nullopt;
        }
        values[i] = *v;
        text.remove_prefix(i < 3 ? comma + 1 : comma);
    }
    // A frame no screen could show is no frame: sizes must be positive and sane.
    constexpr int kLimit = 1 << 20;
    // kLimit is 1048576, so "10,20,0,300" is refused for its zero width, while a negative left or
    // top within the limit is kept.
    if (values[2] <= 0 || values[3] <= 0 || values[2] > kLimit || values[3] > kLimit ||
        values[0] < -kLimit || values[0] > kLimit || values[1] < -kLimit || values[1] > kLimit) {
        return std::nullopt;
    }
    return WindowPlacement{values[0], values[1], values[2], values[3]};
}

// "YYYY-MM-DD HH:MM" with digits where digits belong.
bool IsKickOff(std::u16string_view text) {
    constexpr std::u16string_view kShape = u"0000-00-00 00:00";
    if (text.size() != kShape.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= u'0' && text[i] <= u'9';
        // A '0' in the shape demands a digit and any other character must match exactly. A
        // kick-off written without a leading zero is one character short and is refused by the
        // size check.
        if (kShape[i] == u'0' ? !digit : text[i] != kShape[i]) {
            return false;
        }
    }
    return true;
}

template <class T>
void KeepNewest(std::vector<T>& items) {
    // The newest favourites are the last ones in file order, so with 503 entries the first three
    // are erased.
    if (items.size() > kMaxFavourites) {
        items.erase(items.begin(), items.end() - static_cast<std::ptrdiff_t>(kMaxFavourites));
    }
}

}  // namespace

std::string EncodeSettings(const ClientSettings& settings) {
    std::string out(kHeader);
    out += std::to_string(kSettingsVersion) + "\n";
    out += "odds=" + std::string(OddsFormatKey(settings.oddsFormat)) + "\n";
    if (settings.window) {
        const WindowPlacement& w = *settings.window;
        out += "window=" + std::to_string(w.left) + "," + std::to_string(w.top) + "," +
               std::to_string(w.width) + "," + std::to_string(w.height) + "\n";
    }
    // Always written, unlike window and board, which are omitted when unset and read back as their
    // defaults.
    out += settings.maximised ? "maximised=1\n" : "maximised=0\n";
    if (settings.lastBoard >= 0) {
        out += "board=" + std::to_string(settings.lastBoard) + "\n";
    }
    for (const FavouriteMatch& m : settings.favouriteMatches) {
        // Neither part can hold a line break: both come from single reply fields.
        out += "match=" + Utf16ToUtf8(m.kickOff) + "," + Utf16ToUtf8(m.matchId) + "\n";
    }
    for (const std::u16string& league : settings.favouriteLeagues) {
        out += "league=" + Utf16ToUtf8(league) + "\n";
    }
    return out;
}

ClientSettings DecodeSettings(std::string_view bytes) {
    const ClientSettings defaults;
    // These checks reject the whole buffer: a size over the limit, a NUL byte, or text that
    // changes on a round trip through UTF-16.
    if (bytes.size() > kMaxSettingsFileSize || bytes.find('\0') != std::string_view::npos ||
        Utf16ToUtf8(Utf8ToUtf16(bytes)) != bytes) {
        return defaults;
    }
    ClientSettings settings;
    bool first = true;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        // A last line without a newline is taken whole, which ends the loop.
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        // Lines ending in CRLF read the same as those ending in LF.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (first) {
            first = false;
            // The version must be the whole rest of the line, so "ludora-settings 1 " with a
            // trailing space gives the defaults.
            if (!line.starts_with(kHeader) ||
                ReadInt(line.substr(kHeader.size())) != kSettingsVersion) {
                return defaults;
            }
            continue;
        }
        if (line.empty()) {
            continue;
        }
        const std::size_t eq = line.find('=');
        // A line without '=' discards the whole file, while an unknown key or an unreadable value
        // only loses that line.
        if (eq == std::string_view::npos) {
            return defaults;
        }
        const std::string_view key = line.substr(0, eq);
        const std::string_view value = line.substr(eq + 1);
        if (key == "odds") {
            settings.oddsFormat = OddsFormatFromKey(value).value_or(defaults.oddsFormat);
        } else if (key == "window") {
            // A later window, maximised or board line replaces an earlier one, and an unreadable
            // window clears the frame to none.
            settings.window = ReadPlacement(value);
        } else if (key == "maximised") {
            // Any value but "1" reads as false.
            settings.maximised = value == "1";
        } else if (key == "board") {
            settings.lastBoard = ReadInt(value).value_or(defaults.lastBoard);
        } else if (key == "match") {
            const std::size_t comma = value.find(',');
            // Requires a non-empty id after the comma.
            if (comma != std::string_view::npos && comma + 1 < value.size()) {
                // The members are ordered matchId then kickOff, so the text after the comma
                // becomes the id.
                FavouriteMatch m{Utf8ToUtf16(value.substr(comma + 1)),
                                 Utf8ToUtf16(value.substr(0, comma))};
                // A repeated match keeps only its first occurrence.
                if (IsKickOff(m.kickOff) &&
                    std::find(settings.favouriteMatches.begin(), settings.favouriteMatches.end(),
                              m) == settings.favouriteMatches.end()) {
                    settings.favouriteMatches.push_back(std::move(m));
                }
            }
        } else if (key == "league") {
            std::u16string league = Utf8ToUtf16(value);
            if (!league.empty() &&
                std::find(settings.favouriteLeagues.begin(), settings.favouriteLeagues.end(),
                          league) == settings.favouriteLeagues.end()) {
                settings.favouriteLeagues.push_back(std::move(league));
            }
        }
    }
    // Still true only when the buffer held no line at all.
    if (first) {
        return defaults;  // an empty file
    }
    // Trimmed after all lines are read, so duplicates have already been dropped before counting.
    KeepNewest(settings.favouriteMatches);
    KeepNewest(settings.favouriteLeagues);
    return settings;
}

ClientSettings LoadSettings(const std::filesystem::path& folder) {
    const std::filesystem::path path = folder / kSettingsFileName;
    // One byte more than the largest file read, so that a larger one is seen as such.
    const std::optional<std::string> bytes = ReadFileHead(path, kMaxSettingsFileSize + 1);
    // When no file could be read, the result is the defaults.
    return bytes ? DecodeSettings(*bytes) : ClientSettings{};
}

bool SaveSettings(const ClientSettings& settings, const std::filesystem::path& folder) {
    return WriteFileAtomically(folder / kSettingsFileName, EncodeSettings(settings));
}

namespace {

struct RunSettings {
    std::filesystem::path folder = ".";
    std::optional<ClientSettings> settings;
};

RunSettings& Run() {
    static RunSettings run;
    return run;
}

}  // namespace

ClientSettings& CurrentSettings() {
    RunSettings& run = Run();
    if (!run.settings) {
        // Loaded on the first call; later calls hand out the same object, whose changes reach disk
        // only through SaveCurrentSettings.
        run.settings = LoadSettings(run.folder);
    }
    return *run.settings;
}

bool SaveCurrentSettings() {
    return SaveSettings(CurrentSettings(), Run().folder);
}

void UseSettingsFolder(const std::filesystem::path& folder) {
    Run().folder = folder;
    // Loads at once, discarding any unsaved changes to the previous folder's settings.
    Run().settings = LoadSettings(folder);
}

}  // namespace ludora
