// The terminal front end: the viewer on the virtual PC, shown on the terminal of standard input and output.
#pragma once

#include <cstdint>
#include <string>

#include "front/terminal/terminal_info.h"
#include "front/terminal/terminal_modes.h"
#include "layout/document_image.h"

namespace selfdoc {

struct TerminalOptions {
    std::string printer_command = "lp";  // receives printer output on its standard input
    bool mouse = false;                  // the wheel scrolls the page (three arrows a notch)
    bool keep_view = false;              // start at the top_line and column_offset the document holds
    bool pager_keys = false;             // a text read plain: a pager's keys too, and (as the view starts)
                                         // a key help that says so
    int wake_fd = -1;                    // readable: the run winds down (its document changed)
};

// How a run in the terminal ended.
struct TerminalRun {
    int exit_code = 0;   // the viewer's (always 0)
    bool woken = false;  // wake_fd ended it, not the viewer
};

// What the front end found about its output.
struct TerminalKind {
    bool is_terminal = false;  // standard input and output are both terminals
    TerminalSize size;
    int colours = 0;              // terminfo "colors"
    std::string name;             // $TERM, empty when unset
    bool addressable = true;      // the terminal can move its cursor (terminfo "cup")
    TerminalAbilities abilities;  // what the page is drawn with
};

inline constexpr uint8_t refused_video_mode = 0;  // a mode the viewer does not accept

// 3 for a colour terminal of at least 80x24 that can move its cursor, 7 for one without colours, else
// the refused mode.
uint8_t video_mode_for(const TerminalKind& kind);
// The line for standard error that says why the viewer could not show its page.
std::string refusal_message(const TerminalKind& kind);

// The key help of a text read plain, in the status bar before the Row and Col figures: q quits, / finds.
void use_pager_key_help(DocumentImage& document);

// Runs the viewer on `document` until it ends; the result is the exit code (always 0).
int view_in_terminal(DocumentImage& document, const TerminalOptions& options);
// The same, telling whether the wake descriptor ended the run; the document keeps the view it ended at.
TerminalRun run_in_terminal(DocumentImage& document, const TerminalOptions& options);

}  // namespace selfdoc
