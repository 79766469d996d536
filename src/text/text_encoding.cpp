// Conversion of input text to the stored CP437 text with CR LF line ends, and of CP437 back to UTF-8.
#include "text/text_encoding.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "text/cp437.h"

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

// Characters that change how a terminal lays out the text around them without showing themselves:
// zero-width marks, line and paragraph separators, bidi embeddings, overrides and isolates.
bool is_invisible_format(char32_t cp) {
    return (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x2069) ||
           cp == 0xFEFF;
}

// The character in quotes for a message; controls (C1 included) and invisible format characters are
// named by their code point alone, so that none of them reaches the terminal that shows the message.
std::string quoted_if_printable(char32_t cp) {
    if (cp < 0xA0 || is_invisible_format(cp)) return "";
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

// A byte that goes to the stored text as it is: not a line end, and in UTF-8 not part of a sequence;
// nor a tab that is expanded or a tilde that is doubled.
bool is_plain(uint8_t byte, bool utf8, const TextShaping& shaping) {
    return byte != '\r' && byte != '\n' && (!utf8 || byte < 0x80) && (byte != '\t' || shaping.tab_stop <= 0) &&
           (byte != '~' || !shaping.plain);
}

// Which bytes end a plain run, decided once per conversion so that the scan costs one look-up a byte.
using PlainBytes = std::array<bool, 256>;

PlainBytes plain_bytes(bool utf8, const TextShaping& shaping) {
    PlainBytes plain{};
    for (int b = 0; b < 256; ++b) plain[b] = is_plain(static_cast<uint8_t>(b), utf8, shaping);
    return plain;
}

// Eight bytes of which none is below 0Eh (tab, line ends), at or above 80h, or a tilde: plain whatever
// the shaping, so that most of a text is passed eight bytes at a time.
bool plain_word(uint64_t word) {
    constexpr uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    const uint64_t below_0e = (word - ones * 0x0E) & ~word;
    const uint64_t not_tilde = word ^ (ones * '~');
    const uint64_t tildes = (not_tilde - ones) & ~not_tilde;
    return ((word | below_0e | tildes) & highs) == 0;
}

// The end of the run of plain bytes that starts at `pos`.
size_t plain_run_end(std::span<const uint8_t> in, size_t pos, const PlainBytes& plain) {
    for (uint64_t word; in.size() - pos >= sizeof word; pos += sizeof word) {
        std::memcpy(&word, in.data() + pos, sizeof word);
        if (!plain_word(word)) break;
    }
    while (pos < in.size() && plain[in[pos]]) ++pos;
    return pos;
}

// Eight bytes tested at once: most text is ASCII, and the check runs over every byte of it.
constexpr size_t ascii_word_bytes = 8;

bool ascii_word_at(std::span<const uint8_t> in, size_t pos) {
    if (in.size() - pos < ascii_word_bytes) return false;
    uint64_t word;
    std::memcpy(&word, in.data() + pos, ascii_word_bytes);
    return (word & 0x8080808080808080u) == 0;
}

// Where a conversion puts the stored text: a vector that grows with it.
class GrowingText {
public:
    explicit GrowingText(std::vector<uint8_t>& bytes, size_t expected) : bytes_(bytes) { bytes_.reserve(expected); }
    void add(uint8_t byte) { bytes_.push_back(byte); }
    void add(std::span<const uint8_t> run) { bytes_.insert(bytes_.end(), run.begin(), run.end()); }
    // Text is stored and its last line has no line end yet.
    bool line_open() const { return !bytes_.empty() && bytes_.back() != '\n'; }

private:
    std::vector<uint8_t>& bytes_;
};

// Or a room of fixed size (an image's text area): the bytes that fit are stored, and all of them and
// their line feeds counted, so that a text too large for the room is still measured.
class TextInRoom {
public:
    explicit TextInRoom(std::span<uint8_t> room) : room_(room) {}
    void add(uint8_t byte) {
        if (length_ < room_.size()) room_[length_] = byte;
        ++length_;
        line_feeds_ += byte == '\n';
        last_ = byte;
    }
    // A run holds no line end: plain bytes and stand-ins exclude them.
    void add(std::span<const uint8_t> run) {
        if (run.empty()) return;
        if (length_ < room_.size())
            std::copy_n(run.begin(), std::min(run.size(), room_.size() - length_), room_.begin() + length_);
        length_ += run.size();
        last_ = run.back();
    }
    bool line_open() const { return length_ != 0 && last_ != '\n'; }
    size_t length() const { return length_; }
    size_t line_feeds() const { return line_feeds_; }

private:
    std::span<uint8_t> room_;
    size_t length_ = 0;
    size_t line_feeds_ = 0;
    uint8_t last_ = 0;
};

std::span<const uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Takes the LF or CR LF at `pos`, or a CR alone when `lone_cr` (old Mac texts and progress logs end
// lines so), and appends CR LF; false, taking nothing, for any other CR without its LF.
template <class Out>
bool take_line_end(std::span<const uint8_t> in, size_t& pos, bool lone_cr, Out& out) {
    const bool crlf = in[pos] == '\r' && pos + 1 < in.size() && in[pos + 1] == '\n';
    if (in[pos] == '\r' && !crlf && !lone_cr) return false;
    pos += crlf ? 2 : 1;
    out.add('\r');
    out.add('\n');
    return true;
}

bool starts_with_bom(std::span<const uint8_t> in) {
    return in.size() >= 3 && in[0] == 0xEF && in[1] == 0xBB && in[2] == 0xBF;
}


// Stand-ins for characters CP437 lacks, by code point: typographic punctuation, spaces, letters with
// marks CP437 has no glyph for, and signs. Characters of no width (joiners, bidi controls) vanish.
struct StandIn {
    char32_t code_point;
    std::string_view bytes;
};

// clang-format off
constexpr StandIn stand_ins[] = {
    {0x00A6, "|"},   {0x00A8, "\""},  {0x00A9, "(c)"}, {0x00AD, ""},    {0x00AE, "(R)"}, {0x00AF, "-"},
    {0x00B3, "3"},   {0x00B4, "'"},   {0x00B8, ","},   {0x00B9, "1"},   {0x00BE, "3/4"}, {0x00C0, "A"},
    {0x00C1, "A"},   {0x00C2, "A"},   {0x00C3, "A"},   {0x00C8, "E"},   {0x00CA, "E"},   {0x00CB, "E"},
    {0x00CC, "I"},   {0x00CD, "I"},   {0x00CE, "I"},   {0x00CF, "I"},   {0x00D0, "D"},   {0x00D2, "O"},
    {0x00D3, "O"},   {0x00D4, "O"},   {0x00D5, "O"},   {0x00D7, "x"},   {0x00D8, "O"},   {0x00D9, "U"},
    {0x00DA, "U"},   {0x00DB, "U"},   {0x00DD, "Y"},   {0x00DE, "Th"},  {0x00E3, "a"},   {0x00F0, "d"},
    {0x00F5, "o"},   {0x00F8, "o"},   {0x00FD, "y"},   {0x00FE, "th"},  {0x0105, "a"},   {0x0106, "C"},
    {0x0107, "c"},   {0x010C, "C"},   {0x010D, "c"},   {0x0119, "e"},   {0x011B, "e"},   {0x0131, "i"},
    {0x0141, "L"},   {0x0142, "l"},   {0x0144, "n"},   {0x0151, "o"},   {0x0152, "OE"},  {0x0153, "oe"},
    {0x0159, "r"},   {0x015B, "s"},   {0x0160, "S"},   {0x0161, "s"},   {0x0171, "u"},   {0x0178, "Y"},
    {0x017A, "z"},   {0x017C, "z"},   {0x017D, "Z"},   {0x017E, "z"},   {0x02C6, "^"},   {0x2000, " "},
    {0x2001, " "},   {0x2002, " "},   {0x2003, " "},   {0x2004, " "},   {0x2005, " "},   {0x2006, " "},
    {0x2007, " "},   {0x2008, " "},   {0x2009, " "},   {0x200A, " "},   {0x200B, ""},    {0x200C, ""},
    {0x200D, ""},    {0x200E, ""},    {0x200F, ""},    {0x2010, "-"},   {0x2011, "-"},   {0x2012, "-"},
    {0x2013, "-"},   {0x2014, "-"},   {0x2015, "-"},   {0x2018, "'"},   {0x2019, "'"},   {0x201A, ","},
    {0x201B, "'"},   {0x201C, "\""},  {0x201D, "\""},  {0x201E, "\""},  {0x201F, "\""},  {0x2020, "+"},
    {0x2021, "+"},   {0x2023, ">"},   {0x2024, "."},   {0x2025, ".."},  {0x2026, "..."}, {0x2027, "\xFA"},
    {0x2028, " "},   {0x2029, " "},   {0x202A, ""},    {0x202B, ""},    {0x202C, ""},    {0x202D, ""},
    {0x202E, ""},    {0x202F, " "},   {0x2032, "'"},   {0x2033, "\""},  {0x2039, "<"},   {0x203A, ">"},
    {0x2043, "-"},   {0x2044, "/"},   {0x205F, " "},   {0x2060, ""},    {0x2061, ""},    {0x2062, ""},
    {0x2063, ""},    {0x2064, ""},    {0x2066, ""},    {0x2067, ""},    {0x2068, ""},    {0x2069, ""},
    {0x20AC, "EUR"}, {0x2116, "No"},  {0x2122, "TM"},  {0x2212, "-"},   {0x2215, "/"},   {0x2217, "*"},
    {0x2223, "|"},   {0x25AA, "\xFE"}, {0x25CF, "o"},  {0x25E6, "o"},   {0x3000, " "},   {0xFEFF, ""},
};
// clang-format on

constexpr bool by_code_point(const StandIn& a, const StandIn& b) { return a.code_point < b.code_point; }
static_assert(std::is_sorted(std::begin(stand_ins), std::end(stand_ins), by_code_point));

// Combining marks: the letter before them stands alone.
bool is_combining_mark(char32_t cp) { return cp >= 0x0300 && cp <= 0x036F; }

// Where a shaped conversion stands: the input position for messages, the columns for tabs.
struct ShapedLine {
    Position at;
    size_t columns = 0;  // columns the line fills so far: stored bytes, a doubled tilde as the one it shows
};

template <class Out>
void append_stored(Out& out, std::string_view bytes, ShapedLine& line) {
    out.add(bytes_of(bytes));
    line.columns += bytes.size();
}

// How a conversion ended: the error (empty when it converted), the stand-ins it gave, and the
// characters CP437 lacks that it refused.
struct Conversion {
    std::string error;
    size_t substituted = 0;
    size_t lacking = 0;
};

// The next character that is not a line end, plain run, tab or plain tilde: its CP437 byte, or its
// stand-in when `shaping` asks for one. A character CP437 lacks is refused, the first in `result`'s
// error, and counted, and the conversion goes on to count the others; false for a byte that is no
// UTF-8, which ends it.
template <class Out>
bool append_character(std::span<const uint8_t> in, size_t& pos, bool utf8, const TextShaping& shaping, ShapedLine& line,
                      Out& out, Conversion& result) {
    const size_t start = pos;
    std::string error;
    if (const auto byte = next_byte(in, pos, utf8, line.at, error)) {
        out.add(*byte);
        ++line.columns;
    } else if (pos != start) {
        // Decoded, but CP437 has no byte for it that a line can hold.
        size_t again = start;
        append_stored(out, cp437_stand_in(*decode_utf8(in, again)), line);
        ++(shaping.substitute ? result.substituted : result.lacking);
        if (!shaping.substitute && result.error.empty()) result.error = std::move(error);
    } else {
        if (result.error.empty()) result.error = std::move(error);
        return false;
    }
    ++line.at.column;
    return true;
}

// A tab: spaces up to the next stop.
template <class Out>
void expand_tab(int tab_stop, ShapedLine& line, Out& out) {
    const size_t stop = static_cast<size_t>(tab_stop);
    const size_t spaces = stop - line.columns % stop;
    append_stored(out, std::string(spaces, ' '), line);
    ++line.at.column;
}

// The stored text of `input` read as UTF-8 (`utf8`) or as CP437 bytes, into `out`.
template <class Out>
Conversion stored_text_as(std::span<const uint8_t> input, bool utf8, const TextShaping& shaping, Out& out) {
    Conversion result;
    const PlainBytes plain = plain_bytes(utf8, shaping);
    ShapedLine line;
    size_t pos = utf8 && starts_with_bom(input) ? 3 : 0;
    while (pos < input.size()) {
        const size_t run_end = plain_run_end(input, pos, plain);
        out.add(input.subspan(pos, run_end - pos));
        line.at.column += run_end - pos;
        line.columns += run_end - pos;
        pos = run_end;
        if (pos == input.size()) break;
        const uint8_t next = input[pos];
        if (next == '\r' || next == '\n') {
            if (!take_line_end(input, pos, shaping.lone_cr_ends_line, out)) {
                result.error = "line " + std::to_string(line.at.line) + ": a carriage return without a line feed";
                return result;
            }
            line = {{line.at.line + 1, 1}, 0};
        } else if (next == '\t' && shaping.tab_stop > 0) {
            expand_tab(shaping.tab_stop, line, out);
            ++pos;
        } else if (next == '~' && shaping.plain) {
            out.add('~');
            out.add('~');
            ++line.columns;
            ++line.at.column;
            ++pos;
        } else if (!append_character(input, pos, utf8, shaping, line, out, result)) {
            return result;
        }
    }
    if (out.line_open()) {
        out.add('\r');
        out.add('\n');
    }
    return result;
}

TextResult stored_text_as(std::span<const uint8_t> input, bool utf8, const TextShaping& shaping) {
    TextResult result;
    GrowingText out(result.bytes, input.size() + input.size() / 16 + 2);
    Conversion ended = stored_text_as(input, utf8, shaping, out);
    result.error = std::move(ended.error);
    result.substituted = ended.substituted;
    result.lacking = ended.lacking;
    return result;
}

TextInPlace stored_text_in(std::span<uint8_t> room, std::span<const uint8_t> input, bool utf8,
                           const TextShaping& shaping) {
    TextInRoom out(room);
    Conversion ended = stored_text_as(input, utf8, shaping, out);
    return {out.length(), out.line_feeds(), std::move(ended.error), ended.substituted, ended.lacking};
}

}  // namespace

std::optional<char32_t> decode_utf8(std::span<const uint8_t> in, size_t& pos) {
    const uint8_t lead = in[pos];
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    const int extra = lead >= 0xC2 && lead < 0xE0   ? 1
                      : lead >= 0xE0 && lead < 0xF0 ? 2
                      : lead >= 0xF0 && lead < 0xF5 ? 3
                                                    : -1;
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
        if (ascii_word_at(bytes, pos)) pos += ascii_word_bytes;
        else if (bytes[pos] < 0x80) ++pos;  // the common case, without a call
        else if (!decode_utf8(bytes, pos)) return false;
    }
    return true;
}

