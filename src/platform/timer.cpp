// BIOS timer service of the virtual PC: the tick count since midnight, kept by the front end.
#include "platform/virtual_pc.h"

namespace selfdoc {

// Hands out the count, then lets the client move time on, so a polling loop always sees it advance.
TickCount VirtualPc::read_ticks() {
    const TickCount now{static_cast<uint16_t>(ticks_ >> 16), static_cast<uint16_t>(ticks_)};
    client_.time_passes(*this, Poll::tick_read);
    return now;
}

}  // namespace selfdoc
