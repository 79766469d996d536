// The one-line steps: scroll the text window one row and draw only the line that comes in.
#include "base/screen_geometry.h"
#include "nav/view_movement.h"
#include "render/render.h"
#include "screen/screen.h"

namespace selfdoc {

RenderOutcome step_forward(Viewer& v) {
    const int top = v.image.get(field::top_line);
    const int n = v.image.get(field::line_count);
    if (n <= page_lines || top >= last_full_page(n)) return RenderOutcome::continue_drawing;  // it shows
    v.image.set(field::top_line, static_cast<int16_t>(top + 1));
    scroll_text_up(v);
    return draw_document_line(v, static_cast<int16_t>(top + page_lines), last_text_row);
}

RenderOutcome step_back(Viewer& v) {
    const int top = v.image.get(field::top_line);
    if (top <= 0) return RenderOutcome::continue_drawing;  // already at the first line
    v.image.set(field::top_line, static_cast<int16_t>(top - 1));
    scroll_text_down(v);
    return draw_document_line(v, static_cast<int16_t>(top - 1), first_text_row);
}

}  // namespace selfdoc
