// The title bar on row 0, the status bar on row 24 and the Row and Col figures in it.
#include "screen/screen.h"

#include "base/screen_geometry.h"

namespace selfdoc {
namespace {

constexpr uint16_t row_digits_end = 70;     // last of the four Row digits in status_line
constexpr uint16_t column_digits_end = 78;  // last of the three Col digits

// Writes `count` decimal digits of v, the last at `last`; what is left of v is dropped.
void write_digits(Viewer& v, uint16_t last, int count, uint16_t value) {
    for (int i = 0; i < count; ++i) {
        v.image.set_byte(static_cast<uint16_t>(field::status_line.address + last - i),
                         static_cast<uint8_t>('0' + value % 10));
        value = static_cast<uint16_t>(value / 10);
    }
}

}  // namespace

void draw_title_bar(Viewer& v) {
    RowCells cells(v, title_row);
    cells.start_column(0);
    const auto title = v.image.bytes(field::title_line);
    for (uint8_t i = 0; i < screen_columns; ++i) {
        cells.put(title[i], bar_attribute);
        cells.start_column(static_cast<uint8_t>(i + 1));
    }
    cells.finish();
}

void draw_status_bar(Viewer& v) {
    v.pc.set_cursor(last_text_row, 0);  // the BIOS cursor rests here while direct output draws
    RowCells cells(v, status_row);
    cells.put_run(0, v.image.bytes(field::status_line).first(screen_columns), bar_attribute);
    cells.finish();
}

bool shows_status_bar(std::span<const uint8_t> status_line, std::span<const uint8_t, video_buffer_bytes> video,
                      CursorPosition cursor) {
    const bool rests = cursor == CursorPosition{status_row, last_column} || cursor == CursorPosition{last_text_row, 0};
    if (!rests || status_line.size() < screen_columns) return false;
    const auto row = video.subspan(static_cast<size_t>(status_row) * screen_columns * 2, screen_columns * 2);
    for (size_t column = 0; column < screen_columns; ++column)
        if (row[2 * column] != status_line[column] || row[2 * column + 1] != bar_attribute) return false;
    return true;
}

void update_status_numbers(Viewer& v) {
    const auto row = static_cast<uint16_t>(v.image.get(field::top_line) + 1);
    const auto column = static_cast<uint16_t>(v.image.get(field::column_offset) + 1);
    write_digits(v, row_digits_end, 4, row);
    write_digits(v, column_digits_end, 3, column);
    draw_status_bar(v);
}

}  // namespace selfdoc
