// View movement scenarios: every movement key on a long and a short document, sideways offsets and steps.
#include <gtest/gtest.h>

#include <string>

#include "support/document.h"
#include "support/scenarios.h"

namespace selfdoc {
namespace {

using test::padded;
using test::row_text;
using test::run_document;

struct MoveCase {
    const char* keys;
    int16_t top_line;
    int16_t column_offset;
    const char* row1;  // what row 1 shows afterwards
};

void expect_moves(const DocumentImage& document, const MoveCase& c) {
    SCOPED_TRACE(c.keys);
    const auto result = run_document(document, c.keys);
    EXPECT_EQ(result.end, "blocked");
    EXPECT_EQ(result.image->get(field::top_line), c.top_line);
    EXPECT_EQ(result.image->get(field::column_offset), c.column_offset);
    EXPECT_EQ(row_text(result, 1), padded(c.row1));
    char figures[24];
    std::snprintf(figures, sizeof figures, "Row=%04d,Col=%03d", (c.top_line + 1) % 10000, (c.column_offset + 1) % 1000);
    EXPECT_EQ(test::status_figures(result), figures);
}

TEST(Navigation, EveryMovementKeyOnAHundredLines) {
    const MoveCase cases[] = {
        {"<Down>", 1, 0, "Line 1"},
        {"<Down> <Down> <Up>", 1, 0, "Line 1"},
        {"<PgDn>", 23, 0, "Line 23"},
        {"<PgDn> <PgDn> <PgDn> <PgDn>", 77, 0, "Line 77"},  // the last full page: N - 24
        {"<PgDn> <PgUp>", 0, 0, "Line 0"},
        {"<Down> <Down> <PgUp>", 0, 0, "Line 0"},
        {"<End>", 77, 0, "Line 77"},
        {"<End> <Down>", 77, 0, "Line 77"},
        {"<End> <PgDn>", 77, 0, "Line 77"},
        {"<End> <PgUp>", 54, 0, "Line 54"},
        {"<End> <Up>", 76, 0, "Line 76"},
        {"<PgDn> <Right> <Home>", 0, 0, "Line 0"},
        {"<Right>", 0, 20, ""},
        {"<Right> <Right> <Left>", 0, 20, ""},
        {"<Left>", 0, 0, "Line 0"},
        {"<Right> <End>", 77, 0, "Line 77"},
    };
    const auto document = test::numbered_document(100);
    for (const auto& c : cases) expect_moves(*document, c);
}

TEST(Navigation, AShortDocumentNeverMoves) {
    const MoveCase cases[] = {
        {"<Down>", 0, 0, "Line 0"}, {"<PgDn>", 0, 0, "Line 0"}, {"<End>", 0, 0, "Line 0"},
        {"<PgUp>", 0, 0, "Line 0"}, {"<Up>", 0, 0, "Line 0"},
    };
    const auto document = test::numbered_document(10);
    for (const auto& c : cases) expect_moves(*document, c);
    const auto exact = test::numbered_document(23);  // 23 lines still fit the window
    expect_moves(*exact, {"<End> <Down>", 0, 0, "Line 0"});
    const auto one_more = test::numbered_document(24);
    expect_moves(*one_more, {"<End>", 1, 0, "Line 1"});
}

// Up and PgUp at line 0 draw nothing, not even the status bar: after S, a status bar drawn
// in direct output would leave the cursor at row 23, column 0.
TEST(Navigation, UpAndPgUpAtTheTopDrawNothing) {
    struct Case {
        const char* keys;
        CursorPosition cursor;
    };
    const Case cases[] = {
        {"S <Up>", {24, 79}},
        {"S <PgUp>", {24, 79}},
        {"S <Down>", {23, 0}},  // the control case: a step does draw the status bar
    };
    const auto document = test::numbered_document(100);
    for (const auto& c : cases) {
        const auto result = run_document(*document, c.keys);
        EXPECT_EQ(result.cursor, c.cursor) << c.keys;
    }
    const auto result = run_document(*document, "<Up> <PgUp>");
    ASSERT_EQ(result.frames.size(), 3u);
    EXPECT_EQ(result.frames[1], result.frames[0]);
    EXPECT_EQ(result.frames[2], result.frames[0]);
}

TEST(Navigation, SidewaysStepsFromAnyOffsetStayWithinTheLimits) {
    struct Case {
        int16_t stored;
        const char* keys;
        int16_t column_offset;
    };
    // clang-format off
    const Case cases[] = {
        {7, "", 7},        {7, "<Right>", 27},     {7, "<Left>", 0},
        {33, "<Left>", 13}, {1015, "<Right>", 1020}, {1500, "<Right>", 1020},
        {1500, "<Left>", 1480}, {1000, "<Right> <Right>", 1020},
    };
    // clang-format on
    for (const auto& c : cases) {
        auto document = test::numbered_document(30);
        document->set(field::column_offset, c.stored);
        const auto result = run_document(*document, c.keys);
        EXPECT_EQ(result.image->get(field::column_offset), c.column_offset) << c.stored << " " << c.keys;
    }
    auto document = test::numbered_document(30);
    std::string keys;
    for (int i = 0; i < 52; ++i) keys += "<Right> ";
    const auto far_right = run_document(*document, keys);
    EXPECT_EQ(far_right.image->get(field::column_offset), 1020);
    EXPECT_EQ(test::status_figures(far_right), "Row=0001,Col=021");
}

// The line a step brings in is cut at the offset like a full redraw, and takes the colour
// that the drawing before it left.
TEST(Navigation, AStepDrawsItsLineAsARedrawWould) {
    std::string text;
    for (int i = 0; i < 40; ++i) {
        if (i == 22) text += "~4E";
        text += i == 23 ? std::string("x\n") : "Line " + std::to_string(i) + " padded\n";
    }
    auto document = test::make_document(text);
    const auto down = run_document(*document, "<Down>");
    EXPECT_EQ(row_text(down, 23), padded("x"));
    EXPECT_EQ(down.attribute_at(23, 0), 0x4E);            // the colour left by line 22
    EXPECT_TRUE(test::row_attribute_is(down, 23, 0x4E));  // and the row came in blank in it
    EXPECT_EQ(row_text(down, 22), padded("Line 22 padded"));

    const auto back = run_document(*document, "<Down> <Up>");
    EXPECT_EQ(row_text(back, 1), padded("Line 0 padded"));
    EXPECT_EQ(back.attribute_at(1, 0), 0x4E);  // drawn in the attribute the last drawing left
    EXPECT_EQ(back.attribute_at(2, 0), 0x1F);  // the rows that moved keep theirs
    EXPECT_EQ(row_text(back, 23), padded("Line 22 padded"));

    document->set(field::column_offset, int16_t{2});
    const auto cut = run_document(*document, "<Down>");
    EXPECT_EQ(row_text(cut, 23), padded(""));                 // "x" is no longer than the offset
    EXPECT_EQ(row_text(cut, 22), padded("ELine 22 padded"));  // a code cut by the offset is text
    EXPECT_EQ(row_text(cut, 1), padded("ne 1 padded"));
    EXPECT_EQ(test::status_figures(cut), "Row=0002,Col=003");
}

}  // namespace
}  // namespace selfdoc
