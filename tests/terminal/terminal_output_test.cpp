// Terminal output: every frame brings a real terminal emulator to the PC's screen, and a scroll costs little.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "front/terminal/terminal_output.h"
#include "support/document.h"
#include "support/quiet_pc.h"
#include "support/vterm_screen.h"

namespace selfdoc {
namespace {

using Video = std::array<uint8_t, video_buffer_bytes>;

Video filled(uint8_t character, uint8_t attribute) {
    Video v;
    for (size_t i = 0; i < v.size(); i += 2) {
        v[i] = character;
        v[i + 1] = attribute;
    }
    return v;
}

void put_text(Video& v, int row, int column, std::string_view text, uint8_t attribute) {
    for (char c : text) {
        v[(row * 80 + column) * 2] = static_cast<uint8_t>(c);
        v[(row * 80 + column++) * 2 + 1] = attribute;
    }
}

// Scrolls the PC window as the BIOS does, blank lines in `fill`.
void scroll_video(Video& v, const WindowScroll& s) {
    const auto& w = s.window;
    const int height = w.bottom - w.top + 1;
    for (int k = 0; k < height; ++k) {
        const int r = s.up ? w.top + k : w.bottom - k;
        const int from = s.up ? r + s.count : r - s.count;
        for (int c = w.left; c <= w.right; ++c) {
            const bool blank = s.count == 0 || (s.up ? from > w.bottom : from < w.top);
            v[(r * 80 + c) * 2] = blank ? ' ' : v[(from * 80 + c) * 2];
            v[(r * 80 + c) * 2 + 1] = blank ? s.fill : v[(from * 80 + c) * 2 + 1];
        }
    }
}

// The terminal shows PC rows `first_row` to 24 from its first row on, and the cursor where the PC has it.
void expect_terminal_shows(const test::VtermScreen& term, const Video& v, CursorPosition cursor, int first_row = 0) {
    int wrong = 0;
    for (int r = first_row; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
            const auto want = test::expected_colour_cell(v[(r * 80 + c) * 2], v[(r * 80 + c) * 2 + 1]);
            const auto got = term.cell(r - first_row, c);
            if (got.glyph != want.glyph || got.foreground != want.foreground || got.background != want.background ||
                got.blink != want.blink) {
                if (++wrong < 5) {
                    ADD_FAILURE() << "cell " << r << "," << c << ": glyph " << uint32_t(got.glyph) << " fg "
                                  << got.foreground << " bg " << got.background << ", wanted glyph "
                                  << uint32_t(want.glyph) << " fg " << want.foreground << " bg " << want.background;
                }
            }
        }
    EXPECT_EQ(wrong, 0);
    const int cursor_row = std::max<int>(cursor.row, first_row) - first_row;
    EXPECT_EQ(term.cursor(), (CursorPosition{static_cast<uint8_t>(cursor_row), cursor.column}));
}

TEST(TerminalOutput, PcColoursMapToAnsiOrder) {
    const uint8_t ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (uint8_t pc = 0; pc < 16; ++pc) EXPECT_EQ(ansi_colour(pc), ansi[pc]) << int(pc);
}

TEST(TerminalOutput, EveryByteAndAttributeShowsAsThePcShowsIt) {
    Video v;
    for (int i = 0; i < 2000; ++i) {
        v[2 * i] = static_cast<uint8_t>(i);          // every byte, control bytes and escape included
        v[2 * i + 1] = static_cast<uint8_t>(i * 7);  // every attribute, blink included
    }
    TerminalScreen screen(AttributeStyle::colour, true);
    test::VtermScreen term(25, 80);
    const std::string bytes = screen.frame(v, {3, 4}, {});
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == '\x1b') {  // only our own sequences: CSI, next line, cursor save and restore
            EXPECT_NE(std::string_view("[E78").find(bytes[i + 1]), std::string_view::npos)
                << "a raw escape at byte " << i;
        }
    }
    term.feed(bytes);
    expect_terminal_shows(term, v, {3, 4});
}