TextResult stored_text_from_input(std::span<const uint8_t> input, TextEncoding encoding) {
    return stored_text_from_input(input, encoding, TextShaping{0, false, false});
}

namespace {

// A text that converts as UTF-8 has had every byte decoded, so it is valid UTF-8: the automatic choice
// needs no pass of its own over a text that converts. One that fails is UTF-8 with a fault that stands,
// or no UTF-8 at all, which is kept as CP437. `convert(utf8)` makes one attempt.
template <class Convert>
auto converted_by_encoding(std::span<const uint8_t> input, TextEncoding encoding, Convert convert) {
    if (encoding != TextEncoding::automatic) return convert(encoding == TextEncoding::utf8);
    auto as_utf8 = convert(true);
    if (as_utf8.ok() || is_valid_utf8(input)) return as_utf8;
    return convert(false);
}

}  // namespace

TextResult stored_text_from_input(std::span<const uint8_t> input, TextEncoding encoding, const TextShaping& shaping) {
    return converted_by_encoding(input, encoding, [&](bool utf8) { return stored_text_as(input, utf8, shaping); });
}

TextInPlace stored_text_into(std::span<uint8_t> room, std::span<const uint8_t> input, TextEncoding encoding,
                             const TextShaping& shaping) {
    size_t written = 0;  // bytes of the room that an attempt before this one wrote
    return converted_by_encoding(input, encoding, [&](bool utf8) {
        // The room holds no byte of an attempt that failed, as if it had never been made.
        std::fill_n(room.begin(), std::min(written, room.size()), uint8_t{0});
        TextInPlace attempt = stored_text_in(room, input, utf8, shaping);
        written = attempt.length;
        return attempt;
    });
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

std::string_view cp437_stand_in(char32_t code_point) {
    if (is_combining_mark(code_point)) return "";
    const auto it = std::lower_bound(std::begin(stand_ins), std::end(stand_ins), code_point,
                                     [](const StandIn& s, char32_t c) { return s.code_point < c; });
    return it != std::end(stand_ins) && it->code_point == code_point ? it->bytes : "?";
}

std::string code_point_name(char32_t code_point) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string digits;
    for (char32_t rest = code_point; rest != 0 || digits.size() < 4; rest >>= 4)
        digits.insert(digits.begin(), hex[rest & 0xF]);
    return "U+" + digits;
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
