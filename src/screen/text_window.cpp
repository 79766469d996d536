// Clearing the text window (rows 1 to 23) and scrolling it by one line, through the BIOS.
#include "screen/screen.h"

#include "base/screen_geometry.h"

namespace selfdoc {
namespace {

uint8_t fill(const Viewer& v) { return v.image.get(field::text_attribute); }

}  // namespace

void clear_text_window(Viewer& v) {
    v.pc.scroll_window_down(0, text_window, fill(v));
    draw_title_bar(v);
}

void scroll_text_up(Viewer& v) { v.pc.scroll_window_up(1, text_window, fill(v)); }

void scroll_text_down(Viewer& v) { v.pc.scroll_window_down(1, text_window, fill(v)); }

}  // namespace selfdoc
