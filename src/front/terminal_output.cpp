// Terminal output: a shadow of what the terminal shows, and the fewest bytes that bring it to the PC's screen.
#include "front/terminal_output.h"

#include <algorithm>

#include "image/cp437.h"

namespace selfdoc {
namespace {

// The monochrome adapter's looks, as bits of a look number.
constexpr int mono_bold = 1, mono_underline = 2, mono_reverse = 4, mono_blink = 8, mono_invisible = 16;

void append_number(std::string& out, int n) { out += std::to_string(n); }

void append_cup(std::string& out, int row, int column) {
    out += "\x1b[";
    append_number(out, row + 1);
    if (column != 0) {
        out += ';';
        append_number(out, column + 1);
    }
    out += 'H';
}

int mono_look(uint8_t attribute) {
    const int foreground = attribute & 7;
    const int background = attribute >> 4 & 7;
    int look = 0;
    if (background == 7 && foreground == 0) look = mono_reverse;
    else if (background == 0 && foreground == 0) return mono_invisible | (attribute & 0x80 ? mono_blink : 0);
    else if (background == 0 && foreground == 1) look = mono_underline;
    if (attribute & 0x08) look |= mono_bold;
    if (attribute & 0x80) look |= mono_blink;
    return look;
}

std::string mono_sgr(int look) {
    std::string s = "0";
    if (look & mono_bold) s += ";1";
    if (look & mono_underline) s += ";4";
    if (look & mono_reverse) s += ";7";
    if (look & mono_blink) s += ";5";
    return s;
}

std::string foreground_sgr(uint8_t attribute) {
    const uint8_t ansi = ansi_colour(attribute & 0x0F);
    return std::to_string(ansi < 8 ? 30 + ansi : 90 + ansi - 8);
}

std::string background_sgr(uint8_t attribute) { return std::to_string(40 + ansi_colour(attribute >> 4 & 7)); }

// The changes from one colour attribute to another, as SGR parameters: only what differs.
std::string colour_change_sgr(uint8_t from, uint8_t to) {
    std::string s;
    const auto add = [&](const std::string& p) { s += (s.empty() ? "" : ";") + p; };
    if ((from & 0x0F) != (to & 0x0F)) add(foreground_sgr(to));
    if ((from & 0x70) != (to & 0x70)) add(background_sgr(to));
    if ((from & 0x80) != (to & 0x80)) add(to & 0x80 ? "5" : "25");
    return s;
}

}  // namespace

uint8_t ansi_colour(uint8_t pc_colour) {
    // PC order: black, blue, green, cyan, red, magenta, brown, grey; ANSI swaps blue with red and cyan with brown.
    constexpr uint8_t ansi_of_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return static_cast<uint8_t>(ansi_of_pc[pc_colour & 7] | (pc_colour & 8));
}

std::string colour_sgr(uint8_t attribute) {
    std::string s = "0;" + foreground_sgr(attribute) + ";" + background_sgr(attribute);
    if (attribute & 0x80) s += ";5";
    return s;
}

TerminalScreen::TerminalScreen(AttributeStyle style, bool background_erase)
    : style_(style), background_erase_(background_erase) {
    shadow_.fill(unknown_cell);
}

void TerminalScreen::resize(int rows, int columns) {
    page_width_ = columns == screen_columns;
    page_size_ = page_width_ && rows == screen_rows;
}

void TerminalScreen::invalidate() {
    clear_first_ = true;
    shadow_.fill(unknown_cell);
    region_top_ = region_bottom_ = unknown_region;
}

int TerminalScreen::look_of(uint8_t attribute) const {
    return style_ == AttributeStyle::colour ? attribute : mono_look(attribute);
}

void TerminalScreen::set_look(uint8_t attribute, std::string& out) {
    const int look = look_of(attribute);
    if (look == look_) return;
    std::string parameters;
    if (style_ == AttributeStyle::monochrome) parameters = mono_sgr(look);
    else if (look_ == no_look) parameters = colour_sgr(attribute);
    else parameters = colour_change_sgr(static_cast<uint8_t>(look_), attribute);
    out += "\x1b[" + parameters + "m";
    look_ = look;
}

void TerminalScreen::put_cell(int index, uint16_t cell, std::string& out) {
    const auto character = static_cast<uint8_t>(cell);
    const auto attribute = static_cast<uint8_t>(cell >> 8);
    set_look(attribute, out);
    const bool invisible = style_ == AttributeStyle::monochrome && (look_ & mono_invisible);
    append_utf8(out, invisible ? U' ' : cp437_glyph(character));
    shadow_[index] = cell;
    // After the last column the terminal holds a pending wrap: the next output needs an explicit position.
    if (++column_ == screen_columns) row_ = column_ = -1;
}

void TerminalScreen::move_to(int row, int column, std::span<const uint8_t, video_buffer_bytes> video,
                             std::string& out) {
    if (row == row_ && column == column_) return;
    if (row == row_ && column > column_) {
        const int gap = column - column_;
        // A short run of cells that already show right in the current pen is cheaper to send again.
        bool rewrite = gap <= 3;
        for (int c = column_; rewrite && c < column; ++c) {
            const int i = row * screen_columns + c;
            const auto cell = static_cast<uint16_t>(video[2 * i] | video[2 * i + 1] << 8);
            rewrite = shadow_[i] == cell && look_of(video[2 * i + 1]) == look_;
        }
        if (rewrite) {
            for (int c = column_; c < column; ++c) {
                const int i = row * screen_columns + c;
                put_cell(i, static_cast<uint16_t>(video[2 * i] | video[2 * i + 1] << 8), out);
            }
            return;
        }
        out += "\x1b[";
        if (gap > 1) append_number(out, gap);
        out += 'C';
    } else {
        append_cup(out, row, column);
    }
    row_ = row;
    column_ = column;
}

void TerminalScreen::replay(const WindowScroll& scroll, std::string& out) {
    const ScreenWindow& w = scroll.window;
    const int height = w.bottom - w.top + 1;
    if (w.left != 0 || w.right != screen_columns - 1 || w.bottom >= screen_rows || w.top > w.bottom ||
        scroll.count == 0 || scroll.count >= height)
        return;  // not a whole-width scroll: the cells are sent as they differ
    set_scroll_region(w.top, w.bottom, out);
    // The terminal fills new lines with the pen's background, across its whole width: trusted to give
    // the PC's blank only where the terminal is as wide as the page.
    const bool filled =
        style_ == AttributeStyle::colour && background_erase_ && page_width_ && scroll.fill < 0x80;
    if (filled) {
        set_look(scroll.fill, out);
    } else if (look_ != no_look) {
        out += "\x1b[0m";
        look_ = no_look;
    }
    if (scroll.count == 1) {
        // One line: index at the region's bottom or reverse index at its top, where the new line is drawn next.
        place_cursor(scroll.up ? w.bottom : w.top, 0, out);
        out += scroll.up ? "\x1b" "D" : "\x1b" "M";
    } else {
        out += "\x1b[";
        append_number(out, scroll.count);
        out += scroll.up ? 'S' : 'T';
    }

    const int n = scroll.count;
    const auto row_at = [&](int r) { return shadow_.begin() + r * screen_columns; };
    if (scroll.up) {
        for (int r = w.top; r + n <= w.bottom; ++r) std::copy_n(row_at(r + n), screen_columns, row_at(r));
    } else {
        for (int r = w.bottom; r - n >= w.top; --r) std::copy_n(row_at(r - n), screen_columns, row_at(r));
    }
    const uint32_t blank = filled ? (' ' | uint32_t{scroll.fill} << 8) : unknown_cell;
    const int first_new = scroll.up ? w.bottom - n + 1 : w.top;
    std::fill_n(row_at(first_new), n * screen_columns, blank);
}

// The region stays set between scrolls of the same window, so that a run of one-line steps sends it once.
// Setting it homes the cursor.
void TerminalScreen::set_scroll_region(int top, int bottom, std::string& out) {
    if (top == region_top_ && bottom == region_bottom_) return;
    out += "\x1b[";
    append_number(out, top + 1);
    out += ';';
    append_number(out, bottom + 1);
    out += 'r';
    region_top_ = top;
    region_bottom_ = bottom;
    row_ = column_ = 0;
}

void TerminalScreen::reset_scroll_region(std::string& out) {
    if (region_top_ == whole_screen) return;
    out += "\x1b[r";
    region_top_ = region_bottom_ = whole_screen;
    row_ = column_ = 0;
}

// The cursor to a place: forward on its own row by a relative move, else by position.
void TerminalScreen::place_cursor(int row, int column, std::string& out) {
    if (row == row_ && column == column_) return;
    if (row == row_ && column > column_) {
        out += "\x1b[";
        if (column - column_ > 1) append_number(out, column - column_);
        out += 'C';
    } else {
        append_cup(out, row, column);
    }
    row_ = row;
    column_ = column;
}

// Clears the terminal; where it fills with the pen's background and is the page's size, in the attribute
// most blank cells have, so that those cells need not be sent.
void TerminalScreen::clear(std::span<const uint8_t, video_buffer_bytes> video, std::string& out) {
    reset_scroll_region(out);
    out += "\x1b[0m\x1b[?25h";
    look_ = no_look;
    shadow_.fill(unknown_cell);
    if (style_ == AttributeStyle::colour && background_erase_ && page_size_) {
        std::array<int, 256> blanks{};
        for (int i = 0; i < cell_count; ++i)
            if (video[2 * i] == ' ' && video[2 * i + 1] < 0x80) ++blanks[video[2 * i + 1]];
        const auto most = static_cast<uint8_t>(std::max_element(blanks.begin(), blanks.end()) - blanks.begin());
        if (blanks[most] > 0) {
            set_look(most, out);
            shadow_.fill(' ' | uint32_t{most} << 8);
        }
    }
    out += "\x1b[H\x1b[2J";
    row_ = column_ = 0;
    clear_first_ = false;
}

std::string TerminalScreen::frame(std::span<const uint8_t, video_buffer_bytes> video, CursorPosition cursor,
                                  std::span<const WindowScroll> scrolls) {
    std::string out;
    if (clear_first_) {
        clear(video, out);
    } else {
        for (const auto& scroll : scrolls) replay(scroll, out);
    }
    for (int i = 0; i < cell_count; ++i) {
        const auto cell = static_cast<uint16_t>(video[2 * i] | video[2 * i + 1] << 8);
        if (shadow_[i] == cell) continue;
        move_to(i / screen_columns, i % screen_columns, video, out);
        put_cell(i, cell, out);
    }
    const int row = cursor.row < screen_rows ? cursor.row : screen_rows - 1;
    const int column = cursor.column < screen_columns ? cursor.column : screen_columns - 1;
    place_cursor(row, column, out);
    return out;
}

std::string TerminalScreen::restore(int terminal_rows) {
    std::string out;
    reset_scroll_region(out);
    out += "\x1b[0m\x1b[?25h";
    append_cup(out, terminal_rows > screen_rows ? screen_rows : screen_rows - 1, 0);
    look_ = no_look;
    row_ = column_ = -1;
    return out;
}

}  // namespace selfdoc
