// Placeholder: running a command lands with the embedded commands.
#include "prompts/run_command.h"

namespace selfdoc {

uint16_t run_command(Viewer&, uint16_t position) { return position; }

}  // namespace selfdoc
