// Terminal output: a shadow of what the terminal shows, and the fewest bytes that bring it to the PC's screen.
#include "front/terminal_output.h"

#include <algorithm>

#include "image/cp437.h"

namespace selfdoc {
namespace {

// The monochrome adapter's looks, as bits of a look number.
constexpr int mono_bold = 1, mono_underline = 2, mono_reverse = 4, mono_blink = 8, mono_invisible = 16;

// The text window, where the viewer scrolls: the scroll region is set to it with the first frame.
constexpr int text_top = 1, text_bottom = screen_rows - 2;

// Builds a 256-entry table from rows of text, each row's first byte at `first`; the rest stays `fill`.
template <size_t N>
constexpr std::array<char, 256> byte_table(char fill, uint8_t first, const char (&text)[N]) {
    std::array<char, 256> table{};
    table.fill(fill);
    for (size_t i = 0; i + 1 < N; ++i) table[first + i] = text[i];
    return table;
}

// CP437 line and block drawing as the alternate character set draws it, by its VT100 name; 0: none.
// clang-format off
constexpr auto alternate_names = byte_table('\0', 0xB0,
                                            "aaaxuuukkuxkjjjk"   // B0-BF
                                            "mvwtqnttmlvwtqnv"   // C0-CF
                                            "vwwmmllnnjl0");     // D0-DB
// clang-format on

// A close ASCII stand-in for every CP437 byte outside printable ASCII, for terminals without UTF-8.
constexpr auto ascii_stand_ins = [] {
    auto table = byte_table('?', 0x00, " oov*****oo**dd*><|!PS_|^v><L-^v");
    for (int c = 0x20; c < 0x7F; ++c) table[c] = static_cast<char>(c);
    constexpr char high[] = "^"                  // 7F
                            "CueaaaaceeeiiiAA"   // 80
                            "EaAooouuyOUcLYPf"   // 90
                            "aiounNao?--%%!<>"   // A0
                            "###|++++++|+++++"   // B0
                            "++++-++++++++=++"   // C0
                            "+++++++++++#####"   // D0
                            "aBGpSsutFOOd8fen"   // E0
                            "=+><()/~o..vn2# ";  // F0
    for (size_t i = 0; i + 1 < sizeof high; ++i) table[0x7F + i] = high[i];
    return table;
}();

// The digits of a small non-negative number (rows, columns, counts, SGR parameters), without a temporary.
void append_number(std::string& out, int n) {
    char digits[12];
    int length = 0;
    do {
        digits[length++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0 && length < 12);
    while (length > 0) out += digits[--length];
}

void append_cup(std::string& out, int row, int column) {
    out += "\x1b[";
    append_number(out, row + 1);
    if (column != 0) {
        out += ';';
        append_number(out, column + 1);
    }
    out += 'H';
}

// A relative move: Esc [ n, then the final byte; n is left out where it is 1.
void append_relative(std::string& out, int n, char final_byte) {
    out += "\x1b[";
    if (n > 1) append_number(out, n);
    out += final_byte;
}

int digit_count(int n) {
    int count = 1;
    for (; n >= 10; n /= 10) ++count;
    return count;
}

}  // namespace

// The bytes of a cursor move: counted only, while the cheapest way is looked for, or appended.
class MoveBytes {
public:
    explicit MoveBytes(std::string* out) : out_(out) {}
    void add(std::string_view text) {
        count_ += text.size();
        if (out_ != nullptr) *out_ += text;
    }
    void number(int n) {
        count_ += static_cast<size_t>(digit_count(n));
        if (out_ != nullptr) append_number(*out_, n);
    }
    // Esc [ n, then the final byte; n is left out where it is 1.
    void relative(int n, char final_byte) {
        add("\x1b[");
        if (n > 1) number(n);
        add(std::string_view(&final_byte, 1));
    }
    void address(int row, int column) {
        add("\x1b[");
        number(row + 1);
        if (column != 0) {
            add(";");
            number(column + 1);
        }
        add("H");
    }
    size_t count() const { return count_; }

private:
    std::string* out_;
    size_t count_ = 0;
};

namespace {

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

// The foreground: 16 colours where the terminal has them, else the plain colour, bold for the bright ones.
std::string foreground_sgr(uint8_t attribute, bool bright_colours) {
    const uint8_t ansi = ansi_colour(attribute & 0x0F);
    if (ansi < 8) return std::to_string(30 + ansi);
    return bright_colours ? std::to_string(90 + ansi - 8) : "1;" + std::to_string(30 + ansi - 8);
}

std::string foreground_change_sgr(uint8_t from, uint8_t to, bool bright_colours) {
    if (bright_colours) return foreground_sgr(to, true);
    std::string s;
    if ((from & 0x08) != (to & 0x08)) s = to & 0x08 ? "1;" : "22;";
    return s + std::to_string(30 + (ansi_colour(to & 0x0F) & 7));
}

std::string background_sgr(uint8_t attribute) { return std::to_string(40 + ansi_colour(attribute >> 4 & 7)); }

std::string full_colour_sgr(uint8_t attribute, bool bright_colours) {
    std::string s = "0;" + foreground_sgr(attribute, bright_colours) + ";" + background_sgr(attribute);
    if (attribute & 0x80) s += ";5";
    return s;
}

// The changes from one colour attribute to another, as SGR parameters: only what differs.
std::string colour_change_sgr(uint8_t from, uint8_t to, bool bright_colours) {
    std::string s;
    const auto add = [&](const std::string& p) { s += (s.empty() ? "" : ";") + p; };
    if ((from & 0x0F) != (to & 0x0F)) add(foreground_change_sgr(from, to, bright_colours));
    if ((from & 0x70) != (to & 0x70)) add(background_sgr(to));
    if ((from & 0x80) != (to & 0x80)) add(to & 0x80 ? "5" : "25");
    return s;
}

// The rows a list of scrolls touches.
RowSet rows_of(std::span<const WindowScroll> scrolls) {
    RowSet rows;
    for (const auto& scroll : scrolls)
        for (int row = scroll.window.top; row <= scroll.window.bottom && row < screen_rows; ++row) rows.set(row);
    return rows;
}

TerminalAbilities ansi_terminal(AttributeStyle style, bool background_erase) {
    TerminalAbilities abilities;
    abilities.described = abilities.cursor_addressing = abilities.utf8 = true;
    abilities.colours = 256;
    abilities.style = style;
    abilities.background_erase = background_erase;
    abilities.erase_line = "\x1b[K";
    abilities.erase_characters = true;
    // clang-format off
    abilities.new_line = "\x1b" "E";
    abilities.cursor_save = "\x1b" "7";
    abilities.cursor_restore = "\x1b" "8";
    // clang-format on
    return abilities;
}

}  // namespace

uint8_t ansi_colour(uint8_t pc_colour) {
    // PC order: black, blue, green, cyan, red, magenta, brown, grey; ANSI swaps blue with red and cyan with brown.
    constexpr uint8_t ansi_of_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return static_cast<uint8_t>(ansi_of_pc[pc_colour & 7] | (pc_colour & 8));
}

std::string colour_sgr(uint8_t attribute) { return full_colour_sgr(attribute, true); }

// Shortest first where two ways cost the same: rewriting shows nothing new, addressing always works.
const TerminalScreen::Motion TerminalScreen::motions[] = {
    &TerminalScreen::move_by_rewriting, &TerminalScreen::move_forward,     &TerminalScreen::move_back,
    &TerminalScreen::move_by_return,    &TerminalScreen::move_by_new_line, &TerminalScreen::move_vertically,
    &TerminalScreen::move_by_address,
};

TerminalScreen::TerminalScreen(TerminalAbilities abilities) : abilities_(std::move(abilities)) {
    shown_.cells.fill(unknown_cell);
    if (abilities_.utf8 || abilities_.enter_acs.empty() || abilities_.exit_acs.empty()) return;
    const std::string& pairs = abilities_.acs_pairs;
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        const auto name = static_cast<unsigned char>(pairs[i]);
        const auto drawn = static_cast<unsigned char>(pairs[i + 1]);
        if (name < alternate_byte_.size() && drawn > 0x20 && drawn < 0x7F) alternate_byte_[name] = pairs[i + 1];
    }
}

TerminalScreen::TerminalScreen(AttributeStyle style, bool background_erase)
    : TerminalScreen(ansi_terminal(style, background_erase)) {}

void TerminalScreen::resize(int rows, int columns) {
    const int first = rows == screen_rows - 1 ? 1 : 0;
    const bool width = columns == screen_columns;
    const bool size = width && rows == screen_rows - first;
    if (first == first_row_ && rows == terminal_rows_ && width == page_width_ && size == page_size_) return;
    first_row_ = first;
    terminal_rows_ = rows;
    page_width_ = width;
    page_size_ = size;
    invalidate();
}

void TerminalScreen::invalidate() {
    clear_first_ = true;
    shown_.cells.fill(unknown_cell);
    shown_.region_top = shown_.region_bottom = unknown_region;
}

uint16_t TerminalScreen::cell_at(int index) const {
    return static_cast<uint16_t>(video_[2 * index] | video_[2 * index + 1] << 8);
}

int TerminalScreen::look_of(uint8_t attribute) const {
    return abilities_.style == AttributeStyle::colour ? attribute : mono_look(attribute);
}

bool TerminalScreen::blank(uint16_t cell) const {
    const auto character = static_cast<uint8_t>(cell);
    if (abilities_.style == AttributeStyle::monochrome && (look_of(cell >> 8) & mono_invisible)) return true;
    return character == ' ' || character == 0;
}

// Whether erasing with the pen of `attribute` leaves what a blank of that attribute shows: the pen's
// background where the terminal erases in it, and only as far as the page; the default background for
// monochrome looks that show nothing on a blank.
bool TerminalScreen::erasable(uint8_t attribute) const {
    if (abilities_.style == AttributeStyle::monochrome)
        return (look_of(attribute) & (mono_underline | mono_reverse | mono_blink)) == 0;
    return abilities_.background_erase && page_width_ && attribute < 0x80;
}

void TerminalScreen::set_look(uint8_t attribute, std::string& out) {
    const int look = look_of(attribute);
    if (look == shown_.look) return;
    const bool bright = abilities_.colours >= 16;
    std::string parameters;
    if (abilities_.style == AttributeStyle::monochrome) parameters = mono_sgr(look);
    else if (shown_.look == no_look) parameters = full_colour_sgr(attribute, bright);
    else parameters = colour_change_sgr(static_cast<uint8_t>(shown_.look), attribute, bright);
    out += "\x1b[" + parameters + "m";
    shown_.look = look;
}

void TerminalScreen::leave_alternate_set(std::string& out) {
    if (!shown_.alternate_set) return;
    out += abilities_.exit_acs;
    shown_.alternate_set = false;
}

// A CP437 byte as the terminal can draw it: its Unicode glyph under UTF-8; otherwise ASCII as itself, line
// and block drawing from the alternate character set where the terminal has the piece, else a stand-in.
void TerminalScreen::put_glyph(uint8_t character, std::string& out) {
    const bool invisible = abilities_.style == AttributeStyle::monochrome && (shown_.look & mono_invisible);
    if (invisible) character = ' ';
    if (character >= 0x20 && character < 0x7F && !shown_.alternate_set) {  // most cells: ASCII as itself
        out += static_cast<char>(character);
        return;
    }
    if (abilities_.utf8) {
        append_utf8(out, cp437_glyph(character));
        return;
    }
    const char name = alternate_names[character];
    const char drawn = name != 0 ? alternate_byte_[static_cast<unsigned char>(name)] : 0;
    if (drawn != 0) {
        if (!shown_.alternate_set) out += abilities_.enter_acs;
        shown_.alternate_set = true;
        out += drawn;
        return;
    }
    leave_alternate_set(out);
    out += ascii_stand_ins[character];
}

void TerminalScreen::put_cell(int index, std::string& out) {
    const uint16_t cell = cell_at(index);
    set_look(static_cast<uint8_t>(cell >> 8), out);
    put_glyph(static_cast<uint8_t>(cell), out);
    shown_.cells[index] = cell;
    ++shown_.column;  // after the last column the terminal holds a pending wrap
}

bool TerminalScreen::move_by_address(int row, int column, MoveBytes& out) const {
    out.address(terminal_row(row), column);
    return true;
}

bool TerminalScreen::move_forward(int row, int column, MoveBytes& out) const {
    if (row != shown_.row || shown_.column >= pending_wrap || column <= shown_.column) return false;
    out.relative(column - shown_.column, 'C');
    return true;
}

// Where the cursor is after the page's last column was written: on a terminal of the page's width a pending
// wrap, shown on the last column, from which moves start there; on a wider one the next column.
int TerminalScreen::shown_column_of(int column) const {
    return page_width_ ? std::min(column, screen_columns - 1) : column;
}

bool TerminalScreen::move_back(int row, int column, MoveBytes& out) const {
    if (row != shown_.row || column >= shown_column_of(shown_.column)) return false;
    if (shown_column_of(shown_.column) - column == 1) out.add("\b");
    else out.relative(shown_column_of(shown_.column) - column, 'D');
    return true;
}

// Carriage return, then up or down where the rows differ, then forward to the column.
bool TerminalScreen::move_by_return(int row, int column, MoveBytes& out) const {
    if (shown_.row < 0) return false;
    if (row != shown_.row && !vertical_move_reaches(terminal_row(shown_.row), terminal_row(row))) return false;
    out.add("\r");
    if (row != shown_.row) out.relative(std::abs(row - shown_.row), row < shown_.row ? 'A' : 'B');
    if (column > 0) out.relative(column, 'C');
    return true;
}

bool TerminalScreen::move_by_new_line(int row, int column, MoveBytes& out) const {
    if (shown_.row < 0 || row != shown_.row + 1 || !line_feed_stays_in_place(shown_.row)) return false;
    out.add(abilities_.new_line);
    if (column > 0) out.relative(column, 'C');
    return true;
}

bool TerminalScreen::move_vertically(int row, int column, MoveBytes& out) const {
    if (shown_.row < 0 || row == shown_.row || column != shown_column_of(shown_.column)) return false;
    if (!vertical_move_reaches(terminal_row(shown_.row), terminal_row(row))) return false;
    out.relative(std::abs(row - shown_.row), row < shown_.row ? 'A' : 'B');
    return true;
}

// A few cells that already show right in the current pen, sent again, can be shorter than a move.
bool TerminalScreen::move_by_rewriting(int row, int column, MoveBytes& out) const {
    if (row != shown_.row || shown_.column >= pending_wrap || column <= shown_.column || column - shown_.column > 4 || shown_.alternate_set) return false;
    for (int c = shown_.column; c < column; ++c) {
        const int i = row * screen_columns + c;
        const uint16_t cell = cell_at(i);
        const auto character = static_cast<uint8_t>(cell);
        if (shown_.cells[i] != cell || look_of(cell >> 8) != shown_.look || character < 0x20 || character >= 0x7F) return false;
        if (abilities_.style == AttributeStyle::monochrome && (shown_.look & mono_invisible)) return false;
    }
    for (int c = shown_.column; c < column; ++c) {
        const auto character = static_cast<char>(cell_at(row * screen_columns + c));
        out.add(std::string_view(&character, 1));
    }
    return true;
}

// A line feed on `row` moves the cursor down without scrolling: the row is neither the scroll region's
// bottom nor the terminal's last.
bool TerminalScreen::line_feed_stays_in_place(int row) const {
    if (shown_.region_top == unknown_region) return false;
    const int t = terminal_row(row);
    const int bottom = shown_.region_top == whole_screen ? terminal_rows_ - 1 : shown_.region_bottom;
    return t != bottom && t + 1 < terminal_rows_;
}

// Cursor up and down stop at the scroll region's margins when they start inside it.
bool TerminalScreen::vertical_move_reaches(int from, int to) const {
    if (shown_.region_top == unknown_region) return false;
    if (shown_.region_top == whole_screen) return true;
    if (to < from) return !(from >= shown_.region_top && to < shown_.region_top);
    return !(from <= shown_.region_bottom && to > shown_.region_bottom);
}

// The cheapest of the ways that apply, counted first, then sent.
void TerminalScreen::move_to(int row, int column, std::string& out) {
    if (row == shown_.row && column == shown_.column) return;
    Motion best = &TerminalScreen::move_by_address;
    size_t best_count = SIZE_MAX;
    for (const Motion motion : motions) {
        MoveBytes counted(nullptr);
        if ((this->*motion)(row, column, counted) && counted.count() < best_count) {
            best = motion;
            best_count = counted.count();
        }
    }
    MoveBytes sent(&out);
    (void)(this->*best)(row, column, sent);
    shown_.row = row;
    shown_.column = column;
}

// The region stays set between scrolls of the same window, so that a run of one-line steps sends it once.
// Setting it homes the cursor.
void TerminalScreen::set_scroll_region(int top, int bottom, std::string& out) {
    const int t = terminal_row(top), b = terminal_row(bottom);
    if (t == shown_.region_top && b == shown_.region_bottom) return;
    out += "\x1b[";
    append_number(out, t + 1);
    out += ';';
    append_number(out, b + 1);
    out += 'r';
    shown_.region_top = t;
    shown_.region_bottom = b;
    shown_.row = first_row_;
    shown_.column = 0;
}

void TerminalScreen::reset_scroll_region(std::string& out) {
    if (shown_.region_top == whole_screen) return;
    out += "\x1b[r";
    shown_.region_top = shown_.region_bottom = whole_screen;
    shown_.row = first_row_;
    shown_.column = 0;
}

// The blank attribute most cells of the shown rows have, among those a clear can fill the terminal with.
uint8_t TerminalScreen::commonest_erasable_blank() const {
    std::array<int, 256> blanks{};
    for (int i = first_row_ * screen_columns; i < cell_count; ++i)
        if (const uint16_t cell = cell_at(i); (cell & 0xFF) == ' ' && erasable(static_cast<uint8_t>(cell >> 8)))
            ++blanks[cell >> 8];
    return static_cast<uint8_t>(std::max_element(blanks.begin(), blanks.end()) - blanks.begin());
}

// Clears the terminal in the blank most cells have, where the clear fills with it (coloured fills only on a
// terminal of the page's size), so that those cells need not be sent; sets the scroll region to the text window.
void TerminalScreen::clear(std::string& out) {
    if (alternate_byte_ != decltype(alternate_byte_){}) out += abilities_.enable_acs + abilities_.exit_acs;
    shown_.alternate_set = false;
    shown_.look = no_look;
    shown_.cells.fill(unknown_cell);
    const uint8_t fill = commonest_erasable_blank();
    const bool fills = abilities_.style == AttributeStyle::monochrome || page_size_;
    if (fills && erasable(fill)) {
        set_look(fill, out);  // from no pen: the parameters begin with a reset
        std::fill(shown_.cells.begin() + first_row_ * screen_columns, shown_.cells.end(), ' ' | uint32_t{fill} << 8);
    } else {
        out += "\x1b[0m";
    }
    set_scroll_region(text_top, text_bottom, out);
    out += "\x1b[2J";
    clear_first_ = false;
}

// Replays the whole-row scrolls as terminal scrolls; the result is the rows to compare besides the marked
// ones: the rows each scroll brought in, and every row of the scrolls' windows if one could not be replayed.
RowSet TerminalScreen::replay_scrolls(std::span<const WindowScroll> scrolls, std::string& out) {
    RowSet compare;
    bool declined = false;
    for (const auto& scroll : scrolls)
        if (!replay(scroll, compare, out)) declined = true;
    if (declined) compare |= rows_of(scrolls);
    return compare;
}

bool TerminalScreen::replay(const WindowScroll& scroll, RowSet& compare, std::string& out) {
    if (scroll.count == 0 && replay_clears_) return clear_window(scroll, out);
    if (!moves_whole_rows(scroll)) return false;
    const int top = std::max<int>(scroll.window.top, first_row_);
    const int bottom = scroll.window.bottom;
    if (bottom >= screen_rows || top > bottom || scroll.count >= bottom - top + 1) return false;
    set_scroll_region(top, bottom, out);
    const bool filled = pen_for_scroll(scroll.fill, out);
    send_scroll(scroll, top, bottom, out);
    scroll_shadow(scroll, top, bottom, filled);
    const int first_new = scroll.up ? bottom - scroll.count + 1 : top;
    for (int row = first_new; row < first_new + scroll.count; ++row) compare.set(row);
    return true;
}

// A clear of whole rows as a scroll of the region by its height, which fills it with the pen's background.
bool TerminalScreen::clear_window(const WindowScroll& scroll, std::string& out) {
    const ScreenWindow& w = scroll.window;
    const int top = std::max<int>(w.top, first_row_);
    if (w.left != 0 || w.right != screen_columns - 1 || w.bottom >= screen_rows || top > w.bottom ||
        !erasable(scroll.fill))
        return false;
    set_scroll_region(top, w.bottom, out);
    set_look(scroll.fill, out);
    append_relative(out, w.bottom - top + 1, 'S');
    std::fill(shown_.cells.begin() + top * screen_columns, shown_.cells.begin() + (w.bottom + 1) * screen_columns,
              ' ' | uint32_t{scroll.fill} << 8);
    return true;
}

// The terminal fills new lines with the pen's background across its whole width: the PC's blank where
// erasing gives it, else the terminal's own colours and the new lines are sent.
bool TerminalScreen::pen_for_scroll(uint8_t fill, std::string& out) {
    if (erasable(fill)) {
        set_look(fill, out);
        return true;
    }
    if (shown_.look != no_look) out += "\x1b[0m";
    shown_.look = no_look;
    return false;
}

// One line: index at the region's bottom or reverse index at its top, where the new line is drawn next.
void TerminalScreen::send_scroll(const WindowScroll& scroll, int top, int bottom, std::string& out) {
    if (scroll.count == 1) {
        move_to(scroll.up ? bottom : top, 0, out);
        // clang-format off
        out += scroll.up ? "\x1b" "D" : "\x1b" "M";
        // clang-format on
    } else {
        append_relative(out, scroll.count, scroll.up ? 'S' : 'T');
    }
}

void TerminalScreen::scroll_shadow(const WindowScroll& scroll, int top, int bottom, bool filled) {
    const int n = scroll.count;
    const auto row_at = [&](int r) { return shown_.cells.begin() + r * screen_columns; };
    if (scroll.up) {
        for (int r = top; r + n <= bottom; ++r) std::copy_n(row_at(r + n), screen_columns, row_at(r));
    } else {
        for (int r = bottom; r - n >= top; --r) std::copy_n(row_at(r - n), screen_columns, row_at(r));
    }
    const uint32_t blank_cell = filled ? (' ' | uint32_t{scroll.fill} << 8) : unknown_cell;
    std::fill_n(row_at(scroll.up ? bottom - n + 1 : top), n * screen_columns, blank_cell);
}

// The look of the first cell of `row` that differs from what the terminal shows; no_look when none does.
int TerminalScreen::first_change_look(int row) const {
    const int base = row * screen_columns;
    for (int column = 0; column < screen_columns; ++column)
        if (const uint16_t cell = cell_at(base + column); shown_.cells[base + column] != cell)
            return look_of(static_cast<uint8_t>(cell >> 8));
    return no_look;
}

// Top to bottom, except that a row whose changes begin in the current pen goes first: the bars after the
// text, say, rather than a change of pen for each.
void TerminalScreen::encode_rows(RowSet rows, std::string& out) {
    std::array<int, screen_rows> looks{};
    for (int row = 0; row < screen_rows; ++row) {
        if (row < first_row_) rows.reset(row);  // not shown
        else if (rows[row]) looks[row] = first_change_look(row);
    }
    while (rows.any()) {
        int next = -1;
        for (int row = first_row_; row < screen_rows; ++row) {
            if (!rows[row]) continue;
            if (next < 0) next = row;
            if (looks[row] == shown_.look) {
                next = row;
                break;
            }
        }
        rows.reset(next);
        encode_row(next, out);
    }
}

// The first column of the run of equal blanks that ends the row, where an erase can draw them; else 80.
int TerminalScreen::erase_start(int row) const {
    const int base = row * screen_columns;
    const uint16_t last = cell_at(base + screen_columns - 1);
    if (abilities_.erase_line.empty() || !blank(last) || !erasable(static_cast<uint8_t>(last >> 8))) return screen_columns;
    int column = screen_columns - 1;
    while (column > 0 && cell_at(base + column - 1) == last) --column;
    return column;
}

// Whether erasing from `column` to the row's end, in the blank that ends the row, saves sending more of
// those blanks than the erase costs.
bool TerminalScreen::worth_erasing(int row, int column) const {
    const int base = row * screen_columns;
    const uint16_t blank_cell = cell_at(base + screen_columns - 1);
    int saved = 0;
    for (int c = column; c < screen_columns; ++c)
        if (cell_at(base + c) == blank_cell && shown_.cells[base + c] != blank_cell) ++saved;
    return saved > static_cast<int>(abilities_.erase_line.size());
}

// Sends the cells of `row` that differ. The blanks that end it go as one erase where that is shorter; where
// the first cell that differs is such a blank, the erase comes first and the rest is drawn over it.
void TerminalScreen::encode_row(int row, std::string& out) {
    const int base = row * screen_columns;
    int first = 0;
    while (first < screen_columns && shown_.cells[base + first] == cell_at(base + first)) ++first;
    if (first == screen_columns) return;
    const int tail = erase_start(row);
    if (tail < screen_columns && cell_at(base + first) == cell_at(base + screen_columns - 1) && worth_erasing(row, first)) {
        erase_to_row_end(row, first, out);
        send_cells(row, first, screen_columns, out);
        return;
    }
    const int erase_from = tail < screen_columns && worth_erasing(row, tail) ? tail : screen_columns;
    send_cells(row, first, erase_from, out);
    if (erase_from < screen_columns) erase_to_row_end(row, erase_from, out);
}

void TerminalScreen::send_cells(int row, int from, int to, std::string& out) {
    const int base = row * screen_columns;
    for (int column = from; column < to; ++column) {
        const uint16_t cell = cell_at(base + column);
        if (shown_.cells[base + column] == cell) continue;
        const auto character = static_cast<uint8_t>(cell);
        const bool may_be_blank = character == ' ' || character == 0 || abilities_.style == AttributeStyle::monochrome;
        if (const int erased = may_be_blank ? erase_run(row, column, to, out) : 0) {
            column += erased - 1;
            continue;
        }
        move_to(row, column, out);
        put_cell(base + column, out);
    }
}

// A long run of equal blanks inside a row, erased in place where that is shorter than sending them and
// moving on; the result is the cells erased, 0 when none were.
int TerminalScreen::erase_run(int row, int column, int end, std::string& out) {
    const int base = row * screen_columns;
    const uint16_t first = cell_at(base + column);
    if (!abilities_.erase_characters || !blank(first) || !erasable(static_cast<uint8_t>(first >> 8))) return 0;
    int length = 0, differing = 0;
    for (; column + length < end && cell_at(base + column + length) == first; ++length)
        if (shown_.cells[base + column + length] != first) ++differing;
    constexpr int erase_and_move_bytes = 10;  // Esc [ n X, then Esc [ n C past the run
    if (differing <= erase_and_move_bytes) return 0;
    move_to(row, column, out);
    set_look(static_cast<uint8_t>(first >> 8), out);
    append_relative(out, length, 'X');
    std::fill_n(shown_.cells.begin() + base + column, length, first);
    return length;
}

void TerminalScreen::erase_to_row_end(int row, int column, std::string& out) {
    const int base = row * screen_columns;
    const uint16_t blank_cell = cell_at(base + screen_columns - 1);
    move_to(row, column, out);
    set_look(static_cast<uint8_t>(blank_cell >> 8), out);
    out += abilities_.erase_line;
    std::fill(shown_.cells.begin() + base + column, shown_.cells.begin() + base + screen_columns, blank_cell);
}

// The cursor where the PC has it. Where the frame began with it there, saving it before and restoring it
// after can be shorter than moving back, and brings the pen back too.
std::string TerminalScreen::finish(std::string body, CursorPosition cursor, Cursor start) {
    const int row = std::clamp<int>(cursor.row, first_row_, screen_rows - 1);
    const int column = std::min<int>(cursor.column, screen_columns - 1);
    const auto there = [&](int at_row, int at_column) {
        return at_row == row && at_row >= 0 && shown_column_of(at_column) == column;
    };
    std::string move;
    if (!there(shown_.row, shown_.column)) move_to(row, column, move);
    const std::string& save = abilities_.cursor_save;
    const std::string& restore = abilities_.cursor_restore;
    if (there(start.row, start.column) && !body.empty() && !save.empty() && !restore.empty() &&
        save.size() + restore.size() < move.size()) {
        shown_.row = start.row;
        shown_.column = start.column;
        shown_.look = start.look;
        return save + body + restore;
    }
    return body + move;
}

// The frame's bytes after any clear: the scrolls replayed (window clears too, with `replay_clears`), the
// rows in `compare` sent where they differ, the cursor placed.
std::string TerminalScreen::encode(std::span<const WindowScroll> scrolls, RowSet compare, bool replay_clears,
                                   CursorPosition cursor) {
    const Cursor start{shown_.row, shown_.column, shown_.look};
    replay_clears_ = replay_clears;
    std::string body;
    if (!scrolls.empty()) {
        // Rows no scroll touches go first, while the pen may still be in their colours.
        const RowSet untouched = compare & ~rows_of(scrolls);
        encode_rows(untouched, body);
        compare = (compare & ~untouched) | replay_scrolls(scrolls, body);
    }
    encode_rows(compare, body);
    leave_alternate_set(body);
    return finish(std::move(body), cursor, start);
}

std::string TerminalScreen::frame(VideoMemory video, CursorPosition cursor, std::span<const WindowScroll> scrolls,
                                  RowSet changed) {
    video_ = video.data();
    std::string out;
    if (clear_first_) {
        clear(out);
        out += encode({}, RowSet{}.set(), false, cursor);
    } else if (std::none_of(scrolls.begin(), scrolls.end(), [](const WindowScroll& s) { return s.count == 0; })) {
        out = encode(scrolls, changed, false, cursor);
    } else {
        // A window cleared and drawn again: its rows compared with what the terminal shows, or the
        // window cleared on the terminal too and only what is not blank sent; whichever is shorter.
        const Shown start = shown_;
        out = encode(scrolls, changed, false, cursor);
        const Shown compared = shown_;
        shown_ = start;
        const std::string redrawn = encode(scrolls, changed, true, cursor);
        if (redrawn.size() < out.size()) out = redrawn;
        else shown_ = compared;
    }
    video_ = nullptr;
    return out;
}

std::string TerminalScreen::hand_over() {
    std::string out;
    const int row = shown_.row, column = shown_column_of(shown_.column);
    leave_alternate_set(out);
    reset_scroll_region(out);  // which homes the cursor
    out += "\x1b[0m";
    if (row >= 0) append_cup(out, terminal_row(row), std::min(column, screen_columns - 1));
    invalidate();
    shown_.look = no_look;
    shown_.row = shown_.column = -1;
    return out;
}

std::string TerminalScreen::restore(int terminal_rows) {
    std::string out;
    leave_alternate_set(out);
    reset_scroll_region(out);
    out += "\x1b[0m\x1b[?25h";
    const int prompt_row = std::min(screen_rows - first_row_, terminal_rows - 1);
    append_cup(out, prompt_row, 0);
    out += abilities_.erase_line.empty() ? std::string(screen_columns, ' ') + "\r" : abilities_.erase_line;
    shown_.look = no_look;
    shown_.row = shown_.column = -1;
    return out;
}

}  // namespace selfdoc
