// Timed automatic scrolling, forward or backward, with Ins, Del and Space while it runs.
#pragma once

#include "base/viewer.h"

namespace selfdoc {

enum class ScrollDirection : uint8_t { forward, backward };

// Runs until the run ends; returns status or checks, or the entry of an outcome a step handed up.
LoopEntry auto_scroll(Viewer& v, ScrollDirection direction);

}  // namespace selfdoc
