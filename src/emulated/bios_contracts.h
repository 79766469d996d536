// What each BIOS and DOS service the engine answers returns and keeps, and the junk a strict BIOS leaves in the rest.
#pragma once

#include <cstdint>

namespace selfdoc::emulated {

// The registers a service may leave changed, as bits: the byte halves of AX to DX, the word registers,
// the status flags, and what only a program start loses: the segment and stack registers and the
// direction flag.
enum RegisterBits : uint16_t {
    reg_al = 1 << 0,
    reg_ah = 1 << 1,
    reg_bl = 1 << 2,
    reg_bh = 1 << 3,
    reg_cl = 1 << 4,
    reg_ch = 1 << 5,
    reg_dl = 1 << 6,
    reg_dh = 1 << 7,
    reg_si = 1 << 8,
    reg_di = 1 << 9,
    reg_bp = 1 << 10,
    flag_carry = 1 << 11,
    flag_zero = 1 << 12,
    flags_other = 1 << 13,        // parity, auxiliary carry, sign and overflow
    segments_and_stack = 1 << 14  // DS, ES, SS, SP and the direction flag
};

inline constexpr uint16_t reg_ax = reg_al | reg_ah;
inline constexpr uint16_t reg_bx = reg_bl | reg_bh;
inline constexpr uint16_t reg_cx = reg_cl | reg_ch;
inline constexpr uint16_t reg_dx = reg_dl | reg_dh;
inline constexpr uint16_t every_register = 0x7FFF;

// When a service's second set of outputs is there.
enum class OutputsWhen : uint8_t { never, carry_set, zero_clear };

// One service, by interrupt and AH: what it returns, what its interface promises to keep; the rest
// comes back as junk from a strict BIOS.
struct ServiceContract {
    uint8_t interrupt;
    uint8_t function;
    uint16_t returns;       // set on every return
    uint16_t returns_also;  // set when `when` holds after the call
    OutputsWhen when;
    uint16_t keeps;
};

// The contract of INT `interrupt` with AH = `function`, or null for a service the engine does not answer
// or that does not return.
const ServiceContract* service_contract(uint8_t interrupt, uint8_t function);

// The registers as a service leaves them to its caller.
struct ServiceRegisters {
    uint16_t ax, bx, cx, dx, si, di, bp;
    uint16_t flags;
    uint16_t ds, es, ss, sp;
};

// Junk that changes from one register to the next and one call to the next, the same in every run.
class JunkSource {
public:
    uint16_t next();

private:
    uint32_t state_ = 0x2545F491;
};

// The registers the contract neither returns this time nor keeps, set to junk: what a BIOS that keeps
// only what it promises may leave. The interrupt flag is the machine's and is never touched.
void leave_junk(const ServiceContract& contract, ServiceRegisters& registers, JunkSource& junk);

}  // namespace selfdoc::emulated
