// Placeholder: go to line lands with the prompts.
#include "prompts/go_to_line.h"

namespace selfdoc {

LoopEntry go_to_line(Viewer&) { return LoopEntry::checks; }

}  // namespace selfdoc
