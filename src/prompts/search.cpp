// Placeholder: search and marker jumps do nothing until they land.
#include "prompts/search.h"

namespace selfdoc {

LoopEntry find_text(Viewer&) { return LoopEntry::checks; }
LoopEntry search_stored_pattern(Viewer&) { return LoopEntry::redraw; }
LoopEntry continue_search(Viewer&) { return LoopEntry::checks; }
LoopEntry jump_to_marker(Viewer&, uint8_t) { return LoopEntry::checks; }

}  // namespace selfdoc
