// The engine's memory map: the program segment is the image, video memory the PC's, the rest as the PC maps it.
#include <optional>

#include "emulated/machine.h"

namespace selfdoc::emulated {
namespace {

constexpr uint32_t address_mask = 0xFFFFF;  // 20 address lines: addresses past 1 MB wrap to 0
constexpr uint32_t program_start = uint32_t{VirtualPc::loaded_segment} << 4;
constexpr uint32_t window_bytes = 0x8000;  // each adapter's window: B000h:0000h and B800h:0000h

constexpr uint32_t linear(uint16_t segment) { return uint32_t{segment} << 4; }

constexpr bool in_window(uint32_t address, uint16_t segment) {
    return address >= linear(segment) && address < linear(segment) + window_bytes;
}

// The video address of a linear one: the adapter window it lies in, and the offset in it.
std::optional<FarPointer> video_address(uint32_t address) {
    for (const uint16_t segment : {VirtualPc::mono_video_segment, VirtualPc::colour_video_segment})
        if (in_window(address, segment)) return FarPointer{segment, static_cast<uint16_t>(address - linear(segment))};
    return std::nullopt;
}

}  // namespace

uint8_t Machine::load_byte(uint32_t address) const {
    address &= address_mask;
    if (address >= program_start && address < program_start + DocumentImage::size)
        return image_.byte(static_cast<uint16_t>(address - program_start));
    if (in_window(address, adapter_segment_)) {
        const uint32_t offset = address - linear(adapter_segment_);
        return offset < video_buffer_bytes ? pc_.video()[offset] : 0;
    }
    return pc_.read_linear(address);  // the environment block, else nothing
}

// Stores outside the program segment and the video windows are lost.
void Machine::store_byte(uint32_t address, uint8_t value) {
    address &= address_mask;
    if (address >= program_start && address < program_start + DocumentImage::size) {
        image_.set_byte(static_cast<uint16_t>(address - program_start), value);
    } else if (const auto video = video_address(address)) {
        // The PC stores whole cells: the other byte of this one is kept.
        const uint32_t next = video->offset + 1u;
        const uint8_t kept = next < video_buffer_bytes ? pc_.video()[next] : 0;
        pc_.store_video_word(video->segment, video->offset, static_cast<uint16_t>(value | kept << 8));
    }
}

uint32_t Machine::load(uint32_t address, unsigned bytes) const {
    uint32_t value = 0;
    for (unsigned i = 0; i < bytes; ++i) value |= uint32_t{load_byte(address + i)} << (8 * i);
    return value;
}

// A word stored into video memory is one store of a cell, as the processor makes it on the bus.
void Machine::store(uint32_t address, uint32_t value, unsigned bytes) {
    for (unsigned i = 0; i < bytes;) {
        const uint32_t at = (address + i) & address_mask;
        const auto video = video_address(at);
        if (video && i + 1 < bytes && video_address(at + 1)) {
            pc_.store_video_word(video->segment, video->offset, static_cast<uint16_t>(value >> (8 * i)));
            i += 2;
        } else {
            store_byte(at, static_cast<uint8_t>(value >> (8 * i)));
            ++i;
        }
    }
}

// Every port read goes to the PC's status port service, which answers unused ports as a floating bus.
uint32_t Machine::port_in(uint32_t port, unsigned bytes) {
    uint32_t value = 0;
    for (unsigned i = 0; i < bytes; ++i)
        value |= uint32_t{pc_.read_crt_status(static_cast<uint16_t>(port + i))} << (8 * i);
    return value;
}

}  // namespace selfdoc::emulated
