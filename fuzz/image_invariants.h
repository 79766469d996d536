// The stored invariants that every image handed to the viewer satisfies: text, LineTable and sizes agree.
#pragma once

#include <cstdint>
#include <string>

#include "layout/document_image.h"

namespace selfdoc::fuzzing {

// Empty when the image's text, line count and LineTable agree with each other; else the first fault.
inline std::string image_fault(const DocumentImage& image) {
    const uint32_t length = image.get(field::text_length);
    const int32_t count = image.get(field::line_count);
    // Checked first, so that the cast below gets a positive number; even an empty text has one
    // LineTable entry.
    if (count < 1) return "line_count below 1";
    if (length + 2u * static_cast<uint32_t>(count) > max_text_and_table) return "text and line table too large";
    if (image.get(field::line_table_address) != field::text_address + length) return "line_table_address";
    if (image.line_start(0) != field::text_address) return "LineTable entry 0";
    // Entry 0 is checked above, so each line feed claims the next entry. For "A", CR, LF, "B", CR,
    // LF the line feeds are at offsets 2 and 5, the entries point to offsets 0, 3 and 6, and the
    // count must be 3.
    int16_t entry = 1;
    for (uint32_t i = 0; i < length; ++i) {
        const auto at = static_cast<uint16_t>(field::text_address + i);
        const uint8_t b = image.byte(at);
        // The bound keeps the look ahead inside the text: a CR as its last byte is a fault even if
        // the byte behind it happens to be an LF.
        const bool cr_then_lf = b == '\r' && i + 1 < length && image.byte(static_cast<uint16_t>(at + 1)) == '\n';
        const bool lf_after_cr = b == '\n' && i > 0 && image.byte(static_cast<uint16_t>(at - 1)) == '\r';
        if (b == '\r' && !cr_then_lf) return "a CR without its LF at text offset " + std::to_string(i);
        if (b == '\n' && !lf_after_cr) return "an LF without its CR at text offset " + std::to_string(i);
        if (b != '\n') continue;
        if (entry >= count) return "more line feeds than LineTable entries";
        if (image.line_start(entry) != static_cast<uint16_t>(at + 1)) return "LineTable entry " + std::to_string(entry);
        ++entry;
    }
    if (entry != count) return "fewer line feeds than LineTable entries";
    // This makes a text that is not empty end in CR LF, since the last entry stands right behind
    // the last line feed.
    if (image.line_start(static_cast<int16_t>(count - 1)) != field::text_address + length)
        return "the last LineTable entry is not the end of the text";
    return {};
}

}  // namespace selfdoc::fuzzing
