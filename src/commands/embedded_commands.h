// The commands a document carries in its text, run while their line is drawn.
#pragma once

#include "base/viewer.h"

namespace selfdoc {

struct CommandResult {
    RenderOutcome outcome;
    uint16_t position;  // where the renderer reads on (meaningful on continue_drawing)
};

// Called with the position of the command letter (just after "~/") and the column where the "~" stands.
CommandResult run_embedded_command(Viewer& v, uint16_t position, uint8_t column);

// True when `letter` after "~/" names a command; any other byte is taken and does nothing.
bool names_a_command(uint8_t letter);

}  // namespace selfdoc
