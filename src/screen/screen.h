// The output router, the title and status bars, and the clearing and scrolling of the text window.
#pragma once

#include <array>
#include <span>

#include "base/viewer.h"
#include "layout/pc_constants.h"

namespace selfdoc {

// The two routed operations: each looks at direct_video when called.
void routed_set_cursor(Viewer& v, uint8_t row, uint8_t column);
void routed_write_char_attr(Viewer& v, uint8_t character, uint8_t attribute);

// One row drawn column by column as the two routed operations would draw it. The cells of a run are
// gathered and written in one call: through the BIOS, with the cursor set where the last
// routed_set_cursor would have left it; by direct output, each cell stored in retrace as the PC would
// see it stored alone, with cell_offset kept as each routed_set_cursor sets it. It is worth its
// lines: keys_through_the_player takes 169,700 instructions a key with it and 250,800 with each cell
// set and written alone (callgrind, 1,000 keys; docs/performance.md).
class RowCells {
public:
    RowCells(Viewer& v, uint8_t row) : v_(v), row_(row) {}
    void start_column(uint8_t column);               // routed_set_cursor(row, column)
    void put(uint8_t character, uint8_t attribute);  // routed_write_char_attr
    // start_column and put for each character from `column` on; through the BIOS, added to the run at once.
    void put_run(uint8_t column, std::span<const uint8_t> characters, uint8_t attribute);
    void before_pc_call();  // the cursor set for whatever else calls the PC next (an embedded command)
    void finish();          // the run written and the cursor set

private:
    void put_direct(uint16_t offset, std::span<const uint8_t> characters, uint8_t attribute);
    void flush();
    Viewer& v_;
    uint8_t row_;
    uint8_t column_ = 0;
    bool cursor_pending_ = false;  // the cursor belongs at (row_, column_) but is not set yet
    bool run_is_direct_ = false;   // the run, not empty, goes into video memory, not through the BIOS
    uint16_t run_start_ = 0;       // its first cell: a column through the BIOS, a byte offset by direct output
    uint8_t run_length_ = 0;       // cells in the run
    std::array<uint8_t, screen_columns * cell_bytes> run_{};  // as video memory holds them
};

void draw_title_bar(Viewer& v);
void draw_status_bar(Viewer& v);
// Whether the screen stands as draw_status_bar leaves it, in either output mode: row 24 of `video` shows
// `status_line` in the bars' colours, and the cursor rests where drawing the bar leaves it. In a prompt
// the row holds the prompt, or the cursor stands in the field.
bool shows_status_bar(std::span<const uint8_t> status_line, std::span<const uint8_t, video_buffer_bytes> video,
                      CursorPosition cursor);
void update_status_numbers(Viewer& v);
void clear_text_window(Viewer& v);
void scroll_text_up(Viewer& v);
void scroll_text_down(Viewer& v);

}  // namespace selfdoc
