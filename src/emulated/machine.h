// The emulated machine inside the engine: libx86emu's processor over the image, the PC's memory and its services.
#pragma once

#include <x86emu.h>

#include <cstdint>
#include <optional>
#include <string>

#include "emulated/engine.h"

namespace selfdoc::emulated {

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
    std::optional<std::string> refused_instruction() const;

    uint8_t load_byte(uint32_t linear) const;
    void store_byte(uint32_t linear, uint8_t value);

    x86emu_t* cpu_;
    DocumentImage& image_;
    VirtualPc& pc_;
    EngineLimits limits_;
    uint16_t adapter_segment_;  // the video buffer of the mode the PC reports
    uint64_t since_wait_ = 0;   // instructions since the last wait
    uint32_t key_reads_after_end_ = 0;
    uint64_t instructions_ = 0;
    bool interrupts_enabled_ = true;  // the interrupt flag as the PC was last told
    bool stopped_ = false;
    EngineResult result_;
};

// Text of a 16-bit number as four hexadecimal digits and an "h".
std::string hex_word(uint16_t value);

}  // namespace selfdoc::emulated