// Cells outside the 80x25 page keep the terminal's own colours.
void expect_nothing_beyond_the_page(const test::VtermScreen& term, int rows, int columns) {
    for (int r = 0; r < rows; ++r)
        for (int c = r < 25 ? 80 : 0; c < columns; ++c) {
            const auto cell = term.cell(r, c);
            if (cell.background != -1 || cell.glyph != U' ') {
                ADD_FAILURE() << "cell " << r << "," << c << " beyond the page was touched";
                return;
            }
        }
}

TEST(TerminalOutput, RandomFramesAndScrollsKeepTheTerminalEqualToTheScreen) {
    struct Setup {
        bool background_erase;
        int rows, columns;
    };
    for (const Setup setup : {Setup{true, 25, 80}, Setup{false, 25, 80}, Setup{true, 30, 100}, Setup{true, 24, 80},
                              Setup{false, 24, 100}}) {
        const int first_row = setup.rows == 24 ? 1 : 0;
        SCOPED_TRACE(::testing::Message() << setup.rows << "x" << setup.columns << " bce " << setup.background_erase);
        std::mt19937 random(7);
        TerminalScreen screen(AttributeStyle::colour, setup.background_erase);
        screen.resize(setup.rows, setup.columns);
        test::VtermScreen term(setup.rows, setup.columns);
        Video v = filled(' ', 0x07);
        for (int step = 0; step < 60; ++step) {
            std::vector<WindowScroll> scrolls;
            for (int k = static_cast<int>(random() % 3); k > 0; --k) {
                WindowScroll s;
                s.up = random() % 2;
                s.count = static_cast<uint8_t>(random() % 4);
                s.window = {static_cast<uint8_t>(random() % 3), static_cast<uint8_t>(random() % 2 ? 0 : 5),
                            static_cast<uint8_t>(22 + random() % 3), 79};
                s.fill = static_cast<uint8_t>(random());
                scroll_video(v, s);
                scrolls.push_back(s);
            }
            for (int k = static_cast<int>(random() % 40); k > 0; --k) {
                const int cell = static_cast<int>(random() % 2000);
                v[2 * cell] = static_cast<uint8_t>(random());
                v[2 * cell + 1] = static_cast<uint8_t>(random());
            }
            const CursorPosition cursor{static_cast<uint8_t>(random() % 25), static_cast<uint8_t>(random() % 80)};
            term.feed(screen.frame(v, cursor, scrolls));
            expect_terminal_shows(term, v, cursor, first_row);
            expect_nothing_beyond_the_page(term, setup.rows, setup.columns);
            if (HasFailure()) return;
        }
    }
}

TEST(TerminalOutput, InvalidateRepaintsAfterTheTerminalWasScribbledOn) {
    TerminalScreen screen(AttributeStyle::colour, true);
    test::VtermScreen term(25, 80);
    Video v = filled('x', 0x1F);
    term.feed(screen.frame(v, {0, 0}, {}));
    term.feed("\x1b[0m\x1b[5;5Hhello from a command\r\n$ ");
    EXPECT_EQ(screen.frame(v, {0, 0}, {}), "") << "nothing changed as far as the shadow knows";
    screen.invalidate();
    term.feed(screen.frame(v, {0, 0}, {}));
    expect_terminal_shows(term, v, {0, 0});
}

TEST(TerminalOutput, UnchangedCellsAndColoursAreNotSentAgain) {
    TerminalScreen screen(AttributeStyle::colour, true);
    Video v = filled(' ', 0x1F);
    (void)screen.frame(v, {24, 79}, {});
    // The cursor goes back where it was by saving and restoring it, which brings back the pen too.
    put_text(v, 5, 10, "abc", 0x1F);
    // clang-format off
    EXPECT_EQ(screen.frame(v, {24, 79}, {}), "\x1b" "7\x1b[6;11Habc\x1b" "8");
    put_text(v, 5, 13, "d", 0x1E);  // only the foreground changes
    EXPECT_EQ(screen.frame(v, {24, 79}, {}), "\x1b" "7\x1b[6;14H\x1b[93md\x1b" "8");
    put_text(v, 5, 14, "e", 0x9F);  // only blink changes
    EXPECT_EQ(screen.frame(v, {24, 79}, {}), "\x1b" "7\x1b[6;15H\x1b[5me\x1b" "8");
    // clang-format on
    put_text(v, 5, 15, "f", 0x1F);  // the cursor ends elsewhere: moved there, the pen as the text left it
    EXPECT_EQ(screen.frame(v, {5, 25}, {}), "\x1b[6;16Hf\x1b[9C");
}

