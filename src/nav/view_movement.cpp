// The movement keys: sideways by 20 bytes, by page, to either end, and by one line.
#include "nav/view_movement.h"

#include "base/screen_geometry.h"

namespace selfdoc {
namespace {

constexpr int sideways_step = 20;
// 51 steps of 20 from 0, so stepping left from here lands on 0 exactly.
constexpr int right_limit = 1020;

int16_t top_line(const Viewer& v) { return v.image.get(field::top_line); }
int16_t line_count(const Viewer& v) { return v.image.get(field::line_count); }
void set_top_line(Viewer& v, int value) { v.image.set(field::top_line, static_cast<int16_t>(value)); }
void set_column_offset(Viewer& v, int value) { v.image.set(field::column_offset, static_cast<int16_t>(value)); }

}  // namespace

// Brings a top line set past either end back into 0 to last_full_page(n). A document of at most
// page_lines lines is pinned to 0 before last_full_page is asked.
void clamp_top(Viewer& v) {
    const int top = top_line(v);
    const int n = line_count(v);
    if (top < 0 || n <= page_lines) set_top_line(v, 0);
    else if (top > last_full_page(n)) set_top_line(v, last_full_page(n));
}

LoopEntry view_left(Viewer& v) {
    const int offset = v.image.get(field::column_offset) - sideways_step;
    set_column_offset(v, offset < 0 ? 0 : offset);
    return LoopEntry::redraw;
}

LoopEntry view_right(Viewer& v) {
    const int offset = v.image.get(field::column_offset) + sideways_step;
    set_column_offset(v, offset >= right_limit ? right_limit : offset);
    return LoopEntry::redraw;
}

LoopEntry view_home(Viewer&) { return LoopEntry::home; }

LoopEntry view_end(Viewer& v) {
    set_column_offset(v, 0);
    set_top_line(v, last_full_page(line_count(v)));
    // Needed for short documents: whatever last_full_page gives for them, the top line ends at 0.
    clamp_top(v);
    return LoopEntry::redraw;
}

LoopEntry page_up(Viewer& v) {
    if (top_line(v) == 0) return LoopEntry::checks;
    // May store a negative top line, which clamp_top turns into 0 before the redraw.
    set_top_line(v, top_line(v) - page_lines);
    clamp_top(v);
    return LoopEntry::redraw;
}

LoopEntry page_down(Viewer& v) {
    set_top_line(v, top_line(v) + page_lines);
    clamp_top(v);
    return LoopEntry::redraw;
}

// Needs no test for the end: step_forward leaves the view alone on the last full page.
LoopEntry line_down(Viewer& v) { return entry_after(step_forward(v), LoopEntry::status); }

LoopEntry line_up(Viewer& v) {
    // step_back stops at 0 too, but answers continue_drawing; testing first lets the top return
    // checks instead.
    if (top_line(v) == 0) return LoopEntry::checks;
    return entry_after(step_back(v), LoopEntry::status);
}

}  // namespace selfdoc
