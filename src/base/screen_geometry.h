// Where things lie on the 80 x 25 text screen: the bars, the text window, the page it shows.
#pragma once

#include <cstdint>

#include "platform/pc.h"

namespace selfdoc {

inline constexpr uint8_t title_row = 0;
inline constexpr uint8_t first_text_row = 1;
inline constexpr uint8_t last_text_row = 23;
inline constexpr uint8_t status_row = 24;  // the status bar, and the row the prompts and messages use
inline constexpr uint8_t last_column = 79;

// Document lines on one page: one on each row of the text window.
inline constexpr int16_t page_lines = last_text_row - first_text_row + 1;

// The top_line of the last full page: the document's last line (line_count - 2) on the last text row.
constexpr int last_full_page(int line_count) { return line_count - 1 - page_lines; }

inline constexpr ScreenWindow text_window{first_text_row, 0, last_text_row, last_column};
inline constexpr ScreenWindow status_window{status_row, 0, status_row, last_column};
inline constexpr ScreenWindow whole_screen{title_row, 0, status_row, last_column};

}  // namespace selfdoc
