// The interrupts the engine answers: BIOS video, keyboard and timer, and the DOS services, each as the PC gives it.
#include "emulated/machine.h"

namespace selfdoc::emulated {
namespace {

constexpr uint16_t colour_cursor_shape = 0x0607;  // start and end scan lines, as the BIOS reports them
constexpr uint16_t mono_cursor_shape = 0x0B0C;

}  // namespace

bool Machine::answer_interrupt(uint8_t number) {
    switch (number) {
    case 0x10: return answer_video();
    case 0x16: return answer_keyboard();
    case 0x1A: return answer_timer();
    case 0x20: end_program(0); return true;
    case 0x21: return answer_dos();
    default: return false;
    }
}

void Machine::set_carry(bool on) {
    if (on) cpu_->x86.R_FLG |= F_CF;
    else cpu_->x86.R_FLG &= ~uint32_t{F_CF};
}

void Machine::set_zero(bool on) {
    if (on) cpu_->x86.R_FLG |= F_ZF;
    else cpu_->x86.R_FLG &= ~uint32_t{F_ZF};
}

FarPointer Machine::at_ds_dx() const { return {cpu_->x86.R_DS, cpu_->x86.R_DX}; }

uint16_t Machine::dos_error() const { return static_cast<uint16_t>(pc_.dos_error()); }

// INT 10h: AH selects the service. The PC shows display page 0 only: setting the cursor of another
// page, or writing cells there, changes nothing that shows.
bool Machine::answer_video() {
    auto& r = cpu_->x86;
    const ScreenWindow window{r.R_CH, r.R_CL, r.R_DH, r.R_DL};
    const bool other_page = r.R_BH != 0;
    switch (r.R_AH) {
    case 0x0F:  // get video mode: AL mode, AH columns, BH page
        r.R_AL = pc_.get_video_mode();
        r.R_AH = screen_columns;
        r.R_BH = 0;
        return true;
    case 0x02:
        if (!other_page) pc_.set_cursor(r.R_DH, r.R_DL);
        return true;
    case 0x03: {  // get cursor: DH row, DL column, CX shape
        const CursorPosition cursor = pc_.get_cursor();
        r.R_DH = cursor.row;
        r.R_DL = cursor.column;
        r.R_CX = adapter_segment_ == VirtualPc::mono_video_segment ? mono_cursor_shape : colour_cursor_shape;
        return true;
    }
    case 0x06: pc_.scroll_window_up(r.R_AL, window, r.R_BH); return true;
    case 0x07: pc_.scroll_window_down(r.R_AL, window, r.R_BH); return true;
    case 0x09:
        if (!other_page) pc_.write_char_attr(r.R_AL, r.R_BL, r.R_CX);
        return true;
    case 0x0E: pc_.write_teletype(r.R_AL); return true;
    default: return false;
    }
}

// INT 16h: AH 00h reads a key (AH scan code, AL character), 01h checks (ZF set: none waits).
bool Machine::answer_keyboard() {
    auto& r = cpu_->x86;
    if (r.R_AH == 0x00) {
        const KeyPress key = pc_.read_key();
        waited();
        if (pc_.drained() && ++key_reads_after_end_ > limits_.key_reads_after_end)
            stop(EngineStop::ran_away, "the code read " + std::to_string(limits_.key_reads_after_end) +
                                           " keys after the run ended and did not end");
        r.R_AH = key.scan;
        r.R_AL = key.character;
        return true;
    }
    if (r.R_AH == 0x01) {
        const std::optional<KeyPress> key = pc_.peek_key();
        if (!key && !pc_.drained()) waited();
        set_zero(!key);
        if (key) r.R_AX = static_cast<uint16_t>(key->scan << 8 | key->character);
        return true;
    }
    return false;
}

// INT 1Ah AH 00h: CX:DX the tick count, AL 0 (midnight has not passed).
bool Machine::answer_timer() {
    auto& r = cpu_->x86;
    if (r.R_AH != 0x00) return false;
    const TickCount ticks = pc_.read_ticks();
    if (!pc_.drained()) waited();
    r.R_CX = ticks.high;
    r.R_DX = ticks.low;
    r.R_AL = 0;
    return true;
}

// INT 21h: AH selects the service. Failures set the carry flag with the PC's error code in AX.
bool Machine::answer_dos() {
    auto& r = cpu_->x86;
    switch (r.R_AH) {
    case 0x09:  // print a string up to "$"; AL is "$" afterwards
        pc_.print_string(at_ds_dx());
        r.R_AL = '$';
        return true;
    // clang-format off
    case 0x3C: case 0x3D: case 0x3E: case 0x40: return answer_dos_file();
    case 0x4A: case 0x4B: case 0x4C: return answer_dos_program();
    // clang-format on
    default: return false;
    }
}

// Create (3Ch, CX attribute), open (3Dh, AL access), close (3Eh, BX) and write (40h, BX handle,
// CX count, DS:DX buffer; AX the bytes written).
bool Machine::answer_dos_file() {
    auto& r = cpu_->x86;
    std::optional<uint16_t> handle;
    switch (r.R_AH) {
    case 0x3C:
        handle = pc_.create_file(at_ds_dx());
        r.R_AX = handle.value_or(dos_error());
        set_carry(!handle);
        return true;
    case 0x3D:
        handle = pc_.open_file(at_ds_dx());
        r.R_AX = handle.value_or(dos_error());
        set_carry(!handle);
        return true;
    case 0x3E: {
        const bool closed = pc_.close_file(r.R_BX);
        if (!closed) r.R_AX = dos_error();
        set_carry(!closed);
        return true;
    }
    case 0x40: {
        const std::optional<uint16_t> written = pc_.write_file(r.R_BX, at_ds_dx(), r.R_CX);
        r.R_AX = written.value_or(dos_error());
        set_carry(!written);
        return true;
    }
    default: return false;
    }
}

// Resize the block at ES (4Ah, BX paragraphs), load and execute (4B00h, DS:DX path, ES:BX parameter
// block) and exit (4Ch, AL the exit code).
bool Machine::answer_dos_program() {
    auto& r = cpu_->x86;
    switch (r.R_AH) {
    case 0x4A:
        pc_.resize_memory(r.R_BX);
        set_carry(false);
        return true;
    case 0x4B:
        if (r.R_AL != 0x00) return false;
        pc_.exec_program(at_ds_dx(), {r.R_ES, r.R_BX});
        if (pc_.dos_error() != DosError::none) r.R_AX = dos_error();
        set_carry(pc_.dos_error() != DosError::none);
        return true;
    case 0x4C: end_program(r.R_AL); return true;
    default: return false;
    }
}

}  // namespace selfdoc::emulated
