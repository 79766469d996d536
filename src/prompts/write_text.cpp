// The T key: the whole stored text, byte for byte, to the file or printer device the user names.
#include "prompts/write_text.h"

#include <algorithm>
#include <optional>

#include "base/screen_geometry.h"
#include "layout/pc_constants.h"
#include "prompts/line_editor.h"
#include "prompts/status_prompt.h"
#include "screen/screen.h"

namespace selfdoc {
namespace {

constexpr uint8_t failure_message[] = "The text could not be written. Press a key.";

// The path is what the prompt shows: the bytes behind the drawn contents, up to and with the M-th
// cell's terminator, become zero, whatever was stored behind a carriage return or a zero.
void clear_past_drawn_contents(DocumentImage& image, InputFieldAt field) {
    const auto buffer = image.buffer(field);
    std::fill(buffer.begin() + drawn_length(image, field), buffer.begin() + field_capacity(image, field) + 1,
              uint8_t{0});
}

// A handle to the named file, and whether it came from the open after a failed create.
struct Target {
    uint16_t handle;
    bool opened_existing;
};

// The named file created (or emptied), else opened for reading and writing.
std::optional<Target> open_named_file(Viewer& v) {
    const FarPointer path = v.at(field::file_name_field.buffer());
    if (const std::optional<uint16_t> handle = v.pc.create_file(path)) return Target{*handle, false};
    if (const std::optional<uint16_t> handle = v.pc.open_file(path)) return Target{*handle, true};
    return std::nullopt;
}

// Writes the text and closes; true when every byte went out and the close held. A file that was
// opened, not created, is cut behind the text, so that no old tail stays behind it.
bool write_and_close(Viewer& v, Target target) {
    const uint16_t length = v.image.get(field::text_length);
    bool written = v.pc.write_file(target.handle, v.at(field::text_address), length) == length;
    if (target.opened_existing) written = v.pc.write_file(target.handle, v.at(field::text_address), 0) && written;
    return v.pc.close_file(target.handle) && written;
}

// The one message of a failed write, on row 24 until a key; the key is the message's only.
void report_failure(Viewer& v) {
    v.pc.scroll_window_down(0, status_window, bar_attribute);
    v.pc.set_cursor(status_row, 0);
    write_teletype_text(v, failure_message);
    (void)v.pc.read_key();
}

}  // namespace

LoopEntry write_text(Viewer& v) {
    clear_text_window(v);
    v.pc.set_cursor(2, 0);
    v.pc.print_string(v.at(field::write_prompt.address));
    clear_past_drawn_contents(v.image, field::file_name_field);
    if (edit_field(v, field::file_name_field).character != pc_key::enter.character) return LoopEntry::redraw;
    const std::optional<Target> target = open_named_file(v);
    if (!target || !write_and_close(v, *target)) report_failure(v);
    return LoopEntry::redraw;
}

}  // namespace selfdoc
