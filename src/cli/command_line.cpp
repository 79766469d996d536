// The parts of reading a subcommand's words that do not depend on its table: operand counts and help layout.
#include "cli/command_line.h"

namespace selfdoc::cli::detail {

std::string operand_count_error(std::string_view operand, size_t given, size_t least, size_t most) {
    if (given < least) return "missing " + std::string(operand);
    if (given > most) return "more than one " + std::string(operand);
    return {};
}

std::string help_text(std::string_view synopsis, std::string_view about, std::span<const std::string> lefts,
                      std::span<const std::string_view> helps) {
    size_t width = 0;
    for (const auto& left : lefts) width = std::max(width, left.size());
    const std::string indent(2 + width + 2, ' ');
    std::string out = "usage: selfdoc " + std::string(synopsis) + "\n";
    out += std::string(about) + "\n";
    for (size_t i = 0; i < lefts.size(); ++i) {
        out += "  " + lefts[i] + std::string(width - lefts[i].size() + 2, ' ');
        for (const char c : helps[i]) out += c == '\n' ? "\n" + indent : std::string(1, c);
        out += "\n";
    }
    return out;
}

}  // namespace selfdoc::cli::detail