// A page of coloured text moved one line, as the viewer's Down arrow does: the scroll plus the new line.
TEST(TerminalOutput, OneLineScrollCostsTheNewLineAndAFewControlBytes) {
    TerminalScreen screen(AttributeStyle::colour, true);
    test::VtermScreen term(25, 80);
    Video v = filled(' ', 0x1F);
    const auto line = [](int k) { return "Line " + std::to_string(k) + " of a page with a red word in it"; };
    for (int r = 1; r <= 23; ++r) {
        put_text(v, r, 0, line(r), 0x1F);
        put_text(v, r, 30, "red", 0x1C);
    }
    term.feed(screen.frame(v, {24, 79}, {}));
    const WindowScroll step{{1, 0, 23, 79}, 1, true, 0x1F};
    scroll_video(v, step);
    put_text(v, 23, 0, line(24), 0x1F);
    put_text(v, 23, 30, "red", 0x1C);
    const std::string bytes = screen.frame(v, {24, 79}, std::span(&step, 1));
    term.feed(bytes);
    expect_terminal_shows(term, v, {24, 79});
    const size_t line_cells = line(24).size();
    const size_t colour_changes = 2 * 6;  // into red and back, a few bytes each
    EXPECT_LE(bytes.size(), line_cells + colour_changes + 30) << ::testing::PrintToString(bytes);
}

// A run of steps sets the scroll region once; leaving the terminal resets it, so that the shell scrolls whole.
TEST(TerminalOutput, ScrollRegionIsSetOnceForARunAndResetOnRestore) {
    TerminalScreen screen(AttributeStyle::colour, true);
    test::VtermScreen term(25, 80);
    Video v = filled(' ', 0x1F);
    const std::string first = screen.frame(v, {24, 79}, {});
    term.feed(first);
    EXPECT_NE(first.find("\x1b[2;24r"), std::string::npos) << "the first frame sets the text window's region";
    const WindowScroll step{{1, 0, 23, 79}, 1, true, 0x1F};
    std::vector<std::string> steps;
    for (int k = 0; k < 3; ++k) {
        scroll_video(v, step);
        put_text(v, 23, 0, "step " + std::to_string(k), 0x1F);
        steps.push_back(screen.frame(v, {24, 79}, std::span(&step, 1)));
        term.feed(steps.back());
        expect_terminal_shows(term, v, {24, 79});
    }
    for (const auto& bytes : steps) EXPECT_EQ(bytes.find('r'), std::string::npos) << ::testing::PrintToString(bytes);
    term.feed(screen.restore(25));
    term.feed("\r\nshell");
    EXPECT_EQ(term.cell(24, 0).glyph, U's') << "the line feed at the last row scrolled the whole screen";
    EXPECT_EQ(term.cell(22, 5).glyph, U'2') << "the page moved up by one row: row 22 holds the last step";
}

TEST(TerminalOutput, MonochromeShowsTheAdaptersLooks) {
    struct Case {
        uint8_t attribute;
        bool bold, underline, reverse, blink, invisible;
    };
    const Case cases[] = {
        {0x07, false, false, false, false, false}, {0x0F, true, false, false, false, false},
        {0x70, false, false, true, false, false},  {0x01, false, true, false, false, false},
        {0x09, true, true, false, false, false},   {0x00, false, false, false, false, true},
        {0x87, false, false, false, true, false},  {0x1F, true, false, false, false, false},
    };
    Video v = filled('M', 0x07);
    for (size_t i = 0; i < std::size(cases); ++i) v[2 * i + 1] = cases[i].attribute;
    TerminalScreen screen(AttributeStyle::monochrome, true);
    test::VtermScreen term(25, 80);
    term.feed(screen.frame(v, {0, 0}, {}));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto cell = term.cell(0, static_cast<int>(i));
        SCOPED_TRACE(::testing::Message() << "attribute " << std::hex << int(cases[i].attribute));
        EXPECT_EQ(cell.bold, cases[i].bold);
        EXPECT_EQ(cell.underline, cases[i].underline);
        EXPECT_EQ(cell.reverse, cases[i].reverse);
        EXPECT_EQ(cell.blink, cases[i].blink);
        EXPECT_EQ(cell.glyph, cases[i].invisible ? U' ' : U'M');
        EXPECT_EQ(cell.foreground, -1);
        EXPECT_EQ(cell.background, -1);
    }
}

