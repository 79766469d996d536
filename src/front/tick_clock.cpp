// The host clock as the PC timer sees it: ticks since local midnight, 1,193,182 / 65,536 a second.
#include "front/tick_clock.h"

#include <algorithm>
#include <ctime>

namespace selfdoc {
namespace {

constexpr int64_t timer_hz = 1193182;  // the timer chip's input clock; one tick is 65,536 of its cycles
constexpr int64_t cycles_per_tick = 65536;
constexpr int64_t nanoseconds_per_second = 1'000'000'000;
constexpr uint32_t ticks_per_day = 0x1800B0;  // where the BIOS count returns to 0, a little short of 24 hours

// The epoch second of the local midnight that begins the day of `local` (mktime takes the zone's rules).
int64_t midnight_of(tm local) {
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    local.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&local));
}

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

LocalDay local_day_of(int64_t seconds) {
    const auto now = static_cast<time_t>(seconds);
    tm local{};
    localtime_r(&now, &local);
    LocalDay day{midnight_of(local), 0};
    // A day past noon lies in the next day whatever the zone's changes; its midnight ends this one.
    const auto next_noon = static_cast<time_t>(day.midnight + 36 * 3600);
    localtime_r(&next_noon, &local);
    day.next_midnight = midnight_of(local);
    return day;
}

int64_t nanoseconds_since_midnight() {
    static LocalDay day{};  // the viewer's one thread reads the clock
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_sec < day.midnight || now.tv_sec >= day.next_midnight) day = local_day_of(now.tv_sec);
    return (now.tv_sec - day.midnight) * nanoseconds_per_second + now.tv_nsec;
}

bool TickPacer::tick_read_waits(uint32_t handed, uint32_t now) {
    const bool waits = now == handed && last_read_ == handed;
    last_read_ = handed;
    last_key_check_.reset();
    return waits;
}

bool TickPacer::key_check_waits(uint32_t now) {
    const bool waits = last_key_check_ == now;
    last_key_check_ = now;
    return waits;
}

}  // namespace selfdoc
