// What every viewer routine works on: the segment and the PC, and the values they hand back to the main loop.
#pragma once

#include "layout/document_image.h"
#include "platform/pc.h"

namespace selfdoc {

// The places where the main loop can be entered, in the order one pass runs through them.
// clang-format off
enum class [[nodiscard]] LoopEntry : uint8_t {
    home,     // view to line 0, column 0, leading colour code
    redraw,   // clear the text window, title bar, page
    status,   // row and column figures, status bar
    checks,   // requests left by the drawing, then one key
    quit,     // quit_viewer: row 24 blanked, the program ends
};
// clang-format on

// How a drawing tells its caller to go on or to give up.
// clang-format off
enum class [[nodiscard]] RenderOutcome : uint8_t {
    continue_drawing,  // the drawing went on normally
    restart,           // abandoned: go on at redraw
    home,              // abandoned: go on at home
    quit,              // abandoned: quit at once
};
// clang-format on

// The main-loop entry at which an outcome of a drawing continues; `next` for continue_drawing.
constexpr LoopEntry entry_after(RenderOutcome outcome, LoopEntry next) {
    switch (outcome) {
    case RenderOutcome::continue_drawing: return next;
    case RenderOutcome::restart: return LoopEntry::redraw;
    case RenderOutcome::home: return LoopEntry::home;
    case RenderOutcome::quit: return LoopEntry::quit;
    }
    return next;
}

// The running viewer: one segment of state and the PC it runs on. Routines take it by reference.
struct Viewer {
    DocumentImage& image;
    Pc& pc;

    // The segment as the segment registers hold it.
    FarPointer at(uint16_t address) { return {pc.program_segment(), address}; }
};

}  // namespace selfdoc
