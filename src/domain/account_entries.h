// Labels of the kinds of account entry that the account records list.
#pragma once

#include <string>
#include <string_view>

namespace ludora {

// "1" -> "买彩/提彩", "2" -> "让球盘下注盈亏", ...; codes without a kind give "".
std::u16string AccountEntryLabel(std::u16string_view code);

}  // namespace ludora
