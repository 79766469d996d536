// The markup of a stored text read as the renderer and the command interpreter read it.
#include "render/markup_reading.h"

#include <algorithm>
#include <string_view>

#include "base/braced_text.h"
#include "commands/embedded_commands.h"

namespace selfdoc {
namespace {

uint8_t byte_at(std::span<const uint8_t> text, size_t at) { return at < text.size() ? text[at] : carriage_return; }

bool is_lower_case(uint8_t b) { return b >= 'a' && b <= 'z'; }

// H, F and X read a braced text after their letter; "{" is its own braced text, of bounded length.
bool takes_braced_argument(uint8_t letter) { return letter == 'H' || letter == 'F' || letter == 'X'; }

// The braced text from `first` (the byte after its "{") up to "}" or CR, which is taken with it, or up
// to `bound` bytes with nothing more taken; never past the end of the text.
void read_braced_text(std::span<const uint8_t> text, size_t first, size_t bound, TildeReading& reading) {
    size_t p = first;
    while (p < text.size() && p - first < bound && text[p] != close_brace && text[p] != carriage_return) ++p;
    reading.argument = first;
    reading.argument_length = p - first;
    reading.end = p < text.size() && p - first < bound ? p + 1 : p;
}

// The command prefix at `at`: what the command after it takes, as run_embedded_command takes it.
void read_command(std::span<const uint8_t> text, size_t at, TildeReading& reading) {
    const size_t letter = at + 2;
    reading.end = letter;
    if (letter >= text.size()) {
        reading.letter = carriage_return;
        reading.slip = MarkupSlip::no_command;
        return;
    }
    reading.letter = text[letter];
    reading.end = letter + 1;
    if (!names_a_command(reading.letter)) {
        reading.slip = MarkupSlip::no_command;
        return;
    }
    if (reading.letter != open_brace && is_lower_case(byte_at(text, letter + 1)))
        reading.slip = MarkupSlip::command_in_word;
    if (reading.letter == open_brace) return read_braced_text(text, letter + 1, search_bound, reading);
    if (!takes_braced_argument(reading.letter) || letter + 1 >= text.size()) return;
    if (text[letter + 1] == open_brace) return read_braced_text(text, letter + 2, unbounded_text, reading);
    reading.end = letter + 2;  // the byte in place of the brace is taken and dropped
}

size_t slip_length(MarkupSlip slip, uint8_t letter) {
    switch (slip) {
    case MarkupSlip::no_command: return letter == carriage_return ? 2 : 3;
    case MarkupSlip::command_in_word: return 4;
    case MarkupSlip::lost_tilde: return 3;
    }
    return 1;
}

}  // namespace

TildeReading read_tilde(std::span<const uint8_t> text, size_t at) {
    TildeReading reading{tilde_code(byte_at(text, at + 1), byte_at(text, at + 2)), at + 1, 0, std::nullopt};
    switch (reading.code) {
    case TildeCode::escaped_tilde:
        reading.end = at + 2;
        reading.shows = tilde;
        break;
    case TildeCode::shown_tilde: reading.shows = tilde; break;
    case TildeCode::brace: break;
    case TildeCode::lost_tilde: reading.slip = MarkupSlip::lost_tilde; break;
    case TildeCode::marker:
    case TildeCode::colour: reading.end = std::min(at + 3, text.size()); break;
    case TildeCode::command: read_command(text, at, reading); break;
    }
    return reading;
}

size_t next_tilde(std::span<const uint8_t> text, size_t from) {
    // A string_view's find scans as memchr does, far faster than a loop over the bytes.
    const std::string_view bytes(reinterpret_cast<const char*>(text.data()), text.size());
    return std::min(bytes.find(static_cast<char>(tilde), from), text.size());
}

std::optional<SlipPlace> next_markup_slip(std::span<const uint8_t> text, size_t from) {
    for (size_t at = next_tilde(text, from); at < text.size(); at = next_tilde(text, at)) {
        const TildeReading reading = read_tilde(text, at);
        if (reading.slip) return SlipPlace{*reading.slip, at, slip_length(*reading.slip, reading.letter), reading.end};
        at = reading.end;
    }
    return std::nullopt;
}

}  // namespace selfdoc
