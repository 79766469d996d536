// Image-file fixtures: the 154-line reference text, packing in one call, and raw files from any text and table.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image/pack.h"
#include "support/document.h"

namespace selfdoc::test {

// 154 lines of at most 79 characters, first byte a space, CR LF ends: 6,716 bytes in all.
std::vector<uint8_t> reference_text();

// Packs `text` with the default options, as "NOTES.TXT".
PackResult pack_text(std::string_view text);

// An MZ file whose header matches the image, built from the stored defaults with `text` and `table`
// placed as given (consistent or not), for building faulty images.
std::vector<uint8_t> image_file_with(std::span<const uint8_t> text, std::span<const uint16_t> table);

uint16_t word_at(std::span<const uint8_t> file, size_t offset);
void set_word_at(std::vector<uint8_t>& file, size_t offset, uint16_t value);

}  // namespace selfdoc::test
