// The output router, the title and status bars, and the clearing and scrolling of the text window.
#pragma once

#include "core/viewer.h"

namespace selfdoc {

inline constexpr uint8_t bar_attribute = 0x70;

// The two routed operations: each looks at direct_video when called.
void routed_set_cursor(Viewer& v, uint8_t row, uint8_t column);
void routed_write_char_attr(Viewer& v, uint8_t character, uint8_t attribute);

void draw_title_bar(Viewer& v);
void draw_status_bar(Viewer& v);
void update_status_numbers(Viewer& v);
void clear_text_window(Viewer& v);
void scroll_text_up(Viewer& v);
void scroll_text_down(Viewer& v);

}  // namespace selfdoc
