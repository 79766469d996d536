// X{text}: the command interpreter that COMSPEC names runs the text on a cleared screen, then a key.
#include "prompts/run_command.h"

#include <optional>

#include "base/screen_geometry.h"
#include "layout/pc_constants.h"
#include "screen/screen.h"

namespace selfdoc {
namespace {

constexpr uint16_t environment_scan_bytes = 255;
constexpr char comspec_name[] = "COMSPEC";
constexpr uint16_t comspec_name_length = sizeof comspec_name - 1;

// The segment words of exec_parameter_block: after the command tail and the two FCB offsets.
constexpr uint16_t tail_pointer_segment = field::exec_parameter_block.address + 4;
constexpr uint16_t first_fcb_segment = field::exec_parameter_block.address + 8;
constexpr uint16_t second_fcb_segment = field::exec_parameter_block.address + 12;

// The memory block keeps the prefix and the image up to the end of the LineTable, in paragraphs.
uint16_t image_paragraphs(const DocumentImage& image) {
    const uint32_t end = field::text_address + image.get(field::text_length) +
                         2u * static_cast<uint16_t>(image.get(field::line_count));
    return static_cast<uint16_t>((end + 15) / 16);
}

// "/C ", the interpreter's switch for running one command, opens every tail.
void write_tail_prefix(DocumentImage& image) {
    const uint16_t tail = field::command_tail.address;
    image.set_byte(tail, '/');
    image.set_byte(static_cast<uint16_t>(tail + 1), 'C');
    image.set_byte(static_cast<uint16_t>(tail + 2), ' ');
}

// The text behind "/C " when it fits, then a CR; a longer text is not cut, so only "/C " stands.
bool write_command_text(DocumentImage& image, const BracedText& text) {
    const uint16_t tail = field::command_tail.address;
    const bool fits = text.length <= longest_command_text;
    const uint16_t copied = fits ? copy_braced_text(image, text, static_cast<uint16_t>(tail + 3), text.length) : 0;
    const auto length = static_cast<uint8_t>(3 + copied);
    image.set_byte(static_cast<uint16_t>(tail + length), carriage_return);
    image.set(field::command_tail_length, length);
    return fits;
}

// The value of COMSPEC in the environment block: an "=" within the block's first 255 bytes whose seven
// bytes before it are COMSPEC and start a string.
std::optional<FarPointer> find_comspec(Viewer& v) {
    const uint16_t segment = v.image.get(psp::environment_segment);
    const auto byte_at = [&](int offset) { return v.pc.read_memory({segment, static_cast<uint16_t>(offset)}); };
    for (int equals = 0; equals < environment_scan_bytes; ++equals) {
        if (byte_at(equals) != '=' || equals < comspec_name_length) continue;
        const int name = equals - comspec_name_length;
        if (name != 0 && byte_at(name - 1) != 0) continue;
        int same = 0;
        while (same < comspec_name_length && byte_at(name + same) == comspec_name[same]) ++same;
        if (same == comspec_name_length) return FarPointer{segment, static_cast<uint16_t>(equals + 1)};
    }
    return std::nullopt;
}

void clear_screen(Viewer& v) {
    v.pc.scroll_window_down(0, whole_screen, command_screen_attribute);
    routed_set_cursor(v, 0, 0);
}

void point_parameter_block_here(Viewer& v) {
    const uint16_t segment = v.pc.program_segment();
    v.image.set_word(tail_pointer_segment, segment);
    v.image.set_word(first_fcb_segment, segment);
    v.image.set_word(second_fcb_segment, segment);
}

// The interpreter runs with the viewer's stack position saved in the image; the stack itself lives
// in the segment, so nothing is lost across the start and the fields only record where it stood.
void start_interpreter(Viewer& v, FarPointer path) {
    v.image.set(field::saved_stack_segment, v.pc.program_segment());
    v.image.set(field::saved_stack_pointer, stack_start);
    v.pc.exec_program(path, v.at(field::exec_parameter_block.address));
}

}  // namespace

void run_command(Viewer& v, const std::optional<BracedText>& text) {
    v.pc.resize_memory(image_paragraphs(v.image));
    write_tail_prefix(v.image);
    if (!text) return;
    const bool fits = write_command_text(v.image, *text);
    clear_screen(v);
    point_parameter_block_here(v);
    const std::optional<FarPointer> comspec = find_comspec(v);
    if (fits && comspec) start_interpreter(v, *comspec);
    v.pc.print_string(v.at(field::press_key_message.address));
    (void)v.pc.read_key();  // not a key read for the repeat guard: no key here can end a repeating page
}

}  // namespace selfdoc
