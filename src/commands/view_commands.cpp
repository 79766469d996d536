// U, D, T, X and "{": the commands that move the view or run something and give up the drawing.
#include "base/braced_text.h"
#include "base/repeat_guard.h"
#include "commands/command_handlers.h"
#include "nav/view_movement.h"
#include "prompts/run_command.h"
#include "prompts/search.h"

namespace selfdoc {
namespace {

// A one-line step, then the page again from the new top line. An outcome that a line drawn by the
// step handed up goes up in place of the command's own. The step counts before it draws, since the
// line it draws can hold the next step: D and U that draw each other end with the run's bound.
CommandResult step_command(Viewer& v, uint16_t letter, RenderOutcome (*step)(Viewer&)) {
    if (view_commands_rest(v.image)) return go_on(after_letter(letter));
    count_repeat(v.image);
    const View before = current_view(v.image);
    const RenderOutcome stepped = step(v);
    const RenderOutcome outcome = stepped == RenderOutcome::continue_drawing ? RenderOutcome::restart : stepped;
    return {abandon_drawing(v.image, before, outcome, false), after_letter(letter)};
}

}  // namespace

CommandResult scroll_back_command(Viewer& v, uint16_t letter, uint8_t) { return step_command(v, letter, step_back); }

CommandResult scroll_forward_command(Viewer& v, uint16_t letter, uint8_t) {
    return step_command(v, letter, step_forward);
}

CommandResult top_command(Viewer& v, uint16_t letter, uint8_t) {
    if (view_commands_rest(v.image)) return go_on(after_letter(letter));
    const View before = current_view(v.image);
    return {abandon_drawing(v.image, before, RenderOutcome::home), after_letter(letter)};
}

// X{text}: the command interpreter runs the text; then the top of the document. Without "{" nothing
// starts and the drawing goes on behind the byte after the X.
CommandResult run_command_command(Viewer& v, uint16_t letter, uint8_t) {
    const BracedArgument argument = braced_argument(v.image, after_letter(letter));
    if (view_commands_rest(v.image)) return go_on(argument.next);
    const View before = current_view(v.image);
    run_command(v, argument.text);
    if (!argument.text) return go_on(argument.next);
    return {abandon_drawing(v.image, before, RenderOutcome::home), argument.next};
}

// "{text}": stores the text as the search pattern and searches for it from the line below the top line.
CommandResult search_command(Viewer& v, uint16_t letter, uint8_t) {
    const BracedText text = scan_braced_text(v.image, letter, search_bound);
    if (view_commands_rest(v.image)) return go_on(text.next);
    const View before = current_view(v.image);
    v.image.set_byte(field::search_pattern.address, search_bound);
    const uint16_t buffer = field::search_pattern.buffer();
    const uint16_t copied = copy_braced_text(v.image, text, buffer, search_bound);
    v.image.set_byte(static_cast<uint16_t>(buffer + copied), 0);
    v.image.set(field::top_line, static_cast<int16_t>(v.image.get(field::top_line) + 1));
    (void)search_stored_pattern(v);
    return {abandon_drawing(v.image, before, RenderOutcome::restart), text.next};
}

}  // namespace selfdoc
