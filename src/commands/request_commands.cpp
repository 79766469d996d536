// Z and the digit commands: requests that the main loop acts on once the page is drawn.
#include "commands/command_handlers.h"
#include "commands/repeat_guard.h"

namespace selfdoc {
namespace {

constexpr uint8_t request_home = 0xFE;

uint16_t after_letter(uint16_t letter) { return static_cast<uint16_t>(letter + 1); }

}  // namespace

// Going to the top from the top would draw this page and meet this Z again, so a Z shown with the
// view already at line 0, column 0 asks for nothing.
CommandResult home_request_command(Viewer& v, uint16_t letter, uint8_t) {
    if (current_view(v.image) != View{0, 0})
        v.image.set(field::auto_scroll_request, request_home);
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
