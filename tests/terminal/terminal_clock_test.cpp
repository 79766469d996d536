// The host clock as PC ticks: 1,193,182 / 65,536 a second from midnight, and where each tick begins.
#include <gtest/gtest.h>

#include "front/terminal_clock.h"

namespace selfdoc {
namespace {

constexpr int64_t second = 1'000'000'000;

TEST(TerminalClock, TicksSinceMidnight) {
    struct Case {
        int64_t nanoseconds;
        uint32_t ticks;
    };
    const Case cases[] = {
        {0, 0},
        {54'925'000, 0},        // a tick lasts 54.9254 ms
        {54'926'000, 1},
        {second, 18},
        {10 * second, 182},
        {3600 * second, 65543},  // an hour
        {86399 * second, 1573024},
        {86400 * second - 1, 0x1800AF},  // the BIOS's last tick of the day holds to midnight
    };
    for (const auto& c : cases) EXPECT_EQ(ticks_at(c.nanoseconds), c.ticks) << c.nanoseconds;
}

TEST(TerminalClock, EachTickBeginsWhereTheCountChanges) {
    for (uint32_t tick : {1u, 2u, 18u, 1000u, 65536u, 1573039u}) {
        const int64_t start = tick_start(tick);
        EXPECT_EQ(ticks_at(start), tick);
        EXPECT_EQ(ticks_at(start - 1), tick - 1);
    }
}

}  // namespace
}  // namespace selfdoc
