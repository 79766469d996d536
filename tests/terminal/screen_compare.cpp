// What the terminal shows against the player's screen, cell by cell, and what the terminal was left with.
#include "screen_compare.h"

namespace selfdoc::test {

std::string difference(const VtermScreen& term, const PlayResult& pc, bool with_cursor, int first_row, int end_row) {
    for (int r = first_row; r < end_row; ++r)
        for (int c = 0; c < 80; ++c) {
            // The attribute is turned into the colours and blink expected of a colour terminal.
            // Bold is not compared.
            const auto want = expected_colour_cell(pc.character_at(r, c), pc.attribute_at(r, c));
            const auto got = term.cell(r - first_row, c);
            if (got.glyph != want.glyph || got.foreground != want.foreground || got.background != want.background ||
                got.blink != want.blink)
                return "cell " + std::to_string(r) + "," + std::to_string(c) + ": glyph U+" +
                       std::to_string(uint32_t(got.glyph)) + " fg " + std::to_string(got.foreground) + " bg " +
                       std::to_string(got.background) + "; the PC has U+" + std::to_string(uint32_t(want.glyph)) +
                       " fg " + std::to_string(want.foreground) + " bg " + std::to_string(want.background);
        }
    // The cursor moves up with the rows: with first_row 1, PC row 5 is expected on terminal row 4.
    // The message below gives the PC's row unshifted.
    const CursorPosition expected{static_cast<uint8_t>(pc.cursor.row - first_row), pc.cursor.column};
    if (with_cursor && !(term.cursor() == expected))
        return "cursor " + std::to_string(term.cursor().row) + "," + std::to_string(term.cursor().column) +
               "; the PC has " + std::to_string(pc.cursor.row) + "," + std::to_string(pc.cursor.column);
    return "";
}

testing::AssertionResult comes_to_show(PtySession& session, const PlayResult& pc, bool with_cursor, int first_row,
                                       int end_row) {
    const auto differs = [&] { return difference(session.screen(), pc, with_cursor, first_row, end_row); };
    if (session.wait_for([&] { return differs().empty(); })) return testing::AssertionSuccess();
    // wait_for reads nothing after its last failed check, so this second comparison describes the
    // same screen that failed.
    return testing::AssertionFailure() << differs();
}

bool scroll_region_reset(const std::string& bytes) {
    size_t last_set = std::string::npos;
    for (size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
        // Finds the byte that ends the parameters. In "\x1b[2;24r" at 0, end is 6 and holds 'r',
        // so a region is set; in a bare "\x1b[r", end equals at + 2, so it is not counted as
        // setting one.
        const size_t end = bytes.find_first_not_of("0123456789;", at + 2);
        if (end != std::string::npos && bytes[end] == 'r' && end > at + 2) last_set = at;
    }
    // The search starts at the last set, so an earlier reset does not count. Only the bare form
    // does: "\x1b[1;25r" is itself a set, even on a terminal of 25 rows.
    return last_set == std::string::npos || bytes.find("\x1b[r", last_set) != std::string::npos;
}

}  // namespace selfdoc::test
