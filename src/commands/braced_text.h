// Braced texts after a command letter: where they end, and bounded copies of them into fixed fields.
#pragma once

#include <cstdint>

#include "core/viewer.h"

namespace selfdoc {

inline constexpr uint8_t open_brace = '{';
inline constexpr uint16_t unbounded_text = 0xFFFF;

// The bytes after an opening "{": `length` bytes from `first`, then `next`, where reading goes on.
struct BracedText {
    uint16_t first;
    uint16_t length;
    uint16_t next;  // past the "}" or CR that ended the text; past nothing at a bound or the text's end
};

// The end of the document text: the first address that no command reads.
uint16_t text_end(const DocumentImage& image);

// The braced text whose "{" stands at `brace`: up to the first "}" or CR, which is consumed, or up to
// `bound` bytes with nothing further consumed, and never past the end of the text.
BracedText scan_braced_text(const DocumentImage& image, uint16_t brace, uint16_t bound = unbounded_text);

// Copies at most `room` bytes of `text` to `destination`; returns how many it copied.
uint16_t copy_braced_text(DocumentImage& image, const BracedText& text, uint16_t destination, uint16_t room);

}  // namespace selfdoc