TEST(TerminalOutput, RestoreResetsThePenAndLeavesTheCursorBelowThePage) {
    TerminalScreen screen(AttributeStyle::colour, true);
    test::VtermScreen term(30, 80);
    term.feed(screen.frame(filled('z', 0x4E), {3, 3}, {}));
    term.feed(screen.restore(30));
    EXPECT_EQ(term.cursor(), (CursorPosition{25, 0}));
    term.feed("q");
    EXPECT_EQ(term.cell(25, 0).background, -1);
    EXPECT_EQ(term.cell(24, 0).glyph, U'z') << "the last page stays";
    EXPECT_TRUE(term.cursor_visible());
}

// The rows the virtual PC marks are all a frame needs to compare: BIOS writes, teletype, scrolls of every
// shape and direct stores, in random runs, keep the terminal equal to video memory.
TEST(TerminalOutput, RowsTheVirtualPcMarksAreAllAFrameCompares) {
    struct Setup {
        int rows, columns;
    };
    for (const Setup setup : {Setup{25, 80}, Setup{24, 80}, Setup{30, 100}}) {
        SCOPED_TRACE(::testing::Message() << setup.rows << "x" << setup.columns);
        const auto document = test::make_document("x\n", "T");
        test::QuietClient client;
        VirtualPc pc(*document, client, {});
        std::mt19937 random(11);
        TerminalScreen screen(AttributeStyle::colour, true);
        screen.resize(setup.rows, setup.columns);
        test::VtermScreen term(setup.rows, setup.columns);
        const auto any = [&](int n) { return static_cast<uint8_t>(random() % n); };
        for (int step = 0; step < 80; ++step) {
            for (int k = any(4); k >= 0; --k) {
                // clang-format off
                switch (any(5)) {
                case 0: pc.set_cursor(any(25), any(80)); pc.write_char_attr(any(255), any(255), 1 + any(120)); break;
                case 1: for (int t = any(30); t > 0; --t) pc.write_teletype(any(3) == 0 ? '\n' : 'a' + any(26)); break;
                case 2: {
                    const uint8_t top = any(25);
                    const ScreenWindow w{top, any(2) ? uint8_t{0} : any(80), static_cast<uint8_t>(top + any(25 - top)),
                                         any(2) ? uint8_t{79} : any(80)};
                    if (any(2)) pc.scroll_window_up(any(4), w, any(255));
                    else pc.scroll_window_down(any(4), w, any(255));
                    break;
                }
                default: pc.store_video_word(0xB800, static_cast<uint16_t>(random() % 4000), static_cast<uint16_t>(random())); break;
                }
                // clang-format on
            }
            Video v;
            std::copy(pc.video().begin(), pc.video().end(), v.begin());
            const auto scrolls = pc.take_scrolls();
            term.feed(screen.frame(pc.video(), pc.cursor(), scrolls, pc.take_changed_rows()));
            expect_terminal_shows(term, v, pc.cursor(), screen.first_shown_row());
            if (HasFailure()) return;
        }
    }
}

TEST(TerminalOutput, AFrameComparesOnlyTheRowsItIsGiven) {
    TerminalScreen screen(AttributeStyle::colour, true);
    Video v = filled(' ', 0x07);
    (void)screen.frame(v, {0, 0}, {});
    put_text(v, 3, 0, "three", 0x07);
    put_text(v, 9, 0, "nine", 0x07);
    RowSet changed;
    changed.set(9);
    const std::string bytes = screen.frame(v, {0, 0}, {}, changed);
    EXPECT_NE(bytes.find("nine"), std::string::npos);
    EXPECT_EQ(bytes.find("three"), std::string::npos);
}

