// Terminal output: a shadow of what the terminal shows, and the fewest bytes that bring it to the PC's screen.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "platform/pc.h"
#include "platform/virtual_pc.h"

namespace selfdoc {

// How attributes show: the colour adapter's 16 colours with blink, or the monochrome adapter's looks.
enum class AttributeStyle : uint8_t { colour, monochrome };

class TerminalScreen {
public:
    // `background_erase`: the terminal fills scrolled-in lines with the current background colour.
    TerminalScreen(AttributeStyle style, bool background_erase);

    // The terminal's size. Only where it is exactly the page's width (and height) may erasing and
    // scrolling fill with the page's colours, which would otherwise spill beyond the page.
    void resize(int rows, int columns);

    // The terminal's contents are unknown (start, resize, after a command ran): the next frame clears
    // the terminal and sends every cell.
    void invalidate();

    // Bytes that replay `scrolls`, send the cells of `video` that differ from the shadow and place the
    // cursor; the shadow then equals `video`.
    std::string frame(std::span<const uint8_t, video_buffer_bytes> video, CursorPosition cursor,
                      std::span<const WindowScroll> scrolls);

    // Bytes that leave the terminal usable: attributes reset, cursor shown on the row below the page
    // (the last row when the terminal has only `terminal_rows` = 25).
    std::string restore(int terminal_rows);

private:
    static constexpr uint32_t unknown_cell = 0x10000;  // matches no cell of video memory
    static constexpr int no_look = -1;
    static constexpr int whole_screen = -1;    // scroll region values: none set,
    static constexpr int unknown_region = -2;  // or not known (the next clear resets it)
    static constexpr int cell_count = screen_rows * screen_columns;

    void clear(std::span<const uint8_t, video_buffer_bytes> video, std::string& out);
    void replay(const WindowScroll& scroll, std::string& out);
    void move_to(int row, int column, std::span<const uint8_t, video_buffer_bytes> video, std::string& out);
    void place_cursor(int row, int column, std::string& out);
    void set_scroll_region(int top, int bottom, std::string& out);
    void reset_scroll_region(std::string& out);
    void set_look(uint8_t attribute, std::string& out);
    void put_cell(int index, uint16_t cell, std::string& out);
    int look_of(uint8_t attribute) const;

    AttributeStyle style_;
    bool background_erase_;
    bool page_width_ = true;                   // the terminal is 80 columns wide
    bool page_size_ = true;                    // ... and 25 rows high
    bool clear_first_ = true;                  // the next frame begins by clearing the terminal
    std::array<uint32_t, cell_count> shadow_;  // what each terminal cell shows: character | attribute << 8
    int look_ = no_look;                       // the terminal's current pen, as look_of() gives it
    int row_ = -1;                             // the terminal cursor, -1 when unknown
    int column_ = -1;
    int region_top_ = unknown_region;          // the scroll region the terminal has set
    int region_bottom_ = unknown_region;
};

// SGR parameter text for a PC colour attribute: foreground, background of bits 4-6, blink for bit 7.
std::string colour_sgr(uint8_t attribute);
// The ANSI colour number (0-15) of a PC colour number (0-15).
uint8_t ansi_colour(uint8_t pc_colour);

}  // namespace selfdoc
