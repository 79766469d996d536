// The host clock as the PC timer sees it: ticks since local midnight, 1,193,182 / 65,536 a second.
#pragma once

#include <cstdint>
#include <optional>

namespace selfdoc {

// The tick count for a time of day given in nanoseconds since midnight; at most 1800AFh, the BIOS's last.
uint32_t ticks_at(int64_t nanoseconds_since_midnight);
// Nanoseconds since midnight at which tick `tick` begins.
int64_t tick_start(uint32_t tick);

// Nanoseconds since local midnight now. The local midnight is looked up once a day, not on every read.
int64_t nanoseconds_since_midnight();

// Local midnight of the day holding `seconds` since the epoch, and the next one, as the epoch counts.
struct LocalDay {
    int64_t midnight = 0;
    int64_t next_midnight = 0;
};
LocalDay local_day_of(int64_t seconds);

// When a poll of the viewer waits for the next tick edge: at most once per edge. A read of the count
// that hands out the tick the read before it handed out, while the host clock is still in that tick,
// sleeps; a key check sleeps only when it follows a key check in the same tick with no read of the
// count between, so that a loop that only checks keys costs no CPU and one that also reads the count
// waits once a tick.
class TickPacer {
public:
    // The viewer was just handed `handed`; the host clock is in tick `now`.
    bool tick_read_waits(uint32_t handed, uint32_t now);
    // A key check found the buffer empty while the host clock is in tick `now`.
    bool key_check_waits(uint32_t now);

private:
    std::optional<uint32_t> last_read_;       // the count the last read handed out
    std::optional<uint32_t> last_key_check_;  // the tick of the last key check, unless a read came since
};

}  // namespace selfdoc