// The blanks that end a row go out as one erase, where the terminal erases in the pen's background and
// the erase stays on the page; the terminal shows the same cells either way.
TEST(TerminalOutput, BlanksThatEndARowAreErasedWhereThatShowsThem) {
    struct Case {
        const char* name;
        AttributeStyle style;
        bool background_erase;
        int columns;
        uint8_t blank;  // attribute of the blanks
        bool erased;
    };
    const Case cases[] = {
        {"colour with bce", AttributeStyle::colour, true, 80, 0x1F, true},
        {"colour without bce", AttributeStyle::colour, false, 80, 0x1F, false},
        {"colour, wider than the page", AttributeStyle::colour, true, 100, 0x1F, false},
        {"blinking blanks", AttributeStyle::colour, true, 80, 0x9F, false},
        {"monochrome, plain", AttributeStyle::monochrome, false, 100, 0x07, true},
        {"monochrome, reverse", AttributeStyle::monochrome, true, 80, 0x70, false},
        {"monochrome, underline", AttributeStyle::monochrome, true, 80, 0x01, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalScreen screen(c.style, c.background_erase);
        screen.resize(25, c.columns);
        test::VtermScreen term(25, c.columns);
        Video v = filled('#', c.blank);
        term.feed(screen.frame(v, {24, 79}, {}));
        for (int i = 80 * 5 + 10; i < 80 * 6; ++i) v[2 * i] = ' ';  // row 5 from column 10 on
        const std::string bytes = screen.frame(v, {24, 79}, {});
        term.feed(bytes);
        EXPECT_EQ(bytes.find("\x1b[K") != std::string::npos, c.erased) << ::testing::PrintToString(bytes);
        EXPECT_LT(bytes.size(), c.erased ? 30u : 90u);
        if (c.style == AttributeStyle::colour) expect_terminal_shows(term, v, {24, 79});
        for (int col = 10; col < 80; ++col) EXPECT_EQ(term.cell(5, col).glyph, U' ') << col;
        EXPECT_EQ(term.cell(5, 9).glyph, U'#');
    }
}

// After a full row the next row starts by the terminal's "next line" (NEL or CR LF), not by addressing.
TEST(TerminalOutput, ARowAfterAFullRowStartsOnTheNextLineWithoutAddressing) {
    // clang-format off
    for (const std::string next_line : {"\x1b" "E", "\r\n"}) {
        // clang-format on
        SCOPED_TRACE(::testing::PrintToString(next_line));
        TerminalAbilities abilities;
        abilities.cursor_addressing = abilities.utf8 = abilities.background_erase = true;
        abilities.colours = 16;
        abilities.style = AttributeStyle::colour;
        abilities.new_line = next_line;
        TerminalScreen screen(abilities);
        test::VtermScreen term(25, 80);
        Video v = filled(' ', 0x07);
        term.feed(screen.frame(v, {0, 0}, {}));
        put_text(v, 24, 0, "status", 0x70);  // the pen ends elsewhere, so the rows below need their own
        for (int r = 3; r <= 5; ++r) put_text(v, r, 0, std::string(80, static_cast<char>('a' + r)), 0x07);
        const std::string bytes = screen.frame(v, {0, 0}, {});
        term.feed(bytes);
        expect_terminal_shows(term, v, {0, 0});
        const std::string rows = std::string(80, 'd') + next_line + std::string(80, 'e') + next_line +
                                 std::string(80, 'f');
        EXPECT_NE(bytes.find(rows), std::string::npos) << ::testing::PrintToString(bytes);
    }
}

// The first cursor movement of a frame, past a cursor save and changes of pen; "glyph" where a glyph comes
// first.
std::string first_move(const std::string& bytes) {
    for (size_t at = 0; at < bytes.size();) {
        if (bytes[at] == '\r' || bytes[at] == '\b' || bytes[at] == '\n') return bytes.substr(at, 1);
        if (bytes[at] != '\x1b' || at + 1 == bytes.size()) return "glyph";
        if (bytes[at + 1] != '[') {
            if (bytes[at + 1] != '7') return bytes.substr(at, 2);
            at += 2;
            continue;
        }
        const size_t final = bytes.find_first_not_of("0123456789;", at + 2);
        if (final == std::string::npos) return bytes.substr(at);
        if (bytes[final] != 'm') return bytes.substr(at, final + 1 - at);
        at = final + 1;
    }
    return "";
}

// Terminals disagree on where the cursor stands once a row's last column is written: xterm and libvterm
// on that column, tmux and screen one further. So the move after it is a carriage return, a new line or
// an address, which land alike in both, never one counted from the column; and a frame that ends there
// moves the cursor onto the column, so that the next frame starts from where every terminal agrees.
TEST(TerminalOutput, NoMoveCountsFromAWrittenLastColumn) {
    struct Case {
        const char* name;
        int row, column;  // a cell the frame changes after a whole row
    };
    const Case cases[] = {{"down the last column", 11, 79}, {"the next row's start", 11, 0}, {"further on", 13, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalScreen screen(AttributeStyle::colour, true);
        test::VtermScreen term(25, 80);
        Video v = filled('.', 0x1F);
        term.feed(screen.frame(v, {0, 0}, {}));
        const std::string whole_row(80, 'x');
        put_text(v, 10, 0, whole_row, 0x1F);
        put_text(v, c.row, c.column, "Y", 0x1F);
        std::string bytes = screen.frame(v, {0, 0}, {});
        term.feed(bytes);
        expect_terminal_shows(term, v, {0, 0});
        const std::string move = first_move(bytes.substr(bytes.find(whole_row) + whole_row.size()));
        // clang-format off
        EXPECT_TRUE(move == "\r" || move == "\x1b" "E" || (move.size() > 2 && move.back() == 'H'))
            << ::testing::PrintToString(bytes);
        // clang-format on
        put_text(v, 10, 0, "z", 0x1F);  // the row's last cell last, where the cursor stays
        put_text(v, 10, 79, "z", 0x1F);
        bytes = screen.frame(v, {10, 79}, {});
        term.feed(bytes);
        expect_terminal_shows(term, v, {10, 79});
        EXPECT_EQ(bytes.substr(bytes.rfind('z') + 1), "\r\x1b[79C") << "onto the column it shows";
    }
}

// A one-line step as the viewer makes it: the text window scrolls, the new line comes in, one Row digit
// changes, the cursor rests at the status bar's end. The digit goes out while the pen is still in the
// bar's colours, and saving and restoring the cursor brings back both the place and the pen.
TEST(TerminalOutput, OneLineStepsCostTheNewLineAndAFewControlBytes) {
    struct Case {
        const char* name;
        bool up;
        size_t other_bytes;  // besides the new line's characters: the digit and the control bytes
    };
    for (const Case c : {Case{"down", true, 23}, Case{"up", false, 24}}) {
        SCOPED_TRACE(c.name);
        TerminalScreen screen(AttributeStyle::colour, true);
        test::VtermScreen term(25, 80);
        Video v = filled(' ', 0x1F);
        const std::string line = "L00042 quick brown fox jumps over the lazy dog 0042";
        for (int r = 1; r <= 23; ++r) put_text(v, r, 0, line, 0x1F);
        put_text(v, 0, 0, std::string(80, ' '), 0x70);
        put_text(v, 24, 0, std::string(62, ' ') + " Row=0004,Col=001 ", 0x70);
        term.feed(screen.frame(v, {24, 79}, {}));
        for (int step = 0; step < 3; ++step) {
            const WindowScroll scroll{{1, 0, 23, 79}, 1, c.up, 0x1F};
            scroll_video(v, scroll);
            put_text(v, c.up ? 23 : 1, 0, line, 0x1F);
            put_text(v, 24, 70, std::string(1, static_cast<char>('5' + step)), 0x70);
            const std::string bytes = screen.frame(v, {24, 79}, std::span(&scroll, 1));
            term.feed(bytes);
            expect_terminal_shows(term, v, {24, 79});
            EXPECT_LE(bytes.size(), line.size() + c.other_bytes) << ::testing::PrintToString(bytes);
        }
    }
}

TEST(TerminalOutput, TwentyFourRowsShowTheRowsBelowTheTitleBar) {
    TerminalScreen screen(AttributeStyle::colour, true);
    screen.resize(24, 80);
    EXPECT_EQ(screen.first_shown_row(), 1);
    test::VtermScreen term(24, 80);
    Video v = filled(' ', 0x1F);
    put_text(v, 0, 0, "TITLE BAR", 0x70);
    put_text(v, 1, 0, "first text row", 0x1F);
    put_text(v, 24, 0, "status bar", 0x70);
    const std::string bytes = screen.frame(v, {24, 79}, {});
    term.feed(bytes);
    expect_terminal_shows(term, v, {24, 79}, 1);
    EXPECT_EQ(bytes.find("TITLE"), std::string::npos);
    screen.resize(25, 80);  // growing by a row brings the title bar back, repainted in full
    test::VtermScreen tall(25, 80);
    tall.feed(screen.frame(v, {24, 79}, {}));
    expect_terminal_shows(tall, v, {24, 79});
}

// After the viewer the shell's prompt lands on the row below the page, or on the page's last row where
// the terminal has no row below it; that row is erased in the terminal's own colours, the rest stays.
TEST(TerminalOutput, RestoreLeavesThePromptsRowInTheTerminalsColours) {
    struct Case {
        int rows;
        int prompt_row;
    };
    for (const Case c : {Case{24, 23}, Case{25, 24}, Case{30, 25}}) {
        SCOPED_TRACE(c.rows);
        TerminalScreen screen(AttributeStyle::colour, true);
        screen.resize(c.rows, 80);
        test::VtermScreen term(c.rows, 80);
        term.feed(screen.frame(filled('z', 0x4E), {3, 3}, {}));
        term.feed(screen.restore(c.rows));
        EXPECT_EQ(term.cursor(), (CursorPosition{static_cast<uint8_t>(c.prompt_row), 0}));
        for (int col = 0; col < 80; ++col) {
            EXPECT_EQ(term.cell(c.prompt_row, col).background, -1) << col;
            EXPECT_EQ(term.cell(c.prompt_row, col).glyph, U' ') << col;
        }
        EXPECT_EQ(term.cell(c.prompt_row - 1, 0).glyph, U'z') << "the page above stays";
        EXPECT_NE(term.cell(c.prompt_row - 1, 0).background, -1);
    }
}

// A page drawn again after its window was cleared: where most of the old text must go, the window is
// cleared on the terminal too; where little changed, only the changes go.
TEST(TerminalOutput, ARedrawnWindowIsClearedOnTheTerminalOnlyWhereThatIsShorter) {
    struct Case {
        const char* name;
        std::string before, after;  // every text row's text
        bool cleared;
    };
    // clang-format off
    const Case cases[] = {
        {"sideways: every row changes", "L00001 quick brown fox jumps over the lazy dog 0001", "ox jumps over the lazy dog", true},
        {"a page on: a few digits change", "L00001 quick brown fox jumps over the lazy dog 0001",
         "L00024 quick brown fox jumps over the lazy dog 0024", false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalScreen screen(AttributeStyle::colour, true);
        test::VtermScreen term(25, 80);
        Video v = filled(' ', 0x1F);
        for (int r = 1; r <= 23; ++r) put_text(v, r, 0, c.before, 0x1F);
        term.feed(screen.frame(v, {24, 79}, {}));
        const WindowScroll clear{{1, 0, 23, 79}, 0, false, 0x1F};
        scroll_video(v, clear);
        for (int r = 1; r <= 23; ++r) put_text(v, r, 0, c.after, 0x1F);
        const std::string bytes = screen.frame(v, {24, 79}, std::span(&clear, 1));
        term.feed(bytes);
        expect_terminal_shows(term, v, {24, 79});
        EXPECT_EQ(bytes.find("\x1b[23S") != std::string::npos, c.cleared) << ::testing::PrintToString(bytes);
    }
}

// A command gets the terminal as the shell would: its output at the bottom scrolls the whole screen, in the
// terminal's own colours, from where the cursor was; the next frame repaints everything.
TEST(TerminalOutput, HandOverLeavesTheWholeScreenToACommand) {
    TerminalScreen screen(AttributeStyle::colour, true);
    test::VtermScreen term(25, 80);
    Video v = filled('x', 0x1F);
    term.feed(screen.frame(v, {24, 5}, {}));  // the text window's region is set with the first frame
    term.feed(screen.hand_over());
    EXPECT_EQ(term.cursor(), (CursorPosition{24, 5}));
    term.feed("\r\nout");
    EXPECT_EQ(term.cell(24, 0).glyph, U'o');
    EXPECT_EQ(term.cell(24, 0).background, -1);
    EXPECT_EQ(term.cell(0, 0).glyph, U'x') << "row 1 moved up to row 0: the whole screen scrolled";
    term.feed(screen.frame(v, {24, 5}, {}));
    expect_terminal_shows(term, v, {24, 5});
}

// The first page: the text rows go first in the pen the clear left, then both bars in theirs, so the pen
// changes once.
TEST(TerminalOutput, RowsWhoseChangesBeginInTheCurrentPenGoFirst) {
    TerminalScreen screen(AttributeStyle::colour, true);
    test::VtermScreen term(25, 80);
    Video v = filled(' ', 0x1F);
    put_text(v, 0, 30, "TITLE", 0x70);
    for (int r = 1; r <= 23; ++r) put_text(v, r, 0, "text " + std::to_string(r), 0x1F);
    put_text(v, 24, 0, std::string(80, '='), 0x70);
    const std::string bytes = screen.frame(v, {24, 79}, {});
    term.feed(bytes);
    expect_terminal_shows(term, v, {24, 79});
    size_t pens = 0;
    for (size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1))
        if (bytes[bytes.find_first_not_of("0123456789;", at + 2)] == 'm') ++pens;
    EXPECT_EQ(pens, 2u) << ::testing::PrintToString(bytes);
    EXPECT_LT(bytes.find("text 23"), bytes.find("TITLE"));
}

// Runs of changed cells: a few unchanged cells between two changes are sent again where that is the
// cheapest move and the pen shows them as they are, and a run may change its pen at the last column.
TEST(TerminalOutput, ARunGoesOverAFewUnchangedCellsOnlyInItsOwnPen) {
    struct Case {
        const char* name;
        std::string_view before, after;  // row 5 from column 70, in 0x07; '_' a blank and '#' a 'j' in 0x1E
        const char* sent;                // in the second frame's bytes
        const char* not_sent;            // not in them, or "" for no such check
    };
    const Case cases[] = {
        {"one blank between", "ab cd", "AB CD", "AB CD", ""},
        {"four cells between", "ab    cd", "AB    CD", "AB    CD", ""},
        {"five cells between are moved over", "ab     cd", "AB     CD", "AB\x1b[5CCD", ""},
        {"a blank in another pen is moved over", "ab_cd", "AB_CD", "AB\x1b[CCD", ""},
        {"a pen change at the last column", "abcdefghij", "ABCDEFGHI#", "ABCDEFGHI", ""},
    };
    const auto put_marked = [](Video& v, std::string_view text) {
        for (size_t i = 0; i < text.size(); ++i) {
            const bool marked = text[i] == '_' || text[i] == '#';
            const int cell = 5 * 80 + 70 + static_cast<int>(i);
            v[2 * cell] = static_cast<uint8_t>(text[i] == '_' ? ' ' : text[i] == '#' ? 'j' : text[i]);
            v[2 * cell + 1] = marked ? 0x1E : 0x07;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalScreen screen(AttributeStyle::colour, true);
        test::VtermScreen term(25, 80);
        Video v = filled(' ', 0x07);
        put_marked(v, c.before);
        put_text(v, 6, 0, "next row", 0x07);
        term.feed(screen.frame(v, {0, 0}, {}));
        put_marked(v, c.after);
        put_text(v, 6, 0, "NEXT", 0x07);
        const std::string bytes = screen.frame(v, {6, 4}, {});
        term.feed(bytes);
        expect_terminal_shows(term, v, {6, 4});
        EXPECT_NE(bytes.find(c.sent), std::string::npos) << ::testing::PrintToString(bytes);
        if (*c.not_sent != '\0') {
            EXPECT_EQ(bytes.find(c.not_sent), std::string::npos) << ::testing::PrintToString(bytes);
        }
    }
}
}  // namespace
}  // namespace selfdoc
