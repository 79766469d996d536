// The prompts of F and N: prompt text and field on the status row, straight through the BIOS.
#include "prompts/status_prompt.h"

#include "layout/pc_constants.h"
#include "prompts/line_editor.h"

namespace selfdoc {

void write_teletype_text(Viewer& v, std::span<const uint8_t> bytes) {
    for (const uint8_t byte : bytes) {
        if (byte == 0) break;
        v.pc.write_teletype(byte);
    }
}

// The teletype keeps each cell's attribute, so the prompt takes on the status bar's colours.
bool ask_on_status_row(Viewer& v, Block prompt, InputFieldAt field, uint8_t column) {
    v.pc.set_cursor(prompt_row, 0);
    write_teletype_text(v, v.image.bytes(prompt));
    v.pc.set_cursor(prompt_row, column);
    const KeyPress key = edit_field(v, field);
    return key.character == pc_key::enter.character && v.image.buffer(field)[0] != 0;
}

}  // namespace selfdoc
