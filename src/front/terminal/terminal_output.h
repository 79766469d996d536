// Terminal output: a shadow of what the terminal shows, and the fewest bytes that bring it to the PC's screen.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "front/terminal/terminal_info.h"
#include "platform/pc.h"
#include "platform/virtual_pc.h"

namespace selfdoc {

template <bool sends>
class MoveBytes;
class Gathered;
using VideoMemory = std::span<const uint8_t, video_buffer_bytes>;

class TerminalScreen {
public:
    explicit TerminalScreen(TerminalAbilities abilities);
    // An ANSI terminal (xterm's kind: 16 colours or more, erase to line end and of cells, next line, cursor
    // save and restore) under UTF-8, `background_erase` as terminfo's "bce" says.
    TerminalScreen(AttributeStyle style, bool background_erase);

    // The terminal's size. Exactly 24 rows show PC rows 1 to 24 (no title bar), more show rows 0 to 24.
    // Only where the terminal is exactly the page's width (and height) may erasing and scrolling fill with
    // the page's colours, which would otherwise spill beyond the page. A change of layout repaints.
    void resize(int rows, int columns);

    // The terminal's contents are unknown (start, resize, after a command ran): the next frame clears
    // the terminal and sends every cell.
    void invalidate();

    // Bytes that replay `scrolls`, send the cells of `video` that differ from the shadow and place the
    // cursor; the shadow then equals `video`. Only the rows in `changed` (as VirtualPc marks them, whole
    // rows moved by the scrolls) are compared.
    std::string frame(VideoMemory video, CursorPosition cursor, std::span<const WindowScroll> scrolls,
                      RowSet changed = RowSet{}.set());

    // Bytes that leave the terminal usable: attributes reset, cursor shown on the row where the shell's
    // prompt lands, which is erased in the terminal's own colours; the rest of the page stays.
    std::string restore(int terminal_rows);

    // Bytes that hand the terminal to a command for a while: the whole screen scrolls again, the pen is the
    // terminal's own, the cursor stays where it is. The next frame repaints in full.
    std::string hand_over();

    // Bytes that write `text` (printable ASCII) from `at` on, in the pen of the cell before it, as far as the
    // page reaches. The row is sent again in full with the next frame.
    std::string note(CursorPosition at, std::string_view text);

    // The PC row that the terminal's first row shows.
    int first_shown_row() const { return first_row_; }

private:
    static constexpr int no_look = -1;
    static constexpr int whole_screen = -1;    // scroll region values: none set,
    static constexpr int unknown_region = -2;  // or not known (the next clear sets it)
    static constexpr int cell_count = screen_rows * screen_columns;
    static constexpr int row_bytes = 2 * screen_columns;  // a row of video memory: character, attribute per cell
    static constexpr int pending_wrap = screen_columns;   // the cursor's column after a write to the last column

    // The ways of moving the cursor, in the order they are tried. Each counts or appends its bytes and
    // returns true where it applies.
    enum class Motion : uint8_t { rewriting, forward, back, carriage_return, new_line, vertical, address };

    // A CP437 byte as this terminal draws it: up to 4 bytes, from the alternate character set or not.
    struct alignas(8) Glyph {
        std::array<char, 4> bytes;
        uint8_t length;
        bool alternate;
    };
    void build_glyphs();

    uint16_t cell_at(int index) const;
    uint16_t shown_cell(int row, int column) const;
    uint8_t* shown_row(int row) { return shown_.cells.data() + shown_.places[row] * row_bytes; }
    const uint8_t* shown_row(int row) const { return shown_.cells.data() + shown_.places[row] * row_bytes; }
    bool blank(uint16_t cell) const;
    bool erasable(uint8_t attribute) const;
    bool erases_in_place(uint16_t cell) const;
    int terminal_row(int row) const { return row - first_row_; }
    int shown_column_of(int column) const;
    bool wrap_pending() const;
    int first_difference(int row, int from, int to) const;
    void show_blanks(int row, int from, int to, uint16_t cell);

    void clear(Gathered& out);
    uint8_t commonest_erasable_blank() const;
    RowSet replay_scrolls(std::span<const WindowScroll> scrolls, Gathered& out);
    bool replay(const WindowScroll& scroll, RowSet& compare, Gathered& out);
    bool clear_window(const WindowScroll& scroll, Gathered& out);
    bool pen_for_scroll(uint8_t fill, Gathered& out);
    void send_scroll(const WindowScroll& scroll, int top, int bottom, Gathered& out);
    void scroll_shadow(const WindowScroll& scroll, int top, int bottom, bool filled);
    void encode_rows(RowSet rows, Gathered& out);
    void encode_row(int row, int first, Gathered& out);
    int blanks_to_send(int row, int column) const;
    bool worth_erasing(int row, int column) const;
    void send_cells(int row, int from, int to, Gathered& out);
    int run_end(int row, int column, int to, int& unerasable_before) const;
    int past_rewritten_gap(int row, int gap, int to) const;
    int erase_start(int row) const;
    void erase_to_row_end(int row, int column, Gathered& out);
    int erasable_run(int row, int column, int end, int& unerasable_before) const;
    void erase_run(int row, int column, int length, Gathered& out);
    std::string encode(std::span<const WindowScroll> scrolls, RowSet compare, bool replay_clears,
                       CursorPosition cursor);

