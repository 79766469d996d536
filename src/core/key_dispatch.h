// The key step of the main loop: one key read, turned into a slot and run through the action table.
#pragma once

#include "base/viewer.h"

namespace selfdoc {

// Reads keys until one selects a slot that may run now, and runs that slot's action.
LoopEntry run_key_step(Viewer& v);

}  // namespace selfdoc
