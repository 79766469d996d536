// The line tests of search and marker jumps: pattern match and marker find, each bounded by the line's CR.
#include "prompts/line_scan.h"

namespace selfdoc {
namespace {

// Whether the pattern's bytes 1 to length - 1 agree with the text after `start`: 1 agree, 0 differ,
// -1 the line (its CR or the end of the text) ends first, so no later start can fit either.
int rest_agrees(const DocumentImage& image, uint16_t start, uint16_t length) {
    const uint16_t end = text_end(image);
    for (uint16_t k = 1; k < length; ++k) {
        const uint32_t at = uint32_t{start} + k;
        if (at >= end || image.byte(static_cast<uint16_t>(at)) == carriage_return) return -1;
        const auto pattern_byte = image.byte(static_cast<uint16_t>(field::search_pattern.buffer() + k));
        if (fold(image.byte(static_cast<uint16_t>(at))) != pattern_byte) return 0;
    }
    return 1;
}

}  // namespace

uint16_t line_end(const DocumentImage& image, int16_t line) {
    const uint16_t end = text_end(image);
    uint16_t at = image.line_start(line);
    while (at < end && image.byte(at) != carriage_return) ++at;
    return std::min(at, end);
}

std::optional<uint16_t> match_in_line(const DocumentImage& image, uint16_t position) {
    const uint16_t end = text_end(image);
    const uint16_t length = std::max<uint16_t>(image.get(field::search_pattern_length), 1);
    const uint8_t first = image.byte(field::search_pattern.buffer());
    for (uint16_t start = position; start < end; ++start) {
        const uint8_t x = image.byte(start);
        if (x == carriage_return) return std::nullopt;
        if (fold(x) != first) continue;
        const int agrees = rest_agrees(image, start, length);
        if (agrees < 0) return std::nullopt;
        if (agrees > 0) return static_cast<uint16_t>(start + length);
    }
    return std::nullopt;
}

std::optional<uint16_t> find_marker_in_line(const DocumentImage& image, uint16_t position, uint8_t marker) {
    enum class Seen { text, tilde, tilde_marker_sign };
    const uint16_t end = text_end(image);
    Seen seen = Seen::text;
    for (uint16_t at = position; at < end; ++at) {
        const uint8_t byte = image.byte(at);
        if (byte == carriage_return) return std::nullopt;
        switch (seen) {
        case Seen::text: seen = byte == tilde ? Seen::tilde : Seen::text; break;
        case Seen::tilde:
            seen = byte == marker_sign ? Seen::tilde_marker_sign : Seen::text;
            break;  // "~~" is an escaped tilde
        case Seen::tilde_marker_sign:
            if (byte == marker) return static_cast<uint16_t>(at + 1);
            seen = byte == tilde ? Seen::tilde : Seen::text;
            break;
        }
    }
    return std::nullopt;
}

}  // namespace selfdoc
