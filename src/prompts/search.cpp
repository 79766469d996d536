// Search for a phrase (F), search on (C), and jump to a marker (F1 to F10 and the document's requests).
#include "prompts/search.h"

#include "base/text_bytes.h"
#include "prompts/line_editor.h"
#include "prompts/line_scan.h"
#include "prompts/status_prompt.h"

namespace selfdoc {
namespace {

constexpr uint8_t search_field_column = 15;
constexpr int marker_width = 3;  // "~", "#" and the marker character

// A place found by a search: that line on top, the view back at the left edge.
void show_found_line(Viewer& v, const std::optional<ScanHit>& hit) {
    if (!hit) return;
    v.image.set(field::top_line, hit->line);
    v.image.set(field::column_offset, int16_t{0});
}

std::optional<ScanHit> scan_for_pattern(const Viewer& v, int start_line, int start_offset) {
    const DocumentImage& image = v.image;
    return scan_lines(image, start_line, start_offset,
                      [&image](uint16_t position) { return match_in_line(image, position); });
}

int view_start_offset(const Viewer& v) { return v.image.get(field::column_offset) + 1; }

}  // namespace

LoopEntry find_text(Viewer& v) {
    if (!ask_on_status_row(v, field::search_prompt, field::search_pattern, search_field_column))
        return LoopEntry::redraw;
    return search_stored_pattern(v);
}

// Measures the pattern up to its zero byte (none within M bytes: no search), stores it in capitals and
// searches from the view's second byte.
LoopEntry search_stored_pattern(Viewer& v) {
    const auto buffer = v.image.buffer(field::search_pattern);
    const uint8_t capacity = field_capacity(v.image, field::search_pattern);
    uint16_t length = 0;
    while (length < capacity && buffer[length] != 0) ++length;
    if (length == capacity) return LoopEntry::redraw;
    v.image.set(field::search_pattern_length, length);
    if (length == 0) return LoopEntry::redraw;
    for (uint16_t k = 0; k < length; ++k) buffer[k] = fold(buffer[k]);
    show_found_line(v, scan_for_pattern(v, v.image.get(field::top_line), view_start_offset(v)));
    return LoopEntry::redraw;
}

// The field as it stands with the length the last search measured, from the line after the top line.
LoopEntry continue_search(Viewer& v) {
    show_found_line(v, scan_for_pattern(v, v.image.get(field::top_line) + 1, 0));
    return LoopEntry::redraw;
}

// A found marker becomes the top line, scrolled sideways so that the marker's place starts the row.
LoopEntry jump_to_marker(Viewer& v, uint8_t marker) {
    const DocumentImage& image = v.image;
    const auto hit = scan_lines(image, image.get(field::top_line), view_start_offset(v),
                                [&image, marker](uint16_t position) {
                                    return find_marker_in_line(image, position, marker);
                                });
    if (!hit) return LoopEntry::redraw;
    const int offset = hit->end - marker_width - image.line_start(hit->line);
    v.image.set(field::top_line, hit->line);
    v.image.set(field::column_offset, static_cast<int16_t>(offset));
    return LoopEntry::redraw;
}

}  // namespace selfdoc
