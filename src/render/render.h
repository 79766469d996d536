// The line renderer with its tilde markup, and the page redraw.
#pragma once

#include "base/viewer.h"

namespace selfdoc {

// Draws the text from `position` on row `render_row`, from column 0, up to 80 columns.
RenderOutcome render_line(Viewer& v, uint16_t position);
// Draws document line `line` (0 <= line <= N-2) on screen row `row` at the current column_offset.
RenderOutcome draw_document_line(Viewer& v, int16_t line, uint8_t row);
// Draws rows 1 to 23 from top_line; requires top_line >= 0.
RenderOutcome redraw_page(Viewer& v);
// Reads a two-digit colour code at `position` (the byte after a "~"); returns the position after it.
uint16_t parse_color_code(Viewer& v, uint16_t position);

}  // namespace selfdoc
