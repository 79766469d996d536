// The markup of a stored text as the renderer reads it, for the code outside the viewer that must agree
// with it: what a tilde opens, what each code takes, and the tildes the markup swallows by mistake.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "base/text_bytes.h"

namespace selfdoc {

// What the renderer makes of a tilde, told by the byte after it and the one after that.
enum class TildeCode : uint8_t {
    escaped_tilde,  // "~~": one tilde shows
    brace,          // "~{": the tilde is dropped and the brace shows
    command,        // "~/": the command prefix, then a command letter or a byte that names none
    marker,         // "~#" and any byte: nothing shows
    colour,         // two hexadecimal digits: a colour code
    lost_tilde,     // a hexadecimal digit and a byte that is not one: the tilde is dropped
    shown_tilde,    // any other byte: the tilde shows and that byte is read next
};

constexpr TildeCode tilde_code(uint8_t next, uint8_t after) {
    if (next == tilde) return TildeCode::escaped_tilde;
    if (next == open_brace) return TildeCode::brace;
    if (next == '/') return TildeCode::command;
    if (next == marker_sign) return TildeCode::marker;
    if (hex_value(next) >= 0) return hex_value(after) >= 0 ? TildeCode::colour : TildeCode::lost_tilde;
    return TildeCode::shown_tilde;
}

// A tilde that the markup swallows though the text can hardly mean it: the sign that a text is no
// document but a plain text with tildes in it, such as a shell script or a manual page.
enum class MarkupSlip : uint8_t {
    no_command,       // the command prefix before a byte that names no command: "~/.bash_aliases", "~/" at a line end
    command_in_word,  // a command letter with a lower-case letter right after it: "~/Documents"
    lost_tilde,       // a hexadecimal digit and a byte that is not one: "~5x"
};

// A code of a stored text (lines end in CR LF) as the renderer reads it when its line is drawn from
// the first column, with no right edge.
struct TildeReading {
    TildeCode code;
    size_t end;     // where reading goes on after the code
    uint8_t shows;  // the byte the code shows in its column (a tilde, or nothing: 0)
    std::optional<MarkupSlip> slip;
    // A command: the byte after the prefix (CR when the prefix ends the line), and its braced text.
    uint8_t letter = 0;
    size_t argument = 0;         // the braced text's first byte
    size_t argument_length = 0;  // 0 also when the command takes none
};

// The first tilde from `from` on, else the end of the text.
size_t next_tilde(std::span<const uint8_t> text, size_t from);

// The code of the tilde at `at` in `text`; a byte past the end reads as a CR.
TildeReading read_tilde(std::span<const uint8_t> text, size_t at);

struct SlipPlace {
    MarkupSlip slip;
    size_t start;   // the tilde
    size_t length;  // the bytes that show the slip, from the tilde: "~/.", "~/" at a line end, "~/Do", "~5x"
    size_t end;     // where reading goes on
};

// The first slip from `from` on, a place where reading is in step with the renderer: a line's start,
// or where reading goes on after a code (a slip's `end`).
std::optional<SlipPlace> next_markup_slip(std::span<const uint8_t> text, size_t from);

}  // namespace selfdoc
