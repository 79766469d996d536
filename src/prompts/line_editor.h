// The one-line field editor behind every prompt.
#pragma once

#include "base/viewer.h"

namespace selfdoc {

// Edits `field` from the cursor's cell; returns the key that ended the edit (Enter or Esc).
KeyPress edit_field(Viewer& v, InputFieldAt field);
void draw_field(Viewer& v, InputFieldAt field);
void clear_field(Viewer& v, InputFieldAt field);

// How many bytes of the contents draw_field shows: up to the first zero byte or CR, at most M.
uint8_t drawn_length(const DocumentImage& image, InputFieldAt field);

// The field's maximum length M as the segment holds it, never more than its buffer leaves room for.
uint8_t field_capacity(const DocumentImage& image, InputFieldAt field);

}  // namespace selfdoc
