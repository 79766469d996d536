// The register contracts of the services the engine answers, written from their published interfaces, and the junk of a strict BIOS.
#include "emulated/bios_contracts.h"

#include <initializer_list>

namespace selfdoc::emulated {
namespace {

constexpr uint16_t flags_carry = 0x0001;
constexpr uint16_t flags_parity = 0x0004;
constexpr uint16_t flags_auxiliary = 0x0010;
constexpr uint16_t flags_zero = 0x0040;
constexpr uint16_t flags_sign = 0x0080;
constexpr uint16_t flags_direction = 0x0400;
constexpr uint16_t flags_overflow = 0x0800;

constexpr uint16_t bios_keeps = reg_bx | reg_cx | reg_dx | reg_si | reg_di | reg_bp | segments_and_stack;
// The PC BIOS's video services keep BX, CX, DX and the segment registers, and SI and DI, but not AX,
// which its cursor routine leaves holding a byte of the cursor's address. The scrolls of the first
// PC lose BP, and so does the teletype of some BIOSes.
constexpr uint16_t video_keeps = bios_keeps;
constexpr uint16_t video_loses_bp = bios_keeps & ~reg_bp;
// DOS keeps every register it returns nothing in; a program start under DOS 2 keeps none but CS:IP.
constexpr uint16_t dos_keeps = bios_keeps;

using enum OutputsWhen;

// clang-format off
constexpr ServiceContract contracts[] = {
    // INT 10h: video.
    {0x10, 0x02, 0,                       0,               never,      video_keeps},     // set cursor
    {0x10, 0x03, reg_cx | reg_dx,         0,               never,      video_keeps},     // get cursor: CX shape, DX place
    {0x10, 0x06, 0,                       0,               never,      video_loses_bp},  // scroll up
    {0x10, 0x07, 0,                       0,               never,      video_loses_bp},  // scroll down
    {0x10, 0x09, 0,                       0,               never,      video_keeps},     // write character and attribute
    {0x10, 0x0E, 0,                       0,               never,      video_loses_bp},  // teletype
    {0x10, 0x0F, reg_ax | reg_bh,         0,               never,      video_keeps},     // get mode: AL mode, AH columns, BH page
    // INT 16h: keyboard.
    {0x16, 0x00, reg_ax,                  0,               never,      bios_keeps},      // read a key: AH scan code, AL character
    {0x16, 0x01, flag_zero,               reg_ax,          zero_clear, bios_keeps},      // check: ZF clear and AX when a key waits
    // INT 1Ah: timer.
    {0x1A, 0x00, reg_al | reg_cx | reg_dx, 0,              never,      bios_keeps},      // ticks: CX:DX, AL midnight passed
    // INT 21h: DOS.
    {0x21, 0x09, 0,                       0,               never,      dos_keeps},       // print a string
    {0x21, 0x3C, flag_carry | reg_ax,     0,               never,      dos_keeps},       // create: AX handle or error
    {0x21, 0x3D, flag_carry | reg_ax,     0,               never,      dos_keeps},       // open: AX handle or error
    {0x21, 0x3E, flag_carry,              reg_ax,          carry_set,  dos_keeps},       // close: AX error
    {0x21, 0x40, flag_carry | reg_ax,     0,               never,      dos_keeps},       // write: AX bytes written or error
    {0x21, 0x4A, flag_carry,              reg_ax | reg_bx, carry_set,  dos_keeps & ~reg_bx},  // resize: AX error, BX largest
    {0x21, 0x4B, flag_carry,              reg_ax,          carry_set,  0},               // load and execute: AX error
};
// clang-format on

bool holds(OutputsWhen when, uint16_t flags) {
    switch (when) {
    case carry_set: return (flags & flags_carry) != 0;
    case zero_clear: return (flags & flags_zero) == 0;
    case never: return false;
    }
    return false;
}

// A byte half of a word register changed to junk when its bit is set in `changed`.
void junk_halves(uint16_t& word, uint16_t changed, uint16_t low_bit, JunkSource& junk) {
    uint16_t mask = 0;
    if (changed & low_bit) mask |= 0x00FF;
    if (changed & (low_bit << 1)) mask |= 0xFF00;
    if (mask != 0) word = static_cast<uint16_t>((word & ~mask) | (junk.next() & mask));
}

void junk_word(uint16_t& word, uint16_t changed, uint16_t bit, JunkSource& junk) {
    if (changed & bit) word = junk.next();
}

// The status flags that change take junk bits; the interrupt and trap flags stay the machine's.
void junk_flags(uint16_t& flags, uint16_t changed, JunkSource& junk) {
    uint16_t mask = 0;
    if (changed & flag_carry) mask |= flags_carry;
    if (changed & flag_zero) mask |= flags_zero;
    if (changed & flags_other) mask |= flags_parity | flags_auxiliary | flags_sign | flags_overflow;
    if (changed & segments_and_stack) mask |= flags_direction;
    if (mask != 0) flags = static_cast<uint16_t>((flags & ~mask) | (junk.next() & mask));
}

}  // namespace

const ServiceContract* service_contract(uint8_t interrupt, uint8_t function) {
    for (const ServiceContract& contract : contracts)
        if (contract.interrupt == interrupt && contract.function == function) return &contract;
    return nullptr;
}

uint16_t JunkSource::next() {
    state_ = state_ * 1103515245u + 12345u;
    return static_cast<uint16_t>(state_ >> 16);
}

void leave_junk(const ServiceContract& contract, ServiceRegisters& r, JunkSource& junk) {
    uint16_t returned = contract.returns;
    if (holds(contract.when, r.flags)) returned |= contract.returns_also;
    const uint16_t changed = every_register & ~returned & ~contract.keeps;
    junk_halves(r.ax, changed, reg_al, junk);
    junk_halves(r.bx, changed, reg_bl, junk);
    junk_halves(r.cx, changed, reg_cl, junk);
    junk_halves(r.dx, changed, reg_dl, junk);
    junk_word(r.si, changed, reg_si, junk);
    junk_word(r.di, changed, reg_di, junk);
    junk_word(r.bp, changed, reg_bp, junk);
    junk_flags(r.flags, changed, junk);
    for (uint16_t* segment : {&r.ds, &r.es, &r.ss, &r.sp}) junk_word(*segment, changed, segments_and_stack, junk);
}

}  // namespace selfdoc::emulated
