// Terminal modes and signals: raw input for the viewer, the saved modes back at the end, signals as bytes on a pipe.
#pragma once

#include <optional>
#include <termios.h>

#include "host/abnormal_end.h"

namespace selfdoc {

struct TerminalSize {
    int rows = 0;
    int columns = 0;
};

// The size of the terminal on `fd`, if it is one.
std::optional<TerminalSize> terminal_size(int fd);

// The terminal's modes as found, and raw mode for the viewer: no echo, no line editing, no flow control
// (Ctrl+S reaches the viewer), no CR to LF translation. Ctrl+C and Ctrl+Z stay the terminal's own keys,
// sending SIGINT and SIGTSTP whatever the viewer is doing; every other control key reaches the viewer.
// While raw, an abnormal end (memory run out, an ending signal) puts the saved modes back too.
class TerminalModes {
public:
    explicit TerminalModes(int fd) : fd_(fd) {}
    TerminalModes(const TerminalModes&) = delete;
    TerminalModes& operator=(const TerminalModes&) = delete;
    ~TerminalModes() { restore(); }

    bool enter_raw();   // saves the modes first; false when fd is no terminal
    void restore();     // the saved modes, if raw mode was entered
    void resume_raw();  // raw mode (again) after restore() or after someone else changed the modes
    int fd() const { return fd_; }
    const std::optional<termios>& saved() const { return saved_; }

private:
    int fd_;
    bool raw_ = false;
    std::optional<termios> saved_;
    std::optional<ModesRestoredAtAbnormalEnd> restored_at_abnormal_end_;  // while raw
};

// The signals the front end answers: a handler writes the signal number as one byte to a pipe,
// which the front end polls together with its input.
class SignalPipe {
public:
    SignalPipe();   // installs the handlers for SIGWINCH, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT
    ~SignalPipe();  // puts the previous handlers back
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

    int read_fd() const { return fds_[0]; }
    std::optional<int> take();  // the next signal received, without waiting
    // True once a signal has come that take() has not yet handed out (or may not have): one load, no
    // system call, for loops too busy to poll the pipe.
    static bool arrived();

private:
    int fds_[2] = {-1, -1};
};

// Ends the process by `signal` with its default action, as if no handler had caught it.
[[noreturn]] void die_by_signal(int signal);
// Stops the process as SIGTSTP would, and returns once it is continued.
void stop_process();

}  // namespace selfdoc
