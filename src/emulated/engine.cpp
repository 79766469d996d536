// The engine's processor: libx86emu set up as DOS starts a program, its handlers, and the run to the end.
#include <algorithm>
#include <cstdio>
#include <optional>

#include "emulated/machine.h"

namespace selfdoc {
namespace emulated {
namespace {

constexpr uint16_t start_ip = 0x0100;
constexpr uint16_t start_sp = 0xFFFE;
constexpr uint16_t start_flags = 0x0202;     // interrupts enabled; bit 1 is always set
constexpr uint8_t int_20h[] = {0xCD, 0x20};  // what DOS puts at the start of the program segment prefix

// The prefixes an 8086 knows: segment overrides, LOCK, REPNE and REP.
constexpr bool is_prefix(uint8_t byte) {
    return byte == 0x26 || byte == 0x2E || byte == 0x36 || byte == 0x3E || byte == 0xF0 || byte == 0xF2 || byte == 0xF3;
}

// Opcodes that the 8086 lacks, which later processors gave meanings (the 8086 itself runs most of
// them as other instructions): 0Fh (POP CS there, two-byte opcodes later), 60h to 6Fh, C0h, C1h, C8h,
// C9h, D6h and F1h.
constexpr bool is_later_opcode(uint8_t byte) {
    return byte == 0x0F || (byte >= 0x60 && byte <= 0x6F) || byte == 0xC0 || byte == 0xC1 || byte == 0xC8 ||
           byte == 0xC9 || byte == 0xD6 || byte == 0xF1;
}

// Where the opcode stands in `code`, past at most max_prefixes prefixes.
unsigned opcode_place(std::span<const uint8_t> code) {
    unsigned at = 0;
    while (at < max_prefixes && is_prefix(code[at])) ++at;
    return at;
}

Machine& machine_of(x86emu_t* cpu) { return *static_cast<Machine*>(cpu->_private); }

constexpr unsigned access_bytes(unsigned type) {
    switch (type & 0xFF) {
    case X86EMU_MEMIO_16: return 2;
    case X86EMU_MEMIO_32: return 4;
    default: return 1;  // X86EMU_MEMIO_8 and X86EMU_MEMIO_8_NOPERM
    }
}

unsigned on_memory(x86emu_t* cpu, u32 address, u32* value, unsigned type) {
    Machine& machine = machine_of(cpu);
    const unsigned bytes = access_bytes(type);
    switch (type & ~0xFFu) {
    case X86EMU_MEMIO_W: machine.store(address, *value, bytes); break;
    case X86EMU_MEMIO_I: *value = machine.port_in(address, bytes); break;
    case X86EMU_MEMIO_O: break;                             // nothing the viewer writes to a port is modelled
    default: *value = machine.load(address, bytes); break;  // reads and instruction fetches
    }
    return 0;
}

// The exceptions the processor raises for code it cannot run, by number.
const char* exception_name(uint8_t number) {
    switch (number) {
    case 0: return "a divide error";
    case 6: return "an invalid opcode";
    case 13: return "a general protection fault";
    default: return "an exception";
    }
}

std::string exception_reason(uint8_t number) {
    char reason[80];
    std::snprintf(reason, sizeof reason, "the processor raised exception %u, %s", unsigned{number},
                  exception_name(number));
    return reason;
}

constexpr uint8_t divide_error = 0;
constexpr uint8_t aam_opcode = 0xD4;
constexpr uint8_t word_group_opcode = 0xF7;  // its ModRM reg field 7: IDIV of a word
constexpr uint32_t lowest_dividend = 0x80000000;

// The divisions that the 8086 answers with a divide error but libx86emu works out on the host, where
// they trap and end us: AAM with a base of 0, and IDIV of a word when DX:AX is -2^31, whose quotient
// fits no word whatever the divisor.
bool traps_on_the_host(uint8_t opcode, uint8_t next, uint32_t dx_ax) {
    if (opcode == aam_opcode) return next == 0;
    return opcode == word_group_opcode && ((next >> 3) & 7) == 7 && dx_ax == lowest_dividend;
}

int on_interrupt(x86emu_t* cpu, u8 number, unsigned type) {
    Machine& machine = machine_of(cpu);
    const uint8_t function = cpu->x86.R_AH;
    // libx86emu raises the divide error as it raises INT 0; no DOS program calls INT 0 itself.
    if ((type & 0xFF) != INTR_TYPE_SOFT || number == divide_error) {
        machine.stop(EngineStop::faulted, exception_reason(number));
        return 1;
    }
    machine.before_service(number, function);
    if (machine.answer_interrupt(number)) {
        machine.after_service(number, function);
    } else {
        char reason[96];
        std::snprintf(reason, sizeof reason,
                      "the code called INT %02Xh with AH=%02Xh, a service this PC does not offer", unsigned{number},
                      unsigned{function});
        machine.stop(EngineStop::unanswered, reason);
    }
    return 1;  // handled here: the processor does not go through the vector table
}

int on_instruction(x86emu_t* cpu) { return machine_of(cpu).before_instruction() ? 0 : 1; }

void set_segment(x86emu_t* cpu, sel_t* segment, uint16_t value) { x86emu_set_seg_register(cpu, segment, value); }

}  // namespace

std::string hex_word(uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04Xh", unsigned{value});
    return text;
}

Machine::Machine(DocumentImage& image, VirtualPc& pc, EngineLimits limits)
    : cpu_(x86emu_new(X86EMU_PERM_RWX, X86EMU_PERM_RW)), image_(image), pc_(pc), limits_(limits),
      adapter_segment_(pc.get_video_mode() == 7 ? VirtualPc::mono_video_segment : VirtualPc::colour_video_segment) {
    cpu_->_private = this;
    x86emu_set_memio_handler(cpu_, on_memory);
    x86emu_set_intr_handler(cpu_, on_interrupt);
    x86emu_set_code_handler(cpu_, on_instruction);
    for (sel_t* segment : {cpu_->x86.R_CS_SEL, cpu_->x86.R_DS_SEL, cpu_->x86.R_ES_SEL, cpu_->x86.R_SS_SEL})
        set_segment(cpu_, segment, VirtualPc::loaded_segment);
    cpu_->x86.R_IP = start_ip;
    cpu_->x86.R_SP = start_sp;
    cpu_->x86.R_FLG = start_flags;
    // DOS's start: INT 20h at the prefix's start and a zero word on the stack, so that a return from
    // the top ends the program.
    image_.set_byte(0, int_20h[0]);
    image_.set_byte(1, int_20h[1]);
    image_.set_word(start_sp, 0);
}

Machine::~Machine() { x86emu_done(cpu_); }

std::string Machine::where() const {
    return "at " + hex_word(cpu_->x86.saved_cs) + ":" + hex_word(static_cast<uint16_t>(cpu_->x86.saved_eip));
}

void Machine::stop(EngineStop why, std::string reason) {
    if (stopped_) return;
    stopped_ = true;
    result_.stop = why;
    result_.reason = reason.empty() ? reason : reason + " " + where();
    x86emu_stop(cpu_);
}

// The interrupt flag as the code leaves it (CLI, STI, POPF, IRET) reaches the PC before the next
// instruction, so a store that follows a CLI is made with interrupts disabled.
bool Machine::before_instruction() {
    const bool enabled = (cpu_->x86.R_FLG & F_IF) != 0;
    if (enabled != interrupts_enabled_) {
        interrupts_enabled_ = enabled;
        if (enabled) pc_.enable_interrupts();
        else pc_.disable_interrupts();
    }
    const std::array<uint8_t, code_window> code = next_code();
    if (const std::optional<std::string> refusal = refused_instruction(code)) {
        stop(EngineStop::faulted, *refusal);
        return false;
    }
    if (moves_ss_with_interrupts_on(code)) {
        stop(EngineStop::faulted, "the code moved SS with interrupts enabled, where an 8088 lets an interrupt in "
                                  "before SP follows");
        return false;
    }
    count_instruction(std::span<const uint8_t, longest_instruction>(code.data(), longest_instruction));
    if (++since_wait_ <= limits_.instructions_between_waits) return true;
    stop(EngineStop::ran_away, "the code ran " + std::to_string(limits_.instructions_between_waits) +
                                   " instructions without waiting for a key or the clock");
    return false;
}

// The bytes at CS:IP, read straight from the image while they lie in the program segment.
std::array<uint8_t, code_window> Machine::next_code() const {
    constexpr uint32_t program_start = uint32_t{VirtualPc::loaded_segment} << 4;
    std::array<uint8_t, code_window> code;
    const uint32_t start = (uint32_t{cpu_->x86.R_CS} << 4) + cpu_->x86.R_IP;
    if (start >= program_start && start - program_start + code.size() <= DocumentImage::size) {
        const auto bytes = image_.all().subspan(start - program_start, code.size());
        std::copy(bytes.begin(), bytes.end(), code.begin());
    } else {
        for (unsigned i = 0; i < code.size(); ++i) code[i] = load_byte(start + i);
    }
    return code;
}

// Why the instruction at `code` is not run: more than max_prefixes prefixes, a division that would
// trap on the host (the divide error the 8086 raises for it), or an opcode past them that is not one
// of the 8086's. Nothing for any other.
std::optional<std::string> Machine::refused_instruction(std::span<const uint8_t> code) const {
    const unsigned at = opcode_place(code);
    if (is_prefix(code[at]))
        return "the code put more than " + std::to_string(max_prefixes) + " prefixes before one instruction";
    const uint32_t dx_ax = uint32_t{cpu_->x86.R_DX} << 16 | cpu_->x86.R_AX;
    if (traps_on_the_host(code[at], code[at + 1], dx_ax)) return exception_reason(divide_error);
    if (!is_later_opcode(code[at])) return std::nullopt;
    char reason[80];
    std::snprintf(reason, sizeof reason, "the code used opcode %02Xh, which the 8086 does not have",
                  unsigned{code[at]});
    return reason;
}

// MOV SS (8Eh with reg field 2) or POP SS. Later processors hold interrupts off for the instruction after
// either; the first 8088s do not, so a stack switch there is made with interrupts disabled.
bool Machine::moves_ss_with_interrupts_on(std::span<const uint8_t> code) const {
    constexpr uint8_t pop_ss = 0x17, move_to_segment = 0x8E, ss_field = 2;
    if ((cpu_->x86.R_FLG & F_IF) == 0) return false;
    const unsigned at = opcode_place(code);
    return code[at] == pop_ss || (code[at] == move_to_segment && ((code[at + 1] >> 3) & 7) == ss_field);
}

// The instruction about to run is decoded for its cost; the one before it, now that it has run, is
// counted with whether it jumped and how often it repeated.
void Machine::count_instruction(std::span<const uint8_t, longest_instruction> code) {
    count_pending_instruction();
    pending_ = {instruction_cost(code), cpu_->x86.R_CS, cpu_->x86.R_IP, cpu_->x86.R_CX, false};
    ++counts_.instructions;
}

void Machine::count_pending_instruction() {
    if (pending_.counted) return;
    pending_.counted = true;
    const auto& r = cpu_->x86;
    const bool jumped = r.R_CS != pending_.cs || r.R_IP != static_cast<uint16_t>(pending_.ip + pending_.cost.length);
    const auto repeats = static_cast<uint16_t>(pending_.cx - r.R_CX);
    counts_.clocks += clocks_run(pending_.cost, jumped, repeats, static_cast<uint8_t>(pending_.cx));
}

namespace {

// The cells a service fills or moves: a scroll's window, a write's count.
uint64_t cells_of_service(const x86emu_regs_t& r, uint8_t number, uint8_t function) {
    if (number != 0x10) return 0;
    if (function == 0x09) return r.R_CX;
    if (function != 0x06 && function != 0x07) return 0;
    if (r.R_DH < r.R_CH || r.R_DL < r.R_CL) return 0;
    return uint64_t{r.R_DH - r.R_CH + 1u} * (r.R_DL - r.R_CL + 1u);
}

}  // namespace

// The INT instruction is counted whole before the service runs, so that what a key read finds counted
// is all the code ran up to it.
void Machine::before_service(uint8_t number, uint8_t function) {
    count_pending_instruction();
    ++counts_.services[static_cast<uint16_t>(number << 8 | function)];
    counts_.service_cells += cells_of_service(cpu_->x86, number, function);
    if (number == 0x16 && function == 0x00) result_.at_key_reads.push_back(counts_);
}

void Machine::after_service(uint8_t number, uint8_t function) {
    if (limits_.bios != BiosRegisters::junked || stopped_) return;
    const ServiceContract* contract = service_contract(number, function);
    if (!contract) return;
    ServiceRegisters registers = service_registers();
    leave_junk(*contract, registers, junk_);
    set_service_registers(registers);
}

ServiceRegisters Machine::service_registers() const {
    const auto& r = cpu_->x86;
    return {r.R_AX, r.R_BX, r.R_CX, r.R_DX, r.R_SI, r.R_DI, r.R_BP, static_cast<uint16_t>(r.R_FLG),
            r.R_DS, r.R_ES, r.R_SS, r.R_SP};
}

void Machine::set_service_registers(const ServiceRegisters& s) {
    auto& r = cpu_->x86;
    r.R_AX = s.ax;
    r.R_BX = s.bx;
    r.R_CX = s.cx;
    r.R_DX = s.dx;
    r.R_SI = s.si;
    r.R_DI = s.di;
    r.R_BP = s.bp;
    r.R_SP = s.sp;
    r.R_FLG = (r.R_FLG & ~0xFFFFu) | s.flags;
    set_segment(cpu_, r.R_DS_SEL, s.ds);
    set_segment(cpu_, r.R_ES_SEL, s.es);
    set_segment(cpu_, r.R_SS_SEL, s.ss);
}

EngineResult Machine::run() {
    x86emu_run(cpu_, 0);
    if (!stopped_) {
        const bool halted = (cpu_->x86.mode & _MODE_HALTED) != 0;
        stop(EngineStop::faulted, halted ? "the code halted with no interrupt to wake it" : "the processor stopped");
    }
    count_pending_instruction();
    result_.counts = counts_;
    return result_;
}

void Machine::end_program(uint8_t code) {
    pc_.exit_program(code);
    stopped_ = true;
    result_.stop = EngineStop::exited;
    x86emu_stop(cpu_);
}

}  // namespace emulated

EngineResult run_image_code(DocumentImage& image, VirtualPc& pc, EngineLimits limits) {
    pc.enter_sandbox();
    emulated::Machine machine(image, pc, limits);
    return machine.run();
}

}  // namespace selfdoc
