// Placeholder: the command prefix takes its letter and does nothing until the commands land.
#include "commands/embedded_commands.h"

namespace selfdoc {

CommandResult run_embedded_command(Viewer&, uint16_t position, uint8_t) {
    return {RenderOutcome::continue_drawing, static_cast<uint16_t>(position + 1)};
}

}  // namespace selfdoc
