// Market list replies for the board tests, line by line as the server writes them.
#pragma once

#include <string>
#include <vector>

#include "base/text.h"
#include "boards/board_base.h"

namespace ludora::testing {

// 2026-12-12 19:30 and 2026-12-13 20:00 as the server sends dates.
inline constexpr const char* kSat = "46368.8125";
// Dates use the server's numeric form; MatchLine defaults to kSat.
inline constexpr const char* kSun = "46369.8333333333";

// Builds a nine-field match line. The team names are the id behind a prefix, so the teams of each
// match stay distinct.
inline std::string MatchLine(const std::string& id, const std::string& sport,
                             const std::string& event, const std::string& date = kSat) {
    return id + "|" + sport + "|" + event + "|" + date + "|0|主" + id + "|客" + id + "|0|0";
}
// Ten fields: match id, bet kind, a zero, bet item id, selection, odds and sum, then three zeros.
inline std::string OddsLine(const std::string& id, const std::string& kind,
                            const std::string& betId, const std::string& selection,
                            const std::string& odds = "0.90", const std::string& sum = "190") {
    return id + "|" + kind + "|0|" + betId + "|" + selection + "|" + odds + "|" + sum + "|0|0|0";
}
inline std::u16string Reply(const std::vector<std::string>& lines) {
    std::string text = "1|";
    for (const std::string& line : lines) {
        text += "\n" + line;
    }
    return Utf8ToUtf16(text);
}
// Flattens the match ids of every section in parse order, for checking which matches a board kept.
inline std::vector<std::string> Ids(const CPKBase& board) {
    std::vector<std::string> ids;
    for (const EventSection& s : board.m_sections) {
        for (const MatchOdds& m : s.matches) {
            ids.push_back(Utf16ToUtf8(m.matchId));
        }
    }
    return ids;
}

}  // namespace ludora::testing
