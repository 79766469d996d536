// The selfdoc binary run on a pseudo-terminal, its output fed into a terminal emulator as it comes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <termios.h>
#include <vector>

#include "vterm_screen.h"

namespace selfdoc::test {

// How the program starts: as the terminal's session leader, or as a shell starts a job (a process group
// of its own in the foreground, below a session leader that waits for it), so that a stop typed on the
// terminal stops it. wait_exit() reports the leader's end, which follows the program's.
enum class Launch { session_leader, job };

class PtySession {
public:
    // Starts SELFDOC_BINARY with `arguments` on a new terminal of `rows` x `columns`, TERM=xterm-256color,
    // and the environment changes `environment` ("NAME=VALUE" sets, "NAME" removes).
    PtySession(std::vector<std::string> arguments, int rows = 25, int columns = 80,
               std::vector<std::string> environment = {}, Launch launch = Launch::session_leader)
        : PtySession(SELFDOC_BINARY, std::move(arguments), rows, columns, std::move(environment), launch) {}
    // The same with another program, such as a native executable that selfdoc pack wrote.
    PtySession(std::string program, std::vector<std::string> arguments, int rows, int columns,
               std::vector<std::string> environment, Launch launch = Launch::session_leader);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    void type(std::string_view bytes);
    // Reads output until `done` holds or a generous deadline (else `deadline_ms`) passes; whether it held.
    bool wait_for(const std::function<bool()>& done, int deadline_ms = 20'000);
    // Waits for the program to end; its wait status, if it ended before the deadline.
    std::optional<int> wait_exit();
    void signal(int number);
    // The terminal's new size, as a window manager sets it: the program gets SIGWINCH.
    void resize(int rows, int columns);
    // The terminal's foreground process group: the program's, or its job's.
    int foreground_group() const;
    // Bytes into the emulator alone, as if something else had written to the terminal.
    void scribble(std::string_view bytes) { screen_.feed(bytes); }

    const VtermScreen& screen() const { return screen_; }
    const std::string& output() const { return output_; }  // every byte the program wrote
    std::string row_text(int row) const;
    // The modes of the terminal now, and as it was made.
    termios modes() const;
    const termios& initial_modes() const { return initial_; }

private:
    void pump(int timeout_ms);

    int master_ = -1;
    int slave_ = -1;
    int pid_ = -1;
    bool exited_ = false;
    bool as_job_ = false;  // a session leader waits for the program as a shell waits for a job
    termios initial_{};
    VtermScreen screen_;
    std::string output_;
};

// The parts of two sets of terminal modes that a program may change.
bool same_modes(const termios& a, const termios& b);

}  // namespace selfdoc::test
