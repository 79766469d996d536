// Key decoding: the scan-code table lookup, the function-key range, and the slot-to-action table.
#include "core/key_dispatch.h"

#include <array>

#include "base/repeat_guard.h"
#include "core/main_loop.h"
#include "layout/pc_constants.h"
#include "nav/auto_scroll.h"
#include "nav/view_movement.h"
#include "prompts/go_to_line.h"
#include "prompts/search.h"
#include "prompts/write_text.h"

namespace selfdoc {
namespace {

// Slots index action_table, so these three constants must move with its entries: 5 is the entry
// that returns quit, 9 the one that calls line_up.
constexpr uint8_t marker_slot = 0;
constexpr uint8_t quit_slot = 5;
constexpr uint8_t up_slot = 9;

using Action = LoopEntry (*)(Viewer&, uint8_t marker);

// The action of each key slot, slot 0 first.
constexpr std::array<Action, 16> action_table = {
    [](Viewer& v, uint8_t marker) { return jump_to_marker(v, marker); },
    [](Viewer& v, uint8_t) { return view_left(v); },
    [](Viewer& v, uint8_t) { return view_right(v); },
    [](Viewer& v, uint8_t) { return view_home(v); },
    [](Viewer& v, uint8_t) { return view_end(v); },
    [](Viewer&, uint8_t) { return LoopEntry::quit; },
    [](Viewer& v, uint8_t) { return page_up(v); },
    [](Viewer& v, uint8_t) { return page_down(v); },
    [](Viewer& v, uint8_t) { return line_down(v); },
    [](Viewer& v, uint8_t) { return line_up(v); },
    [](Viewer& v, uint8_t) { return write_text(v); },
    [](Viewer& v, uint8_t) { return find_text(v); },
    [](Viewer& v, uint8_t) { return continue_search(v); },
    [](Viewer& v, uint8_t) { return go_to_line(v); },
    [](Viewer& v, uint8_t) { return auto_scroll(v, ScrollDirection::forward); },
    [](Viewer& v, uint8_t) { return auto_scroll(v, ScrollDirection::backward); },
};

// Tests the character, not the scan code: Ctrl+S and Alt+S use the same key but deliver other
// characters, and so reach the slot lookup.
bool toggles_output_mode(uint8_t character) { return character == 'S' || character == 's'; }

// F1 to F9 name markers "1" to "9", F10 marker "0".
uint8_t marker_of_function_key(uint8_t scan) {
    // F10 needs its own case, since '1' + 9 would give ':' and not a digit.
    return scan == pc_key::f10.scan ? uint8_t{'0'} : static_cast<uint8_t>('1' + (scan - pc_key::f1.scan));
}

// The slot a scan code selects, if any: key_scan_table (as the segment holds it) first, then F1 to F10.
bool slot_of_scan(const DocumentImage& image, uint8_t scan, CommandKey& key) {
    const auto table = image.bytes(field::key_scan_table);
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i] == scan) {
            // Index 0 gives slot 1, because slot 0 is kept for markers; a match at index 4 gives
            // slot 5, quit. The 15 bytes thus reach slots 1 to 15, just what action_table holds.
            key = {static_cast<uint8_t>(i + 1), 0};
            return true;
        }
    }
    if (scan < pc_key::f1.scan || scan > pc_key::f10.scan) return false;
    key = {marker_slot, marker_of_function_key(scan)};
    return true;
}

}  // namespace

// Returns only for a key that has a slot; the output toggle and unknown keys are consumed here,
// and each still counts as a key read for the repeat guard.
CommandKey read_command_key(Viewer& v) {
    for (;;) {
        const KeyPress press = v.pc.read_key();
        note_key_read(v.image);
        if (toggles_output_mode(press.character)) {
            const uint8_t mode = v.image.get(field::direct_video);
            // Flips bit 0 only: 0 becomes 1 and 1 becomes 0.
            v.image.set(field::direct_video, static_cast<uint8_t>(mode ^ 1));
            continue;
        }
        CommandKey key{};
        if (slot_of_scan(v.image, press.scan, key)) return key;
    }
}

LoopEntry run_key_step(Viewer& v) {
    for (;;) {
        const CommandKey key = read_command_key(v);
        // Stands before the restriction test, so even a key that is then refused brings hidden
        // text back. Only the up slot leaves the flag as it is.
        if (key.slot != up_slot) v.image.set(field::hide_text, uint8_t{0});
        const bool allowed = key.slot == marker_slot || key.slot == quit_slot;
        // Under restricted keys just the function keys and quit act; any other key is dropped and
        // the next one awaited.
        if (v.image.get(field::restricted_keys) != 0 && !allowed) continue;
        return action_table[key.slot](v, key.marker);
    }
}

}  // namespace selfdoc
