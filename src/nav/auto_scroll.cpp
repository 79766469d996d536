// Timed automatic scrolling: a step per period of BIOS ticks, Ins and Del to change it, Space to pause.
#include "nav/auto_scroll.h"

#include <optional>

#include "layout/pc_constants.h"
#include "nav/view_movement.h"

namespace selfdoc {
namespace {

constexpr uint16_t start_mask = 0xFFF8;    // 8 ticks
constexpr uint16_t fastest_mask = 0xFFFF;  // 1 tick
constexpr uint16_t slowest_mask = 0xFF00;  // 256 ticks

// The period p in mask form is -p; these halve or double p through the mask.
uint16_t halved_period(uint16_t mask) {
    const auto period = static_cast<uint16_t>(static_cast<uint16_t>(~mask) + 1);
    return static_cast<uint16_t>(~static_cast<uint16_t>((period >> 1) - 1));
}

uint16_t doubled_period(uint16_t mask) {
    const auto period = static_cast<uint16_t>(static_cast<uint16_t>(~mask) + 1);
    return static_cast<uint16_t>(~static_cast<uint16_t>(static_cast<uint16_t>(period << 1) - 1));
}

uint8_t request_of(ScrollDirection d) {
    return d == ScrollDirection::forward ? scroll_request::forward : scroll_request::backward;
}

// A key that ends the run stays waiting for the main loop.
LoopEntry stop_by_key(Viewer& v) {
    v.image.set(field::auto_scroll_request, scroll_request::none);
    return LoopEntry::status;
}

// Space was taken: wait for the next key; Space again resumes, anything else ends the run.
std::optional<LoopEntry> pause(Viewer& v) {
    std::optional<KeyPress> key;
    while (!(key = v.pc.peek_key())) {
    }
    if (key->character != pc_key::space.character) return stop_by_key(v);
    (void)v.pc.read_key();
    return std::nullopt;
}

// The keys that wait before a step: Ins, Del and Space act; another key ends the run.
std::optional<LoopEntry> check_keys(Viewer& v) {
    for (;;) {
        const std::optional<KeyPress> key = v.pc.peek_key();
        if (!key) return std::nullopt;
        const uint16_t mask = v.image.get(field::tick_mask);
        if (key->scan == pc_key::ins.scan) {
            (void)v.pc.read_key();
            if (mask != fastest_mask) v.image.set(field::tick_mask, halved_period(mask));
        } else if (key->scan == pc_key::del.scan) {
            (void)v.pc.read_key();
            if (mask != slowest_mask) v.image.set(field::tick_mask, doubled_period(mask));
        } else if (key->character == pc_key::space.character) {
            (void)v.pc.read_key();
            return pause(v);
        } else {
            return stop_by_key(v);
        }
    }
}

// Waits until the tick count crosses the next multiple of the period (or its high word changes).
void wait_for_period(Viewer& v) {
    const uint16_t mask = v.image.get(field::tick_mask);
    const TickCount start = v.pc.read_ticks();
    const auto start_period = static_cast<uint16_t>(start.low & mask);
    for (;;) {
        const TickCount now = v.pc.read_ticks();
        if (now.high != start.high || (now.low & mask) != start_period) return;
    }
}

}  // namespace

LoopEntry auto_scroll(Viewer& v, ScrollDirection direction) {
    v.image.set(field::tick_mask, start_mask);
    v.image.set(field::auto_scroll_direction, static_cast<uint8_t>(direction == ScrollDirection::forward ? 0 : 1));
    for (;;) {
        if (const auto end = check_keys(v)) return *end;
        wait_for_period(v);
        RenderOutcome outcome;
        if (direction == ScrollDirection::forward) {
            outcome = step_forward(v);
        } else {
            if (v.image.get(field::top_line) == 0) return LoopEntry::checks;
            outcome = step_back(v);
        }
        if (outcome != RenderOutcome::continue_drawing) return entry_after(outcome, LoopEntry::status);
        const uint8_t request = v.image.get(field::auto_scroll_request);
        if (request != 0 && request != request_of(direction)) return LoopEntry::status;
    }
}

}  // namespace selfdoc
