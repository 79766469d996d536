// Terminal output: a shadow of what the terminal shows, and the fewest bytes that bring it to the PC's screen.
#include "front/terminal/terminal_output.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "text/cp437.h"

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

// The digits of a small non-negative number (rows, columns, counts, SGR parameters), written backwards
// from `end`; returns where they begin.
char* digits_before(char* end, int n) {
    do {
        *--end = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    return end;
}

}  // namespace

// Bytes of control sequences and glyphs, gathered on the stack and appended to the frame in one go: a few
// bytes at a time into a string cost more than the bytes.
class Gathered {
public:
    explicit Gathered(std::string& out) : out_(out) {}
    Gathered(const Gathered&) = delete;
    Gathered& operator=(const Gathered&) = delete;
    ~Gathered() { flush(); }

    void add(char byte) {
        if (length_ == bytes_.size()) flush();
        bytes_[length_++] = byte;
    }
    void add(std::string_view text) {
        if (text.size() > bytes_.size() - length_) flush();
        if (text.size() > bytes_.size()) {
            out_ += text;
            return;
        }
        std::copy(text.begin(), text.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(length_));
        length_ += text.size();
    }
    // Room for `size` bytes (at most a row of glyphs) written at the result, then kept up to `end` by keep().
    char* room(size_t size) {
        if (bytes_.size() - length_ < size) flush();
        return bytes_.data() + length_;
    }
    void keep(const char* end) { length_ = static_cast<size_t>(end - bytes_.data()); }
    Gathered& operator+=(std::string_view text) {
        add(text);
        return *this;
    }
    Gathered& operator+=(char byte) {
        add(byte);
        return *this;
    }
    void number(int n) {
        char digits[12];
        const char* first = digits_before(std::end(digits), n);
        add(std::string_view(first, static_cast<size_t>(std::end(digits) - first)));
    }
    void flush() {
        if (length_ == 0) return;
        out_.append(bytes_.data(), length_);
        length_ = 0;
    }

private:
    std::string& out_;
    std::array<char, 2048> bytes_;  // most frames whole, a row of glyphs at least
    size_t length_ = 0;
};

