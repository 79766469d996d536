// Display hardware of the virtual PC: the CRT status port, the interrupt flag and direct video stores.
#include "platform/virtual_pc.h"

namespace selfdoc {
namespace {

constexpr uint8_t floating_bus = 0xFF;  // what an unused port reads
constexpr uint32_t row_bytes = 2 * screen_columns;

}  // namespace

// The retrace bit, bit 0 of the count of reads, flips on every read, so a wait for either edge ends at
// the next read. Direct output reads the port twice a cell; the client hears of one read in
// retrace_reads_per_poll, often enough to answer a signal or watch the clock inside a page, without a
// call into the front end per cell.
uint8_t VirtualPc::read_crt_status(uint16_t port) {
    if (port != colour_status_port && port != mono_status_port) return floating_bus;
    const uint8_t reads = ++retrace_reads_;
    if (reads % retrace_reads_per_poll == 0) client_.time_passes(*this, Poll::retrace_poll);
    return reads & 1;
}

void VirtualPc::disable_interrupts() { interrupts_enabled_ = false; }

void VirtualPc::enable_interrupts() { interrupts_enabled_ = true; }

// A store reaches video memory only inside the window of the adapter the mode belongs to (B000h for
// mode 7, B800h otherwise), by its linear address, as on the bus: B020h:0000h is B000h:0200h. Bytes
// outside the 4,000 of the text page are lost.
void VirtualPc::store_video_word(uint16_t segment, uint16_t offset, uint16_t cell) {
    constexpr uint32_t window_bytes = 0x8000;
    // Below the window the difference wraps far past it, so one compare bounds both ends.
    const uint32_t low = (uint32_t{segment} << 4) + offset - adapter_window_;
    if (low >= window_bytes) return;
    if (low + 1 >= video_buffer_bytes) return store_video_byte(low, static_cast<uint8_t>(cell));
    video_[low] = static_cast<uint8_t>(cell);
    video_[low + 1] = static_cast<uint8_t>(cell >> 8);
    changed_rows_[low / row_bytes] = true;
    if (low & 1) changed_rows_[(low + 1) / row_bytes] = true;  // an odd offset may end one row and begin the next
}

void VirtualPc::store_video_byte(uint32_t offset, uint8_t byte) {
    if (offset >= video_buffer_bytes) return;
    video_[offset] = byte;
    changed_rows_[offset / row_bytes] = true;  // inside the page, so no range check is needed
}

}  // namespace selfdoc
