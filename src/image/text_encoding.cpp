// Conversion of input text to the stored CP437 text with CR LF line ends, and of CP437 back to UTF-8.
#include "image/text_encoding.h"

#include <optional>

#include "image/cp437.h"

namespace selfdoc {
namespace {

// Where the conversion stands, for messages: line and column from 1 (line 0: a one-line text).
struct Position {
    size_t line = 1;
    size_t column = 1;
    std::string where() const {
        const std::string col = "column " + std::to_string(column);
        return line == 0 ? col : "line " + std::to_string(line) + ", " + col;
    }
};

std::string code_point_name(char32_t cp) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string name = "U+";
    const int digits = cp > 0xFFFF ? 6 : 4;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) name.push_back(hex[cp >> shift & 0xF]);
    return name;
}

// The character in quotes for a message; controls (C1 included) are named by their code point alone,
// so that no control byte reaches the terminal that shows the message.
std::string quoted_if_printable(char32_t cp) {
    if (cp < 0xA0) return "";
    std::string shown = " \"";
    append_utf8(shown, cp);
    return shown + "\"";
}

// The next character of the input as a CP437 byte, or an error naming where it stands.
std::optional<uint8_t> next_byte(std::span<const uint8_t> in, size_t& pos, bool utf8, const Position& at,
                                 std::string& error) {
    if (!utf8) return in[pos++];
    const auto cp = decode_utf8(in, pos);
    if (!cp) {
        error = at.where() + ": not valid UTF-8";
        return std::nullopt;
    }
    const auto byte = cp437_from_unicode(*cp);
    if (!byte) {
        error = at.where() + ": " + code_point_name(*cp) + quoted_if_printable(*cp) + " has no CP437 character";
        return std::nullopt;
    }
    if (*byte == '\r' || *byte == '\n') {
        // The glyphs of CR and LF would store a bare line-end byte and break the line table.
        error = at.where() + ": " + code_point_name(*cp) + quoted_if_printable(*cp) +
                " stands for a line-end byte, which a line cannot hold";
        return std::nullopt;
    }
    return byte;
}

// A byte that goes to the stored text as it is: not a line end, and in UTF-8 not part of a sequence.
bool is_plain(uint8_t byte, bool utf8) { return byte != '\r' && byte != '\n' && (!utf8 || byte < 0x80); }

// The end of the run of plain bytes that starts at `pos`.
size_t plain_run_end(std::span<const uint8_t> in, size_t pos, bool utf8) {
    while (pos < in.size() && is_plain(in[pos], utf8)) ++pos;
    return pos;
}

// Takes the LF or CR LF at `pos` and appends CR LF; false, taking nothing, for a CR without its LF.
bool take_line_end(std::span<const uint8_t> in, size_t& pos, std::vector<uint8_t>& out) {
    const bool crlf = in[pos] == '\r';
    if (crlf && (pos + 1 == in.size() || in[pos + 1] != '\n')) return false;
    pos += crlf ? 2 : 1;
    out.push_back('\r');
    out.push_back('\n');
    return true;
}

bool starts_with_bom(std::span<const uint8_t> in) {
    return in.size() >= 3 && in[0] == 0xEF && in[1] == 0xBB && in[2] == 0xBF;
}

}  // namespace

std::optional<char32_t> decode_utf8(std::span<const uint8_t> in, size_t& pos) {
    const uint8_t lead = in[pos];
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    const int extra = lead >= 0xC2 && lead < 0xE0 ? 1 : lead >= 0xE0 && lead < 0xF0 ? 2
                    : lead >= 0xF0 && lead < 0xF5 ? 3 : -1;
    if (extra < 0 || pos + extra >= in.size()) return std::nullopt;
    char32_t cp = lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        const uint8_t next = in[pos + i];
        if ((next & 0xC0) != 0x80) return std::nullopt;
        cp = cp << 6 | (next & 0x3F);
    }
    static constexpr char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    if (cp < smallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    pos += 1 + extra;
    return cp;
}

bool is_valid_utf8(std::span<const uint8_t> bytes) {
    for (size_t pos = 0; pos < bytes.size();) {
        if (bytes[pos] < 0x80) ++pos;  // the common case, without a call
        else if (!decode_utf8(bytes, pos)) return false;
    }
    return true;
}

TextResult stored_text_from_input(std::span<const uint8_t> input, TextEncoding encoding) {
    const bool utf8 = encoding == TextEncoding::utf8 || (encoding == TextEncoding::automatic && is_valid_utf8(input));
    TextResult result;
    auto& out = result.bytes;
    out.reserve(input.size() + input.size() / 16 + 2);
    Position at;
    size_t pos = utf8 && starts_with_bom(input) ? 3 : 0;
    while (pos < input.size()) {
        const size_t run_end = plain_run_end(input, pos, utf8);
        out.insert(out.end(), input.begin() + pos, input.begin() + run_end);
        at.column += run_end - pos;
        pos = run_end;
        if (pos == input.size()) break;
        if (input[pos] == '\r' || input[pos] == '\n') {
            if (!take_line_end(input, pos, out)) {
                result.error = "line " + std::to_string(at.line) + ": a carriage return without a line feed";
                return result;
            }
            at = {at.line + 1, 1};
            continue;
        }
        const auto byte = next_byte(input, pos, utf8, at, result.error);
        if (!byte) return result;
        out.push_back(*byte);
        ++at.column;
    }
    if (!out.empty() && out.back() != '\n') {
        out.push_back('\r');
        out.push_back('\n');
    }
    return result;
}

TextResult cp437_from_line(std::string_view text) {
    const std::span<const uint8_t> in{reinterpret_cast<const uint8_t*>(text.data()), text.size()};
    const bool utf8 = is_valid_utf8(in);
    TextResult result;
    Position at{0, 1};
    for (size_t pos = 0; pos < in.size(); ++at.column) {
        const auto byte = next_byte(in, pos, utf8, at, result.error);
        if (!byte) return result;
        result.bytes.push_back(*byte);
    }
    return result;
}

std::string utf8_from_cp437(std::span<const uint8_t> bytes, ControlBytes controls) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (const uint8_t b : bytes) {
        const bool raw = controls == ControlBytes::keep_line_bytes && (b == 0 || b == '\r' || b == '\n');
        append_utf8(out, raw ? char32_t{b} : cp437_glyph(b));
    }
    return out;
}

}  // namespace selfdoc
