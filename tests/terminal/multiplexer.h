// tmux and GNU screen on a pseudo-terminal of their own, each running one program: keys typed into the
// multiplexer, its own record of the program's screen read back, and what it shows on the terminal around it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/pty_session.h"
#include "support/vterm_screen.h"

namespace selfdoc::test {

enum class Multiplexer { tmux, screen };

const char* multiplexer_name(Multiplexer kind);
// The multiplexer's program on PATH, empty when it is not installed.
std::string multiplexer_binary(Multiplexer kind);

// A program's screen as the multiplexer records it. tmux records characters and their looks but leaves
// out the blanks that end a row when they were erased; screen's hardcopy holds the characters alone,
// without the blanks that end a row, and only the low byte of each character's code point.
struct RecordedScreen {
    std::vector<std::vector<TerminalCell>> rows;
    bool looks = false;      // colours and attributes are recorded
    bool low_bytes = false;  // each glyph is the low byte of the character's code point
    bool complete = true;    // false: the record could not be read
};

class MultiplexedSession {
public:
    // Starts the multiplexer in `folder` (its socket and settings live there) on a terminal of `rows` x 80,
    // with one pane or window that runs `command` (a program and its arguments, no shell). The
    // multiplexer keeps no status line, so the program has the whole terminal.
    MultiplexedSession(Multiplexer kind, const std::filesystem::path& folder, int rows,
                       const std::vector<std::string>& command);
    // Ends the multiplexer's server, and with it the program, whatever state they are in.
    ~MultiplexedSession();
    MultiplexedSession(const MultiplexedSession&) = delete;
    MultiplexedSession& operator=(const MultiplexedSession&) = delete;

    bool ok() const { return terminal_ && terminal_->ok(); }
    // Bytes as the terminal around the multiplexer sends them for keys.
    void type(std::string_view bytes) { terminal_->type(bytes); }
    // The multiplexer's own record of the program's screen, read now.
    RecordedScreen record();
    // The terminal the multiplexer draws on (libvterm): what the user sees.
    PtySession& terminal() { return *terminal_; }

private:
    std::vector<std::string> control(std::vector<std::string> words) const;
    RecordedScreen tmux_record();
    RecordedScreen screen_record();

    Multiplexer kind_;
    std::filesystem::path folder_;
    std::string binary_;
    std::unique_ptr<PtySession> terminal_;
    int records_ = 0;  // hardcopies made, each to a file of its own
};

// Parses tmux's `capture-pane -p -e` output: UTF-8 text with SGR sequences and SO / SI for the alternate
// character set, whose line-drawing letters become the glyphs the set draws.
RecordedScreen parse_tmux_capture(std::string_view text);
// Parses a screen hardcopy: a line of bytes a row.
RecordedScreen parse_hardcopy(std::string_view text);

}  // namespace selfdoc::test
