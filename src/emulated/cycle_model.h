// What an image's code would cost on a 4.77 MHz 8088, as an estimate from a stated model of clocks.
//
// The viewer's own code: each instruction takes the clocks the 8086's data sheet gives its form (the
// effective address and segment prefixes included; MUL and DIV at the middle of their ranges), plus 4
// clocks for every byte of data it moves over the 8088's 8-bit bus: memory operands, the stack, ports
// (the fetch of the instruction's own bytes is taken to overlap its execution, as the data sheet's
// clocks do). A conditional jump or loop costs its taken clocks when it jumps, a repeated string
// instruction 9 clocks and its per-repeat clocks and bytes for each repeat it ran, a shift by CL 4
// clocks a bit.
//
// The BIOS and DOS, which the engine answers natively: each call costs service_call_clocks, and a call
// that fills or moves cells (a scroll, a clear, a write with a count) service_cell_clocks more per cell.
#pragma once

#include <cstdint>
#include <map>
#include <span>

namespace selfdoc::emulated {

inline constexpr double clock_hz = 4'772'727;
inline constexpr uint64_t service_call_clocks = 1'000;  // about 75 instructions of BIOS code a call
inline constexpr uint64_t service_cell_clocks = 25;     // a word moved or stored by a string instruction

// One instruction's cost as it is decoded, before it runs.
struct InstructionCost {
    enum class Extra : uint8_t {
        none,
        branch,       // taken_clocks more when it jumps
        repeat,       // repeat_clocks and repeat_bytes for each repeat (CX before less CX after)
        shift_by_cl,  // 4 clocks for each bit of the count in CL
    };
    uint8_t length = 1;      // bytes, prefixes included
    uint16_t clocks = 0;     // data-sheet clocks when it does not jump and repeats nothing
    uint8_t data_bytes = 0;  // bytes it reads or writes once
    Extra extra = Extra::none;
    uint8_t taken_clocks = 0;
    uint8_t repeat_clocks = 0;
    uint8_t repeat_bytes = 0;
};

// The longest 8086 instruction the model reads: four prefixes, opcode, ModR/M, displacement, immediate.
inline constexpr unsigned longest_instruction = 10;

// The cost of the instruction whose bytes start `code` (longest_instruction of them).
InstructionCost instruction_cost(std::span<const uint8_t, longest_instruction> code);

// The clocks of an instruction once it has run: whether it jumped, how many repeats it made, its shift count.
uint64_t clocks_run(const InstructionCost& cost, bool jumped, uint16_t repeats, uint8_t shift_count);

// What the code ran and called: instructions, their clocks, and the services by INT number << 8 | AH.
struct CodeCounts {
    uint64_t instructions = 0;
    uint64_t clocks = 0;
    std::map<uint16_t, uint64_t> services;
    uint64_t service_cells = 0;  // cells the services filled or moved

    uint64_t service_calls() const;
    // The code's clocks and the services' stated cost.
    uint64_t estimated_clocks() const;
    double estimated_ms() const { return static_cast<double>(estimated_clocks()) * 1000.0 / clock_hz; }
    CodeCounts operator-(const CodeCounts& before) const;
};

}  // namespace selfdoc::emulated
