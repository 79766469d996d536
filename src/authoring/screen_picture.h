// The PC's text screen as pixels: each cell its glyph in its colours, as the colour adapter shows it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/pc.h"

namespace selfdoc {

// The colour adapter's 16 colours as RGB, in PC order (black, blue, green, cyan, red, ...).
struct Rgb {
    uint8_t r, g, b;
};
extern const std::array<Rgb, 16> pc_palette;

// 8 pixels a cell, or 9 with the adapter's ninth column (repeated for the line-drawing characters).
enum class CellWidth : uint8_t { eight = 8, nine = 9 };

// A picture of the screen in palette indices, one byte a pixel, rows top first.
struct ScreenPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// Blinking characters show in their visible phase; the background takes bits 4 to 6 of the attribute.
ScreenPicture draw_screen(std::span<const uint8_t, video_buffer_bytes> video, CellWidth cell);

}  // namespace selfdoc
