// Start-up, the main loop with its key dispatch, and the exit.
#pragma once

#include "base/viewer.h"

namespace selfdoc {

struct CommandKey {
    uint8_t slot;    // 0 to 15
    uint8_t marker;  // "0" to "9" for slot 0
};

// Checks the video mode and runs the viewer until it ends.
void start_viewer(Viewer& v);
// The same from the view the segment holds (top_line and column_offset as they stand): a document
// shown again after it changed, at the place it was read.
void resume_viewer(Viewer& v);
void main_loop(Viewer& v, LoopEntry entry);
CommandKey read_command_key(Viewer& v);
void quit_viewer(Viewer& v);

}  // namespace selfdoc
