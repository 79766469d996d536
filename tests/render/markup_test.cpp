// The tilde markup as the first page shows it: one line of text per case, its cells and colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/document.h"
#include "support/scenarios.h"

namespace selfdoc {
namespace {

using test::padded;
using test::row_text;
using test::run_document;

struct Cell {
    int column;
    uint8_t attribute;
};

struct MarkupCase {
    const char* name;
    std::string line;         // document line 1 (line 0 is "top")
    std::string shown;        // row 2 up to its blank rest
    std::vector<Cell> cells;  // attributes to check on row 2; none: the whole row is in 1Fh
    uint8_t attribute_after;  // text_attribute once the page is drawn
};

TEST(Markup, EveryCodeShowsAsItShould) {
    const std::string eighty(80, 'x');
    // clang-format off
    const MarkupCase cases[] = {
        {"two tildes", "a~~b", "a~b", {}, 0x1F},
        {"four tildes", "a~~~~b", "a~~b", {}, 0x1F},
        {"brace", "a~{b}", "a{b}", {}, 0x1F},
        {"colour 1F", "~4Ea~1Fb", "ab", {{0, 0x4E}, {1, 0x1F}, {2, 0x1F}}, 0x1F},
        {"lower-case colour", "~4ea", "a", {{0, 0x4E}, {1, 0x1F}}, 0x4E},
        {"not a digit", "~G1x", "~G1x", {}, 0x1F},
        {"one digit", "~5xy", "5xy", {}, 0x1F},
        {"high bytes are no digits", "~\xC1\xB2z", "~\xC1\xB2z", {}, 0x1F},
        {"digit then high byte", "~A\xE4q", "A\xE4q", {}, 0x1F},
        {"marker closes up", "ab~#1cd", "abcd", {}, 0x1F},
        {"marker of any byte", "a~#~b", "ab", {}, 0x1F},
        {"tilde before the line end", "ab~", "ab~", {}, 0x1F},
        {"control bytes are glyphs", "a\x01\t\x1b" "b", "a\x01\t\x1b" "b", {}, 0x1F},
        {"more than 80 shown", eighty + "yz", eighty, {}, 0x1F},
        {"codes behind column 80 do not act", eighty + "~4E", eighty, {}, 0x1F},
        {"a code at column 80 still acts", std::string(79, 'x') + "~4Ey~70", std::string(79, 'x') + "y", {{78, 0x1F}, {79, 0x4E}}, 0x4E},
        {"only codes", "~4E~#1~70", "", {}, 0x70},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = run_document(*test::make_document("top\n" + c.line + "\nnext\n"), "");
        EXPECT_EQ(row_text(result, 2), padded(c.shown));
        if (c.cells.empty()) {
            EXPECT_TRUE(test::row_attribute_is(result, 2, 0x1F));
        }
        for (const auto& cell : c.cells) EXPECT_EQ(result.attribute_at(2, cell.column), cell.attribute) << cell.column;
        EXPECT_EQ(result.image->get(field::text_attribute), c.attribute_after);
    }
}

// Commands take no column, and act only inside the drawn part of a line.
TEST(Markup, CommandsActWhereTheRendererMeetsThem) {
    struct Case {
        const char* name;
        std::string line;
        int16_t column_offset;
        std::string shown;
        uint8_t quit_pending;
    };
    const Case cases[] = {
        {"hidden columns still count", "ab~/Ocd~/Nef", 0, "ab  ef", 0},
        {"quit mid line draws the line out", "ab~/Qcd", 0, "abcd", 0xFF},
        {"behind column 80", std::string(80, 'x') + "~/Q", 0, std::string(80, 'x'), 0},
        {"among the skipped bytes", "~/Qabcdef", 3, "abcdef", 0},
        {"cut by the offset", "a~/Qbcdef", 2, "/Qbcdef", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = test::make_document("top\n" + c.line + "\nnext\n");
        document->set(field::column_offset, c.column_offset);
        const auto result = run_document(*document, "");
        EXPECT_EQ(row_text(result, 2), padded(c.shown));
        EXPECT_EQ(result.image->get(field::quit_pending), c.quit_pending);
        if (c.quit_pending) {
            EXPECT_EQ(row_text(result, 3), padded(""));  // no line is drawn once quit is pending
        }
    }
}

TEST(Markup, ALeadingColourCodeSetsTheAttributeBeforeTheFirstClear) {
    const auto result = run_document(*test::make_document("~2Agreen\nmore\n"), "");
    EXPECT_EQ(row_text(result, 1), padded("green"));
    EXPECT_TRUE(test::row_attribute_is(result, 1, 0x2A));
    EXPECT_TRUE(test::row_attribute_is(result, 23, 0x2A));  // the whole window cleared in it
}

TEST(Markup, HiddenTextStillActsAndTakesItsColumns) {
    auto document = test::make_document("top\nab~4Ecd\n");
    document->set(field::hide_text, uint8_t{0xFF});
    const auto result = run_document(*document, "");
    EXPECT_EQ(row_text(result, 1), padded(""));
    EXPECT_EQ(row_text(result, 2), padded(""));
    EXPECT_EQ(result.image->get(field::text_attribute), 0x4E);
}

TEST(Markup, HomeLeavesTheAttributeOfTheLastCodeWithoutALeadingCode) {
    const auto result = run_document(*test::make_document("top\n~4Ered\n"), "<Home>");
    EXPECT_EQ(result.attribute_at(1, 0), 0x4E);  // the page after Home is drawn in the last code's colour
    EXPECT_TRUE(test::row_attribute_is(result, 23, 0x4E));
}

}  // namespace
}  // namespace selfdoc
