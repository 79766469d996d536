// A drawing that a command gives up without moving the view would come back the same; the guard
// lets the next pass draw the page to its end, and bounds any longer run with no key read.
#include "base/repeat_guard.h"

#include "base/screen_geometry.h"

namespace selfdoc {
namespace {

constexpr uint8_t guard_next_pass = 1;

// The view the main loop draws next after `outcome`: home puts it at line 0, column 0.
View view_after(const DocumentImage& image, RenderOutcome outcome) {
    if (outcome == RenderOutcome::home) return {0, 0};
    return current_view(image);
}

}  // namespace

View current_view(const DocumentImage& image) { return {image.get(field::top_line), image.get(field::column_offset)}; }

bool repeat_run_too_long(const DocumentImage& image) {
    return image.get(field::abandoned_drawings) > image.get(field::line_count) + page_lines;
}

bool view_commands_rest(const DocumentImage& image) {
    return image.get(field::repeat_guard) != 0 || repeat_run_too_long(image);
}

void count_repeat(DocumentImage& image) {
    const uint16_t count = image.get(field::abandoned_drawings);
    if (count != 0xFFFF) image.set(field::abandoned_drawings, static_cast<uint16_t>(count + 1));
}

RenderOutcome abandon_drawing(DocumentImage& image, View before, RenderOutcome outcome, bool counted) {
    if (outcome == RenderOutcome::continue_drawing || outcome == RenderOutcome::quit) return outcome;
    if (counted) count_repeat(image);
    if (view_after(image, outcome) == before) image.set(field::repeat_guard, guard_next_pass);
    return outcome;
}

void note_key_read(DocumentImage& image) { image.set(field::abandoned_drawings, uint16_t{0}); }

void end_page_pass(DocumentImage& image) { image.set(field::repeat_guard, uint8_t{0}); }

}  // namespace selfdoc