    void move_to(int row, int column, Gathered& out);
    Motion cheapest_motion(int row, int column, size_t& count) const;
    template <class Bytes>
    bool move_by(Motion way, int row, int column, Bytes& out) const;
    template <class Bytes>
    bool move_by_address(int row, int column, Bytes& out) const;
    template <class Bytes>
    bool move_forward(int row, int column, Bytes& out) const;
    template <class Bytes>
    bool move_back(int row, int column, Bytes& out) const;
    template <class Bytes>
    bool move_by_return(int row, int column, Bytes& out) const;
    template <class Bytes>
    bool move_by_new_line(int row, int column, Bytes& out) const;
    template <class Bytes>
    bool move_vertically(int row, int column, Bytes& out) const;
    template <class Bytes>
    bool move_by_rewriting(int row, int column, Bytes& out) const;
    bool line_feed_stays_in_place(int row) const;
    bool vertical_move_reaches(int from, int to) const;

    void set_scroll_region(int top, int bottom, Gathered& out);
    void reset_scroll_region(Gathered& out);
    void set_look(uint8_t attribute, Gathered& out);
    void write_sgr(uint8_t attribute, std::string& sequence) const;
    int look_of(uint8_t attribute) const { return looks_[attribute]; }
    void put_cells(int row, int from, int to, Gathered& out);
    void put_glyphs(const uint8_t* cells, int from, int to, bool invisible, Gathered& out);
    void leave_alternate_set(Gathered& out);

    TerminalAbilities abilities_;
    std::array<char, 128> alternate_byte_{};  // per line-drawing name: the byte that draws it, 0: none
    std::array<Glyph, 256> glyphs_{};         // per CP437 byte: what this terminal is sent for it
    bool alternate_glyphs_ = false;           // ... some from the alternate character set
    std::array<uint8_t, 256> looks_{};        // per attribute: its look, as look_of() gives it
    struct PenChange {                        // the SGR sequence from one look to another
        int from = no_look - 1, to = no_look - 1;
        uint8_t length = 0;
        std::array<char, 23> bytes{};
    };
    std::array<PenChange, 16> pen_changes_{};  // the changes made last, by a hash of the two looks
    const uint8_t* video_ = nullptr;           // the video memory of the frame being encoded
    int first_row_ = 0;                        // PC row on the terminal's first row: 1 at 24 rows
    int terminal_rows_ = screen_rows;
    bool page_width_ = true;   // the terminal is 80 columns wide
    bool page_size_ = true;    // ... and as high as the rows it shows
    bool clear_first_ = true;  // the next frame begins by clearing the terminal
    // What the terminal shows and how it stands: all a frame changes, so that two ways of encoding
    // can be tried from the same start.
    struct Shown {
        // The cells as video memory holds them, so that rows compare a word at a time; a row in
        // `unknown` shows what no cell of video memory matches, and an encoded row is known as a whole.
        // Each row at its place in `cells`, so that a scroll moves places rather than cells.
        std::array<uint8_t, video_buffer_bytes> cells;
        std::array<uint8_t, screen_rows> places;
        RowSet unknown = RowSet{}.set();
        int look = no_look;               // the pen, as look_of() gives it
        int row = -1;                     // the cursor (PC rows), -1 when unknown
        int column = -1;                  // ... pending_wrap after the last column was written
        int region_top = unknown_region;  // the scroll region (terminal rows)
        int region_bottom = unknown_region;
        bool alternate_set = false;  // drawing from the alternate character set now
    };
    Shown shown_;
    bool replay_clears_ = false;  // this encoding replays window clears as terminal clears

    struct Cursor {  // where the cursor was and the pen it had
        int row, column, look;
    };
    std::string finish(std::string body, CursorPosition cursor, Cursor start);
};

// SGR parameter text for a PC colour attribute on a terminal of 16 colours: foreground, background of
// bits 4-6, blink for bit 7.
std::string colour_sgr(uint8_t attribute);
// The ANSI colour number (0-15) of a PC colour number (0-15).
uint8_t ansi_colour(uint8_t pc_colour);

}  // namespace selfdoc
