// A program run on a pseudo-terminal of its own: keys in, every output byte kept (and fed into a terminal
// emulator, where the session has one), its wait status, CPU time and peak memory at its end.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <termios.h>
#include <vector>

#include "vterm_screen.h"

namespace selfdoc::test {

// The terminal type every session runs under.
constexpr const char* session_terminal_type = "xterm-256color";

// How the program starts: as the terminal's session leader, or as a shell starts a job (a process group
// of its own in the foreground, below a session leader that waits for it), so that a stop typed on the
// terminal stops it. wait_exit() reports the leader's end, which follows the program's.
enum class Launch { session_leader, job };

// Whether a terminal emulator (libvterm) reads the output as it comes: the tests that look at the screen
// need one; the benchmarks count bytes and time and do not pay for a screen they never read.
enum class Screen { emulated, none };

class PtySession {
public:
    using Clock = std::chrono::steady_clock;

    // Starts SELFDOC_BINARY with `arguments` on a new terminal of `rows` x `columns`, TERM=xterm-256color,
    // and the environment changes `environment` ("NAME=VALUE" sets, "NAME" removes).
    PtySession(std::vector<std::string> arguments, int rows = 25, int columns = 80,
               std::vector<std::string> environment = {}, Launch launch = Launch::session_leader)
        : PtySession(SELFDOC_BINARY, std::move(arguments), rows, columns, std::move(environment), launch) {}
    // The same with another program, such as a native executable that selfdoc pack wrote, or less.
    PtySession(std::string program, std::vector<std::string> arguments, int rows, int columns,
               std::vector<std::string> environment, Launch launch = Launch::session_leader,
               Screen screen = Screen::emulated);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Whether the terminal was made and the program started.
    bool ok() const { return pid_ > 0; }
    int pid() const { return pid_; }
    Clock::time_point started() const { return started_; }

    // Every byte of `bytes`, as typed on the terminal.
    void type(std::string_view bytes);
    // Reads output until `done` holds or a generous deadline (else `deadline_ms`) passes; whether it held.
    bool wait_for(const std::function<bool()>& done, int deadline_ms = 20'000);
    // Reads until `text` ends somewhere past byte `from` of the output; false at the deadline or the
    // program's end.
    bool wait_for_text(std::string_view text, size_t from = 0, int deadline_ms = 10'000);
    // The same for whichever of two texts comes first (an empty one never comes).
    bool wait_for_either(std::string_view one, std::string_view other, size_t from, int deadline_ms = 10'000);
    // Reads until no byte has come for `quiet_ms`; the number of bytes read meanwhile.
    size_t drain(int quiet_ms = 150);
    // Waits for the program to end; its wait status, if it ended before the deadline (else the
    // destructor kills it).
    std::optional<int> wait_exit(int deadline_ms = 20'000);
    // Known once wait_exit() has seen the end: when, the CPU time (user and system) the program used in
    // all, and its peak resident memory in KB (ru_maxrss).
    Clock::time_point exited() const { return exited_at_; }
    double cpu_seconds() const;
    long peak_memory_kb() const { return usage_.ru_maxrss; }

    void signal(int number);
    // The terminal's new size, as a window manager sets it: the program gets SIGWINCH.
    void resize(int rows, int columns);
    // The terminal's foreground process group: the program's, or its job's.
    int foreground_group() const;
    // Bytes into the emulator alone, as if something else had written to the terminal.
    void scribble(std::string_view bytes);

    // The emulator's screen; only for a session started with Screen::emulated.
    const VtermScreen& screen() const { return *screen_; }
    const std::string& output() const { return output_; }  // every byte the program wrote
    std::string row_text(int row) const;
    // The modes of the terminal now, and as it was made.
    termios modes() const;
    const termios& initial_modes() const { return initial_; }

private:
    // Reads what has come within `timeout_ms`; whether anything came.
    bool pump(int timeout_ms);
    // Reads output in slices of `slice_ms` until `done` holds or `deadline_ms` passes; whether it held.
    bool wait_until(const std::function<bool()>& done, int deadline_ms, int slice_ms);
    // Reads a little longer, for what a program that has ended wrote last.
    void read_last_output();
    bool holds(std::string_view text, size_t from) const;
    // Reaps the program if it has ended, keeping its status and use of the machine; whether it has.
    bool reaped();

    int master_ = -1;
    int slave_ = -1;
    int pid_ = -1;
    int end_signal_ = -1;  // readable once the program has ended (a pidfd), so that no wait sleeps past its end
    bool exited_ = false;
    bool as_job_ = false;  // a session leader waits for the program as a shell waits for a job
    int status_ = 0;
    rusage usage_{};
    termios initial_{};
    Clock::time_point started_;
    Clock::time_point exited_at_;
    std::unique_ptr<VtermScreen> screen_;
    std::string output_;
};

// The parts of two sets of terminal modes that a program may change.
bool same_modes(const termios& a, const termios& b);

// A terminfo string of the sessions' terminal type (for instance "knp" for PgDn), empty if it has none.
std::string terminfo_string(const char* capability);

// The full path of a program found on PATH, empty if none.
std::string find_program(const char* name);

}  // namespace selfdoc::test
