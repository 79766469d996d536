// The stored values of a new document's fields, and the placing of its text and line table.
#pragma once

#include <cstdint>
#include <span>

#include "layout/document_image.h"

namespace selfdoc {

inline constexpr uint8_t stored_text_attribute = 0x1F;

// Writes every field from the banner's end to the text with the value a new document stores,
// and places `title` (at most 80 bytes) centred in title_line with NUL padding.
void write_stored_fields(DocumentImage& image, std::span<const uint8_t> title);

// Places `text` at the text address and its LineTable right behind it, and sets text_length,
// line_count and line_table_address. The text must end every line in CR LF and hold no other
// CR or LF, and L + 2N must not exceed max_text_and_table.
void write_text_and_line_table(DocumentImage& image, std::span<const uint8_t> text);

// The same for a text of `length` bytes already at the text address.
void write_line_table(DocumentImage& image, uint16_t length);

}  // namespace selfdoc
