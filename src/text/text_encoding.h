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
    size_t substituted = 0;      // characters CP437 lacks that were given a stand-in
    size_t lacking = 0;          // characters CP437 lacks that were refused (the error names the first)
    bool ok() const { return error.empty(); }
};

// How a text is laid out on its way into a document.
struct TextShaping {
    int tab_stop = 8;                // a tab becomes spaces up to the next multiple of this many columns; 0 keeps it
    bool plain = false;              // every tilde is doubled, so that nothing in the text acts as markup
    bool substitute = false;         // a character CP437 lacks gets its stand-in instead of being refused
    bool lone_cr_ends_line = false;  // a CR without its LF ends the line instead of being refused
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
// The same, shaped: tabs expanded (columns counted in characters of the input line), tildes doubled,
// characters CP437 lacks replaced, a lone CR taken for a line end, as `shaping` asks.
TextResult stored_text_from_input(std::span<const uint8_t> input, TextEncoding encoding, const TextShaping& shaping);

// A text converted straight into a room of fixed size, an image's text area.
struct TextInPlace {
    size_t length = 0;      // bytes of the stored text, also those past the end of the room
    size_t line_feeds = 0;  // line feeds of the stored text: every line ends in CR LF
    std::string error;      // as TextResult's
    size_t substituted = 0;
    size_t lacking = 0;
    bool ok() const { return error.empty(); }
};

// The same conversion into `room`: the bytes that fit are stored, the rest only counted, so that a
// text too large for the room is still measured. After an error the room may hold part of the text.
TextInPlace stored_text_into(std::span<uint8_t> room, std::span<const uint8_t> input, TextEncoding encoding,
                             const TextShaping& shaping);

// The CP437 stand-in for a character that CP437 lacks: a close character (or a few, as "(c)" for the
// copyright sign), nothing for a character of no width, else "?".
std::string_view cp437_stand_in(char32_t code_point);

// A code point as messages name it: "U+" and at least four upper-case hexadecimal digits.
std::string code_point_name(char32_t code_point);

// A one-line text (a title) in CP437: UTF-8 converted when valid, else the bytes as they are.
TextResult cp437_from_line(std::string_view text);

enum class ControlBytes {
    keep_line_bytes,  // NUL, CR and LF stay as they are (the text round-trips through packing)
    as_glyphs,        // every byte as its glyph, NUL as a blank (for showing on a screen)
};

std::string utf8_from_cp437(std::span<const uint8_t> bytes, ControlBytes controls);

}  // namespace selfdoc
