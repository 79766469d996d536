// The one-line field editor behind every prompt.
#pragma once

#include "core/viewer.h"

namespace selfdoc {

// Edits `field` from the cursor's cell; returns the key that ended the edit (Enter or Esc).
KeyPress edit_field(Viewer& v, InputFieldAt field);
void draw_field(Viewer& v, InputFieldAt field);
void clear_field(Viewer& v, InputFieldAt field);

}  // namespace selfdoc
