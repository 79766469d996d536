// Prints the stored layout as NASM equates (`NAME equ 0xADDR`), so the 16-bit viewer and the C++
// viewer read every field at the one address that src/core/document_image.h gives it.
#include <cstdint>
#include <cstdio>

#include "core/document_image.h"

namespace {

using namespace selfdoc;

struct Equate {
    const char* name;
    uint16_t value;
};

constexpr uint16_t at(Field<uint8_t> f) { return f.address; }
constexpr uint16_t at(Field<uint16_t> f) { return f.address; }
constexpr uint16_t at(Field<int16_t> f) { return f.address; }
constexpr uint16_t at(Block b) { return b.address; }
constexpr uint16_t at(InputFieldAt f) { return f.address; }

#define FIELD(name) Equate{#name, at(field::name)}
#define WIDTH(name) Equate{#name "_width", field::name.width}
#define BUFFER(name) Equate{#name "_buffer", field::name.buffer()}, Equate{#name "_buffer_width", field::name.buffer_width}

constexpr Equate equates[] = {
    FIELD(entry_stub), WIDTH(entry_stub),
    FIELD(banner),
    FIELD(press_key_message),
    FIELD(wrong_mode_message),
    FIELD(video_segment), FIELD(crt_status_port), FIELD(cell_offset),
    FIELD(auto_scroll_request), FIELD(quit_pending), FIELD(hide_text), FIELD(pending_marker),
    FIELD(pending_search), FIELD(restricted_keys), FIELD(direct_video),
    FIELD(viewer_code), WIDTH(viewer_code),
    FIELD(auto_scroll_direction),
    FIELD(action_table), WIDTH(action_table),
    FIELD(insert_mode),
    FIELD(reserved_before_write_prompt),
    FIELD(write_prompt),
    FIELD(file_name_field), BUFFER(file_name_field),
    FIELD(text_attribute),
    FIELD(status_line), WIDTH(status_line),
    FIELD(key_scan_table), WIDTH(key_scan_table),
    FIELD(title_line), WIDTH(title_line),
    FIELD(search_pattern_length),
    FIELD(search_pattern), BUFFER(search_pattern),
    FIELD(line_number_prompt), WIDTH(line_number_prompt),
    FIELD(line_number_field), BUFFER(line_number_field),
    FIELD(search_prompt), WIDTH(search_prompt),
    FIELD(top_line), FIELD(column_offset), FIELD(render_row),
    FIELD(text_length), FIELD(line_count), FIELD(line_table_address),
    FIELD(stack_area), WIDTH(stack_area),
    FIELD(saved_stack_segment), FIELD(saved_stack_pointer),
    FIELD(command_tail_length), FIELD(command_tail), WIDTH(command_tail),
    FIELD(exec_parameter_block),
    FIELD(run_command_code), WIDTH(run_command_code),
    FIELD(tick_mask), FIELD(repeat_guard), FIELD(abandoned_drawings),
    Equate{"text_address", field::text_address},
    Equate{"psp_environment_segment", psp::environment_segment.address},
    Equate{"psp_first_fcb", psp::first_fcb.address},
    Equate{"psp_second_fcb", psp::second_fcb.address},
};

}  // namespace

int main() {
    std::puts("; The stored layout at its load addresses, generated from src/core/document_image.h.");
    for (const Equate& e : equates) std::printf("%s equ 0x%04X\n", e.name, e.value);
    return 0;
}
