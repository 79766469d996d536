// The bytes that mean something in the document text, and the tests made on them.
#pragma once

#include <cstdint>

#include "layout/document_image.h"

namespace selfdoc {

// In the text.
inline constexpr uint8_t carriage_return = 0x0D;
inline constexpr uint8_t line_feed = 0x0A;
inline constexpr uint8_t tilde = '~';        // opens every markup code
inline constexpr uint8_t marker_sign = '#';  // "~#" and a digit: a jump marker
inline constexpr uint8_t open_brace = '{';
inline constexpr uint8_t close_brace = '}';
inline constexpr uint8_t space = ' ';

// The renderer ends a line at either byte of its CR LF; the scanners at the CR alone.
constexpr bool ends_line(uint8_t b) { return b == carriage_return || b == line_feed; }

// Letters a to z fold to capitals; every other byte, those from 80h on included, stays itself.
constexpr uint8_t fold(uint8_t b) { return b >= 'a' && b <= 'z' ? static_cast<uint8_t>(b - 0x20) : b; }

constexpr bool is_digit(uint8_t b) { return b >= '0' && b <= '9'; }

// The value of a hexadecimal digit in either case, or -1.
constexpr int hex_value(uint8_t b) {
    if (is_digit(b)) return b - '0';
    if (b >= 'A' && b <= 'F') return b - 'A' + 10;
    if (b >= 'a' && b <= 'f') return b - 'a' + 10;
    return -1;
}

// The end of the document text, where the LineTable begins: the first address no reader reads.
inline uint16_t text_end(const DocumentImage& image) { return image.get(field::line_table_address); }

}  // namespace selfdoc
