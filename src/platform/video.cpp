// BIOS video services of the virtual PC: mode, cursor, window scrolls, character writes and teletype.
#include <algorithm>
#include <cstring>

#include "platform/virtual_pc.h"

namespace selfdoc {
namespace {

constexpr uint16_t screen_cells = screen_rows * screen_columns;
constexpr uint8_t last_row = screen_rows - 1;
constexpr uint8_t plain_attribute = 0x07;

ScreenWindow clipped(ScreenWindow w) {
    w.bottom = std::min<uint8_t>(w.bottom, last_row);
    w.right = std::min<uint8_t>(w.right, screen_columns - 1);
    return w;
}

}  // namespace

// After a mode set the BIOS leaves every cell a space in 07h.
std::array<uint8_t, video_buffer_bytes> VirtualPc::blank_video() {
    std::array<uint8_t, video_buffer_bytes> cells;
    for (size_t i = 0; i < cells.size(); i += 2) {
        cells[i] = ' ';
        cells[i + 1] = plain_attribute;
    }
    return cells;
}

uint8_t VirtualPc::get_video_mode() { return video_mode_; }

// The BIOS keeps any position; writes address cell row x 80 + column, as the hardware does.
void VirtualPc::set_cursor(uint8_t row, uint8_t column) { cursor_ = {row, column}; }

CursorPosition VirtualPc::get_cursor() { return cursor_; }

// The two lists trade places, so that once both have grown no scroll costs an allocation.
std::span<const WindowScroll> VirtualPc::take_scrolls() {
    taken_scrolls_.swap(scrolls_);
    scrolls_.clear();
    return taken_scrolls_;
}

RowSet VirtualPc::take_changed_rows() {
    const RowSet taken = changed_rows_;
    changed_rows_.reset();
    return taken;
}

// A whole-row scroll moves the marks of the rows it moves and marks the rows it brings in; any other
// scroll (a clear, part of a row, or one not recorded once the PC is drained) marks every row of its window.
void VirtualPc::mark_scroll(const WindowScroll& scroll) {
    const ScreenWindow& w = scroll.window;
    if (drained_ || !moves_whole_rows(scroll)) {
        for (int row = w.top; row <= w.bottom; ++row) changed_rows_.set(row);
        return;
    }
    const int n = scroll.count;
    const RowSet window = rows_between(w.top, w.bottom);
    const RowSet moved = scroll.up ? changed_rows_ >> n : changed_rows_ << n;
    const RowSet brought = scroll.up ? rows_between(w.bottom - n + 1, w.bottom) : rows_between(w.top, w.top + n - 1);
    changed_rows_ = (changed_rows_ & ~window) | ((moved | brought) & window);
}

// Writes one cell; cells past the end of the screen do not exist. No attribute: the cell keeps its own.
void VirtualPc::put_cell(uint16_t cell, uint8_t character, std::optional<uint8_t> attribute) {
    if (cell >= screen_cells) return;
    changed_rows_.set(cell / screen_columns);
    video_[cell * 2] = character;
    if (attribute) video_[cell * 2 + 1] = *attribute;
}

// A screen row of blank cells in `fill`. Scrolls bring in rows of one attribute again and again, so the
// row is kept and built again only when the attribute changes.
const uint8_t* VirtualPc::blank_row(uint8_t fill) {
    if (blank_row_fill_ != fill) {
        for (size_t b = 0; b < blank_row_.size(); b += cell_bytes) {
            blank_row_[b] = ' ';
            blank_row_[b + 1] = fill;
        }
        blank_row_fill_ = fill;
    }
    return blank_row_.data();
}

// Moves the window's rows by `count` lines (0 or the window's height or more: clears it) and fills the rows
// that come in with blanks in `fill`.
void VirtualPc::scroll_window(uint8_t count, ScreenWindow window, uint8_t fill, bool up) {
    const ScreenWindow w = clipped(window);
    if (w.top > w.bottom || w.left > w.right) return;
    const int height = w.bottom - w.top + 1;
    const int moved = (count == 0 || count >= height) ? 0 : count;
    const size_t width = static_cast<size_t>(w.right - w.left + 1) * cell_bytes;
    auto row_at = [&](int row) { return video_.data() + (row * screen_columns + w.left) * cell_bytes; };
    const int kept = moved == 0 ? 0 : height - moved;
    const int first_fresh = up ? w.top + kept : w.top;
    if (width == row_bytes) {
        // Whole rows lie one after another in video memory: the kept ones move in one block.
        const int kept_from = up ? w.top + moved : w.top;
        std::memmove(row_at(up ? w.top : w.top + moved), row_at(kept_from), static_cast<size_t>(kept) * row_bytes);
    } else {
        for (int i = 0; i < kept; ++i) {
            const int to = up ? w.top + i : w.bottom - i;
            std::copy_n(row_at(up ? to + moved : to - moved), width, row_at(to));
        }
    }
    const uint8_t* blank = blank_row(fill);
    for (int row = first_fresh; row < first_fresh + height - kept; ++row) std::copy_n(blank, width, row_at(row));
    const WindowScroll scroll{w, static_cast<uint8_t>(moved), up, fill};
    mark_scroll(scroll);
    if (!drained_) scrolls_.push_back(scroll);
}

void VirtualPc::scroll_window_up(uint8_t count, ScreenWindow window, uint8_t fill_attribute) {
    scroll_window(count, window, fill_attribute, true);
}

void VirtualPc::scroll_window_down(uint8_t count, ScreenWindow window, uint8_t fill_attribute) {
    scroll_window(count, window, fill_attribute, false);
}

// Fills `count` cells from the cursor on, running on into the next rows, and stops at the screen's end.
void VirtualPc::write_char_attr(uint8_t character, uint8_t attribute, uint16_t count) {
    const uint16_t first = cell_index();
    const uint16_t end = static_cast<uint16_t>(std::min<uint32_t>(uint32_t{first} + count, screen_cells));
    for (uint16_t cell = first; cell < end; ++cell) put_cell(cell, character, attribute);
}

// The cells go straight into the buffer, without a call per cell; as a write of one each, a cell past
// column 79 lands on the next row and one past the screen's end is dropped.
void VirtualPc::write_cells(uint8_t row, uint8_t column, std::span<const uint8_t> cells) {
    const size_t count = cells.size() / cell_bytes;
    if (count == 0) return;
    const size_t first = row * screen_columns + column;
    const size_t end = std::min<size_t>(first + count, screen_cells);
    if (first < end) {
        std::copy_n(cells.data(), (end - first) * cell_bytes, video_.data() + first * cell_bytes);
        changed_rows_ |= rows_between(static_cast<int>(first / screen_columns),
                                      static_cast<int>((end - 1) / screen_columns));
    }
    cursor_ = {row, static_cast<uint8_t>(column + count - 1)};
}

// A line feed on the bottom row scrolls the whole screen up. As the BIOS does, the new row takes the
// attribute of the cell at the cursor (07h when the cursor lies off the screen).
void VirtualPc::teletype_line_feed() {
    if (cursor_.row < last_row) {
        ++cursor_.row;
        return;
    }
    cursor_.row = last_row;
    const uint16_t cell = cell_index();
    const uint8_t fill = cursor_.column < screen_columns ? video_[cell * 2 + 1] : plain_attribute;
    scroll_window(1, ScreenWindow{}, fill, true);
}

// Teletype output: CR, LF, BEL and backspace act; any other byte is written into the cell at the cursor,
// which keeps its attribute, and the cursor moves on, wrapping at column 80.
void VirtualPc::write_teletype(uint8_t character) {
    switch (character) {
    case '\r': cursor_.column = 0; return;
    case '\n': teletype_line_feed(); return;
    case '\a': ++bells_; return;
    case '\b':
        if (cursor_.column > 0) --cursor_.column;
        return;
    default: break;
    }
    put_cell(cell_index(), character, std::nullopt);
    if (++cursor_.column >= screen_columns) {
        cursor_.column = 0;
        teletype_line_feed();
    }
}

}  // namespace selfdoc
