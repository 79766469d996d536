// W: wait for a key, after dropping the keys typed ahead; Esc quits.
#include "base/repeat_guard.h"
#include "commands/command_handlers.h"
#include "layout/pc_constants.h"

namespace selfdoc {
namespace {

// Drops every key that waits, however many come in while it drops.
void drop_keys_typed_ahead(Viewer& v) {
    while (v.pc.peek_key()) (void)v.pc.read_key();
}

}  // namespace

CommandResult wait_command(Viewer& v, uint16_t letter, uint8_t) {
    drop_keys_typed_ahead(v);
    const KeyPress key = v.pc.read_key();
    note_key_read(v.image);  // a page that waits here repeats only while keys come, and Esc ends it
    const uint16_t next = after_letter(letter);
    if (key.character == pc_key::esc.character) return {RenderOutcome::quit, next};
    return go_on(next);
}

}  // namespace selfdoc
