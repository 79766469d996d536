// One document line at the column offset, and the page of rows 1 to 23.
#include "render/render.h"

#include "base/screen_geometry.h"
#include "base/text_bytes.h"

namespace selfdoc {

RenderOutcome draw_document_line(Viewer& v, int16_t line, uint8_t row) {
    v.image.set(field::render_row, uint16_t{row});
    uint16_t p = v.image.line_start(line);
    const int16_t offset = v.image.get(field::column_offset);
    // The offset counts stored bytes, not shown columns, so tilde codes left of it are passed over
    // without acting; offset 3 starts at the line's fourth byte.
    for (int16_t skipped = 0; skipped < offset; ++skipped) {
        if (ends_line(v.image.byte(p++))) return RenderOutcome::continue_drawing;  // the line is no longer
    }
    return render_line(v, p);
}

RenderOutcome redraw_page(Viewer& v) {
    const int16_t top = v.image.get(field::top_line);
    const auto last_line = static_cast<int16_t>(v.image.get(field::line_count) - 1);
    for (uint8_t row = first_text_row; row <= last_text_row; ++row) {
        const auto line = static_cast<int16_t>(top + row - first_text_row);
        if (line >= last_line) return RenderOutcome::continue_drawing;
        const RenderOutcome outcome = draw_document_line(v, line, row);
        // An embedded command broke off the row, so the rows below stay undrawn and the caller
        // gets its outcome.
        if (outcome != RenderOutcome::continue_drawing) return outcome;
    }
    return RenderOutcome::continue_drawing;
}

}  // namespace selfdoc
