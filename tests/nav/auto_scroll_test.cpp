// Auto-scroll scenarios in virtual time: the period, Ins and Del, the pause, and how a run ends.
#include <gtest/gtest.h>

#include <string>

#include "support/document.h"
#include "support/scenarios.h"

namespace selfdoc {
namespace {

using test::padded;
using test::row_text;
using test::run_document;

// Virtual time is exact: the first period of a run brings it to a period's edge, and each period
// after it moves one line, so p periods show p - 1 lines.
TEST(AutoScroll, MovesOneLinePerPeriodOfEightTicks) {
    const auto document = test::numbered_document(200);
    for (int periods : {1, 5, 12, 40}) {
        const auto result = run_document(*document, "<Ctrl-S> <wait " + std::to_string(periods * 8) + ">");
        SCOPED_TRACE(periods);
        EXPECT_EQ(result.end, "ticks");
        EXPECT_EQ(result.image->get(field::top_line), periods - 1);
        EXPECT_EQ(result.image->get(field::tick_mask), 0xFFF8);
        EXPECT_EQ(result.image->get(field::auto_scroll_direction), 0);
    }
}

TEST(AutoScroll, DelDoublesThePeriod) {
    const auto result = run_document(*test::numbered_document(200), "<Ctrl-S> <Del> <wait 160>");
    EXPECT_EQ(result.image->get(field::top_line), 9);  // ten periods of 16 ticks
    EXPECT_EQ(result.image->get(field::tick_mask), 0xFFF0);
}

TEST(AutoScroll, InsAndDelChangeThePeriodWithinItsLimits) {
    struct Case {
        const char* keys;
        uint16_t tick_mask;
    };
    const Case cases[] = {
        {"<Ins>", 0xFFFC},
        {"<Ins> <Ins> <Ins>", 0xFFFF},
        {"<Ins> <Ins> <Ins> <Ins>", 0xFFFF},
        {"<Del> <Del> <Del> <Del> <Del>", 0xFF00},
        {"<Del> <Del> <Del> <Del> <Del> <Del>", 0xFF00},
        {"<Ins> <Del> <Del>", 0xFFF0},
        {"<Ins> <Ins> <Ins> <Ins> <Del>", 0xFFFE},
        {"<Ins> <Left> <Ctrl-S>", 0xFFF8},  // every start sets 8 ticks again
    };
    for (const auto& c : cases) {
        const auto result = run_document(*test::numbered_document(100), std::string("<Ctrl-S> ") + c.keys + " <Esc>");
        EXPECT_EQ(result.end, "exit") << c.keys;
        EXPECT_EQ(result.image->get(field::tick_mask), c.tick_mask) << c.keys;
    }
}

TEST(AutoScroll, SpacePausesAndSpaceResumes) {
    const auto document = test::numbered_document(200);
    const auto paused = run_document(*document, "<Ctrl-S> <wait 20> <Space> <wait 200> <Space> <wait 20>");
    const auto steady = run_document(*document, "<Ctrl-S> <wait 240>");
    EXPECT_EQ(paused.end, "ticks");
    EXPECT_EQ(paused.image->get(field::top_line), 5);  // 40 ticks of running, in two runs
    EXPECT_EQ(steady.image->get(field::top_line), 29);
}

TEST(AutoScroll, AnotherKeyEndsTheRunAndIsActedOn) {
    // top_line added by the key that ends the run; the run sees a key only at its next step
    struct Case {
        const char* keys;
        int16_t after_run;
    };
    const Case cases[] = {
        {"<Ctrl-S> <wait 20> <PgDn> <wait 10>", 23},
        {"<Ctrl-S> <wait 20> <Space> <wait 30> <PgDn> <wait 10>", 23},  // a key but Space ends a pause too
        {"<Ctrl-S> <wait 20> <Up> <wait 10>", -1},
        {"<Ctrl-S> <wait 20> x <wait 10>", 0},
    };
    const auto document = test::numbered_document(200);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        const auto result = run_document(*document, c.keys);
        EXPECT_EQ(result.end, "blocked");
        const int moved = result.image->get(field::top_line) - c.after_run;
        EXPECT_GE(moved, 1);
        EXPECT_LE(moved, 4);
        EXPECT_EQ(result.image->get(field::auto_scroll_request), 0);
    }
}

TEST(AutoScroll, AKeyStopsARunStartedByTheRequestAndClearsIt) {
    auto document = test::numbered_document(200);
    document->set(field::auto_scroll_request, uint8_t{0xFF});  // backward at line 0: checks every period
    const auto backward = run_document(*document, "<wait 30> <PgDn> <wait 10>");
    EXPECT_EQ(backward.end, "blocked");
    EXPECT_EQ(backward.image->get(field::auto_scroll_request), 0);
    EXPECT_EQ(backward.image->get(field::top_line), 23);
    EXPECT_EQ(backward.image->get(field::auto_scroll_direction), 1);
}

TEST(AutoScroll, ABackwardRunStopsAtLineZeroAndKeysAreReadAgain) {
    const auto result = run_document(*test::numbered_document(100), "<PgDn> U <wait 1000>");
    EXPECT_EQ(result.end, "blocked");
    EXPECT_EQ(result.image->get(field::top_line), 0);
    EXPECT_LT(result.ticks, 1000u);
    EXPECT_EQ(row_text(result, 1), padded("Line 0"));
    EXPECT_EQ(test::status_figures(result), "Row=0024,Col=001");  // a run ending at checks leaves the bar
}

TEST(AutoScroll, ALineThatAbandonsItsDrawingEndsTheRun) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += i == 30 ? std::string("~/T\n") : "Line " + std::to_string(i) + "\n";
    const auto result = run_document(*test::make_document(text), "<Ctrl-S> <wait 400>");
    EXPECT_EQ(result.end, "blocked");  // home, then the key step: the run was started by a key
    EXPECT_EQ(result.image->get(field::top_line), 0);
    EXPECT_EQ(row_text(result, 1), padded("Line 0"));
    EXPECT_LT(result.ticks, 100u);  // line 30 comes in with the eighth step
}

TEST(AutoScroll, AForwardRunNeverPassesTheLastFullPage) {
    const auto result = run_document(*test::numbered_document(30), "<Ctrl-S> <wait 400>");
    EXPECT_EQ(result.end, "ticks");
    EXPECT_EQ(result.image->get(field::top_line), 7);  // N - 24
    EXPECT_EQ(row_text(result, 23), padded("Line 29"));

    const auto short_document = run_document(*test::numbered_document(10), "<Ctrl-S> <wait 100>");
    EXPECT_EQ(short_document.image->get(field::top_line), 0);
    EXPECT_EQ(row_text(short_document, 1), padded("Line 0"));
}

}  // namespace
}  // namespace selfdoc
