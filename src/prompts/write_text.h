// The T key: write the text to a file or a printer device.
#pragma once

#include "base/viewer.h"

namespace selfdoc {

LoopEntry write_text(Viewer& v);

}  // namespace selfdoc
