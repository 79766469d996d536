// Search for a phrase, continue the search, and jump to a marker.
#pragma once

#include <optional>

#include "base/viewer.h"

namespace selfdoc {

LoopEntry find_text(Viewer& v);
LoopEntry search_stored_pattern(Viewer& v);
LoopEntry continue_search(Viewer& v);
LoopEntry jump_to_marker(Viewer& v, uint8_t marker);

}  // namespace selfdoc
