// Pictures of the screen as files: PNG, an animated GIF of frames, SVG with text, and HTML.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "authoring/screen_picture.h"

namespace selfdoc {

// A still picture as PNG (palette colour, no time stamp, so equal screens give equal bytes).
std::vector<uint8_t> png_file(const ScreenPicture& picture);

// Frames of one size with their delays in hundredths of a second, as a GIF that loops.
struct TimedPicture {
    ScreenPicture picture;
    uint16_t delay_cs;
};
std::vector<uint8_t> gif_file(std::span<const TimedPicture> frames);

// The screen as SVG: each glyph drawn from the cell font, and the text of each row as selectable
// text over it. HTML: the same SVG in a page.
std::string svg_file(std::span<const uint8_t, video_buffer_bytes> video, CellWidth cell);
std::string html_file(std::span<const uint8_t, video_buffer_bytes> video, CellWidth cell, const std::string& title);

}  // namespace selfdoc
