// The emulated machine inside the engine: libx86emu's processor over the image, the PC's memory and its services.
#pragma once

#include <x86emu.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "emulated/bios_contracts.h"
#include "emulated/engine.h"

namespace selfdoc::emulated {

// More prefixes than any 8086 program puts before one instruction. A long run of REP prefixes makes
// libx86emu write past its own buffers (some 50 of them), so the run stops well before that.
inline constexpr unsigned max_prefixes = 14;
// The bytes at CS:IP read before an instruction runs: room for its prefixes, opcode and ModR/M byte,
// and for what the cycle model reads.
inline constexpr unsigned code_window = std::max(max_prefixes + 2, longest_instruction);

// One run of an image's code. The processor's memory and port accesses, its interrupts and every
// instruction come here through libx86emu's handlers.
class Machine {
public:
    Machine(DocumentImage& image, VirtualPc& pc, EngineLimits limits);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    EngineResult run();

    // Memory as the processor sees it (memory.cpp).
    uint32_t load(uint32_t linear, unsigned bytes) const;
    void store(uint32_t linear, uint32_t value, unsigned bytes);
    uint32_t port_in(uint32_t port, unsigned bytes);

    // The interrupts the PC answers (services.cpp); false when it offers no such service.
    bool answer_interrupt(uint8_t number);
    // Around each answered service: the counts, and a strict BIOS's junk (engine.cpp).
    void before_service(uint8_t number, uint8_t function);
    void after_service(uint8_t number, uint8_t function);

    // Called before each instruction; false stops the run.
    bool before_instruction();
    // Ends the run with `stop` and the reason, after the current instruction.
    void stop(EngineStop why, std::string reason);

private:
    bool answer_video();
    bool answer_keyboard();
    bool answer_timer();
    bool answer_dos();
    bool answer_dos_file();
    bool answer_dos_program();
    void end_program(uint8_t code);
    void waited() { since_wait_ = 0; }
    void set_carry(bool on);
    void set_zero(bool on);
    FarPointer at_ds_dx() const;
    uint16_t dos_error() const;  // the PC's error code of the DOS service just answered
    std::string where() const;   // CS:IP of the instruction that is running
    std::array<uint8_t, code_window> next_code() const;
    std::optional<std::string> refused_instruction(std::span<const uint8_t> code) const;
    bool moves_ss_with_interrupts_on(std::span<const uint8_t> code) const;
    void count_instruction(std::span<const uint8_t, emulated::longest_instruction> code);
    void count_pending_instruction();
    emulated::ServiceRegisters service_registers() const;
    void set_service_registers(const emulated::ServiceRegisters& registers);

    uint8_t load_byte(uint32_t linear) const;
    void store_byte(uint32_t linear, uint8_t value);

    x86emu_t* cpu_;
    DocumentImage& image_;
    VirtualPc& pc_;
    EngineLimits limits_;
    uint16_t adapter_segment_;  // the video buffer of the mode the PC reports
    uint64_t since_wait_ = 0;   // instructions since the last wait
    CodeCounts counts_;
    // The instruction that runs now, counted once the next begins: its cost as decoded and what tells
    // whether it jumped and how often it repeated.
    struct Pending {
        InstructionCost cost;
        uint16_t cs = 0, ip = 0, cx = 0;
        bool counted = true;
    } pending_;
    JunkSource junk_;
    uint32_t key_reads_after_end_ = 0;
    bool interrupts_enabled_ = true;  // the interrupt flag as the PC was last told
    bool stopped_ = false;
    EngineResult result_;
};

// Text of a 16-bit number as four hexadecimal digits and an "h".
std::string hex_word(uint16_t value);

}  // namespace selfdoc::emulated
