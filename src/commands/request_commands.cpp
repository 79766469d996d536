// Z and the digit commands: requests that the main loop acts on once the page is drawn.
#include "base/repeat_guard.h"
#include "commands/command_handlers.h"

namespace selfdoc {

// Going to the top from the top would draw this page and meet this Z again, so a Z shown with the
// view already at line 0, column 0 asks for nothing.
CommandResult home_request_command(Viewer& v, uint16_t letter, uint8_t) {
    if (current_view(v.image) != View{0, 0}) v.image.set(field::auto_scroll_request, scroll_request::to_top);
    return go_on(after_letter(letter));
}

// A marker jump that lands on a page with the same command runs again after every redraw; the run
// counts as one with the abandoned drawings and ends with them.
CommandResult marker_command(Viewer& v, uint16_t letter, uint8_t) {
    if (!repeat_run_too_long(v.image)) {
        v.image.set(field::pending_marker, v.image.byte(letter));
        count_repeat(v.image);
    }
    return go_on(after_letter(letter));
}

}  // namespace selfdoc
