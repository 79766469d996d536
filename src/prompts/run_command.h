// Run a command through the command interpreter that COMSPEC names.
#pragma once

#include "core/viewer.h"

namespace selfdoc {

// Given the position just after the X; returns the position after what it consumed.
uint16_t run_command(Viewer& v, uint16_t position);

}  // namespace selfdoc
