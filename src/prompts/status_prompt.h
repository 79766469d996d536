// A prompt on the status row: its text through the teletype, then the line editor on its field.
#pragma once

#include <span>

#include "base/screen_geometry.h"
#include "base/viewer.h"

namespace selfdoc {

inline constexpr uint8_t prompt_row = status_row;

// `bytes` from the cursor on, up to a zero byte, through the BIOS teletype, which keeps each cell's
// attribute.
void write_teletype_text(Viewer& v, std::span<const uint8_t> bytes);

// Writes `prompt` from row 24, column 0, up to its zero byte, then edits `field` from `column`.
// True when the edit ended with Enter and the field is not empty.
bool ask_on_status_row(Viewer& v, Block prompt, InputFieldAt field, uint8_t column);

}  // namespace selfdoc
