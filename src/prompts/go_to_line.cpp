// The N key: read a line number from its field and make that line the top line.
#include "prompts/go_to_line.h"

#include <optional>

#include "base/text_bytes.h"
#include "prompts/status_prompt.h"

namespace selfdoc {
namespace {

constexpr uint8_t line_field_column = 19;
constexpr int number_positions = 4;  // the reader never looks at the byte at index 4
constexpr int leading_space_limit = 3;

// Up to three leading spaces, then digits up to position 3; a space or zero byte after a digit ends
// the number, and whatever follows it is ignored. Anything else refuses the entry.
std::optional<int> read_line_number(const DocumentImage& image) {
    const auto bytes = image.buffer(field::line_number_field);
    int p = 0;
    while (p < leading_space_limit && bytes[p] == ' ') ++p;
    if (!is_digit(bytes[p])) return std::nullopt;
    int n = 0;
    for (; p < number_positions && is_digit(bytes[p]); ++p) n = n * 10 + (bytes[p] - '0');
    if (p == number_positions || bytes[p] == ' ' || bytes[p] == 0) return n;
    return std::nullopt;
}

}  // namespace

// Line n of the status bar's count (1 first) goes on top; 0 counts as 1 and N, the end of the text, is allowed.
LoopEntry go_to_line(Viewer& v) {
    if (!ask_on_status_row(v, field::line_number_prompt, field::line_number_field, line_field_column))
        return LoopEntry::redraw;
    const auto n = read_line_number(v.image);
    if (!n || *n > v.image.get(field::line_count)) return LoopEntry::redraw;
    v.image.set(field::top_line, static_cast<int16_t>(*n == 0 ? 0 : *n - 1));
    return LoopEntry::redraw;
}

}  // namespace selfdoc
