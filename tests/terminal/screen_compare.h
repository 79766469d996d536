// What the terminal shows against the player's screen, cell by cell, and what the terminal was left with.
#pragma once

#include <string>

#include "front/player.h"
#include "support/vterm_screen.h"

namespace selfdoc::test {

// The first cell that differs between the terminal and the PC's screen, or "" when none does. With
// `first_row` 1 the terminal's row 0 shows the PC's row 1 (the 24-row layout); PC rows from `end_row` on
// are not compared.
std::string difference(const VtermScreen& term, const PlayResult& pc, bool with_cursor = true, int first_row = 0,
                       int end_row = 25);

// Whether the last scroll region that `bytes` set was reset to the whole screen after it (or none was set).
bool scroll_region_reset(const std::string& bytes);

}  // namespace selfdoc::test
