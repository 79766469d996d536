// The embedded commands as a page shows them: flags, requests, bars, waits, searches and scrolls.
#include <gtest/gtest.h>

#include <string>

#include "soak/checked_run.h"
#include "support/document.h"
#include "support/scenarios.h"

namespace selfdoc {
namespace {

using namespace test;  // the scenario helpers and document makers

// Each case is checked three ways: how the run ended, what row 2 shows and what the named flag
// holds. The flag is part of the case, so a text that must do nothing, such as "ab~/qcd", names
// the flag its capital letter would set and expects 0.
struct FlagCase {
    const char* name;
    std::string line;   // document line 1, on row 2
    std::string shown;  // row 2 once the page is drawn
    Field<uint8_t> flag;
    uint8_t value;  // the flag when the run ends
    const char* end;
};

TEST(EmbeddedCommands, FlagCommandsSetTheirFlagAndTakeNoColumn) {
    // The prefix takes the one character behind it, whether or not that names a command. In
    // "ab~/~/Qcd" this is the second tilde, so "/Qcd" is left as plain text and quit_pending stays
    // 0. Hidden text still moves the column on: in "a~/Ob~/Nc" the b leaves a blank, which gives
    // "a c" and not "ac".
    const FlagCase cases[] = {
        {"quit in mid line", "ab~/Qcd", "abcd", field::quit_pending, 0xFF, "exit"},
        {"hide", "ab~/Ocd", "ab", field::hide_text, 0xFF, "blocked"},
        {"show again", "a~/Ob~/Nc", "a c", field::hide_text, 0x00, "blocked"},
        {"restrict", "a~/Pb", "ab", field::restricted_keys, 1, "blocked"},
        {"release", "a~/P~/Rb", "ab", field::restricted_keys, 0, "blocked"},
        {"lower-case q is no command", "ab~/qcd", "abcd", field::quit_pending, 0, "blocked"},
        {"lower-case o is no command", "ab~/ocd", "abcd", field::hide_text, 0, "blocked"},
        {"punctuation is no command", "ab~/!cd", "abcd", field::quit_pending, 0, "blocked"},
        {"a tilde after the prefix is taken", "ab~/~/Qcd", "ab/Qcd", field::quit_pending, 0, "blocked"},
        {"the prefix at the line end takes the CR", "ab~/", "ab", field::quit_pending, 0, "blocked"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // "top" fills row 1 below the title, which puts the tested line on row 2. With no keys
        // given, the run ends as "exit" if the document itself quits, or as "blocked" once the
        // viewer waits for a key that never comes.
        const auto result = run_document(*test::make_document("top\n" + c.line + "\nnext\n"), "");
        EXPECT_EQ(result.end, c.end);
        EXPECT_EQ(row_text(result, 2), padded(c.shown));
        EXPECT_EQ(result.image->get(c.flag), c.value);
    }
}

TEST(EmbeddedCommands, QuitInMidPageDrawsItsLineAndNothingBelow) {
    const auto result = run_document(*lines_with(40, {{5, "ab~/Qcd"}}), "");
    EXPECT_EQ(result.end, "exit");
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(row_text(result, 5), padded("Line 4"));
    EXPECT_EQ(row_text(result, 6), padded("abcd"));
    for (int row = 7; row <= 23; ++row) EXPECT_EQ(row_text(result, row), padded("")) << row;
}

struct ViewCase {
    const char* name;
    std::map<int, std::string> lines;  // of a 60-line document
    std::string keys;
    int16_t top_line;
    int16_t column_offset;
};

TEST(EmbeddedCommands, ViewCommandsMoveTheViewAndThenWaitForAKey) {
    const std::string wide(30, 'x');
    const ViewCase cases[] = {
        {"D in mid page moves until its line has left the window", {{10, "~/D"}}, "", 11, 0},
        {"U moves back until its line has left the window", {{40, "~/U"}}, "<PgDn>", 17, 0},
        {"Z below the first page goes to the top", {{30, "~/Z"}}, "<PgDn>", 0, 0},
        {"Z scrolled sideways goes to the top", {{3, wide + "~/Z"}}, "<Right>", 0, 0},
        {"T below the first page goes to the top", {{30, "~/T"}}, "<PgDn>", 0, 0},
        {"the last of two digit commands wins", {{2, "~/1~/2"}, {30, "~#1one"}, {40, "~#2two"}}, "", 40, 0},
        {"search finds and shows the line on top", {{0, "~/{target}"}, {30, "the TaRgEt line"}}, "", 30, 0},
        {"an empty pattern finds nothing and keeps the line below", {{0, "~/{}"}}, "", 1, 0},
        {"search finds its own line and stays", {{3, "~/{self}"}}, "", 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = run_document(*lines_with(60, c.lines), c.keys);
        EXPECT_EQ(result.end, "blocked");
        EXPECT_EQ(result.image->get(field::top_line), c.top_line);
        EXPECT_EQ(result.image->get(field::column_offset), c.column_offset);
        // Both requests must be used up by the time the viewer waits for a key, so that no move is
        // left over.
        EXPECT_EQ(result.image->get(field::auto_scroll_request), 0);
        EXPECT_EQ(result.image->get(field::pending_marker), 0);
    }
}

TEST(EmbeddedCommands, ZOnTheFirstPageAtTheTopAsksForNothing) {
    const auto result = run_document(*lines_with(60, {{3, "~/Z"}}), "");
    EXPECT_EQ(result.end, "blocked");
    // The top line is 0 whether ~/Z jumped or did nothing, so it proves little alone; the single
    // frame shows that no further one was recorded.
    EXPECT_EQ(result.frames.size(), 1u);
    EXPECT_EQ(result.image->get(field::top_line), 0);
    EXPECT_EQ(result.image->get(field::auto_scroll_request), 0);
}

TEST(EmbeddedCommands, AutoScrollCommandsStartTimedScrolling) {
    const auto forward = run_document(*lines_with(60, {{2, "~/S"}}), "<wait 40>");
    EXPECT_GT(forward.image->get(field::top_line), 0);
    const auto backward = run_document(*lines_with(60, {{30, "~/B"}}), "<PgDn> <wait 40>");
    EXPECT_LT(backward.image->get(field::top_line), 23);
}

TEST(EmbeddedCommands, HideThenTheDownKeyShowsTheNewBottomLine) {
    const auto result = run_document(*lines_with(30, {{5, "Line 5~/Ohidden"}}), "<Down>");
    EXPECT_EQ(result.end, "blocked");
    EXPECT_EQ(row_text(result, 5), padded("Line 5"));  // line 5, one row up
    for (int row = 6; row <= 22; ++row) EXPECT_EQ(row_text(result, row), padded("")) << row;
    EXPECT_EQ(row_text(result, 23), padded("Line 23"));
    EXPECT_EQ(result.image->get(field::hide_text), 0);
}

struct KeysCase {
    const char* name;
    std::string keys;
    const char* end;
    int16_t top_line;
};

TEST(EmbeddedCommands, RestrictedKeysLetOnlyEscAndTheFunctionKeysAct) {
    const KeysCase cases[] = {
        {"PgDn is ignored", "<PgDn>", "blocked", 0},
        {"Esc quits", "<PgDn> <Esc>", "exit", 0},
        {"F2 jumps", "<F2>", "blocked", 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = run_document(*lines_with(60, {{1, "~/P"}, {40, "~#2"}}), c.keys);
        EXPECT_EQ(result.end, c.end);
        EXPECT_EQ(result.image->get(field::top_line), c.top_line);
    }
    // The counterpart: ~/R lifts the restriction within the same line, so <PgDn> moves a full page
    // of 23 lines.
    const auto released = run_document(*lines_with(60, {{1, "~/P~/R"}}), "<PgDn>");
    EXPECT_EQ(released.image->get(field::top_line), 23);
}

// <wait 5> separates keys already in the buffer when the wait begins from those pressed during it.
// The same Esc is therefore dropped in the first case and quits in the second.
TEST(EmbeddedCommands, WaitDropsKeysTypedAheadAndTakesTheNextOne) {
    const KeysCase cases[] = {
        {"Esc typed ahead is dropped", "<Esc> <wait 5> x", "blocked", 0},
        {"Esc at the wait quits", "<wait 5> <Esc>", "exit", 0},
        {"any other key lets the drawing go on", "<wait 5> x", "blocked", 0},
        {"more keys typed ahead than the buffer holds", std::string(40, 'x') + " <wait 5> <Esc>", "exit", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = run_document(*lines_with(30, {{2, "a~/Wb"}}), c.keys);
        EXPECT_EQ(result.end, c.end);
        ASSERT_FALSE(result.frames.empty());
        EXPECT_EQ(result.frames[0][3], padded("a"));  // the page stands drawn down to the command
        EXPECT_EQ(result.frames[0][4], padded(""));
        // The b behind ~/W is drawn only if the wait was ended by a key other than Esc; after Esc
        // the row stays as it stood at the wait.
        EXPECT_EQ(row_text(result, 3), padded(std::string(c.end) == "blocked" ? "ab" : "a"));
    }
}

TEST(EmbeddedCommands, WaitDropsNoMoreKeysThanTheBufferHolds) {
    // Once the run has ended the player answers every key check with a waiting Esc, like a key held
    // down. The key after X's message then redraws the page, and the wait on it must still come to
    // its own read and quit. The checked run stops a viewer that keeps calling the PC without waiting.
    const auto run = invariants::run_checked(*test::make_document("~/X{}\n~/W\n"), "", 2000);
    EXPECT_EQ(run.end, "blocked");
    EXPECT_EQ(run.fault, "");
}

// Row 24 is not drawn before the first page's checks: at a wait it shows the screen as the mode set left it.
TEST(EmbeddedCommands, AWaitOnTheFirstPageShowsRowTwentyFourBlankIn07h) {
    const auto result = run_document(*lines_with(30, {{2, "a~/Wb"}}), "");
    EXPECT_EQ(row_text(result, 3), padded("a"));  // the run ended at the wait
    EXPECT_EQ(row_text(result, 24), padded(""));
    for (const int column : {0, 40, 79}) EXPECT_EQ(result.attribute_at(24, column), 0x07) << column;
}

TEST(EmbeddedCommands, TheKeyAtAWaitGoesNowhereElse) {
    // The s should do no more than end the wait. Two flags tell: hide_text still holds what ~/O
    // set, and direct_video is 0.
    const auto result = run_document(*lines_with(30, {{2, "~/Oa~/Wb"}}), "<wait 5> s");
    EXPECT_EQ(result.end, "blocked");
    EXPECT_EQ(result.image->get(field::hide_text), 0xFF);
    EXPECT_EQ(result.image->get(field::direct_video), 0);
}

TEST(EmbeddedCommands, TitleShowsAtOnceAndTheLineGoesOnWhereTheCommandStood) {
    // The ~/W at the end of the line makes the first frame a view of the page in mid drawing,
    // which is how the test can tell that the title did not wait for the page to be finished.
    const auto result = run_document(*test::make_document("top\n12~/H{abc}x3~/W\nnext\n"), "<wait 1> x");
    ASSERT_FALSE(result.frames.empty());
    EXPECT_EQ(result.frames[0][0], padded("abc"));  // drawn before the wait, while the page is drawn
    EXPECT_EQ(row_text(result, 0), padded("abc"));
    EXPECT_EQ(row_text(result, 2), padded("12x3"));
    // The field is 81 bytes, one more than the row shows, so 3 letters are followed by 78 blanks.
    EXPECT_EQ(test::field_text(*result.image, field::title_line), "abc" + std::string(78, ' '));
}

struct BarCase {
    const char* name;
    std::string lines;  // lines 1 and on
    std::string keys;
    // Compared as it stands, without padded(), because the title that was there before is filled
    // with NUL bytes and not with blanks.
    std::string title;  // row 0 at the end
    std::string row2;
};

TEST(EmbeddedCommands, TitleTexts) {
    // 33 NULs, the 13 letters of the title and 34 more NULs make the 80 columns. The count
    // constructor is needed, since a literal would end at its first NUL.
    std::string old_title = std::string(33, '\0') + "TEST DOCUMENT";
    old_title.resize(80, '\0');
    const BarCase cases[] = {
        {"without a brace the title is blank from the next redraw", "12~/Hx3\n", "", old_title, "123"},
        {"blank after a redraw", "12~/Hx3\n", "<Home>", padded(""), "123"},
        {"a text ended by the line's CR", "~/H{abc\nnext\n", "", padded("abc"), ""},
        {"no markup inside a braced text", "~/H{a~4E~/Qb}c\n", "", padded("a~4E~/Qb"), "c"},
        {"an empty text", "a~/H{}b\n", "", padded(""), "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = run_document(*test::make_document("top\n" + c.lines), c.keys);
        // For the braced text with "~/Q" in it, "blocked" proves that the command was copied as
        // text and not run.
        EXPECT_EQ(result.end, "blocked");
        EXPECT_EQ(row_text(result, 0), c.title);
        EXPECT_EQ(row_text(result, 2), padded(c.row2));
        // The markup copied into the title must not colour the line either: the c behind the
        // closing brace keeps the same attribute as in the other cases.
        EXPECT_EQ(result.attribute_at(2, 0), 0x1F);
    }
}

TEST(EmbeddedCommands, EmptyKeyHelpBlanksItAtOnceAndKeepsTheFigures) {
    const auto result = run_document(*test::make_document("top\nx~/F{}y~/W\n"), "<wait 1> x");
    ASSERT_FALSE(result.frames.empty());
    // The 63 columns of key help and the 17 of the figures make up the row. At the wait the
    // figures are still zeros; they read 1 once the page is done.
    EXPECT_EQ(result.frames[0][24], std::string(63, ' ') + "Row=0000,Col=000 ");  // as last written
    EXPECT_EQ(row_text(result, 24), std::string(63, ' ') + "Row=0001,Col=001 ");
    EXPECT_EQ(row_text(result, 2), padded("xy"));
}

TEST(EmbeddedCommands, SearchWithA63BytePatternSearchesNothingAndMovesOneLineDown) {
    const std::string pattern(63, 'a');
    const auto result = run_document(*lines_with(60, {{0, "~/{" + pattern + "}"}, {30, pattern}}), "");
    EXPECT_EQ(result.end, "blocked");
    EXPECT_EQ(result.image->get(field::top_line), 1);
    EXPECT_EQ(result.image->get(field::search_pattern_length), 0);
    const auto buffer = result.image->buffer(field::search_pattern);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 63), pattern);  // stored whole, not in capitals
    EXPECT_EQ(buffer[63], 0);
}

TEST(EmbeddedCommands, SearchStoresItsPatternForTheNextSearch) {
    const auto result = run_document(*lines_with(60, {{0, "~/{word}"}, {10, "a word"}, {20, "word again"}}), "C");
    EXPECT_EQ(result.image->get(field::top_line), 20);
    EXPECT_EQ(result.image->get(field::search_pattern_length), 4);
    const auto buffer = result.image->buffer(field::search_pattern);
    // The pattern is kept in capitals, which is the form a search that ran leaves behind. The
    // explicit length 5 brings the terminating NUL into the comparison.
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 5), std::string("WORD\0", 5));
}

}  // namespace
}  // namespace selfdoc
