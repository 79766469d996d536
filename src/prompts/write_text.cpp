// The T key: the whole stored text, byte for byte, to the file or printer device the user names.
#include "prompts/write_text.h"

#include <optional>

#include "prompts/line_editor.h"
#include "screen/screen.h"

namespace selfdoc {
namespace {

constexpr uint8_t enter = 0x0D;

// The named file created (or emptied), else opened for reading and writing.
std::optional<uint16_t> open_named_file(Viewer& v) {
    const FarPointer path = v.at(field::file_name_field.buffer());
    if (const std::optional<uint16_t> handle = v.pc.create_file(path)) return handle;
    return v.pc.open_file(path);
}

}  // namespace

LoopEntry write_text(Viewer& v) {
    clear_text_window(v);
    v.pc.set_cursor(2, 0);
    v.pc.print_string(v.at(field::write_prompt.address));
    if (edit_field(v, field::file_name_field).character != enter) return LoopEntry::redraw;
    const std::optional<uint16_t> handle = open_named_file(v);
    if (!handle) return LoopEntry::redraw;
    v.pc.write_file(*handle, v.at(field::text_address), v.image.get(field::text_length));
    v.pc.close_file(*handle);
    return LoopEntry::redraw;
}

}  // namespace selfdoc
