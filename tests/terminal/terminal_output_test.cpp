// Terminal output: every frame brings a real terminal emulator to the PC's screen, and a scroll costs little.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "front/terminal_output.h"
#include "vterm_screen.h"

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

void expect_terminal_shows(const test::VtermScreen& term, const Video& v, CursorPosition cursor) {
    int wrong = 0;
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
            const auto want = test::expected_colour_cell(v[(r * 80 + c) * 2], v[(r * 80 + c) * 2 + 1]);
            const auto got = term.cell(r, c);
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
    EXPECT_EQ(term.cursor(), cursor);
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
        if (bytes[i] == '\x1b') {
            EXPECT_EQ(bytes[i + 1], '[') << "a raw escape at byte " << i;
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
    for (const Setup setup : {Setup{true, 25, 80}, Setup{false, 25, 80}, Setup{true, 30, 100}}) {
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
            expect_terminal_shows(term, v, cursor);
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
    EXPECT_EQ(screen.frame(v, {24, 79}, {}), "\x1b" "7\x1b[6;11Habc\x1b" "8");
    put_text(v, 5, 13, "d", 0x1E);  // only the foreground changes
    EXPECT_EQ(screen.frame(v, {24, 79}, {}), "\x1b" "7\x1b[6;14H\x1b[93md\x1b" "8");
    put_text(v, 5, 14, "e", 0x9F);  // only blink changes
    EXPECT_EQ(screen.frame(v, {24, 79}, {}), "\x1b" "7\x1b[6;15H\x1b[5me\x1b" "8");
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

}  // namespace
}  // namespace selfdoc
