// The N key: go to a line number.
#pragma once

#include "base/viewer.h"

namespace selfdoc {

LoopEntry go_to_line(Viewer& v);

}  // namespace selfdoc
