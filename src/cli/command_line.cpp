// The parts of reading a subcommand's words that do not depend on its table: operand counts and help layout.
#include "cli/command_line.h"

#include <algorithm>

namespace selfdoc::cli::detail {

std::string operand_count_error(std::string_view operand, size_t given, size_t least, size_t most) {
    if (given < least) return "missing " + std::string(operand);
    if (given > most) return "more than one " + std::string(operand);
    return {};
}

namespace {

// What a help text is laid out to: an 80-column terminal.
constexpr size_t help_width = 80;

// Columns of UTF-8 text: its bytes that begin a character.
size_t columns_of(std::string_view text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

std::string flowed(std::string_view text, size_t width, std::string_view indent) {
    std::string out, word;
    size_t column = 0;
    const auto place_word = [&] {
        if (word.empty()) return;
        const size_t columns = columns_of(word);
        if (column != 0 && column + 1 + columns > width) {
            out += "\n" + std::string(indent);
            column = 0;
        }
        if (column != 0) {
            out += ' ';
            ++column;
        }
        out += word;
        column += columns;
        word.clear();
    };
    for (const char c : text) {
        if (c == ' ' || c == '\n') place_word();
        else word += c;
    }
    place_word();
    return out;
}

std::string help_text(std::string_view synopsis, std::string_view about, std::span<const std::string> lefts,
                      std::span<const std::string_view> helps) {
    size_t width = 0;
    for (const auto& left : lefts) width = std::max(width, left.size());
    const std::string indent(2 + width + 2, ' ');
    std::string out = "usage: selfdoc " + std::string(synopsis) + "\n";
    if (!about.empty()) out += flowed(about, help_width, "") + "\n";
    out += "\n";
    for (size_t i = 0; i < lefts.size(); ++i) {
        out += "  " + lefts[i] + std::string(width - lefts[i].size() + 2, ' ');
        out += flowed(helps[i], help_width - indent.size(), indent) + "\n";
    }
    return out;
}

}  // namespace selfdoc::cli::detail
