// The cycle model: the 8086's data-sheet clocks by instruction form as tables, the effective address, and the sums.
#include "emulated/cycle_model.h"

#include <array>

namespace selfdoc::emulated {
namespace {

enum class Kind : uint8_t {
    fixed,          // no ModR/M byte
    modrm,          // a ModR/M byte: register and memory forms
    group,          // a ModR/M byte whose reg field picks the form in group_forms
    shift_by_cl,    // a ModR/M form that shifts by CL
    branch,         // no ModR/M byte; `taken` clocks more when it jumps
    string,         // a string instruction: `reg` clocks once, `mem` clocks a repeat
    prefix,         // a segment override or LOCK: 2 clocks
    repeat_prefix,  // REP, REPE, REPNE
};

// One form: its clocks in the register and the memory form (the effective address comes on top), the
// operand accesses in the memory form (each of the operand's width), data bytes it moves in either
// form (the stack, ports), immediate bytes, operand width, group or taken clocks.
struct Form {
    Kind kind = Kind::fixed;
    uint8_t reg = 2;
    uint8_t mem = 0;
    uint8_t accesses = 0;
    uint8_t data = 0;
    uint8_t imm = 0;
    uint8_t width = 1;
    uint8_t group_or_taken = 0;
};

constexpr Form fixed(uint8_t clocks, uint8_t data = 0, uint8_t imm = 0) {
    return {Kind::fixed, clocks, 0, 0, data, imm, 1, 0};
}
constexpr Form rm(uint8_t reg, uint8_t mem, uint8_t accesses, uint8_t width, uint8_t imm = 0, uint8_t data = 0) {
    return {Kind::modrm, reg, mem, accesses, data, imm, width, 0};
}
constexpr Form group(uint8_t index, uint8_t width, uint8_t imm) { return {Kind::group, 0, 0, 0, 0, imm, width, index}; }
constexpr Form branch(uint8_t not_taken, uint8_t taken, uint8_t imm) {
    return {Kind::branch, not_taken, 0, 0, 0, imm, 1, taken};
}
constexpr Form string(uint8_t once, uint8_t per_repeat, uint8_t accesses, uint8_t width) {
    return {Kind::string, once, per_repeat, accesses, 0, 0, width, 0};
}
constexpr Form prefix(Kind kind) { return {kind, 2, 0, 0, 0, 0, 1, 0}; }
constexpr Form shift_cl(uint8_t reg, uint8_t mem) { return {Kind::shift_by_cl, reg, mem, 2, 0, 0, 1, 0}; }

using FormTable = std::array<Form, 256>;

// 00h to 3Fh: the eight arithmetic operations in their six forms, with pushes, pops, prefixes and the
// decimal adjustments in the last two places of each row of eight.
constexpr void arithmetic_rows(FormTable& t) {
    // clang-format off
    constexpr Form sixth_and_seventh[16] = {
        fixed(10, 2), fixed(8, 2), fixed(10, 2), fixed(8, 2),  // PUSH ES, POP ES, PUSH CS, POP CS
        fixed(10, 2), fixed(8, 2), fixed(10, 2), fixed(8, 2),  // PUSH SS, POP SS, PUSH DS, POP DS
        prefix(Kind::prefix), fixed(4), prefix(Kind::prefix), fixed(4),  // ES:, DAA, CS:, DAS
        prefix(Kind::prefix), fixed(4), prefix(Kind::prefix), fixed(4),  // SS:, AAA, DS:, AAS
    };
    // clang-format on
    for (uint8_t op = 0; op < 8; ++op) {
        const bool compare = op == 7;  // CMP only reads its memory operand
        const auto base = static_cast<uint8_t>(op * 8);
        t[base + 0] = rm(3, compare ? 9 : 16, compare ? 1 : 2, 1);
        t[base + 1] = rm(3, compare ? 9 : 16, compare ? 1 : 2, 2);
        t[base + 2] = rm(3, 9, 1, 1);
        t[base + 3] = rm(3, 9, 1, 2);
        t[base + 4] = fixed(4, 0, 1);
        t[base + 5] = fixed(4, 0, 2);
        t[base + 6] = sixth_and_seventh[op * 2];
        t[base + 7] = sixth_and_seventh[op * 2 + 1];
    }
}

// 40h to 7Fh: INC, DEC, PUSH and POP of a word register; the conditional jumps (60h to 6Fh are their
// aliases on the 8086).
constexpr void register_and_jump_rows(FormTable& t) {
    for (int i = 0x40; i < 0x50; ++i) t[i] = fixed(2);
    for (int i = 0x50; i < 0x58; ++i) t[i] = fixed(11, 2);
    for (int i = 0x58; i < 0x60; ++i) t[i] = fixed(8, 2);
    for (int i = 0x60; i < 0x80; ++i) t[i] = branch(4, 12, 1);
}

// 80h to BFh: immediate groups, TEST, XCHG, the MOVs, LEA, POP r/m, XCHG AX, the flags, the string
// instructions and MOV of an immediate into a register.
constexpr void move_rows(FormTable& t) {
    // clang-format off
    constexpr Form rows[0x40] = {
        group(1, 1, 1), group(1, 2, 2), group(1, 1, 1), group(1, 2, 1),
        rm(3, 9, 1, 1), rm(3, 9, 1, 2), rm(4, 17, 2, 1), rm(4, 17, 2, 2),          // TEST, XCHG
        rm(2, 9, 1, 1), rm(2, 9, 1, 2), rm(2, 8, 1, 1), rm(2, 8, 1, 2),            // MOV
        rm(2, 9, 1, 2), rm(2, 2, 0, 2), rm(2, 8, 1, 2), rm(8, 17, 1, 2, 0, 2),     // MOV from and to a segment register, LEA, POP r/m
        fixed(3), fixed(3), fixed(3), fixed(3), fixed(3), fixed(3), fixed(3), fixed(3),  // XCHG AX (NOP)
        fixed(2), fixed(5), fixed(28, 4, 4), fixed(4), fixed(10, 2), fixed(8, 2), fixed(4), fixed(4),  // CBW, CWD, CALL far, WAIT, PUSHF, POPF, SAHF, LAHF
        fixed(10, 1, 2), fixed(10, 2, 2), fixed(10, 1, 2), fixed(10, 2, 2),      // MOV with the accumulator and an address
        string(18, 17, 2, 1), string(18, 17, 2, 2), string(22, 22, 2, 1), string(22, 22, 2, 2),  // MOVS, CMPS
        fixed(4, 0, 1), fixed(4, 0, 2),                                            // TEST with the accumulator
        string(11, 10, 1, 1), string(11, 10, 1, 2), string(12, 13, 1, 1), string(12, 13, 1, 2),  // STOS, LODS
        string(15, 15, 1, 1), string(15, 15, 1, 2),                                // SCAS
        fixed(4, 0, 1), fixed(4, 0, 1), fixed(4, 0, 1), fixed(4, 0, 1), fixed(4, 0, 1), fixed(4, 0, 1), fixed(4, 0, 1), fixed(4, 0, 1),
        fixed(4, 0, 2), fixed(4, 0, 2), fixed(4, 0, 2), fixed(4, 0, 2), fixed(4, 0, 2), fixed(4, 0, 2), fixed(4, 0, 2), fixed(4, 0, 2),
    };
    // clang-format on
    for (int i = 0; i < 0x40; ++i) t[0x80 + i] = rows[i];
}

// C0h to FFh: returns, LES and LDS, MOV of an immediate to r/m, interrupts, shifts, the decimal and
// table instructions, ESC, loops, ports, calls and jumps, prefixes, HLT and the flag instructions, and
// the groups of F6h, F7h, FEh and FFh.
constexpr void control_rows(FormTable& t) {
    // clang-format off
    constexpr Form rows[0x40] = {
        fixed(12, 2, 2), fixed(8, 2), fixed(12, 2, 2), fixed(8, 2),                // RET (C0h and C1h alias C2h and C3h)
        rm(16, 16, 2, 2), rm(16, 16, 2, 2), rm(4, 10, 1, 1, 1), rm(4, 10, 1, 2, 2),  // LES, LDS, MOV r/m with an immediate
        fixed(17, 4, 2), fixed(18, 4), fixed(17, 4, 2), fixed(18, 4),              // RETF (C8h and C9h alias CAh and CBh)
        fixed(52, 10), fixed(51, 10, 1), branch(4, 49, 0), fixed(24, 6),           // INT 3, INT, INTO, IRET
        group(2, 1, 0), group(2, 2, 0), group(3, 1, 0), group(3, 2, 0),            // shifts by 1 and by CL
        fixed(83, 0, 1), fixed(60, 0, 1), fixed(4), fixed(11, 1),                  // AAM, AAD, (D6h), XLAT
        rm(2, 8, 1, 2), rm(2, 8, 1, 2), rm(2, 8, 1, 2), rm(2, 8, 1, 2), rm(2, 8, 1, 2), rm(2, 8, 1, 2), rm(2, 8, 1, 2), rm(2, 8, 1, 2),  // ESC
        branch(5, 14, 1), branch(6, 12, 1), branch(5, 12, 1), branch(6, 12, 1),   // LOOPNE, LOOPE, LOOP, JCXZ
        fixed(10, 1, 1), fixed(10, 2, 1), fixed(10, 1, 1), fixed(10, 2, 1),        // IN and OUT with a port number
        fixed(19, 2, 2), fixed(15, 0, 2), fixed(15, 0, 4), fixed(15, 0, 1),        // CALL, JMP near, far and short
        fixed(8, 1), fixed(8, 2), fixed(8, 1), fixed(8, 2),                        // IN and OUT through DX
        prefix(Kind::prefix), fixed(2), prefix(Kind::repeat_prefix), prefix(Kind::repeat_prefix),  // LOCK, (F1h), REPNE, REP
        fixed(2), fixed(2), group(4, 1, 0), group(5, 2, 0),                        // HLT, CMC, the F6h and F7h groups
        fixed(2), fixed(2), fixed(2), fixed(2), fixed(2), fixed(2), group(6, 1, 0), group(7, 2, 0),  // CLC to STD, FEh, FFh
    };
    // clang-format on
    for (int i = 0; i < 0x40; ++i) t[0xC0 + i] = rows[i];
}

constexpr FormTable opcode_table() {
    FormTable t{};
    arithmetic_rows(t);
    register_and_jump_rows(t);
    move_rows(t);
    control_rows(t);
    return t;
}

constexpr FormTable opcode_forms = opcode_table();

// The forms a ModR/M reg field picks in a group; widths come from the opcode.
// clang-format off
constexpr Form group_forms[8][8] = {
    {},
    // 80h to 83h: ADD, OR, ADC, SBB, AND, SUB, XOR with an immediate; CMP only reads.
    {rm(4, 17, 2, 0), rm(4, 17, 2, 0), rm(4, 17, 2, 0), rm(4, 17, 2, 0), rm(4, 17, 2, 0), rm(4, 17, 2, 0), rm(4, 17, 2, 0), rm(4, 10, 1, 0)},
    // D0h, D1h: rotates and shifts by 1.
    {rm(2, 15, 2, 0), rm(2, 15, 2, 0), rm(2, 15, 2, 0), rm(2, 15, 2, 0), rm(2, 15, 2, 0), rm(2, 15, 2, 0), rm(2, 15, 2, 0), rm(2, 15, 2, 0)},
    // D2h, D3h: by CL.
    {shift_cl(8, 20), shift_cl(8, 20), shift_cl(8, 20), shift_cl(8, 20), shift_cl(8, 20), shift_cl(8, 20), shift_cl(8, 20), shift_cl(8, 20)},
    // F6h: TEST with an immediate, NOT, NEG, MUL, IMUL, DIV, IDIV of a byte.
    {rm(5, 11, 1, 0, 1), rm(5, 11, 1, 0, 1), rm(3, 16, 2, 0), rm(3, 16, 2, 0), rm(74, 80, 1, 0), rm(89, 95, 1, 0), rm(85, 91, 1, 0), rm(107, 113, 1, 0)},
    // F7h: the same of a word.
    {rm(5, 11, 1, 0, 2), rm(5, 11, 1, 0, 2), rm(3, 16, 2, 0), rm(3, 16, 2, 0), rm(126, 132, 1, 0), rm(141, 147, 1, 0), rm(153, 159, 1, 0), rm(175, 181, 1, 0)},
    // FEh: INC and DEC of a byte.
    {rm(3, 15, 2, 0), rm(3, 15, 2, 0), rm(3, 15, 2, 0), rm(3, 15, 2, 0), rm(3, 15, 2, 0), rm(3, 15, 2, 0), rm(3, 15, 2, 0), rm(3, 15, 2, 0)},
    // FFh: INC, DEC, CALL near and far, JMP near and far, PUSH of r/m.
    {rm(2, 15, 2, 0), rm(2, 15, 2, 0), rm(16, 21, 1, 0, 0, 2), rm(37, 37, 2, 0, 0, 4), rm(11, 18, 1, 0), rm(24, 24, 2, 0), rm(11, 16, 1, 0, 0, 2), rm(11, 16, 1, 0, 0, 2)},
};
// clang-format on

struct EffectiveAddress {
    uint8_t clocks = 0;
    uint8_t displacement = 0;  // bytes
    bool memory = false;
};

// The clocks of the effective address by r/m: BX+SI, BX+DI, BP+SI, BP+DI, SI, DI, BP (or a direct
// address), BX; with a displacement the sums take 4 more.
EffectiveAddress effective_address(uint8_t modrm) {
    constexpr uint8_t without_displacement[8] = {7, 8, 8, 7, 5, 5, 5, 5};
    const uint8_t mod = modrm >> 6, r_m = modrm & 7;
    if (mod == 3) return {};
    if (mod == 0 && r_m == 6) return {6, 2, true};
    if (mod == 0) return {without_displacement[r_m], 0, true};
    return {static_cast<uint8_t>(without_displacement[r_m] + 4), static_cast<uint8_t>(mod == 1 ? 1 : 2), true};
}

// The cost of a ModR/M form, `form` already picked from its group; `width` is the operand's.
void add_operand_form(InstructionCost& cost, const Form& form, EffectiveAddress address, uint8_t width) {
    if (address.memory) {
        cost.clocks = static_cast<uint16_t>(cost.clocks + form.mem + address.clocks);
        cost.data_bytes = static_cast<uint8_t>(form.accesses * width + form.data);
    } else {
        cost.clocks = static_cast<uint16_t>(cost.clocks + form.reg);
        cost.data_bytes = form.data;
    }
    if (form.kind == Kind::shift_by_cl) cost.extra = InstructionCost::Extra::shift_by_cl;
}

// A string instruction once, or under REP its 9 clocks, the repeats coming once it has run.
void add_string_form(InstructionCost& cost, const Form& form, bool repeated) {
    const auto bytes = static_cast<uint8_t>(form.accesses * form.width);
    if (!repeated) {
        cost.clocks = static_cast<uint16_t>(cost.clocks + form.reg);
        cost.data_bytes = bytes;
        return;
    }
    cost.clocks = static_cast<uint16_t>(cost.clocks + 9);
    cost.extra = InstructionCost::Extra::repeat;
    cost.repeat_clocks = form.mem;
    cost.repeat_bytes = bytes;
}

}  // namespace

InstructionCost instruction_cost(std::span<const uint8_t, longest_instruction> code) {
    constexpr unsigned max_prefixes = 4;
    InstructionCost cost;
    unsigned at = 0;
    bool repeated = false;
    for (; at < max_prefixes &&
           (opcode_forms[code[at]].kind == Kind::prefix || opcode_forms[code[at]].kind == Kind::repeat_prefix);
         ++at) {
        repeated = repeated || opcode_forms[code[at]].kind == Kind::repeat_prefix;
        if (opcode_forms[code[at]].kind == Kind::prefix) cost.clocks += 2;
    }
    const Form& form = opcode_forms[code[at++]];
    uint8_t imm = form.imm;
    if (form.kind == Kind::modrm || form.kind == Kind::group) {
        const uint8_t modrm = code[at++];
        const EffectiveAddress address = effective_address(modrm);
        at += address.displacement;
        const Form& picked = form.kind == Kind::group ? group_forms[form.group_or_taken][(modrm >> 3) & 7] : form;
        imm = static_cast<uint8_t>(imm + (form.kind == Kind::group ? picked.imm : 0));
        add_operand_form(cost, picked, address, form.width);
    } else if (form.kind == Kind::string) {
        add_string_form(cost, form, repeated);
    } else {
        cost.clocks = static_cast<uint16_t>(cost.clocks + form.reg);
        cost.data_bytes = form.data;
        if (form.kind == Kind::branch) cost.extra = InstructionCost::Extra::branch;
        cost.taken_clocks = form.kind == Kind::branch ? form.group_or_taken : 0;
    }
    if (repeated && form.kind != Kind::string) cost.clocks += 2;  // REP before anything else is a prefix alone
    cost.length = static_cast<uint8_t>(at + imm);
    return cost;
}

uint64_t clocks_run(const InstructionCost& cost, bool jumped, uint16_t repeats, uint8_t shift_count) {
    uint64_t clocks = cost.clocks + 4u * cost.data_bytes;
    switch (cost.extra) {
    case InstructionCost::Extra::branch:
        if (jumped) clocks += cost.taken_clocks;
        break;
    case InstructionCost::Extra::repeat:
        clocks += uint64_t{repeats} * (cost.repeat_clocks + 4u * cost.repeat_bytes);
        break;
    case InstructionCost::Extra::shift_by_cl: clocks += 4u * shift_count; break;
    case InstructionCost::Extra::none: break;
    }
    return clocks;
}

uint64_t CodeCounts::service_calls() const {
    uint64_t calls = 0;
    for (const auto& [service, count] : services) calls += count;
    return calls;
}

uint64_t CodeCounts::estimated_clocks() const {
    return clocks + service_calls() * service_call_clocks + service_cells * service_cell_clocks;
}

CodeCounts CodeCounts::operator-(const CodeCounts& before) const {
    CodeCounts difference = *this;
    difference.instructions -= before.instructions;
    difference.clocks -= before.clocks;
    difference.service_cells -= before.service_cells;
    for (const auto& [service, count] : before.services) difference.services[service] -= count;
    std::erase_if(difference.services, [](const auto& entry) { return entry.second == 0; });
    return difference;
}

}  // namespace selfdoc::emulated
