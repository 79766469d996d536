// The 8x16 cell font of pictures and the web page: one glyph per CP437 byte, rows top first.
#pragma once

#include <array>
#include <cstdint>

namespace selfdoc {

inline constexpr int glyph_width = 8;
inline constexpr int glyph_height = 16;

// Row `row` (0 top) of the glyph of `character`: bit 7 is the leftmost pixel.
uint8_t glyph_row(uint8_t character, int row);

}  // namespace selfdoc
