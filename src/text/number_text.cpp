// Reads a whole text as one decimal or 0x hexadecimal number.
#include "text/number_text.h"

#include <charconv>

namespace selfdoc {

std::optional<uint64_t> number_value(std::string_view text) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    uint64_t value = 0;
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || fault != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace selfdoc
