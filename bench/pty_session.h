// A program run in an 80x25 pseudo-terminal: keys in, output bytes counted, peak memory at its end.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace selfdoc::bench {

class PtySession {
public:
    using Clock = std::chrono::steady_clock;

    // Starts `argv` on a new 80x25 terminal with TERM=xterm-256color; `ok()` says whether it started.
    explicit PtySession(const std::vector<std::string>& argv);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    bool ok() const { return child_ > 0; }
    pid_t pid() const { return child_; }
    Clock::time_point started() const { return started_; }

    // Reads until `text` ends somewhere past byte `from` of the output; false at the timeout or the program's end.
    bool wait_for(std::string_view text, size_t from = 0, int timeout_ms = 10000);
    // The same for whichever of two texts comes first (an empty one never comes).
    bool wait_for_either(std::string_view one, std::string_view other, size_t from, int timeout_ms = 10000);
    // Reads until no byte has come for `quiet_ms`; returns the bytes read meanwhile.
    size_t drain(int quiet_ms = 150);
    void send(std::string_view keys);
    // Waits for the program to end; its peak resident memory in KB (ru_maxrss), -1 if it had to be killed.
    long wait_exit(int timeout_ms = 10000);
    Clock::time_point exited() const { return exited_; }
    // The CPU time (user and system) the program used in all, known once wait_exit() has returned.
    double cpu_seconds() const { return cpu_seconds_; }

    const std::string& output() const { return output_; }

private:
    bool read_some(int timeout_ms);
    bool holds(std::string_view text, size_t from) const;

    int master_ = -1;
    pid_t child_ = -1;
    std::string output_;
    Clock::time_point started_;
    Clock::time_point exited_;
    double cpu_seconds_ = 0;
};

// A terminfo string of xterm-256color (for instance "knp" for PgDn), empty if it has none.
std::string terminfo_string(const char* capability);

// The full path of a program found on PATH, empty if none.
std::string find_program(const char* name);

}  // namespace selfdoc::bench
