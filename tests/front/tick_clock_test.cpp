// The host clock as PC ticks: 1,193,182 / 65,536 a second from midnight, and where each tick begins.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "front/tick_clock.h"

namespace selfdoc {
namespace {

constexpr int64_t second = 1'000'000'000;

TEST(TickClock, TicksSinceMidnight) {
    struct Case {
        int64_t nanoseconds;
        uint32_t ticks;
    };
    // clang-format off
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
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(ticks_at(c.nanoseconds), c.ticks) << c.nanoseconds;
}

TEST(TickClock, EachTickBeginsWhereTheCountChanges) {
    for (uint32_t tick : {1u, 2u, 18u, 1000u, 65536u, 1573039u}) {
        const int64_t start = tick_start(tick);
        EXPECT_EQ(ticks_at(start), tick);
        EXPECT_EQ(ticks_at(start - 1), tick - 1);
    }
}

}  // namespace
}  // namespace selfdoc

namespace selfdoc {
namespace {

// The zone of the process for a test's lifetime.
class ZoneFor {
public:
    explicit ZoneFor(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneFor() {
        if (old_) setenv("TZ", old_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> old_;
};

TEST(TickClock, TheLocalDayEndsAtTheNextLocalMidnightAcrossClockChanges) {
    const ZoneFor zone("CET-1CEST,M3.5.0,M10.5.0/3");  // central Europe: summer time from late March to late October
    struct Case {
        int64_t seconds;   // since the epoch
        int64_t midnight;  // the local midnight before it
        int64_t length;    // seconds to the next local midnight
    };
    // clang-format off
    const Case cases[] = {
        {1'767'225'600, 1'767'222'000, 86400},       // 2026-01-01 00:00 UTC is 01:00 local
        {1'767'222'000, 1'767'222'000, 86400},       // local midnight itself
        {1'774'746'000, 1'774'738'800, 82800},       // 2026-03-29, the day of 23 hours
        {1'792'886'400, 1'792'879'200, 90000},       // 2026-10-25, the day of 25 hours
    };
    // clang-format on
    for (const auto& c : cases) {
        const LocalDay day = local_day_of(c.seconds);
        EXPECT_EQ(day.midnight, c.midnight) << c.seconds;
        EXPECT_EQ(day.next_midnight - day.midnight, c.length) << c.seconds;
    }
}

TEST(TickClock, TheTimeOfDayAgreesWithTheLocalClock) {
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    const int64_t expected = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    const int64_t got = nanoseconds_since_midnight() / second;
    const int64_t apart = (got - expected + 86400) %
                          86400;  // read later: the same second or the next, midnight included
    EXPECT_LE(apart, 1) << got << " against " << expected;
}

}  // namespace
}  // namespace selfdoc
