// The PC's text screen as pixels: each cell its glyph in its colours, as the colour adapter shows it.
#include "authoring/screen_picture.h"

#include "authoring/cell_font.h"

namespace selfdoc {
namespace {

constexpr uint8_t first_line_drawing = 0xC0;  // C0h to DFh carry their eighth column into the ninth
constexpr uint8_t last_line_drawing = 0xDF;

// For other characters the ninth column is background, which keeps a gap between letters, while
// horizontal lines join across cells.
bool ninth_column_repeats(uint8_t character) {
    return character >= first_line_drawing && character <= last_line_drawing;
}

// Expects picture.pixels to be sized already and the cell to lie inside it, as draw_screen
// arranges; nothing is checked here.
void draw_cell(ScreenPicture& picture, int row, int column, uint8_t character, uint8_t attribute, int cell_width) {
    const uint8_t foreground = attribute & 0x0F;
    // Bit 7, the blink bit, is masked off: attribute 9Eh gives foreground 14 and background 1.
    const uint8_t background = attribute >> 4 & 0x07;
    for (int y = 0; y < glyph_height; ++y) {
        const uint8_t bits = glyph_row(character, y);
        // In a picture 720 pixels wide with 16-pixel rows, row 1 column 2 of nine-pixel cells
        // starts at 16 * 720 + 18 = 11538.
        uint8_t* out = picture.pixels.data() + (row * glyph_height + y) * picture.width + column * cell_width;
        for (int x = 0; x < glyph_width; ++x) out[x] = bits & (0x80 >> x) ? foreground : background;
        // Bit 0 is the glyph's rightmost pixel, the one that is repeated.
        if (cell_width == 9) out[8] = ninth_column_repeats(character) && (bits & 1) ? foreground : background;
    }
}

}  // namespace

// clang-format off
const std::array<Rgb, 16> pc_palette = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};
// clang-format on

ScreenPicture draw_screen(std::span<const uint8_t, video_buffer_bytes> video, CellWidth cell) {
    const int cell_width = static_cast<int>(cell);
    ScreenPicture picture{screen_columns * cell_width, screen_rows * glyph_height, {}};
    // Must come before the loop, since draw_cell writes through a pointer into this buffer. The
    // cells together cover every pixel.
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    for (int row = 0; row < screen_rows; ++row)
        for (int column = 0; column < screen_columns; ++column) {
            const size_t at = (row * screen_columns + column) * 2;
            draw_cell(picture, row, column, video[at], video[at + 1], cell_width);
        }
    return picture;
}

}  // namespace selfdoc
