// Turning input text into a document's stored text (CP437, CR LF line ends) and stored bytes back into UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace selfdoc {

enum class TextEncoding {
    automatic,  // utf8 when the input is valid UTF-8, else cp437
    utf8,       // UTF-8 converted to CP437; a character CP437 lacks is refused
    cp437,      // the bytes as they are
};

struct TextResult {
    std::vector<uint8_t> bytes;  // CP437 bytes
    std::string error;           // empty on success, else e.g. "line 7: a carriage return without a line feed"
    bool ok() const { return error.empty(); }
};

// One code point of strict UTF-8 at `pos` (no overlong forms, surrogates or values past U+10FFFF), and
// `pos` moved past it; nothing, with `pos` where it was, for a malformed or cut sequence. Every reader
// of UTF-8 in selfdoc goes through this one routine.
std::optional<char32_t> decode_utf8(std::span<const uint8_t> bytes, size_t& pos);

bool is_valid_utf8(std::span<const uint8_t> bytes);

// The stored text of an input: LF and CR LF line ends become CR LF, a final line end is added when
// missing, and UTF-8 becomes CP437. A lone CR or a character without a CP437 glyph is an error naming
// its line (and column), counted from 1. A leading UTF-8 byte order mark is dropped.
TextResult stored_text_from_input(std::span<const uint8_t> input, TextEncoding encoding);

// A one-line text (a title) in CP437: UTF-8 converted when valid, else the bytes as they are.
TextResult cp437_from_line(std::string_view text);

enum class ControlBytes {
    keep_line_bytes,  // NUL, CR and LF stay as they are (the text round-trips through packing)
    as_glyphs,        // every byte as its glyph, NUL as a blank (for showing on a screen)
};

std::string utf8_from_cp437(std::span<const uint8_t> bytes, ControlBytes controls);

}  // namespace selfdoc
