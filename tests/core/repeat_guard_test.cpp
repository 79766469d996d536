// Documents whose commands would redraw the same page without end: the viewer waits for a key instead.
#include <gtest/gtest.h>

#include <string>

#include "support/document.h"
#include "support/scenarios.h"

namespace selfdoc {
namespace {

using namespace test;  // the scenario helpers and document makers

// A run that moves the view on every pass stops after line_count + 24 drawings in a row with no
// key read: the cases that swing between two views stop on the one that the count's parity gives.
struct RepeatCase {
    const char* name;
    int lines;
    std::map<int, std::string> replaced;
    std::string keys;
    int16_t top_line;  // where the view stands while the viewer waits
    int row;           // a row of the page drawn to its end
    std::string shown;
    uint16_t abandoned;  // drawings given up or ended by a request since the last key read
};

TEST(RepeatGuard, ARepeatingDrawingEndsWithThePageDrawnAndAKeyAwaited) {
    // clang-format off
    const RepeatCase cases[] = {
        {"T in the first line", 30, {{0, "~/Tfirst"}}, "", 0, 23, "Line 22", 1},
        {"T after going home again", 30, {{0, "~/Tfirst"}}, "<PgDn> <Home>", 0, 1, "first", 1},
        {"D on a 10-line document", 10, {{2, "~/Dtwo"}}, "", 0, 3, "two", 1},
        {"D on the last page", 40, {{30, "~/D"}}, "<End>", 17, 23, "Line 39", 1},
        {"U on line 0", 30, {{0, "~/Uzero"}}, "", 0, 1, "zero", 1},
        {"U on the first page after a key", 30, {{5, "~/Ufive"}}, "<Down> <Up>", 0, 6, "five", 0},
        {"a search that finds its own line", 60, {{3, "~/{self}"}}, "", 3, 2, "Line 4", 2},
        {"searches that send the view back and forth", 30,
         {{0, "alpha ~/{beta}"}, {10, "beta ~/{alpha}"}}, "", 10, 2, "Line 11", 31 + 24},
        {"D and U that draw each other", 24, {{0, "~/D"}, {23, "~/U"}}, "", 1, 23, "", 25 + 24},
        {"a marker jump onto its own page", 30, {{0, "~#1~/1zero"}}, "", 0, 1, "zero", 31 + 24},
        {"a marker jump between two places", 60, {{0, "~#1~/2"}, {30, "~#2~/1"}}, "", 30, 1, "", 61 + 24},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = run_document(*lines_with(c.lines, c.replaced), c.keys);
        EXPECT_EQ(result.end, "blocked");
        EXPECT_EQ(result.image->get(field::top_line), c.top_line);
        EXPECT_EQ(row_text(result, c.row), padded(c.shown));
        EXPECT_EQ(result.image->get(field::abandoned_drawings), c.abandoned);
        EXPECT_EQ(row_text(result, 24).substr(63, 8),
                  "Row=" + std::string(4 - std::to_string(c.top_line + 1).size(), '0') +
                      std::to_string(c.top_line + 1));
    }
}

TEST(RepeatGuard, OnlyThePassAfterARepeatIsGuarded) {
    // The guarded pass draws the page with T doing nothing; the next key's redraw runs T again.
    const auto result = run_document(*lines_with(60, {{0, "~/T"}, {40, "~/T"}}), "<PgDn> <PgDn>");
    EXPECT_EQ(result.end, "blocked");
    EXPECT_EQ(result.image->get(field::top_line), 0);
    EXPECT_EQ(result.frames.size(), 3u);
}

TEST(RepeatGuard, ALongRunOfMovesIsNotCutShort) {
    // Every line scrolls on: the view moves one line per redraw all the way to the last page.
    std::map<int, std::string> every_line;
    for (int k = 0; k < 200; ++k) every_line[k] = "~/D" + std::to_string(k);
    const auto result = run_document(*lines_with(200, every_line), "");
    EXPECT_EQ(result.end, "blocked");
    EXPECT_EQ(result.image->get(field::top_line), 200 - 23);
}

TEST(RepeatGuard, KeysAtACommandsMessageDoNotKeepItsPageRepeating) {
    // X at the top, then a marker jump that finds nothing: each X's key brings the same page back.
    // The run of 27 (line_count + 24) drawings with no key read by the main loop holds 14 starts.
    std::string keys;
    for (int k = 0; k < 40; ++k) keys += "x ";
    const auto result = test::run_document(*test::make_document("~/X{:}\n~/2\n"), keys, {"COMSPEC=/bin/sh"});
    EXPECT_EQ(result.end, "blocked");
    EXPECT_EQ(result.commands.size(), 14u);
    EXPECT_NE(test::row_text(result, 0).find("TEST DOCUMENT"), std::string::npos);  // the page, not the message
}

}  // namespace
}  // namespace selfdoc
