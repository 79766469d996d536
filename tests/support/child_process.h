// A program run as a child with its standard output read as it comes: its end, its standard error and
// its peak memory, for the tests of long runs, signals and memory limits.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace selfdoc::test {

struct ChildEnd {
    int exit_code = -1;  // -1 when a signal ended it
    int signal = 0;      // the signal that ended it, else 0
    long peak_kib = 0;   // its peak resident memory, from getrusage (ru_maxrss)
    std::string err;     // its standard error
};

class ChildProcess {
public:
    // Starts `argv` (argv[0] a path) in `folder` (empty: ours), with its standard input empty and
    // the signals a test sends at their default actions, whatever ours are. `setup` (when given) runs
    // in the shell first, as `ulimit -v 8000;` does, and then execs the program.
    explicit ChildProcess(const std::vector<std::string>& argv, const std::string& folder = "",
                          const std::string& setup = "");
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    // Hands its standard output to `take` piece by piece until it ends, then waits for it.
    ChildEnd finish(const std::function<void(std::string_view)>& take = {});

private:
    pid_t pid_ = -1;
    int out_fd_ = -1;
    int err_fd_ = -1;
};

// Runs `argv` to its end with its standard output kept.
struct ChildOutput {
    ChildEnd end;
    std::string out;
};
ChildOutput run_child(const std::vector<std::string>& argv, const std::string& folder = "",
                      const std::string& setup = "");

// The state letter of process `pid` (R, S, T for stopped, Z for a zombie, ...), or 0 when it is gone.
char process_state(pid_t pid);
// True while process `pid` runs; a zombie waiting for its parent has ended.
bool process_runs(pid_t pid);
// A process sent SIGKILL dies when the kernel next runs it: true once `pid` has ended, false if it
// still runs after a generous while.
bool process_ends(pid_t pid);

}  // namespace selfdoc::test
