// Braced texts after a command letter, read in one place, and bounded copies of them into fixed fields.
#pragma once

#include <cstdint>
#include <optional>

#include "base/text_bytes.h"

namespace selfdoc {

inline constexpr uint16_t unbounded_text = 0xFFFF;

// The longest braced texts the commands take.
inline constexpr uint16_t key_help_width = 63;         // F: status_line bytes 0 to 62; Row and Col follow
inline constexpr uint8_t search_bound = 63;            // {text}: a text this long or longer finds nothing
inline constexpr uint16_t longest_command_text = 123;  // X: DOS passes 126 tail characters; "/C " takes three

// The bytes after an opening "{": `length` bytes from `first`, then `next`, where reading goes on.
struct BracedText {
    uint16_t first;
    uint16_t length;
    uint16_t next;  // past the "}" or CR that ended the text; past nothing at a bound or the text's end
};

// What follows a command letter that takes a braced text: the text, if a "{" stands at `brace`, and
// where reading goes on: past the text, past the one other byte, or at `brace` when the text ends there.
struct BracedArgument {
    std::optional<BracedText> text;
    uint16_t next;
};

// The braced text whose "{" stands at `brace`: up to the first "}" or CR, which is consumed, or up to
// `bound` bytes with nothing further consumed, and never past the end of the text.
BracedText scan_braced_text(const DocumentImage& image, uint16_t brace, uint16_t bound = unbounded_text);

// The argument at `brace`, the byte after a command letter.
BracedArgument braced_argument(const DocumentImage& image, uint16_t brace, uint16_t bound = unbounded_text);

// Copies at most `room` bytes of `text` to `destination`; returns how many it copied.
uint16_t copy_braced_text(DocumentImage& image, const BracedText& text, uint16_t destination, uint16_t room);

}  // namespace selfdoc
