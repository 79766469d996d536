// The engine's processor: libx86emu set up as DOS starts a program, its handlers, and the run to the end.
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

// More prefixes than any 8086 program puts before one instruction. A long run of REP prefixes makes
// libx86emu write past its own buffers (some 50 of them), so the run stops well before that.
constexpr unsigned max_prefixes = 14;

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
    // libx86emu raises the divide error as it raises INT 0; no DOS program calls INT 0 itself.
    if ((type & 0xFF) != INTR_TYPE_SOFT || number == divide_error) {
        machine.stop(EngineStop::faulted, exception_reason(number));
    } else if (!machine.answer_interrupt(number)) {
        char reason[96];
        std::snprintf(reason, sizeof reason,
                      "the code called INT %02Xh with AH=%02Xh, a service this PC does not offer", unsigned{number},
                      unsigned{cpu->x86.R_AH});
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
    if (const std::optional<std::string> refusal = refused_instruction()) {
        stop(EngineStop::faulted, *refusal);
        return false;
    }
    ++instructions_;
    if (++since_wait_ <= limits_.instructions_between_waits) return true;
    stop(EngineStop::ran_away, "the code ran " + std::to_string(limits_.instructions_between_waits) +
                                   " instructions without waiting for a key or the clock");
    return false;
}

// Why the next instruction is not run: more than max_prefixes prefixes, a division that would trap on
// the host (the divide error the 8086 raises for it), or an opcode past them that is not one of the
// 8086's. Nothing for any other.
std::optional<std::string> Machine::refused_instruction() const {
    const uint32_t start = uint32_t{cpu_->x86.R_CS} << 4;
    uint16_t ip = cpu_->x86.R_IP;
    uint8_t byte = static_cast<uint8_t>(load(start + ip, 1));
    for (unsigned prefixes = 0; is_prefix(byte); byte = static_cast<uint8_t>(load(start + ++ip, 1)))
        if (++prefixes > max_prefixes)
            return "the code put more than " + std::to_string(max_prefixes) + " prefixes before one instruction";
    const uint32_t dx_ax = uint32_t{cpu_->x86.R_DX} << 16 | cpu_->x86.R_AX;
    const auto next = static_cast<uint8_t>(load(start + static_cast<uint16_t>(ip + 1), 1));
    if (traps_on_the_host(byte, next, dx_ax)) return exception_reason(divide_error);
    if (!is_later_opcode(byte)) return std::nullopt;
    char reason[80];
    std::snprintf(reason, sizeof reason, "the code used opcode %02Xh, which the 8086 does not have", unsigned{byte});
    return reason;
}

EngineResult Machine::run() {
    x86emu_run(cpu_, 0);
    if (!stopped_) {
        const bool halted = (cpu_->x86.mode & _MODE_HALTED) != 0;
        stop(EngineStop::faulted, halted ? "the code halted with no interrupt to wake it" : "the processor stopped");
    }
    result_.instructions = instructions_;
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
