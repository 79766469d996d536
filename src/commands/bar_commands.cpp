// H and F: a new title or key-help text from the braced text, shown at once.
#include "base/braced_text.h"
#include "commands/command_handlers.h"
#include "screen/screen.h"

namespace selfdoc {
namespace {

// The part of a bar's text that a command replaces, and how the bar is drawn.
struct BarText {
    uint16_t address;
    uint16_t width;
    void (*draw)(Viewer&);
};

constexpr BarText title_text{field::title_line.address, field::title_line.width, draw_title_bar};
constexpr BarText key_help_text{field::status_line.address, key_help_width, draw_status_bar};

// Blanks the text; with "{" after the letter, copies as much of the braced text as fits (the rest is
// taken and dropped), draws the bar and puts the output position back where the command stands.
CommandResult replace_bar_text(Viewer& v, const BarText& bar, uint16_t letter, uint8_t column) {
    for (uint16_t i = 0; i < bar.width; ++i) v.image.set_byte(static_cast<uint16_t>(bar.address + i), space);
    const BracedArgument argument = braced_argument(v.image, after_letter(letter));
    if (!argument.text) return go_on(argument.next);
    (void)copy_braced_text(v.image, *argument.text, bar.address, bar.width);
    bar.draw(v);
    routed_set_cursor(v, static_cast<uint8_t>(v.image.get(field::render_row)), column);
    return go_on(argument.next);
}

}  // namespace

CommandResult title_command(Viewer& v, uint16_t letter, uint8_t column) {
    return replace_bar_text(v, title_text, letter, column);
}

CommandResult key_help_command(Viewer& v, uint16_t letter, uint8_t column) {
    return replace_bar_text(v, key_help_text, letter, column);
}

}  // namespace selfdoc
