// The host clock as the PC timer sees it: ticks since local midnight, 1,193,182 / 65,536 a second.
#include "front/terminal_clock.h"

#include <algorithm>
#include <ctime>

namespace selfdoc {
namespace {

constexpr int64_t timer_hz = 1193182;  // the timer chip's input clock; one tick is 65,536 of its cycles
constexpr int64_t cycles_per_tick = 65536;
constexpr int64_t nanoseconds_per_second = 1'000'000'000;
constexpr uint32_t ticks_per_day = 0x1800B0;  // where the BIOS count returns to 0, a little short of 24 hours

}  // namespace

uint32_t ticks_at(int64_t nanoseconds_since_midnight) {
    // Split into whole seconds and the rest, so that the product stays well inside 64 bits.
    const int64_t seconds = nanoseconds_since_midnight / nanoseconds_per_second;
    const int64_t rest = nanoseconds_since_midnight % nanoseconds_per_second;
    const int64_t cycles = seconds * timer_hz + rest * timer_hz / nanoseconds_per_second;
    return static_cast<uint32_t>(std::min<int64_t>(cycles / cycles_per_tick, ticks_per_day - 1));
}

int64_t tick_start(uint32_t tick) {
    const int64_t cycles = int64_t{tick} * cycles_per_tick;
    const int64_t seconds = cycles / timer_hz;
    const int64_t rest = cycles % timer_hz;
    // Rounded up, so that ticks_at(tick_start(t)) is t and not t - 1.
    return seconds * nanoseconds_per_second + (rest * nanoseconds_per_second + timer_hz - 1) / timer_hz;
}

int64_t nanoseconds_since_midnight() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    const int64_t seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    return seconds * nanoseconds_per_second + now.tv_nsec;
}

}  // namespace selfdoc