namespace {

void append_number(Gathered& out, int n) { out.number(n); }

void append_cup(Gathered& out, int row, int column) {
    out += "\x1b[";
    append_number(out, row + 1);
    if (column != 0) {
        out += ';';
        append_number(out, column + 1);
    }
    out += 'H';
}

// A relative move: Esc [ n, then the final byte; n is left out where it is 1.
void append_relative(Gathered& out, int n, char final_byte) {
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

// The bytes of a cursor move: counted only, while the cheapest way is looked for, or gathered.
template <bool sends>
class MoveBytes {
public:
    MoveBytes() = default;
    explicit MoveBytes(Gathered* out) : out_(out) {}
    void add(std::string_view text) {
        count_ += text.size();
        if constexpr (sends) out_->add(text);
    }
    void add(char byte) {
        ++count_;
        if constexpr (sends) out_->add(byte);
    }
    void number(int n) {
        count_ += static_cast<size_t>(digit_count(n));
        if constexpr (sends) out_->number(n);
    }
    // Esc [ n, then the final byte; n is left out where it is 1.
    void relative(int n, char final_byte) {
        add("\x1b[");
        if (n > 1) number(n);
        add(final_byte);
    }
    void address(int row, int column) {
        add("\x1b[");
        number(row + 1);
        if (column != 0) {
            add(';');
            number(column + 1);
        }
        add('H');
    }
    size_t count() const { return count_; }

private:
    Gathered* out_ = nullptr;
    size_t count_ = 0;
};
using MoveCount = MoveBytes<false>;
using MoveSent = MoveBytes<true>;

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

// SGR parameters are gathered where they go: a change of pen costs no temporary strings.
void add_mono_sgr(Gathered& out, int look) {
    out.add('0');
    if (look & mono_bold) out.add(";1");
    if (look & mono_underline) out.add(";4");
    if (look & mono_reverse) out.add(";7");
    if (look & mono_blink) out.add(";5");
}

// The foreground: 16 colours where the terminal has them, else the plain colour, bold for the bright ones.
void add_foreground_sgr(Gathered& out, uint8_t attribute, bool bright_colours) {
    const uint8_t ansi = ansi_colour(attribute & 0x0F);
    if (ansi < 8) {
        out.number(30 + ansi);
    } else if (bright_colours) {
        out.number(90 + ansi - 8);
    } else {
        out.add("1;");
        out.number(30 + ansi - 8);
    }
}

void add_foreground_change_sgr(Gathered& out, uint8_t from, uint8_t to, bool bright_colours) {
    if (bright_colours) return add_foreground_sgr(out, to, true);
    if ((from & 0x08) != (to & 0x08)) out.add(to & 0x08 ? "1;" : "22;");
    out.number(30 + (ansi_colour(to & 0x0F) & 7));
}

void add_background_sgr(Gathered& out, uint8_t attribute) { out.number(40 + ansi_colour(attribute >> 4 & 7)); }

void add_full_colour_sgr(Gathered& out, uint8_t attribute, bool bright_colours) {
    out.add("0;");
    add_foreground_sgr(out, attribute, bright_colours);
    out.add(';');
    add_background_sgr(out, attribute);
    if (attribute & 0x80) out.add(";5");
}

// The changes from one colour attribute to another, as SGR parameters: only what differs.
void add_colour_change_sgr(Gathered& out, uint8_t from, uint8_t to, bool bright_colours) {
    bool first = true;
    const auto separate = [&] {
        if (!first) out.add(';');
        first = false;
    };
    if ((from & 0x0F) != (to & 0x0F)) {
        separate();
        add_foreground_change_sgr(out, from, to, bright_colours);
    }
    if ((from & 0x70) != (to & 0x70)) {
        separate();
        add_background_sgr(out, to);
    }
    if ((from & 0x80) != (to & 0x80)) {
        separate();
        out.add(to & 0x80 ? "5" : "25");
    }
}

// The rows a list of scrolls touches.
RowSet rows_of(std::span<const WindowScroll> scrolls) {
    RowSet rows;
    for (const auto& scroll : scrolls) rows |= rows_between(scroll.window.top, scroll.window.bottom);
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

std::string colour_sgr(uint8_t attribute) {
    std::string parameters;
    {
        Gathered out(parameters);
        add_full_colour_sgr(out, attribute, true);
    }
    return parameters;
}

// Shortest first where two ways cost the same: rewriting shows nothing new, addressing always works.

TerminalScreen::TerminalScreen(TerminalAbilities abilities) : abilities_(std::move(abilities)) {
    shown_.cells.fill(0);
    for (int row = 0; row < screen_rows; ++row) shown_.places[row] = static_cast<uint8_t>(row);
    for (int attribute = 0; attribute < 256; ++attribute) {
        const auto a = static_cast<uint8_t>(attribute);
        looks_[a] = static_cast<uint8_t>(abilities_.style == AttributeStyle::colour ? a : mono_look(a));
    }
    if (!abilities_.utf8 && !abilities_.enter_acs.empty() && !abilities_.exit_acs.empty()) {
        const std::string& pairs = abilities_.acs_pairs;
        for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
            const auto name = static_cast<unsigned char>(pairs[i]);
            const auto drawn = static_cast<unsigned char>(pairs[i + 1]);
            if (name < alternate_byte_.size() && drawn > 0x20 && drawn < 0x7F) alternate_byte_[name] = pairs[i + 1];
        }
    }
    build_glyphs();
}

// Each CP437 byte as the terminal can draw it: its Unicode glyph under UTF-8; otherwise ASCII as itself, line
// and block drawing from the alternate character set where the terminal has the piece, else a stand-in.
void TerminalScreen::build_glyphs() {
    for (int byte = 0; byte < 256; ++byte) {
        const auto character = static_cast<uint8_t>(byte);
        Glyph& glyph = glyphs_[character];
        std::string drawn;
        const char name = alternate_names[character];
        glyph.alternate = !abilities_.utf8 && name != 0 && alternate_byte_[static_cast<unsigned char>(name)] != 0;
        if (character >= 0x20 && character < 0x7F) drawn = static_cast<char>(character);
        else if (abilities_.utf8) append_utf8(drawn, cp437_glyph(character));
        else if (glyph.alternate) drawn = alternate_byte_[static_cast<unsigned char>(name)];
        else drawn = ascii_stand_ins[character];
        glyph.length = static_cast<uint8_t>(std::min(drawn.size(), glyph.bytes.size()));
        std::copy_n(drawn.begin(), glyph.length, glyph.bytes.begin());
        alternate_glyphs_ = alternate_glyphs_ || glyph.alternate;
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
    shown_.unknown.set();
    shown_.region_top = shown_.region_bottom = unknown_region;
}

uint16_t TerminalScreen::cell_at(int index) const {
    return static_cast<uint16_t>(video_[2 * index] | video_[2 * index + 1] << 8);
}

// A cell of a known row as the terminal shows it.
uint16_t TerminalScreen::shown_cell(int row, int column) const {
    const uint8_t* cells = shown_row(row);
    return static_cast<uint16_t>(cells[2 * column] | cells[2 * column + 1] << 8);
}

// The first column of `row` in [from, to) whose cell differs from what the terminal shows, else `to`;
// eight cells compared at once.
int TerminalScreen::first_difference(int row, int from, int to) const {
    if (shown_.unknown[row]) return from;
    const uint8_t* now = video_ + row * row_bytes;
    const uint8_t* was = shown_row(row);
    int column = from;
    for (; column + 8 <= to; column += 8) {
        uint64_t now_cells[2], was_cells[2];
        std::memcpy(now_cells, now + 2 * column, sizeof now_cells);
        std::memcpy(was_cells, was + 2 * column, sizeof was_cells);
        if (((now_cells[0] ^ was_cells[0]) | (now_cells[1] ^ was_cells[1])) != 0) break;
    }
    for (; column < to; ++column)
        if (now[2 * column] != was[2 * column] || now[2 * column + 1] != was[2 * column + 1]) return column;
    return to;
}

// The terminal shows `cell` in columns [from, to) of `row`.
void TerminalScreen::show_blanks(int row, int from, int to, uint16_t cell) {
    uint8_t* cells = shown_row(row);
    for (int column = from; column < to; ++column) {
        cells[2 * column] = static_cast<uint8_t>(cell);
        cells[2 * column + 1] = static_cast<uint8_t>(cell >> 8);
    }
}

bool TerminalScreen::blank(uint16_t cell) const {
    const auto character = static_cast<uint8_t>(cell);
    if (abilities_.style == AttributeStyle::monochrome && (look_of(cell >> 8) & mono_invisible)) return true;
    return character == ' ' || character == 0;
}

// Whether a run of `cell` can be erased in place, which draws it.
bool TerminalScreen::erases_in_place(uint16_t cell) const {
    return abilities_.erase_characters && blank(cell) && erasable(static_cast<uint8_t>(cell >> 8));
}

// Whether erasing with the pen of `attribute` leaves what a blank of that attribute shows: the pen's
// background where the terminal erases in it, and only as far as the page; the default background for
// monochrome looks that show nothing on a blank.
bool TerminalScreen::erasable(uint8_t attribute) const {
    if (abilities_.style == AttributeStyle::monochrome)
        return (look_of(attribute) & (mono_underline | mono_reverse | mono_blink)) == 0;
    return abilities_.background_erase && page_width_ && attribute < 0x80;
}

// A change of pen goes out as the SGR sequence from the pen before to the new one, kept for the next time
// the same change is made: a step of the viewer makes the same few changes frame after frame.
void TerminalScreen::set_look(uint8_t attribute, Gathered& out) {
    const int look = look_of(attribute);
    if (look == shown_.look) return;
    PenChange& change =
        pen_changes_[(static_cast<unsigned>(shown_.look + 1) * 31 + static_cast<unsigned>(look)) % pen_changes_.size()];
    if (change.from != shown_.look || change.to != look) {
        std::string sequence;
        write_sgr(attribute, sequence);
        if (sequence.size() > change.bytes.size()) {
            out.add(sequence);
            shown_.look = look;
            return;
        }
        change.from = shown_.look;
        change.to = look;
        change.length = static_cast<uint8_t>(sequence.size());
        std::copy(sequence.begin(), sequence.end(), change.bytes.begin());
    }
    out.add(std::string_view(change.bytes.data(), change.length));
    shown_.look = look;
}

// The SGR sequence from the current pen to the look of `attribute`.
void TerminalScreen::write_sgr(uint8_t attribute, std::string& sequence) const {
    Gathered out(sequence);
    const bool bright = abilities_.colours >= 16;
    out.add("\x1b[");
    if (abilities_.style == AttributeStyle::monochrome) add_mono_sgr(out, look_of(attribute));
    else if (shown_.look == no_look) add_full_colour_sgr(out, attribute, bright);
    else add_colour_change_sgr(out, static_cast<uint8_t>(shown_.look), attribute, bright);
    out.add('m');
}

void TerminalScreen::leave_alternate_set(Gathered& out) {
    if (!shown_.alternate_set) return;
    out += abilities_.exit_acs;
    shown_.alternate_set = false;
}

// The end of the run of cells of `row` from `column` that differ from what the terminal shows, up to `to` or a
// blank where an erase in place would begin.
int TerminalScreen::run_end(int row, int column, int to, int& unerasable_before) const {
    const uint8_t* now = video_ + row * row_bytes;
    const uint8_t* was = shown_row(row);
    const bool known = !shown_.unknown[row];
    const bool mono = abilities_.style == AttributeStyle::monochrome;  // where any character may be blank
    int end = column + 1;
    for (; end < to; ++end) {
        if (known && now[2 * end] == was[2 * end] && now[2 * end + 1] == was[2 * end + 1]) {
            const int next = past_rewritten_gap(row, end, to);
            if (next == end) break;
            end = next;
        }
        const uint8_t character = now[2 * end];
        if ((character == ' ' || character == 0 || mono) && end >= unerasable_before &&
            erasable_run(row, end, to, unerasable_before) > 0)
            break;
    }
    return end;
}

// A run that meets cells the terminal shows already goes on past them where the cursor would be moved over
// them by sending them again, which costs least whenever it applies (see move_by_rewriting): up to 4 ASCII
// cells in the pen the run ends in, outside the alternate set. The result is the next cell that differs,
// or `gap` where the run ends.
int TerminalScreen::past_rewritten_gap(int row, int gap, int to) const {
    const uint8_t* now = video_ + row * row_bytes;
    const int pen = look_of(now[2 * gap - 1]);
    if (glyphs_[now[2 * gap - 2]].alternate ||
        (abilities_.style == AttributeStyle::monochrome && (pen & mono_invisible)))
        return gap;
    const uint8_t* was = shown_row(row);
    for (int column = gap; column < std::min(to, gap + 5); ++column) {
        if (now[2 * column] != was[2 * column] || now[2 * column + 1] != was[2 * column + 1]) return column;
        if (now[2 * column] < 0x20 || now[2 * column] >= 0x7F || look_of(now[2 * column + 1]) != pen) return gap;
    }
    return gap;
}

// Sends cells [from, to) of `row`, the cursor on the first: each run of one attribute in its pen.
void TerminalScreen::put_cells(int row, int from, int to, Gathered& out) {
    const uint8_t* now = video_ + row * row_bytes;
    for (int column = from, end; column < to; column = end) {
        const uint8_t attribute = now[2 * column + 1];
        for (end = column + 1; end < to && now[2 * end + 1] == attribute;) ++end;
        set_look(attribute, out);
        const bool invisible = abilities_.style == AttributeStyle::monochrome && (shown_.look & mono_invisible);
        put_glyphs(now, column, end, invisible, out);
    }
    std::copy(now + 2 * from, now + 2 * to, shown_row(row) + 2 * from);
    shown_.column += to - from;  // after the last column the terminal holds a pending wrap
}

// The glyphs of cells [from, to) of a row, gathered and appended together; a look that shows nothing shows
// blanks. The character set changes where a glyph needs the other one.
void TerminalScreen::put_glyphs(const uint8_t* cells, int from, int to, bool invisible, Gathered& out) {
    char* at = out.room(4 * static_cast<size_t>(to - from));
    if (!alternate_glyphs_ && !invisible) {  // most terminals: each glyph's bytes, one after another
        for (int column = from; column < to; ++column) {
            const Glyph& glyph = glyphs_[cells[2 * column]];
            std::memcpy(at, glyph.bytes.data(), glyph.bytes.size());
            at += glyph.length;
        }
        out.keep(at);
        return;
    }
    for (int column = from; column < to; ++column) {
        const Glyph& glyph = glyphs_[invisible ? ' ' : cells[2 * column]];
        if (glyph.alternate != shown_.alternate_set) {
            out.keep(at);
            out.add(glyph.alternate ? abilities_.enter_acs : abilities_.exit_acs);
            at = out.room(4 * static_cast<size_t>(to - column));
            shown_.alternate_set = glyph.alternate;
        }
        std::memcpy(at, glyph.bytes.data(), glyph.bytes.size());
        at += glyph.length;
    }
    out.keep(at);
}

template <class Bytes>
bool TerminalScreen::move_by_address(int row, int column, Bytes& out) const {
    out.address(terminal_row(row), column);
    return true;
}

template <class Bytes>
bool TerminalScreen::move_forward(int row, int column, Bytes& out) const {
    if (row != shown_.row || shown_.column >= pending_wrap || column <= shown_.column) return false;
    out.relative(column - shown_.column, 'C');
    return true;
}

// Where the cursor is after the page's last column was written: on a terminal of the page's width a pending
// wrap, shown on the last column; on a wider one the next column.
int TerminalScreen::shown_column_of(int column) const {
    return page_width_ ? std::min(column, screen_columns - 1) : column;
}

// Terminals disagree on where the cursor stands in the pending wrap: xterm and libvterm on the last column,
// tmux and screen one further. From there only a carriage return or an address lands in the same place.
bool TerminalScreen::wrap_pending() const { return page_width_ && shown_.column >= pending_wrap; }

template <class Bytes>
bool TerminalScreen::move_back(int row, int column, Bytes& out) const {
    if (row != shown_.row || wrap_pending() || column >= shown_column_of(shown_.column)) return false;
    if (shown_column_of(shown_.column) - column == 1) out.add('\b');
    else out.relative(shown_column_of(shown_.column) - column, 'D');
    return true;
}

// Carriage return, then up or down where the rows differ, then forward to the column.
template <class Bytes>
bool TerminalScreen::move_by_return(int row, int column, Bytes& out) const {
    if (shown_.row < 0) return false;
    if (row != shown_.row && !vertical_move_reaches(terminal_row(shown_.row), terminal_row(row))) return false;
    out.add('\r');
    if (row != shown_.row) out.relative(std::abs(row - shown_.row), row < shown_.row ? 'A' : 'B');
    if (column > 0) out.relative(column, 'C');
    return true;
}

template <class Bytes>
bool TerminalScreen::move_by_new_line(int row, int column, Bytes& out) const {
    if (shown_.row < 0 || row != shown_.row + 1 || !line_feed_stays_in_place(shown_.row)) return false;
    out.add(abilities_.new_line);
    if (column > 0) out.relative(column, 'C');
    return true;
}

template <class Bytes>
bool TerminalScreen::move_vertically(int row, int column, Bytes& out) const {
    if (shown_.row < 0 || row == shown_.row || wrap_pending() || column != shown_column_of(shown_.column)) return false;
    if (!vertical_move_reaches(terminal_row(shown_.row), terminal_row(row))) return false;
    out.relative(std::abs(row - shown_.row), row < shown_.row ? 'A' : 'B');
    return true;
}

// A few cells that already show right in the current pen, sent again, can be shorter than a move.
template <class Bytes>
bool TerminalScreen::move_by_rewriting(int row, int column, Bytes& out) const {
    if (row != shown_.row || shown_.column >= pending_wrap || column <= shown_.column || column - shown_.column > 4 ||
        shown_.alternate_set)
        return false;
    if (shown_.unknown[row]) return false;
    for (int c = shown_.column; c < column; ++c) {
        const int i = row * screen_columns + c;
        const uint16_t cell = cell_at(i);
        const auto character = static_cast<uint8_t>(cell);
        if (shown_cell(row, c) != cell || look_of(cell >> 8) != shown_.look || character < 0x20 || character >= 0x7F)
            return false;
        if (abilities_.style == AttributeStyle::monochrome && (shown_.look & mono_invisible)) return false;
    }
    for (int c = shown_.column; c < column; ++c) out.add(static_cast<char>(cell_at(row * screen_columns + c)));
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

// The ways of moving the cursor, shortest first where two cost the same: rewriting shows nothing new,
// addressing always works.
template <class Bytes>
bool TerminalScreen::move_by(Motion way, int row, int column, Bytes& out) const {
    switch (way) {
    case Motion::rewriting: return move_by_rewriting(row, column, out);
    case Motion::forward: return move_forward(row, column, out);
    case Motion::back: return move_back(row, column, out);
    case Motion::carriage_return: return move_by_return(row, column, out);
    case Motion::new_line: return move_by_new_line(row, column, out);
    case Motion::vertical: return move_vertically(row, column, out);
    case Motion::address: return move_by_address(row, column, out);
    }
    return false;
}

// The cheapest of the ways that apply, counted first, then sent.
void TerminalScreen::move_to(int row, int column, Gathered& out) {
    if (row == shown_.row && column == shown_.column) return;
    size_t count = 0;
    MoveSent sent(&out);
    (void)move_by(cheapest_motion(row, column, count), row, column, sent);
    shown_.row = row;
    shown_.column = column;
}

// The way that costs least, and its bytes in `count`: none where the cursor is there already. Each way is
// counted by a direct call, in the order of Motion, so that the counting compiles to plain arithmetic.
TerminalScreen::Motion TerminalScreen::cheapest_motion(int row, int column, size_t& count) const {
    Motion best = Motion::address;
    count = SIZE_MAX;
    if (row == shown_.row && column == shown_.column) {
        count = 0;
        return best;
    }
    MoveCount rewriting;
    if (move_by_rewriting(row, column, rewriting)) {  // at most 4 bytes, and first of the ways that tie
        count = rewriting.count();
        return Motion::rewriting;
    }
    const auto consider = [&](Motion way, bool applies, const MoveCount& counted) {
        if (applies && counted.count() < count) {
            best = way;
            count = counted.count();
        }
    };
    MoveCount forward, back, carriage_return, new_line, vertical, address;
    consider(Motion::forward, move_forward(row, column, forward), forward);
    consider(Motion::back, move_back(row, column, back), back);
    consider(Motion::carriage_return, move_by_return(row, column, carriage_return), carriage_return);
    consider(Motion::new_line, move_by_new_line(row, column, new_line), new_line);
    consider(Motion::vertical, move_vertically(row, column, vertical), vertical);
    consider(Motion::address, move_by_address(row, column, address), address);
    return best;
}

// The region stays set between scrolls of the same window, so that a run of one-line steps sends it once.
// Setting it homes the cursor.
void TerminalScreen::set_scroll_region(int top, int bottom, Gathered& out) {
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

void TerminalScreen::reset_scroll_region(Gathered& out) {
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
void TerminalScreen::clear(Gathered& out) {
    if (alternate_byte_ != decltype(alternate_byte_){}) out += abilities_.enable_acs + abilities_.exit_acs;
    shown_.alternate_set = false;
    shown_.look = no_look;
    shown_.unknown.set();
    const uint8_t fill = commonest_erasable_blank();
    const bool fills = abilities_.style == AttributeStyle::monochrome || page_size_;
    if (fills && erasable(fill)) {
        set_look(fill, out);  // from no pen: the parameters begin with a reset
        for (int row = first_row_; row < screen_rows; ++row) {
            show_blanks(row, 0, screen_columns, static_cast<uint16_t>(' ' | fill << 8));
            shown_.unknown.reset(row);
        }
    } else {
        out += "\x1b[0m";
    }
    set_scroll_region(text_top, text_bottom, out);
    out += "\x1b[2J";
    clear_first_ = false;
}

// Replays the whole-row scrolls as terminal scrolls; the result is the rows to compare besides the marked
// ones: the rows each scroll brought in, and every row of the scrolls' windows if one could not be replayed.
RowSet TerminalScreen::replay_scrolls(std::span<const WindowScroll> scrolls, Gathered& out) {
    RowSet compare;
    bool declined = false;
    for (const auto& scroll : scrolls)
        if (!replay(scroll, compare, out)) declined = true;
    if (declined) compare |= rows_of(scrolls);
    return compare;
}

bool TerminalScreen::replay(const WindowScroll& scroll, RowSet& compare, Gathered& out) {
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
    compare |= rows_between(first_new, first_new + scroll.count - 1);
    return true;
}

// A clear of whole rows as a scroll of the region by its height, which fills it with the pen's background.
bool TerminalScreen::clear_window(const WindowScroll& scroll, Gathered& out) {
    const ScreenWindow& w = scroll.window;
    const int top = std::max<int>(w.top, first_row_);
    if (w.left != 0 || w.right != screen_columns - 1 || w.bottom >= screen_rows || top > w.bottom ||
        !erasable(scroll.fill))
        return false;
    set_scroll_region(top, w.bottom, out);
    set_look(scroll.fill, out);
    append_relative(out, w.bottom - top + 1, 'S');
    for (int row = top; row <= w.bottom; ++row) {
        show_blanks(row, 0, screen_columns, static_cast<uint16_t>(' ' | scroll.fill << 8));
        shown_.unknown.reset(row);
    }
    return true;
}

// The terminal fills new lines with the pen's background across its whole width: the PC's blank where
// erasing gives it, else the terminal's own colours and the new lines are sent.
bool TerminalScreen::pen_for_scroll(uint8_t fill, Gathered& out) {
    if (erasable(fill)) {
        set_look(fill, out);
        return true;
    }
    if (shown_.look != no_look) out += "\x1b[0m";
    shown_.look = no_look;
    return false;
}

// One line: index at the region's bottom or reverse index at its top, where the new line is drawn next.
void TerminalScreen::send_scroll(const WindowScroll& scroll, int top, int bottom, Gathered& out) {
    if (scroll.count == 1) {
        move_to(scroll.up ? bottom : top, 0, out);
        // clang-format off
        out += scroll.up ? "\x1b" "D" : "\x1b" "M";
        // clang-format on
    } else {
        append_relative(out, scroll.count, scroll.up ? 'S' : 'T');
    }
}

// The shadow's rows move as the terminal's do, by their places only: the rows that scroll out come back as
// the new ones, which show the blank or are unknown.
void TerminalScreen::scroll_shadow(const WindowScroll& scroll, int top, int bottom, bool filled) {
    const int n = scroll.count;
    const int first_new = scroll.up ? bottom - n + 1 : top;
    uint8_t* places = shown_.places.data();
    std::rotate(places + top, scroll.up ? places + top + n : places + bottom + 1 - n, places + bottom + 1);
    const RowSet window = rows_between(top, bottom), brought_in = rows_between(first_new, first_new + n - 1);
    const RowSet moved_unknown = scroll.up ? shown_.unknown >> n : shown_.unknown << n;
    shown_.unknown = (shown_.unknown & ~window) | (moved_unknown & window & ~brought_in);
    if (!filled) shown_.unknown |= brought_in;
    else
        for (int row = first_new; row < first_new + n; ++row)
            show_blanks(row, 0, screen_columns, static_cast<uint16_t>(' ' | scroll.fill << 8));
}

// Top to bottom, except that a row whose changes begin in the current pen goes first: the bars after the
// text, say, rather than a change of pen for each. Rows without a change send nothing and are left out.
void TerminalScreen::encode_rows(RowSet rows, Gathered& out) {
    std::array<int, screen_rows> firsts, looks;
    uint32_t pending = 0;  // a bit per row still to send
    for (auto marked = static_cast<uint32_t>((rows & ~rows_between(0, first_row_ - 1)).to_ulong()); marked != 0;
         marked &= marked - 1) {
        const int row = std::countr_zero(marked);
        firsts[row] = first_difference(row, 0, screen_columns);
        if (firsts[row] == screen_columns) continue;
        looks[row] = look_of(video_[row * row_bytes + 2 * firsts[row] + 1]);
        pending |= 1U << row;
    }
    while (pending != 0) {
        int next = std::countr_zero(pending);
        for (uint32_t left = pending; left != 0; left &= left - 1)
            if (const int row = std::countr_zero(left); looks[row] == shown_.look) {
                next = row;
                break;
            }
        pending &= ~(1U << next);
        encode_row(next, firsts[next], out);
    }
}

// The first column of the run of equal blanks that ends the row, where an erase can draw them; else 80.
// Scanned from the row's end, eight cells at a time.
int TerminalScreen::erase_start(int row) const {
    const uint8_t* cells = video_ + row * row_bytes;
    const uint16_t last = cell_at(row * screen_columns + screen_columns - 1);
    if (abilities_.erase_line.empty() || !blank(last) || !erasable(static_cast<uint8_t>(last >> 8)))
        return screen_columns;
    const uint8_t four[8] = {cells[row_bytes - 2], cells[row_bytes - 1], cells[row_bytes - 2], cells[row_bytes - 1],
                             cells[row_bytes - 2], cells[row_bytes - 1], cells[row_bytes - 2], cells[row_bytes - 1]};
    uint64_t four_blanks, eight_cells[2];
    std::memcpy(&four_blanks, four, sizeof four_blanks);
    int column = screen_columns - 1;
    while (column >= 8) {
        std::memcpy(eight_cells, cells + 2 * (column - 8), sizeof eight_cells);
        if (((eight_cells[0] ^ four_blanks) | (eight_cells[1] ^ four_blanks)) != 0) break;
        column -= 8;
    }
    while (column > 0 && cell_at(row * screen_columns + column - 1) == last) --column;
    return column;
}

// The cells from `column` on that are the blank ending the row and differ from what the terminal shows, counted
// up to one more than erasing to the row's end costs: only cells that differ can be such blanks.
int TerminalScreen::blanks_to_send(int row, int column) const {
    const uint16_t blank_cell = cell_at(row * screen_columns + screen_columns - 1);
    const int erase_bytes = static_cast<int>(abilities_.erase_line.size());
    int count = 0;
    for (int c = first_difference(row, column, screen_columns); c < screen_columns && count <= erase_bytes;
         c = first_difference(row, c + 1, screen_columns))
        if (cell_at(row * screen_columns + c) == blank_cell) ++count;
    return count;
}

// Whether erasing from `column` to the row's end, in the blank that ends the row, saves sending more of
// those blanks than the erase costs.
bool TerminalScreen::worth_erasing(int row, int column) const {
    return blanks_to_send(row, column) > static_cast<int>(abilities_.erase_line.size());
}

// Sends the cells of `row` that differ, the first at `first`. The blanks that end it go as one erase where that
// is shorter; where the first cell that differs is such a blank, the erase comes first and the rest is drawn
// over it. The terminal then shows the whole row as it is.
void TerminalScreen::encode_row(int row, int first, Gathered& out) {
    const int base = row * screen_columns;
    const int tail = erase_start(row);
    if (tail < screen_columns && cell_at(base + first) == cell_at(base + screen_columns - 1) &&
        worth_erasing(row, first)) {
        erase_to_row_end(row, first, out);
        send_cells(row, first, screen_columns, out);
    } else {
        // Where the blanks that end the row all show already, the cells before them are all there is to send.
        const int tail_blanks = tail < screen_columns ? blanks_to_send(row, tail) : 0;
        const int erase_from = tail_blanks > static_cast<int>(abilities_.erase_line.size()) ? tail : screen_columns;
        send_cells(row, first, tail_blanks == 0 ? tail : erase_from, out);
        if (erase_from < screen_columns) erase_to_row_end(row, erase_from, out);
    }
    shown_.unknown.reset(row);
}

// Runs of cells that differ, each sent from one cursor move; runs of blanks erased in place where shorter.
// `unerasable_before` spares the blanks of a run found not worth erasing from being counted again.
void TerminalScreen::send_cells(int row, int from, int to, Gathered& out) {
    int unerasable_before = from;
    for (int column = first_difference(row, from, to); column < to; column = first_difference(row, column, to)) {
        if (column >= unerasable_before) {
            if (const int erased = erasable_run(row, column, to, unerasable_before)) {
                erase_run(row, column, erased, out);
                column += erased;
                continue;
            }
        }
        const int end = run_end(row, column, to, unerasable_before);
        move_to(row, column, out);
        put_cells(row, column, end, out);
        column = end;
    }
}

// The length of the run of equal blanks at `column` when erasing it in place is shorter than sending its cells
// that differ and moving on; else 0, and the run is not looked at again.
int TerminalScreen::erasable_run(int row, int column, int end, int& unerasable_before) const {
    const int base = row * screen_columns;
    const uint16_t first = cell_at(base + column);
    if (!erases_in_place(first)) return 0;
    const bool known = !shown_.unknown[row];
    int length = 0, differing = 0;
    for (; column + length < end && cell_at(base + column + length) == first; ++length)
        if (!known || shown_cell(row, column + length) != first) ++differing;
    constexpr int erase_and_move_bytes = 10;  // Esc [ n X, then Esc [ n C past the run
    if (differing > erase_and_move_bytes) return length;
    unerasable_before = column + length;
    return 0;
}

void TerminalScreen::erase_run(int row, int column, int length, Gathered& out) {
    const uint16_t blank_cell = cell_at(row * screen_columns + column);
    move_to(row, column, out);
    set_look(static_cast<uint8_t>(blank_cell >> 8), out);
    append_relative(out, length, 'X');
    show_blanks(row, column, column + length, blank_cell);
}

void TerminalScreen::erase_to_row_end(int row, int column, Gathered& out) {
    const uint16_t blank_cell = cell_at(row * screen_columns + screen_columns - 1);
    move_to(row, column, out);
    set_look(static_cast<uint8_t>(blank_cell >> 8), out);
    out += abilities_.erase_line;
    show_blanks(row, column, screen_columns, blank_cell);
    if (column == 0) shown_.unknown.reset(row);
}

// The cursor where the PC has it. Where the frame began with it there, saving it before and restoring it
// after can be shorter than moving back, and brings the pen back too. A cursor left in the pending wrap is
// moved onto the last column, so that the frames after can move from it as they move from any other.
std::string TerminalScreen::finish(std::string body, CursorPosition cursor, Cursor start) {
    const int row = std::clamp<int>(cursor.row, first_row_, screen_rows - 1);
    const int column = std::min<int>(cursor.column, screen_columns - 1);
    const auto there = [&](int at_row, int at_column) {
        const bool wrapping = page_width_ && at_column >= pending_wrap;
        return at_row == row && at_row >= 0 && !wrapping && at_column == column;
    };
    const bool moves = !there(shown_.row, shown_.column);
    size_t move_bytes = 0;
    if (moves) (void)cheapest_motion(row, column, move_bytes);
    const std::string& save = abilities_.cursor_save;
    const std::string& restore = abilities_.cursor_restore;
    if (there(start.row, start.column) && !body.empty() && !save.empty() && !restore.empty() &&
        save.size() + restore.size() < move_bytes) {
        shown_.row = start.row;
        shown_.column = start.column;
        shown_.look = start.look;
        body.insert(0, save);
        return body += restore;
    }
    if (moves) {
        Gathered out(body);
        move_to(row, column, out);
    }
    return body;
}

// The frame's bytes after any clear: the scrolls replayed (window clears too, with `replay_clears`), the
// rows in `compare` sent where they differ, the cursor placed.
std::string TerminalScreen::encode(std::span<const WindowScroll> scrolls, RowSet compare, bool replay_clears,
                                   CursorPosition cursor) {
    const Cursor start{shown_.row, shown_.column, shown_.look};
    replay_clears_ = replay_clears;
    std::string body;
    body.reserve(256);  // a step's frame, and room for saving and restoring the cursor around it
    {
        Gathered out(body);
        if (!scrolls.empty()) {
            // Rows no scroll touches go first, while the pen may still be in their colours.
            const RowSet untouched = compare & ~rows_of(scrolls);
            encode_rows(untouched, out);
            compare = (compare & ~untouched) | replay_scrolls(scrolls, out);
        }
        encode_rows(compare, out);
        leave_alternate_set(out);
    }
    return finish(std::move(body), cursor, start);
}

std::string TerminalScreen::frame(VideoMemory video, CursorPosition cursor, std::span<const WindowScroll> scrolls,
                                  RowSet changed) {
    video_ = video.data();
    std::string out;
    if (clear_first_) {
        {
            Gathered cleared(out);
            clear(cleared);
        }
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

std::string TerminalScreen::note(CursorPosition at, std::string_view text) {
    if (at.row < first_row_ || at.column >= screen_columns || shown_.unknown[at.row]) return {};
    std::string bytes;
    Gathered out(bytes);
    const uint8_t* cells = shown_row(at.row);
    move_to(at.row, at.column, out);
    set_look(at.column > 0 ? cells[2 * at.column - 1] : cells[1], out);
    leave_alternate_set(out);
    out += text.substr(0, static_cast<size_t>(screen_columns - at.column));
    shown_.unknown.set(at.row);
    shown_.row = shown_.column = -1;  // wherever the text ended, the next move addresses the cursor
    out.flush();
    return bytes;
}

std::string TerminalScreen::hand_over() {
    std::string bytes;
    Gathered out(bytes);
    const int row = shown_.row, column = shown_column_of(shown_.column);
    leave_alternate_set(out);
    reset_scroll_region(out);  // which homes the cursor
    out += "\x1b[0m";
    if (row >= 0) append_cup(out, terminal_row(row), std::min(column, screen_columns - 1));
    invalidate();
    shown_.look = no_look;
    shown_.row = shown_.column = -1;
    out.flush();
    return bytes;
}

std::string TerminalScreen::restore(int terminal_rows) {
    std::string bytes;
    Gathered out(bytes);
    leave_alternate_set(out);
    reset_scroll_region(out);
    out += "\x1b[0m\x1b[?25h";
    const int prompt_row = std::min(screen_rows - first_row_, terminal_rows - 1);
    append_cup(out, prompt_row, 0);
    out += abilities_.erase_line.empty() ? std::string(screen_columns, ' ') + "\r" : abilities_.erase_line;
    shown_.look = no_look;
    shown_.row = shown_.column = -1;
    out.flush();
    return bytes;
}

}  // namespace selfdoc
