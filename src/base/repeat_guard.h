// A drawing that a command gives up, and the guard that keeps a document's commands from redrawing
// the same page without end.
#pragma once

#include "base/viewer.h"

namespace selfdoc {

// The view a drawing is made at.
struct View {
    int16_t top_line;
    int16_t column_offset;
    friend bool operator==(const View&, const View&) = default;
};

View current_view(const DocumentImage& image);

// True while the commands that move the view or start something (U, D, T, X, "{") must do nothing:
// on the pass after a drawing they abandoned left the view as it was, and after too long a run of
// abandoned drawings with no key read.
bool view_commands_rest(const DocumentImage& image);

// True once more requests and abandoned drawings than line_count + 23 came in a row with no key read.
bool repeat_run_too_long(const DocumentImage& image);

// Counts one drawing given up by a command or ended by its request, since the last key read.
void count_repeat(DocumentImage& image);

// A command drawn at `before` gives up the drawing with `outcome`: counts it when `counted` and
// guards the next pass when the main loop will draw the same view again. Hands `outcome` back.
RenderOutcome abandon_drawing(DocumentImage& image, View before, RenderOutcome outcome, bool counted = true);

// Hooks for the main loop: a key was read; a page was drawn to its end.
void note_key_read(DocumentImage& image);
void end_page_pass(DocumentImage& image);

}  // namespace selfdoc
