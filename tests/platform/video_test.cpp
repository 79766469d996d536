// BIOS video of the virtual PC: teletype, window scrolls, character writes, direct stores and the CRT port.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/forwarding_pc.h"
#include "platform/test_client.h"

namespace selfdoc {
namespace {

using test::PcFixture;

// Fills the screen with "row letter" characters in attribute 1Eh, so moves and fills show.
void paint(VirtualPc& pc) {
    for (uint8_t row = 0; row < 25; ++row) {
        pc.set_cursor(row, 0);
        pc.write_char_attr(static_cast<uint8_t>('A' + row), 0x1E, 80);
    }
}

TEST(Screen, StartsAsAfterAModeSetSpacesIn07h) {
    auto f = std::make_unique<PcFixture>();
    for (size_t i = 0; i < video_buffer_bytes; i += 2) {
        ASSERT_EQ(f->pc.video()[i], ' ') << "cell " << i / 2;
        ASSERT_EQ(f->pc.video()[i + 1], 0x07) << "cell " << i / 2;
    }
}

struct TeletypeCase {
    const char* name;
    CursorPosition start;
    std::string bytes;
    CursorPosition cursor;  // after the bytes
    int row;                // the row to look at, from column 0
    std::string shown;      // its first characters afterwards
    uint32_t bells;
};

class Teletype : public testing::TestWithParam<TeletypeCase> {};

TEST_P(Teletype, MovesTheCursorAndWritesCells) {
    const TeletypeCase& c = GetParam();
    auto f = std::make_unique<PcFixture>();
    paint(f->pc);
    f->pc.set_cursor(c.start.row, c.start.column);
    for (char b : c.bytes) f->pc.write_teletype(static_cast<uint8_t>(b));
    EXPECT_EQ(f->pc.cursor(), c.cursor);
    EXPECT_EQ(f->row_text(c.row, 0, static_cast<int>(c.shown.size())), c.shown);
    EXPECT_EQ(f->pc.bells(), c.bells);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, Teletype, testing::Values(
    TeletypeCase{"plain", {2, 0}, "xy", {2, 2}, 2, "xyCC", 0},
    TeletypeCase{"carriage_return", {2, 5}, "x\ry", {2, 1}, 2, "yCCCCx", 0},
    TeletypeCase{"line_feed_keeps_column", {2, 3}, "\nz", {3, 4}, 3, "DDDz", 0},
    TeletypeCase{"bell_writes_nothing", {2, 0}, "\a\a", {2, 0}, 2, "CC", 2},
    TeletypeCase{"backspace_stops_at_column_0", {2, 1}, "\b\b\bq", {2, 1}, 2, "qC", 0},
    TeletypeCase{"wrap_at_column_80", {4, 79}, "uv", {5, 1}, 5, "vF", 0},
    TeletypeCase{"bottom_line_feed_scrolls", {24, 0}, "\nw", {24, 1}, 23, "YYY", 0},
    TeletypeCase{"bottom_wrap_scrolls", {24, 79}, "st", {24, 1}, 24, "t ", 0}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(TeletypeScroll, NewRowTakesTheAttributeAtTheCursorAndOldRowsMoveUp) {
    auto f = std::make_unique<PcFixture>();
    paint(f->pc);
    f->pc.set_cursor(24, 10);
    f->pc.write_char_attr('Y', 0x4C, 1);  // the cell under the cursor
    f->pc.write_teletype('\n');
    EXPECT_EQ(f->row_text(0, 0, 3), "BBB");
    EXPECT_EQ(f->character(23, 10), 'Y');
    EXPECT_EQ(f->row_text(24), std::string(80, ' '));
    EXPECT_EQ(f->attribute(24, 0), 0x4C);
    EXPECT_EQ(f->attribute(24, 79), 0x4C);
    const auto scrolls = f->pc.take_scrolls();
    ASSERT_EQ(scrolls.size(), 1u);
    EXPECT_EQ(scrolls[0].count, 1);
    EXPECT_TRUE(scrolls[0].up);
    EXPECT_EQ(scrolls[0].window.top, 0);
    EXPECT_EQ(scrolls[0].window.bottom, 24);
}

TEST(TeletypeWrite, KeepsTheCellsAttribute) {
    auto f = std::make_unique<PcFixture>();
    paint(f->pc);
    f->pc.set_cursor(3, 3);
    f->pc.write_teletype('k');
    EXPECT_EQ(f->character(3, 3), 'k');
    EXPECT_EQ(f->attribute(3, 3), 0x1E);
}

struct ScrollCase {
    const char* name;
    bool up;
    uint8_t count;
    std::array<std::string, 5> rows;  // rows 1 to 5, columns 10 to 12 (the window is rows 2-4, columns 10-11)
};

class WindowScrolls : public testing::TestWithParam<ScrollCase> {};

TEST_P(WindowScrolls, MoveTheWindowOnlyAndFillWithTheAttribute) {
    const ScrollCase& c = GetParam();
    auto f = std::make_unique<PcFixture>();
    paint(f->pc);
    const ScreenWindow window{2, 10, 4, 11};
    if (c.up) f->pc.scroll_window_up(c.count, window, 0x35);
    else f->pc.scroll_window_down(c.count, window, 0x35);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(f->row_text(i + 1, 10, 3), c.rows[i]) << "row " << i + 1;
    for (int row = 2; row <= 4; ++row) {
        const bool blank = f->character(row, 10) == ' ';
        EXPECT_EQ(f->attribute(row, 10), blank ? 0x35 : 0x1E) << "row " << row;
    }
    const auto scrolls = f->pc.take_scrolls();
    ASSERT_EQ(scrolls.size(), 1u);
    EXPECT_EQ(scrolls[0].fill, 0x35);
    EXPECT_EQ(scrolls[0].up, c.up);
    EXPECT_TRUE(f->pc.take_scrolls().empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, WindowScrolls, testing::Values(
    ScrollCase{"up_one", true, 1, {"BBB", "DDC", "EED", "  E", "FFF"}},
    ScrollCase{"up_two", true, 2, {"BBB", "EEC", "  D", "  E", "FFF"}},
    ScrollCase{"down_one", false, 1, {"BBB", "  C", "CCD", "DDE", "FFF"}},
    ScrollCase{"zero_clears", true, 0, {"BBB", "  C", "  D", "  E", "FFF"}},
    ScrollCase{"height_clears", false, 3, {"BBB", "  C", "  D", "  E", "FFF"}},
    ScrollCase{"more_than_height_clears", true, 200, {"BBB", "  C", "  D", "  E", "FFF"}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

struct WholeRowCase {
    const char* name;
    bool up;
    uint8_t count;
    std::string first_column;  // rows 1 to 5, column 0 (the window is rows 2-4, every column)
    std::string last_column;   // the same rows, column 79
    std::vector<int> marked;   // rows marked as changed afterwards
};

class WholeRowScrolls : public testing::TestWithParam<WholeRowCase> {};

// Rows 3 and 10 carry a change before the scroll: a moved row takes its mark along, a row brought in
// is marked, and rows outside the window keep theirs.
TEST_P(WholeRowScrolls, MoveWholeRowsAndTheirChangeMarks) {
    const WholeRowCase& c = GetParam();
    auto f = std::make_unique<PcFixture>();
    paint(f->pc);
    (void)f->pc.take_changed_rows();
    for (const uint8_t row : {3, 10}) {
        f->pc.set_cursor(row, 0);
        f->pc.write_char_attr('d', 0x1E, 1);
    }
    const ScreenWindow window{2, 0, 4, 79};
    if (c.up) f->pc.scroll_window_up(c.count, window, 0x35);
    else f->pc.scroll_window_down(c.count, window, 0x35);
    std::string first, last;
    for (int row = 1; row <= 5; ++row) {
        first += f->row_text(row, 0, 1);
        last += f->row_text(row, 79, 1);
        const bool blank = f->character(row, 79) == ' ';
        EXPECT_EQ(f->attribute(row, 79), blank ? 0x35 : 0x1E) << "row " << row;
    }
    EXPECT_EQ(first, c.first_column);
    EXPECT_EQ(last, c.last_column);
    RowSet expected;
    for (const int row : c.marked) expected.set(row);
    EXPECT_EQ(f->pc.take_changed_rows(), expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, WholeRowScrolls, testing::Values(
    WholeRowCase{"up_one", true, 1, "BdE F", "BDE F", {2, 4, 10}},
    WholeRowCase{"up_two", true, 2, "BE  F", "BE  F", {3, 4, 10}},
    WholeRowCase{"down_one", false, 1, "B CdF", "B CDF", {2, 4, 10}},
    WholeRowCase{"down_two", false, 2, "B  CF", "B  CF", {2, 3, 10}},
    WholeRowCase{"zero_clears", true, 0, "B   F", "B   F", {2, 3, 4, 10}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Blank rows are copies of one kept row; each scroll still fills in its own attribute.
TEST(WindowScroll, EachScrollFillsInItsOwnAttribute) {
    auto f = std::make_unique<PcFixture>();
    for (const uint8_t fill : {0x35, 0x42, 0x35, 0x07}) {
        f->pc.scroll_window_up(1, ScreenWindow{1, 0, 23, 79}, fill);
        EXPECT_EQ(f->attribute(23, 0), fill);
        EXPECT_EQ(f->attribute(23, 79), fill);
        f->pc.scroll_window_down(1, ScreenWindow{5, 10, 6, 20}, fill);
        EXPECT_EQ(f->attribute(5, 10), fill);
        EXPECT_EQ(f->attribute(5, 20), fill);
        EXPECT_EQ(f->character(5, 20), ' ');
    }
}

TEST(WindowScroll, WindowPastTheScreenIsClipped) {
    auto f = std::make_unique<PcFixture>();
    paint(f->pc);
    f->pc.scroll_window_up(1, ScreenWindow{23, 78, 200, 200}, 0x07);
    EXPECT_EQ(f->row_text(23, 77, 3), "XYY");
    EXPECT_EQ(f->row_text(24, 77, 3), "Y  ");
    const auto scrolls = f->pc.take_scrolls();
    ASSERT_EQ(scrolls.size(), 1u);
    EXPECT_EQ(scrolls[0].window.bottom, 24);
    EXPECT_EQ(scrolls[0].window.right, 79);
}

struct FillCase {
    const char* name;
    CursorPosition at;
    uint16_t count;
    int first_cell;  // row * 80 + column of the first cell written
    int cells;       // how many cells get the character
};

class CharacterWrites : public testing::TestWithParam<FillCase> {};

TEST_P(CharacterWrites, FillCountCellsFromTheCursorWhichStays) {
    const FillCase& c = GetParam();
    auto f = std::make_unique<PcFixture>();
    f->pc.set_cursor(c.at.row, c.at.column);
    f->pc.write_char_attr('#', 0x4F, c.count);
    EXPECT_EQ(f->pc.cursor(), c.at);
    int written = 0;
    for (int cell = 0; cell < 2000; ++cell) {
        const bool inside = cell >= c.first_cell && cell < c.first_cell + c.cells;
        const bool is_written = f->pc.video()[cell * 2] == '#' && f->pc.video()[cell * 2 + 1] == 0x4F;
        EXPECT_EQ(is_written, inside) << "cell " << cell;
        written += is_written;
    }
    EXPECT_EQ(written, c.cells);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, CharacterWrites, testing::Values(
    FillCase{"one", {5, 7}, 1, 5 * 80 + 7, 1},
    FillCase{"none", {5, 7}, 0, 0, 0},
    FillCase{"past_the_row_end", {5, 78}, 4, 5 * 80 + 78, 4},
    FillCase{"stops_at_the_screen_end", {24, 75}, 300, 24 * 80 + 75, 5},
    FillCase{"column_80_is_the_next_rows_first", {0, 80}, 1, 80, 1},
    FillCase{"off_the_screen", {25, 0}, 10, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

struct CellRunCase {
    const char* name;
    CursorPosition at;
    int cells;
};

class CellRuns : public testing::TestWithParam<CellRunCase> {};

// A run written at once leaves the screen, cursor and changed rows as writing its cells one by one does.
TEST_P(CellRuns, WriteAsCellByCellWrites) {
    const CellRunCase& c = GetParam();
    std::vector<uint8_t> cells;
    for (int i = 0; i < c.cells; ++i)
        cells.insert(cells.end(), {static_cast<uint8_t>('a' + i % 26), static_cast<uint8_t>(0x10 + i)});
    auto batched = std::make_unique<PcFixture>();
    auto one_by_one = std::make_unique<PcFixture>();
    for (auto* f : {batched.get(), one_by_one.get()}) {
        paint(f->pc);
        f->pc.take_changed_rows();
    }
    batched->pc.write_cells(c.at.row, c.at.column, cells);
    one_by_one->pc.Pc::write_cells(c.at.row, c.at.column, cells);
    EXPECT_TRUE(std::ranges::equal(batched->pc.video(), one_by_one->pc.video()));
    EXPECT_EQ(batched->pc.cursor(), one_by_one->pc.cursor());
    EXPECT_EQ(batched->pc.take_changed_rows(), one_by_one->pc.take_changed_rows());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, CellRuns, testing::Values(
    CellRunCase{"one", {5, 7}, 1},
    CellRunCase{"a_whole_row", {3, 0}, 80},
    CellRunCase{"past_the_row_end", {5, 70}, 20},
    CellRunCase{"past_the_screen_end", {24, 60}, 40},
    CellRunCase{"off_the_screen", {25, 0}, 10},
    CellRunCase{"none", {5, 7}, 0}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(PrintString, WritesUpToTheDollarThroughTheTeletype) {
    auto f = std::make_unique<PcFixture>();
    const FarPointer text = f->put(0x2000, "\aHi\r\nthere$never");
    f->pc.set_cursor(3, 4);
    f->pc.print_string(text);
    EXPECT_EQ(f->row_text(3, 4, 2), "Hi");
    EXPECT_EQ(f->row_text(4, 0, 5), "there");
    EXPECT_EQ(f->pc.cursor(), (CursorPosition{4, 5}));
    EXPECT_EQ(f->pc.bells(), 1u);
}

TEST(PrintString, WithoutADollarStopsAfterOneSegment) {
    auto f = std::make_unique<PcFixture>();
    for (auto& b : f->image.all()) b = 'z';
    f->pc.print_string({f->pc.program_segment(), 0});
    // 65,536 characters: the whole screen is "z", the cursor on the last row.
    EXPECT_EQ(f->row_text(0), std::string(80, 'z'));
    EXPECT_EQ(f->pc.cursor().row, 24);
}

TEST(CrtStatus, RetraceBitFlipsOnEveryReadOfEitherPort) {
    auto f = std::make_unique<PcFixture>();
    uint8_t previous = f->pc.read_crt_status(0x03DA) & 1;
    for (const uint16_t port : {0x03DA, 0x03BA, 0x03DA, 0x03BA}) {
        const uint8_t bit = f->pc.read_crt_status(port) & 1;
        EXPECT_NE(bit, previous);
        previous = bit;
    }
    EXPECT_EQ(f->pc.read_crt_status(0x0060), 0xFF);
}

// Direct output reads the port twice a cell: the client hears of every 64th read of an adapter's port.
TEST(CrtStatus, TheClientHearsOfOneReadInSixtyFour) {
    auto f = std::make_unique<PcFixture>();
    for (int i = 0; i < 63; ++i) (void)f->pc.read_crt_status(i % 2 ? 0x03DA : 0x03BA);
    for (int i = 0; i < 100; ++i) (void)f->pc.read_crt_status(0x0060);  // no adapter's port: not a poll
    EXPECT_TRUE(f->client.polls.empty());
    (void)f->pc.read_crt_status(0x03DA);
    ASSERT_EQ(f->client.polls.size(), 1u);
    EXPECT_EQ(f->client.polls[0], Poll::retrace_poll);
    for (int i = 0; i < 128; ++i) (void)f->pc.read_crt_status(0x03DA);
    EXPECT_EQ(f->client.polls.size(), 3u);
}

TEST(DirectStores, LandOnlyInTheAdaptersWindowAndInsideThePage) {
    for (const uint8_t mode : {3, 7}) {
        auto f = std::make_unique<PcFixture>(VirtualPcSetup{mode, {}});
        const uint16_t own = mode == 7 ? 0xB000 : 0xB800;
        const uint16_t other = mode == 7 ? 0xB800 : 0xB000;
        f->pc.store_video_word(own, 162, 0x4F41);
        f->pc.store_video_word(other, 164, 0x4F42);
        f->pc.store_video_word(own, 3999, 0x7043);
        f->pc.store_video_word(own, 4000, 0x7044);
        f->pc.store_video_word(static_cast<uint16_t>(own + 0x14), 6, 0x1E45);      // 320 + 6 bytes in: row 2, column 3
        f->pc.store_video_word(static_cast<uint16_t>(own - 1), 0x10 + 8, 0x1E46);  // the window's own byte 8
        EXPECT_EQ(f->character(1, 1), 'A');
        EXPECT_EQ(f->attribute(1, 1), 0x4F);
        EXPECT_EQ(f->character(1, 2), ' ') << "mode " << int{mode};
        EXPECT_EQ(f->pc.video()[3999], 0x43);
        EXPECT_EQ(f->character(2, 3), 'E');
        EXPECT_EQ(f->character(0, 4), 'F');
    }
}

// A front end sends only the rows marked changed: a store marks the row of each byte it lands.
TEST(DirectStores, MarkTheRowsOfTheBytesTheyLand) {
    struct Case {
        uint16_t segment;
        uint16_t offset;
        std::vector<int> rows;
    };
    // clang-format off
    const Case cases[] = {
        {0xB800, 162, {1}},
        {0xB800, 159, {0, 1}},  // odd: the character ends row 0, the attribute begins row 1
        {0xB800, 318, {1}},
        {0xB800, 3998, {24}},
        {0xB800, 3999, {24}},   // the attribute falls past the page
        {0xB800, 4000, {}},
        {0xB7FF, 0x0F, {}},     // one byte below the window
        {0xB000, 162, {}},      // the other adapter's window
    };
    // clang-format on
    for (const Case& c : cases) {
        auto f = std::make_unique<PcFixture>();
        (void)f->pc.take_changed_rows();
        f->pc.store_video_word(c.segment, c.offset, 0x1E41);
        RowSet expected;
        for (const int row : c.rows) expected.set(static_cast<size_t>(row));
        EXPECT_EQ(f->pc.take_changed_rows(), expected) << std::hex << c.segment << ":" << c.offset;
    }
    auto f = std::make_unique<PcFixture>();
    f->pc.store_video_word(0xB800, 159, 0x1E41);
    EXPECT_EQ(f->pc.video()[159], 0x41);
    EXPECT_EQ(f->pc.video()[160], 0x1E);
}

// A client that keeps what the PC showed at each retrace poll: the video memory and the interrupt flag.
struct PollWatcher final : PcClient {
    struct Seen {
        std::vector<uint8_t> video;
        bool interrupts_enabled;
        friend bool operator==(const Seen&, const Seen&) = default;
    };
    std::vector<Seen> seen;
    void flush(VirtualPc&, Flush) override {}
    void await_key(VirtualPc& pc) override { pc.drain(); }
    void time_passes(VirtualPc& pc, Poll) override {
        seen.push_back({{pc.video().begin(), pc.video().end()}, pc.interrupts_enabled()});
    }
    void run_interpreter(VirtualPc&, const std::string&, const std::string&) override {}
    bool printer_output(VirtualPc&, std::span<const uint8_t>) override { return true; }
};

struct RetraceRunCase {
    const char* name;
    uint8_t mode;
    uint16_t segment;
    uint16_t offset;
    size_t cells;
    int reads_before;             // port reads made before the run, so that its polls fall at each place
    bool interrupts_off = false;  // as the run begins
};

class RetraceRun : public testing::TestWithParam<RetraceRunCase> {};

// Stored as one run, the cells leave the PC as the same cells stored one by one leave it: the same video
// memory and marked rows, the client hearing of the same reads with the same memory in view, the
// interrupt flag, and the reads after it.
TEST_P(RetraceRun, EndsAsItsCellsStoredOneByOne) {
    const RetraceRunCase& c = GetParam();
    const uint16_t port = c.mode == 7 ? 0x03BA : 0x03DA;
    std::vector<uint8_t> cells;
    for (size_t i = 0; i < c.cells; ++i)
        cells.insert(cells.end(), {static_cast<uint8_t>('a' + i % 26), static_cast<uint8_t>(0x10 + i)});
    cells.push_back('!');  // a byte short of a cell: not stored
    struct Run {
        DocumentImage image;
        PollWatcher client;
        VirtualPc pc;
        explicit Run(uint8_t mode) : pc(image, client, VirtualPcSetup{mode, {}}) {}
    };
    auto whole = std::make_unique<Run>(c.mode);
    auto one_by_one = std::make_unique<Run>(c.mode);
    for (Run* run : {whole.get(), one_by_one.get()}) {
        paint(run->pc);
        for (int i = 0; i < c.reads_before; ++i) (void)run->pc.read_crt_status(port);
        if (c.interrupts_off) run->pc.disable_interrupts();
        (void)run->pc.take_changed_rows();
        run->client.seen.clear();
    }
    whole->pc.store_cells_in_retrace(port, c.segment, c.offset, cells);
    ForwardingPc cell_by_cell(one_by_one->pc);  // leaves the run to Pc, a cell at a time
    cell_by_cell.store_cells_in_retrace(port, c.segment, c.offset, cells);

    ASSERT_FALSE(one_by_one->client.seen.empty() && c.cells >= 32) << "the run should cross a poll";
    EXPECT_TRUE(std::ranges::equal(whole->pc.video(), one_by_one->pc.video()));
    EXPECT_EQ(whole->pc.take_changed_rows(), one_by_one->pc.take_changed_rows());
    EXPECT_EQ(whole->client.seen, one_by_one->client.seen);
    EXPECT_EQ(whole->pc.interrupts_enabled(), one_by_one->pc.interrupts_enabled());
    for (int i = 0; i < 70; ++i)
        ASSERT_EQ(whole->pc.read_crt_status(port), one_by_one->pc.read_crt_status(port)) << "read " << i;
    EXPECT_EQ(whole->client.seen.size(), one_by_one->client.seen.size());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, RetraceRun, testing::Values(
    RetraceRunCase{"row_from_an_even_count", 3, 0xB800, 160, 80, 0},
    RetraceRunCase{"row_from_an_odd_count", 3, 0xB800, 160, 80, 1},
    RetraceRunCase{"first_cell_ends_on_a_poll_from_odd", 3, 0xB800, 0, 40, 63},
    RetraceRunCase{"first_cell_ends_on_a_poll_from_even", 3, 0xB800, 0, 40, 62},
    RetraceRunCase{"second_cell_ends_on_a_poll", 3, 0xB800, 0, 40, 61},
    RetraceRunCase{"interrupts_off_before_a_poll", 3, 0xB800, 0, 40, 63, true},
    RetraceRunCase{"interrupts_off_before_quiet_cells", 3, 0xB800, 0, 4, 0, true},
    RetraceRunCase{"one_cell", 3, 0xB800, 3838, 1, 5},
    RetraceRunCase{"odd_offset_across_rows", 3, 0xB800, 151, 10, 0},
    RetraceRunCase{"past_the_page_end", 3, 0xB800, 3990, 8, 0},
    RetraceRunCase{"odd_offset_at_the_page_end", 3, 0xB800, 3993, 5, 0},
    RetraceRunCase{"offsets_wrap_in_the_segment", 3, 0xB800, 0xFFFA, 6, 0},
    RetraceRunCase{"from_below_the_window", 3, 0xB7FF, 0x0A, 6, 0},
    RetraceRunCase{"the_other_adapters_window", 3, 0xB000, 0, 40, 0},
    RetraceRunCase{"monochrome", 7, 0xB000, 480, 80, 33},
    RetraceRunCase{"whole_page", 3, 0xB800, 0, 2000, 0}),
    [](const testing::TestParamInfo<RetraceRunCase>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace selfdoc
