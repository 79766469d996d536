// W: wait for a key, after dropping the keys typed ahead; Esc quits.
#include "commands/command_handlers.h"
#include "commands/repeat_guard.h"

namespace selfdoc {
namespace {

constexpr uint8_t escape = 0x1B;
constexpr int keyboard_buffer_keys = 15;  // all that can wait in the BIOS keyboard buffer

// Drops the keys that wait now; keys that keep coming while it drops are not chased for ever.
void drop_keys_typed_ahead(Viewer& v) {
    for (int dropped = 0; dropped < keyboard_buffer_keys && v.pc.peek_key(); ++dropped) (void)v.pc.read_key();
}

}  // namespace

CommandResult wait_command(Viewer& v, uint16_t letter, uint8_t) {
    drop_keys_typed_ahead(v);
    const KeyPress key = v.pc.read_key();
    note_key_read(v.image);  // a page that waits here repeats only while keys come, and Esc ends it
    const auto next = static_cast<uint16_t>(letter + 1);
    if (key.character == escape) return {RenderOutcome::quit, next};
    return go_on(next);
}

}  // namespace selfdoc
