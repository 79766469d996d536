// The line renderer: one row of text with the tilde markup, and the colour code reader.
#include "render/render.h"

#include <algorithm>

#include "base/screen_geometry.h"
#include "base/text_bytes.h"
#include "commands/embedded_commands.h"
#include "render/markup_reading.h"
#include "screen/screen.h"

namespace selfdoc {
namespace {

// A shown byte takes its column whether or not hidden text lets it be written.
void show(Viewer& v, RowCells& cells, uint8_t character) {
    if (v.image.get(field::hide_text) == 0) cells.put(character, v.image.get(field::text_attribute));
}

// What reading one column's bytes came to.
enum class ColumnEnd : uint8_t { shown, line_ended, abandoned };

struct Column {
    ColumnEnd end;
    RenderOutcome outcome;  // when abandoned
};

// Reads bytes from `p` until one is shown in column `c` or the line ends; codes and commands
// met on the way act and take no column.
Column read_column(Viewer& v, RowCells& cells, uint16_t& p, uint8_t c) {
    for (;;) {
        const uint8_t b = v.image.byte(p++);
        if (ends_line(b)) return {ColumnEnd::line_ended, RenderOutcome::continue_drawing};
        if (b != tilde) {
            show(v, cells, b);
            return {ColumnEnd::shown, RenderOutcome::continue_drawing};
        }
        const uint8_t next = v.image.byte(p);
        switch (tilde_code(next, v.image.byte(static_cast<uint16_t>(p + 1)))) {
        case TildeCode::escaped_tilde:
            ++p;
            show(v, cells, tilde);
            return {ColumnEnd::shown, RenderOutcome::continue_drawing};
        case TildeCode::brace: continue;  // the "{" is read next as an ordinary byte
        case TildeCode::command: {
            ++p;
            cells.before_pc_call();
            const CommandResult result = run_embedded_command(v, p, c);
            if (result.outcome != RenderOutcome::continue_drawing) return {ColumnEnd::abandoned, result.outcome};
            p = result.position;
            continue;
        }
        case TildeCode::marker: p = static_cast<uint16_t>(p + 2); continue;  // "#" and the marker's name
        case TildeCode::colour: p = parse_color_code(v, p); continue;
        case TildeCode::lost_tilde: continue;  // the digit is read next as an ordinary byte
        case TildeCode::shown_tilde: break;
        }
        show(v, cells, tilde);  // the byte after it opens the next column
        return {ColumnEnd::shown, RenderOutcome::continue_drawing};
    }
}

// The bytes from `p` on that are shown as they stand, one a column: no code opens among them and the line
// goes on. At most `room` of them, and none past the end of the segment, so that they are one span.
std::span<const uint8_t> plain_run(const DocumentImage& image, uint16_t p, uint8_t room) {
    const auto text = image.all().subspan(p);
    const size_t limit = std::min<size_t>(room, text.size());
    size_t n = 0;
    while (n < limit && text[n] != tilde && !ends_line(text[n])) ++n;
    return text.first(n);
}

// Shows the plain run at `p` from column `c` on, as one span; returns the column after it.
uint8_t show_plain_run(Viewer& v, RowCells& cells, uint16_t& p, uint8_t c) {
    const auto run = plain_run(v.image, p, static_cast<uint8_t>(screen_columns - c));
    if (run.empty()) return c;
    const auto next = static_cast<uint8_t>(c + run.size());
    if (v.image.get(field::hide_text) == 0) cells.put_run(c, run, v.image.get(field::text_attribute));
    else cells.start_column(static_cast<uint8_t>(next - 1));  // the columns still count; nothing is written
    p = static_cast<uint16_t>(p + run.size());
    return next;
}

}  // namespace

uint16_t parse_color_code(Viewer& v, uint16_t position) {
    const int high = hex_value(v.image.byte(position));
    const int low = hex_value(v.image.byte(static_cast<uint16_t>(position + 1)));
    if (high < 0 || low < 0) return position;
    v.image.set(field::text_attribute, static_cast<uint8_t>(high * 16 + low));
    return static_cast<uint16_t>(position + 2);
}

RenderOutcome render_line(Viewer& v, uint16_t position) {
    if (v.image.get(field::quit_pending) != 0) return RenderOutcome::continue_drawing;
    RowCells cells(v, static_cast<uint8_t>(v.image.get(field::render_row)));
    // Plain text goes in runs; a column that opens with a code or ends the line is read byte by byte.
    for (uint8_t c = 0; c < screen_columns; ++c) {
        c = show_plain_run(v, cells, position, c);
        if (c == screen_columns) break;
        cells.start_column(c);
        const Column column = read_column(v, cells, position, c);
        if (column.end == ColumnEnd::abandoned) return column.outcome;
        if (column.end == ColumnEnd::line_ended) break;
    }
    cells.finish();
    return RenderOutcome::continue_drawing;
}

}  // namespace selfdoc
