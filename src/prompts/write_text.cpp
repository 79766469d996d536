// Placeholder: writing the text lands with its own work.
#include "prompts/write_text.h"

namespace selfdoc {

LoopEntry write_text(Viewer&) { return LoopEntry::checks; }

}  // namespace selfdoc
