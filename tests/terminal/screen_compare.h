// What the terminal shows against the player's screen, cell by cell and once it settles, and what it was left with.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "front/headless/player.h"
#include "support/pty_session.h"
#include "support/vterm_screen.h"

namespace selfdoc::test {

// The first cell that differs between the terminal and the PC's screen, or "" when none does. With
// `first_row` 1 the terminal's row 0 shows the PC's row 1 (the 24-row layout); PC rows from `end_row` on
// are not compared.
std::string difference(const VtermScreen& term, const PlayResult& pc, bool with_cursor = true, int first_row = 0,
                       int end_row = 25);

// Waits until the session's terminal shows `pc` as `difference` compares them; when the wait ends first,
// the failure names the cell that still differs.
testing::AssertionResult comes_to_show(PtySession& session, const PlayResult& pc, bool with_cursor = true,
                                       int first_row = 0, int end_row = 25);

// Whether the last scroll region that `bytes` set was reset to the whole screen after it (or none was set).
bool scroll_region_reset(const std::string& bytes);

}  // namespace selfdoc::test
