// The movement actions called directly on a virtual PC, for views no key can reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "nav/view_movement.h"
#include "platform/virtual_pc.h"
#include "support/document.h"
#include "support/quiet_pc.h"

namespace selfdoc {
namespace {

struct Bench : test::QuietPc {
    explicit Bench(int lines) : QuietPc(test::numbered_document(lines)) {}
};

// A top_line past the last full page, as a jump to a line number can leave it.
TEST(ViewState, ATopLinePastTheLastFullPage) {
    struct Case {
        const char* name;
        LoopEntry (*action)(Viewer&);
        LoopEntry entry;
        int16_t top_line;
    };
    // clang-format off
    const Case cases[] = {
        {"down", line_down, LoopEntry::status, 90},
        {"up", line_up, LoopEntry::status, 89},
        {"page down", page_down, LoopEntry::redraw, 77},
        {"page up", page_up, LoopEntry::redraw, 67},
        {"end", view_end, LoopEntry::redraw, 77},
    };
    // clang-format on
    for (const auto& c : cases) {
        Bench bench(100);  // N = 101: the last full page starts at line 77
        bench.image->set(field::top_line, int16_t{90});
        EXPECT_EQ(c.action(bench.viewer), c.entry) << c.name;
        EXPECT_EQ(bench.image->get(field::top_line), c.top_line) << c.name;
    }
    Bench bench(100);
    bench.image->set(field::top_line, int16_t{95});
    EXPECT_EQ(page_up(bench.viewer), LoopEntry::redraw);
    EXPECT_EQ(bench.image->get(field::top_line), 72);
}

TEST(ViewState, DownPastTheLastFullPageDrawsNothing) {
    Bench bench(100);
    bench.image->set(field::top_line, int16_t{90});
    const std::vector<uint8_t> copy(bench.pc.video().begin(), bench.pc.video().end());
    EXPECT_EQ(line_down(bench.viewer), LoopEntry::status);
    EXPECT_TRUE(std::equal(copy.begin(), copy.end(), bench.pc.video().begin()));
    EXPECT_TRUE(bench.pc.take_scrolls().empty());
}

TEST(ViewState, ClampTopKeepsTheLastPageFull) {
    struct Case {
        int lines;
        int16_t top_line;
        int16_t clamped;
    };
    // clang-format off
    const Case cases[] = {
        {100, -5, 0}, {100, 0, 0}, {100, 77, 77}, {100, 78, 77}, {100, 32767, 77},
        {22, 5, 0}, {23, 1, 0}, {24, 5, 1},
    };
    // clang-format on
    for (const auto& c : cases) {
        Bench bench(c.lines);
        bench.image->set(field::top_line, c.top_line);
        clamp_top(bench.viewer);
        EXPECT_EQ(bench.image->get(field::top_line), c.clamped) << c.lines << " " << c.top_line;
    }
}

TEST(ViewState, StepBackAtLineZeroDoesNothing) {
    Bench bench(100);
    EXPECT_EQ(step_back(bench.viewer), RenderOutcome::continue_drawing);
    EXPECT_EQ(bench.image->get(field::top_line), 0);
    EXPECT_TRUE(bench.pc.take_scrolls().empty());
}

}  // namespace
}  // namespace selfdoc
