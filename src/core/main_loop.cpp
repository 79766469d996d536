// Start-up, the main loop over its four entries with the request checks, and the exit.
#include "core/main_loop.h"

#include "base/repeat_guard.h"
#include "base/screen_geometry.h"
#include "base/text_bytes.h"
#include "core/key_dispatch.h"
#include "layout/pc_constants.h"
#include "nav/auto_scroll.h"
#include "prompts/search.h"
#include "render/render.h"
#include "screen/screen.h"

namespace selfdoc {
namespace {

constexpr uint8_t monochrome_mode = 7;

bool accepted_mode(uint8_t mode) { return mode == 2 || mode == 3 || mode == monochrome_mode; }

// The leading-colour step of home: a text that opens with a colour code starts in its attribute.
void apply_leading_colour(Viewer& v) {
    if (v.image.byte(field::text_address) == tilde)
        (void)parse_color_code(v, static_cast<uint16_t>(field::text_address + 1));
}

LoopEntry go_home(Viewer& v) {
    v.image.set(field::column_offset, int16_t{0});
    v.image.set(field::top_line, int16_t{0});
    apply_leading_colour(v);
    return LoopEntry::redraw;
}

LoopEntry redraw_window(Viewer& v) {
    clear_text_window(v);
    const RenderOutcome outcome = redraw_page(v);
    if (outcome == RenderOutcome::continue_drawing) end_page_pass(v.image);
    return entry_after(outcome, LoopEntry::status);
}

LoopEntry show_position(Viewer& v) {
    update_status_numbers(v);
    return LoopEntry::checks;
}

// The requests a drawing left behind, in their order; the first that applies decides.
LoopEntry run_request_checks(Viewer& v) {
    DocumentImage& image = v.image;
    if (image.get(field::quit_pending) != 0) return LoopEntry::quit;
    if (const uint8_t marker = image.get(field::pending_marker); marker != 0) {
        image.set(field::pending_marker, uint8_t{0});
        image.set(field::auto_scroll_request, scroll_request::none);
        return jump_to_marker(v, marker);
    }
    if (image.get(field::pending_search) != 0) {
        image.set(field::pending_search, uint8_t{0});
        image.set(field::auto_scroll_request, scroll_request::none);
        return search_stored_pattern(v);
    }
    switch (image.get(field::auto_scroll_request)) {
    case scroll_request::forward: return auto_scroll(v, ScrollDirection::forward);
    case scroll_request::backward: return auto_scroll(v, ScrollDirection::backward);
    case scroll_request::to_top: image.set(field::auto_scroll_request, scroll_request::none); return LoopEntry::home;
    default: return run_key_step(v);
    }
}

// The video buffer and status port of the mode; false, after the refusal, for a mode not accepted.
bool set_up_video(Viewer& v) {
    const uint8_t mode = v.pc.get_video_mode();
    if (mode != monochrome_mode) {
        v.image.set(field::video_segment, colour_video_segment);
        v.image.set(field::crt_status_port, colour_crt_status_port);
    }
    if (accepted_mode(mode)) return true;
    v.pc.print_string(v.at(field::wrong_mode_message.address));
    v.pc.exit_program(0);
    return false;
}

}  // namespace

void start_viewer(Viewer& v) {
    if (!set_up_video(v)) return;
    v.image.set(field::top_line, int16_t{0});
    apply_leading_colour(v);
    main_loop(v, LoopEntry::redraw);
}

void resume_viewer(Viewer& v) {
    if (!set_up_video(v)) return;
    apply_leading_colour(v);
    main_loop(v, LoopEntry::redraw);
}

void main_loop(Viewer& v, LoopEntry entry) {
    for (;;) {
        switch (entry) {
        case LoopEntry::home: entry = go_home(v); break;
        case LoopEntry::redraw: entry = redraw_window(v); break;
        case LoopEntry::status: entry = show_position(v); break;
        case LoopEntry::checks: entry = run_request_checks(v); break;
        case LoopEntry::quit: quit_viewer(v); return;
        }
    }
}

void quit_viewer(Viewer& v) {
    v.pc.scroll_window_down(0, status_window, quit_row_attribute);
    routed_set_cursor(v, last_text_row, 0);
    v.pc.exit_program(0);
}

}  // namespace selfdoc
