// The ways a two-way market's odds can be written. Decimal odds (欧洲盘) include the stake; the
// Asian formats start from the net odds n the server sends: Hong Kong (香港盘) is n itself,
// Malay (马来盘) is n up to 1 and -1/n above, Indonesian (印尼盘) is n from 1 up and -1/n below.
// Every format shows three decimals. Only what the user reads changes: bets always send the
// net odds code of the server's own value.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace ludora {

enum class OddsFormat { Decimal, HongKong, Malay, Indonesian };

inline constexpr std::array<OddsFormat, 4> kOddsFormats = {
    OddsFormat::Decimal, OddsFormat::HongKong, OddsFormat::Malay, OddsFormat::Indonesian};

// "欧洲盘", "香港盘", "马来盘", "印尼盘".
std::u16string_view OddsFormatName(OddsFormat format);
// The word the settings file keeps: "decimal", "hongkong", "malay", "indonesian".
std::string_view OddsFormatKey(OddsFormat format);
std::optional<OddsFormat> OddsFormatFromKey(std::string_view key);

// The odds of one side in `format`. Decimal gives `decimalOdds` unchanged (the text the boards
// always showed); the other formats are computed from `netOdds` exactly, -1/n rounded half away
// from zero at the third decimal (n = 0.640 gives Indonesian -1.563). A net odds that is no
// number, or not above zero where -1/n would be taken, has no Asian form: the decimal text
// is shown instead.
std::u16string OddsInFormat(OddsFormat format, std::u16string_view netOdds,
                            std::u16string_view decimalOdds);

}  // namespace ludora
