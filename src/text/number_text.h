// Numbers as the command line writes them, read one way for every option and field setting.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace selfdoc {

// Decimal, or hexadecimal after "0x"; nothing for an empty text, other characters or a value past 64 bits.
std::optional<uint64_t> number_value(std::string_view text);

}  // namespace selfdoc
