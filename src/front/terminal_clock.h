// The host clock as the PC timer sees it: ticks since local midnight, 1,193,182 / 65,536 a second.
#pragma once

#include <cstdint>

namespace selfdoc {

// The tick count for a time of day given in nanoseconds since midnight; at most 1800AFh, the BIOS's last.
uint32_t ticks_at(int64_t nanoseconds_since_midnight);
// Nanoseconds since midnight at which tick `tick` begins.
int64_t tick_start(uint32_t tick);

// Nanoseconds since local midnight now.
int64_t nanoseconds_since_midnight();

}  // namespace selfdoc
