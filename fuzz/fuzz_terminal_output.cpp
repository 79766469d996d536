// Fuzzes the terminal output: whatever video memory holds, the bytes sent are glyphs (UTF-8, or ASCII where the
// locale is not UTF-8) and our own control sequences, on every kind of terminal and layout.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "front/terminal/terminal_output.h"

namespace {

[[noreturn]] void fail(const std::string& what, std::string_view out, size_t at) {
    std::fprintf(stderr, "fuzz_terminal_output: %s at byte %zu of %zu\n", what.c_str(), at, out.size());
    std::abort();
}

// The length of our control sequence at `at` (Esc, "[", parameters, a final byte; Esc with D, M or E for
// index, reverse index and next line, 7 or 8 for cursor save and restore; a character set choice), or 0
// if it is none.
size_t control_sequence(std::string_view out, size_t at) {
    if (at + 1 < out.size() && std::string_view("DME78").find(out[at + 1]) != std::string_view::npos) return 2;
    if (at + 2 < out.size() && (out[at + 1] == '(' || out[at + 1] == ')') && (out[at + 2] == '0' || out[at + 2] == 'B'))
        return 3;
    if (at + 1 >= out.size() || out[at + 1] != '[') return 0;
    size_t i = at + 2;
    while (i < out.size() && ((out[i] >= '0' && out[i] <= '9') || out[i] == ';' || out[i] == '?')) ++i;
    if (i >= out.size() || out[i] < '@' || out[i] > '~') return 0;
    return i + 1 - at;
}

// The length of the UTF-8 character at `at` if it is a well-formed one outside C0, DEL and C1; else 0.
size_t glyph(std::string_view out, size_t at) {
    const auto lead = static_cast<unsigned char>(out[at]);
    const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || at + length > out.size()) return 0;
    char32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(out[at + k]);
        if ((next & 0xC0) != 0x80) return 0;
        code = code << 6 | (next & 0x3F);
    }
    if (code < 0x20 || (code >= 0x7F && code < 0xA0)) return 0;
    return length;
}

// Every byte belongs to a glyph, to one of our control sequences, or is CR, LF, BS or a shift between the
// character sets; without UTF-8 every byte is ASCII.
void check_output(std::string_view out, bool utf8) {
    for (size_t at = 0; at < out.size();) {
        if (out[at] == '\x1b') {
            const size_t length = control_sequence(out, at);
            if (length == 0) fail("an Esc that starts no control sequence", out, at);
            at += length;
        } else if (out[at] == '\r' || out[at] == '\n' || out[at] == '\b' || out[at] == '\x0e' || out[at] == '\x0f') {
            ++at;
        } else if (!utf8 && static_cast<unsigned char>(out[at]) >= 0x80) {
            fail("a byte outside ASCII", out, at);
        } else if (const size_t length = glyph(out, at)) {
            at += length;
        } else {
            fail("a raw byte " + std::to_string(static_cast<unsigned char>(out[at])), out, at);
        }
    }
}

// Video memory from the input's bytes, over and over; a few window scrolls from its first bytes.
struct Frame {
    std::array<uint8_t, selfdoc::video_buffer_bytes> video{};
    selfdoc::CursorPosition cursor;
    std::vector<selfdoc::WindowScroll> scrolls;
};

Frame frame_from(const uint8_t* data, size_t size, size_t shift) {
    Frame f;
    for (size_t i = 0; i < f.video.size(); ++i) f.video[i] = data[(i + shift) % size];
    f.cursor = {static_cast<uint8_t>(data[shift % size] % 25), static_cast<uint8_t>(data[(shift + 1) % size] % 80)};
    for (size_t k = 0; k + 4 <= size && k < 16; k += 4) {
        selfdoc::WindowScroll s;
        const uint8_t top = data[k] % 25, left = data[k + 1] % 80;
        s.window = {top, left, static_cast<uint8_t>(top + data[k + 2] % (25 - top)),
                    static_cast<uint8_t>(left + data[k + 3] % (80 - left))};
        s.count = data[(k + shift) % size] % 4;
        s.up = (data[k] & 0x80) != 0;
        s.fill = data[k + 2];
        f.scrolls.push_back(s);
    }
    return f;
}

// A terminal from the bits of one byte: style, erasing, colours, locale, the alternate set's two forms, and
// erasing cells with a count and moving to the next line with one sequence.
selfdoc::TerminalAbilities abilities_from(uint8_t bits) {
    selfdoc::TerminalAbilities a;
    a.described = a.cursor_addressing = true;
    a.style = bits & 1 ? selfdoc::AttributeStyle::monochrome : selfdoc::AttributeStyle::colour;
    a.background_erase = (bits & 2) != 0;
    a.colours = bits & 4 ? 8 : 256;
    a.utf8 = (bits & 8) == 0;
    if (bits & 16) a.erase_line = "\x1b[K";
    if (bits & 32) {
        // clang-format off
        a.cursor_save = "\x1b" "7";
        a.cursor_restore = "\x1b" "8";
        // clang-format on
    }
    a.acs_pairs = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~00";
    a.enter_acs = bits & 64 ? "\x0e" : "\x1b(0";
    a.exit_acs = bits & 64 ? "\x0f" : "\x1b(B";
    if (bits & 64) a.enable_acs = "\x1b)0";
    if (bits & 128) {
        a.erase_characters = true;
        // clang-format off
        a.new_line = "\x1b" "E";
        // clang-format on
    }
    return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const selfdoc::TerminalAbilities abilities = abilities_from(data[0]);
    selfdoc::TerminalScreen screen(abilities);
    const int rows = data[1] % 3 == 0 ? 24 : data[1] % 3 == 1 ? 25 : 30;
    screen.resize(rows, data[1] & 0x80 ? 100 : 80);
    for (size_t shift = 0; shift < 3; ++shift) {
        const Frame f = frame_from(data, size, shift * 7);
        selfdoc::RowSet changed;
        for (int row = 0; row < selfdoc::screen_rows; ++row) changed[row] = (data[(shift + row) % size] & 3) != 0;
        check_output(screen.frame(f.video, f.cursor, f.scrolls, shift == 0 ? selfdoc::RowSet{}.set() : changed),
                     abilities.utf8);
    }
    check_output(screen.restore(rows), abilities.utf8);
    return 0;
}
