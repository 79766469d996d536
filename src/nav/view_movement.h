// Moving the view by line, page and column.
#pragma once

#include "base/viewer.h"

namespace selfdoc {

void clamp_top(Viewer& v);
RenderOutcome step_forward(Viewer& v);
RenderOutcome step_back(Viewer& v);

LoopEntry view_left(Viewer& v);
LoopEntry view_right(Viewer& v);
LoopEntry view_home(Viewer& v);
LoopEntry view_end(Viewer& v);
LoopEntry page_up(Viewer& v);
LoopEntry page_down(Viewer& v);
LoopEntry line_down(Viewer& v);
LoopEntry line_up(Viewer& v);

}  // namespace selfdoc
