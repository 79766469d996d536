// Display hardware of the virtual PC: the CRT status port, the interrupt flag and direct video stores.
#include <algorithm>
#include <cstring>

#include "platform/virtual_pc.h"

namespace selfdoc {
namespace {

constexpr uint8_t floating_bus = 0xFF;     // what an unused port reads
constexpr uint32_t window_bytes = 0x8000;  // the address range an adapter decodes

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

// Each cell's reads follow from the count alone, so the cells before the next read the client hears of
// are stored together, and the cell whose reads include that one makes them as a cell alone does. A port
// of no adapter never shows a retrace: its cells are left to the waits that read it.
void VirtualPc::store_cells_in_retrace(uint16_t port, uint16_t segment, uint16_t offset,
                                       std::span<const uint8_t> cells) {
    if (port != colour_status_port && port != mono_status_port)
        return Pc::store_cells_in_retrace(port, segment, offset, cells);
    size_t count = cells.size() / cell_bytes;
    while (count > 0) {
        const size_t quiet = std::min(count, cells_before_retrace_poll());
        if (quiet > 0) store_cells_between_polls(segment, offset, cells.first(quiet * cell_bytes));
        else store_cell_in_retrace(*this, port, segment, offset, video_cell_at(cells, 0));
        const size_t stored = std::max<size_t>(quiet, 1);
        cells = cells.subspan(stored * cell_bytes);
        offset = static_cast<uint16_t>(offset + stored * cell_bytes);
        count -= stored;
    }
}

// A cell's wait for the retrace to end stops at the next even count of reads (it reads once from an odd
// count, twice from an even one), and only an even count can be one the client hears of; the wait for
// the retrace to begin then reads once more.
size_t VirtualPc::cells_before_retrace_poll() const {
    const auto ending_read = static_cast<uint8_t>((retrace_reads_ | 1) + 1);
    return static_cast<uint8_t>(-ending_read) % retrace_reads_per_poll / 2;
}

// Cells none of whose reads the client hears of: the first cell's reads end one past the next even count,
// each further cell's two later, and interrupts are on again after the last store, as after every one.
void VirtualPc::store_cells_between_polls(uint16_t segment, uint16_t offset, std::span<const uint8_t> cells) {
    const size_t count = cells.size() / cell_bytes;
    retrace_reads_ = static_cast<uint8_t>((retrace_reads_ | 1) + 2 * count);
    store_video_words(segment, offset, cells);
    interrupts_enabled_ = true;
}

// Cells stored one after another: in one copy when all of them fall inside the page, else word by word,
// each as store_video_word places or drops it.
void VirtualPc::store_video_words(uint16_t segment, uint16_t offset, std::span<const uint8_t> cells) {
    const size_t bytes = cells.size() / cell_bytes * cell_bytes;
    const uint32_t low = (uint32_t{segment} << 4) + offset - adapter_window_;
    if (bytes > 0 && offset + bytes <= 0x10000 && low < video_buffer_bytes && bytes <= video_buffer_bytes - low) {
        std::memcpy(video_.data() + low, cells.data(), bytes);
        changed_rows_ |= rows_between(static_cast<int>(low / row_bytes),
                                      static_cast<int>((low + bytes - 1) / row_bytes));
        return;
    }
    for (size_t i = 0; i < bytes / cell_bytes; ++i)
        store_video_word(segment, static_cast<uint16_t>(offset + i * cell_bytes), video_cell_at(cells, i));
}

}  // namespace selfdoc
