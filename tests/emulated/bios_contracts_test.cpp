// The strict BIOS: each service's contract leaves its outputs and what it keeps, and junk in every other register.
#include "emulated/bios_contracts.h"

#include <gtest/gtest.h>

#include <string>

namespace selfdoc::emulated {
namespace {

constexpr uint16_t carry = 0x0001, zero = 0x0040, interrupts = 0x0200, direction = 0x0400;

// Distinct values in every register, with the flags given.
ServiceRegisters before_call(uint16_t flags) {
    return {0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666, 0x7777, flags, 0x8888, 0x9999, 0xAAAA, 0xBBBB};
}

// The registers a service left changed, by name: "al ah bl ... flags ds es ss sp".
std::string changed_registers(const ServiceRegisters& a, const ServiceRegisters& b) {
    std::string names;
    const auto note = [&](bool changed, const char* name) {
        if (changed) names += names.empty() ? name : std::string(" ") + name;
    };
    const uint16_t words_a[] = {a.ax, a.bx, a.cx, a.dx}, words_b[] = {b.ax, b.bx, b.cx, b.dx};
    const char* halves[] = {"al", "ah", "bl", "bh", "cl", "ch", "dl", "dh"};
    for (int i = 0; i < 4; ++i) {
        note((words_a[i] & 0xFF) != (words_b[i] & 0xFF), halves[2 * i]);
        note((words_a[i] >> 8) != (words_b[i] >> 8), halves[2 * i + 1]);
    }
    note(a.si != b.si, "si");
    note(a.di != b.di, "di");
    note(a.bp != b.bp, "bp");
    note((a.flags & ~(carry | zero)) != (b.flags & ~(carry | zero)), "flags");
    note(a.ds != b.ds || a.es != b.es || a.ss != b.ss || a.sp != b.sp, "segments");
    return names;
}

TEST(BiosContracts, EachServiceKeepsWhatItPromisesAndReturnsItsOutputs) {
    struct Case {
        uint8_t interrupt, function;
        uint16_t flags;  // as the service left them, before the junk
        const char* changed;
    } cases[] = {
        {0x10, 0x02, 0, "al ah flags"},     // set cursor: AL holds no character afterwards
        {0x10, 0x03, 0, "al ah flags"},     // get cursor: CX and DX are its outputs
        {0x10, 0x06, 0, "al ah bp flags"},  // the first PC's scrolls lose BP
        {0x10, 0x0E, 0, "al ah bp flags"},
        {0x10, 0x0F, 0, "flags"},  // AL, AH and BH its outputs, BL kept
        {0x16, 0x00, 0, "flags"},
        {0x16, 0x01, 0, "flags"},           // a key waits: ZF clear, AX the key
        {0x16, 0x01, zero, "al ah flags"},  // none: ZF set, AX junk
        {0x1A, 0x00, 0, "ah flags"},        // AL says whether midnight passed
        {0x21, 0x3E, 0, "al ah flags"},     // a close that worked returns nothing in AX
        {0x21, 0x3E, carry, "flags"},       // one that failed returns its error there
        {0x21, 0x4A, carry, "flags"},
        {0x21, 0x4A, 0, "al ah bl bh flags"},
        {0x21, 0x4B, 0, "al ah bl bh cl ch dl dh si di bp flags segments"},  // DOS 2 keeps only CS:IP
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.interrupt) + " " + std::to_string(c.function) + " " + std::to_string(c.flags));
        const ServiceContract* contract = service_contract(c.interrupt, c.function);
        ASSERT_NE(contract, nullptr);
        ServiceRegisters registers = before_call(c.flags | interrupts);
        JunkSource junk;
        leave_junk(*contract, registers, junk);
        EXPECT_EQ(changed_registers(before_call(c.flags | interrupts), registers), c.changed);
        EXPECT_NE(registers.flags & interrupts, 0) << "the interrupt flag is the machine's";
        const uint16_t returned_flags = (contract->returns & flag_carry ? carry : 0) |
                                        (contract->returns & flag_zero ? zero : 0);
        EXPECT_EQ(registers.flags & returned_flags, c.flags & returned_flags) << "CF and ZF as outputs";
    }
}

// A service that does not return, or that the engine does not answer, has no contract.
TEST(BiosContracts, OnlyServicesThatReturnHaveOne) {
    EXPECT_EQ(service_contract(0x21, 0x4C), nullptr);
    EXPECT_EQ(service_contract(0x20, 0x00), nullptr);
    EXPECT_EQ(service_contract(0x10, 0x00), nullptr);
    EXPECT_NE(service_contract(0x10, 0x09), nullptr);
}

// The junk changes from call to call, so that code that reads a lost register cannot come to rely on it.
TEST(BiosContracts, TheJunkChangesFromCallToCall) {
    const ServiceContract& set_cursor = *service_contract(0x10, 0x02);
    JunkSource junk;
    ServiceRegisters first = before_call(0), second = before_call(0);
    leave_junk(set_cursor, first, junk);
    leave_junk(set_cursor, second, junk);
    EXPECT_NE(first.ax, second.ax);
}

}  // namespace
}  // namespace selfdoc::emulated
