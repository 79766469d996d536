// Start-up scenarios: the first page and its bars, video modes, the output-mode key, stored flags, Esc.
#include <gtest/gtest.h>

#include <string>

#include "support/document.h"
#include "support/scenarios.h"

namespace selfdoc {
namespace {

using test::padded;
using test::row_attribute_is;
using test::row_text;
using test::run_document;

// 40 lines with colour codes and markers on the first page.
std::unique_ptr<DocumentImage> coloured_document() {
    // The marker and the colour codes take no cells on the screen. The third line therefore shows
    // as "inverse", with "inv" in 70h and "erse" in 1Fh from column 3 on.
    std::string text = "~4EHello~#1 world\nsecond line\n~70inv~1Ferse\n";
    for (int i = 3; i < 40; ++i) text += "Line " + std::to_string(i) + "\n";
    return test::make_document(text);
}

TEST(FirstPage, ShowsTextInItsColoursWithBothBars) {
    // With no keys to feed it, the viewer draws one page and then waits, which gives the end
    // "blocked" and a single frame.
    const auto result = run_document(*coloured_document(), "");
    EXPECT_EQ(result.end, "blocked");
    ASSERT_EQ(result.frames.size(), 1u);

    // The padding is NUL characters and not spaces, so padded() would not match here. 33 of them
    // stand before the 13 letters and 34 after, and the equal-length replace keeps the string at
    // 80.
    std::string title(80, '\0');
    title.replace(33, 13, "TEST DOCUMENT");
    EXPECT_EQ(row_text(result, 0), title);
    EXPECT_TRUE(row_attribute_is(result, 0, 0x70));

    struct Row {
        int row;
        const char* text;
        uint8_t first_attribute;
    };
    // clang-format off
    const Row rows[] = {
        {1, "Hello world", 0x4E},  // the leading code also cleared the window in 4Eh
        {2, "second line", 0x4E},  // colour carries into the next line
        {3, "inverse", 0x70},
        {4, "Line 3", 0x1F},
        {23, "Line 22", 0x1F},
    };
    // clang-format on
    for (const auto& r : rows) {
        EXPECT_EQ(row_text(result, r.row), padded(r.text)) << r.row;
        EXPECT_EQ(result.attribute_at(r.row, 0), r.first_attribute) << r.row;
    }
    EXPECT_EQ(result.attribute_at(3, 3), 0x1F);  // "erse" after ~1F
    EXPECT_EQ(result.attribute_at(3, 2), 0x70);
    // The colour covers the whole row, including the cells to the right of the text.
    EXPECT_TRUE(row_attribute_is(result, 1, 0x4E));

    EXPECT_EQ(row_text(result, 24).substr(0, 9), "Esc=Quit,");
    EXPECT_EQ(test::status_figures(result), "Row=0001,Col=001");
    EXPECT_TRUE(row_attribute_is(result, 24, 0x70));
    EXPECT_EQ(result.cursor, (CursorPosition{24, 79}));
    EXPECT_EQ(result.image->get(field::top_line), 0);
    EXPECT_EQ(result.image->get(field::text_attribute), 0x1F);
}

TEST(FirstPage, DrawsNoRowsBelowTheDocumentsEnd) {
    const auto result = run_document(*test::make_document("one\ntwo\n"), "");
    // Row 0 is the title bar, so line k of the page stands on row k + 1 and "two" is on row 2.
    EXPECT_EQ(row_text(result, 2), padded("two"));
    EXPECT_EQ(row_text(result, 3), padded(""));
    // Rows that no line reaches still get the document's own colour, down to the last one above
    // the status bar.
    EXPECT_TRUE(row_attribute_is(result, 23, 0x1F));
}

TEST(Esc, BlanksRowTwentyFourAndParksTheCursor) {
    const auto result = run_document(*test::numbered_document(40), "<Esc>");
    EXPECT_EQ(result.end, "exit");
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(row_text(result, 24), padded(""));
    EXPECT_TRUE(row_attribute_is(result, 24, 0x17));
    EXPECT_EQ(row_text(result, 23), padded("Line 22"));  // the last page stays
    EXPECT_EQ(result.cursor, (CursorPosition{23, 0}));
}

// A drawing that hands back quit ends the program at once, with the page drawn down to it.
TEST(QuitOutcome, EndsTheRunWithoutDrawingMore) {
    // The wait sits inside a line, so the row shows how far the drawing got: "ab" before it, "cd"
    // and the next line only once a key lets the drawing go on.
    const auto document = test::make_document("top\nab~/Wcd\nnext\n");
    const auto quit = run_document(*document, "<wait 5> <Esc>");  // keys typed ahead of the wait are dropped
    EXPECT_EQ(quit.end, "exit");
    EXPECT_EQ(row_text(quit, 2), padded("ab"));
    EXPECT_EQ(row_text(quit, 3), padded(""));
    EXPECT_TRUE(row_attribute_is(quit, 24, 0x17));
    EXPECT_EQ(quit.cursor, (CursorPosition{23, 0}));

    const auto goes_on = run_document(*document, "<wait 5> x");
    EXPECT_EQ(goes_on.end, "blocked");
    EXPECT_EQ(row_text(goes_on, 2), padded("abcd"));
    EXPECT_EQ(row_text(goes_on, 3), padded("next"));
    EXPECT_EQ(test::status_figures(goes_on), "Row=0001,Col=001");
}

// The mode byte is compared whole: 0x83 and 0x87 are 3 and 7 with the top bit set, and both are
// refused. Mode 7 is the monochrome one and has its own video segment and status port.
TEST(VideoMode, OnlyModesTwoThreeAndSevenAreAccepted) {
    struct Case {
        uint8_t mode;
        bool accepted;
        uint16_t segment;
        uint16_t port;
    };
    // clang-format off
    const Case cases[] = {
        {2, true, 0xB800, 0x03DA}, {3, true, 0xB800, 0x03DA}, {7, true, 0xB000, 0x03BA},
        {0, false, 0, 0},          {1, false, 0, 0},          {4, false, 0, 0},
        {0x83, false, 0, 0},       {0x87, false, 0, 0},
    };
    // clang-format on
    const auto document = test::numbered_document(40);
    for (const auto& c : cases) {
        const auto result = run_document(*document, "", c.mode);
        SCOPED_TRACE(c.mode);
        // Only accepted modes compare the segment and the port; the zeros in the other rows of the
        // table are placeholders.
        if (c.accepted) {
            EXPECT_EQ(result.end, "blocked");
            EXPECT_EQ(result.image->get(field::video_segment), c.segment);
            EXPECT_EQ(result.image->get(field::crt_status_port), c.port);
            EXPECT_EQ(row_text(result, 1), padded("Line 0"));
            continue;
        }
        EXPECT_EQ(result.end, "exit");
        // A refused mode is still an ordinary end with code 0. No frame is recorded, because the
        // program leaves before it waits for a key.
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_TRUE(result.frames.empty());
        EXPECT_EQ(row_text(result, 0).substr(0, 37), "Wrong video mode, cannot display text");
        // The test does not fix which character an empty cell holds. It takes the last cell of the
        // screen as the sample and asks that rows 1 to 24 hold nothing else, so the message is the
        // only text.
        const uint8_t blank = result.character_at(24, 79);
        for (int row = 1; row < 25; ++row)
            EXPECT_EQ(row_text(result, row), std::string(80, static_cast<char>(blank))) << row;
        EXPECT_NE(result.attribute_at(24, 0), 0x70);  // no status bar
    }
}

// The cursor tells the two output paths apart: drawing through the BIOS leaves it at 24,79 and
// drawing direct leaves it at 23,0. The frame count is the number of keys plus one for the last
// wait.
TEST(OutputMode, SwitchesWithoutRedrawingAndLaterDrawingsGoDirect) {
    struct Case {
        const char* keys;
        uint8_t direct_video;
        CursorPosition cursor;
        int frames;
    };
    // clang-format off
    const Case cases[] = {
        {"S", 1, {24, 79}, 2},          // nothing redrawn: the cursor stays where the BIOS bar left it
        {"s S", 0, {24, 79}, 3},
        {"S <PgDn>", 1, {23, 0}, 3},    // the redraw went straight to video memory
        {"S s <PgDn>", 0, {24, 79}, 4},
    };
    // clang-format on
    const auto document = test::numbered_document(60);
    // Each case counts on direct_video being 0 at its start, so a run must not write its changes
    // back into the shared document.
    for (const auto& c : cases) {
        const auto result = run_document(*document, c.keys);
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(result.image->get(field::direct_video), c.direct_video);
        EXPECT_EQ(result.cursor, c.cursor);
        // This stops the test on a mismatch, because the next line reads the second frame.
        ASSERT_EQ(static_cast<int>(result.frames.size()), c.frames);
        // Every case begins with the output-mode key, so the second frame shows the screen just
        // after a switch and must equal the first page.
        EXPECT_EQ(result.frames[1], result.frames[0]);
    }
    const auto direct = run_document(*document, "S <PgDn>");
    EXPECT_EQ(row_text(direct, 1), padded("Line 23"));
    EXPECT_EQ(test::status_figures(direct), "Row=0024,Col=001");
}

// A stored flag is in effect from the first page on.
TEST(StoredFlags, TakeEffectFromTheStart) {
    auto document = test::numbered_document(60);
    document->set(field::direct_video, uint8_t{1});
    const auto direct = run_document(*document, "");
    EXPECT_EQ(row_text(direct, 1), padded("Line 0"));
    // The parked cursor is the evidence that even the first page went straight to video memory.
    EXPECT_EQ(direct.cursor, (CursorPosition{23, 0}));

    document = test::numbered_document(60);
    document->set(field::direct_video, uint8_t{2});  // only exactly 1 means direct output
    EXPECT_EQ(run_document(*document, "").cursor, (CursorPosition{24, 79}));
    const auto toggled = run_document(*document, "S <PgDn>");
    // The key takes 2 to 3, as a flip of the lowest bit does. Neither value is exactly 1, so the
    // next page still goes through the BIOS and the cursor ends at 24,79.
    EXPECT_EQ(toggled.image->get(field::direct_video), 3);
    EXPECT_EQ(toggled.cursor, (CursorPosition{24, 79}));

    document = test::numbered_document(60);
    document->set(field::auto_scroll_request, uint8_t{1});
    const auto scrolled = run_document(*document, "<wait 80>");
    EXPECT_EQ(scrolled.image->get(field::top_line), 9);  // ten periods of 8 ticks, the first to an edge
    // Scrolling does not use up the request: it stays set while the view moves on.
    EXPECT_EQ(scrolled.image->get(field::auto_scroll_request), 1);

    document = test::numbered_document(60);
    document->set(field::column_offset, int16_t{3});  // kept at start
    const auto offset = run_document(*document, "");
    EXPECT_EQ(row_text(offset, 1), padded("e 0"));
    EXPECT_EQ(test::status_figures(offset), "Row=0001,Col=004");
}

TEST(StoredFlags, RequestChecksRunInTheirOrder) {
    struct Case {
        const char* name;
        Field<uint8_t> flag;
        uint8_t value;
        const char* end;
    };
    const Case cases[] = {
        {"quit", field::quit_pending, 0xFF, "exit"},
        {"marker before scroll", field::pending_marker, '1', "blocked"},
        {"search before scroll", field::pending_search, 1, "blocked"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = test::numbered_document(60);
        document->set(c.flag, c.value);
        document->set(field::auto_scroll_request, uint8_t{1});
        const auto result = run_document(*document, "");
        EXPECT_EQ(result.end, c.end);
        EXPECT_EQ(result.image->get(field::top_line), 0);
        // The typed field is recognised by its address, which no other case shares.
        if (c.flag.address == field::quit_pending.address) {
            EXPECT_EQ(row_text(result, 1), padded(""));  // nothing drawn while quit is pending
            // The title bar is already on the screen when the quit request is seen, and the exit
            // still recolours row 24, so a pending quit skips only the page between them.
            EXPECT_TRUE(row_attribute_is(result, 0, 0x70));
            EXPECT_TRUE(row_attribute_is(result, 24, 0x17));
            continue;
        }
        // Handling the marker or the search clears its flag and drops the scroll request too, so
        // neither can fire again on the next pass.
        EXPECT_EQ(result.image->get(c.flag), 0);
        EXPECT_EQ(result.image->get(field::auto_scroll_request), 0);
    }
}

TEST(StoredFlags, GoHomeRequestDrawsTheFirstPageAgainAtColumnZero) {
    auto document = test::numbered_document(60);
    document->set(field::auto_scroll_request, uint8_t{0xFE});
    document->set(field::column_offset, int16_t{2});
    const auto result = run_document(*document, "");
    EXPECT_EQ(result.end, "blocked");
    EXPECT_EQ(result.image->get(field::auto_scroll_request), 0);
    EXPECT_EQ(result.image->get(field::column_offset), 0);
    EXPECT_EQ(row_text(result, 1), padded("Line 0"));
}

}  // namespace
}  // namespace selfdoc
