// Starting host programs for the virtual PC's front ends: the command interpreter and the printer command.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace selfdoc {

// The longest a printer command may keep the viewer waiting before its process group is ended.
inline constexpr uint32_t printer_timeout_ms = 5000;

// How long the parent waits for a child it started. Every child runs in a process group of its own,
// with no descriptor of ours beyond standard input, output and error; whichever way the wait ends,
// the whole group is ended with it, so nothing the child left running outlives it.
struct ChildLimits {
    uint32_t timeout_ms = 0;            // 0: no limit
    int interrupt_fd = -1;              // when readable, `interrupted` is asked whether to stop waiting
    std::function<bool()> interrupted;  // true: stop now (the caller has a signal to answer)

    static ChildLimits within(uint32_t timeout_ms) {
        ChildLimits limits;
        limits.timeout_ms = timeout_ms;
        return limits;
    }
};

enum class ChildEnd : uint8_t {
    exited,       // the program ended by itself (status says how)
    not_started,  // it could not be started (or was not found)
    timed_out,    // it was still running at the time limit
    interrupted,  // the caller stopped the wait
};

struct ChildRun {
    ChildEnd end = ChildEnd::not_started;
    int status = -1;  // exit status, or 128 + signal, when it exited; else -1
    bool succeeded() const { return end == ChildEnd::exited && status == 0; }
};

struct CapturedRun {
    bool started = false;  // false: the program could not be started (or was not found)
    int status = -1;       // exit status, or 128 + signal
    std::string output;    // standard output and standard error, interleaved as written
};

// Receives a child's output piece by piece, as it comes.
using OutputSink = std::function<void(std::string_view)>;

// Runs `program` (a path, used as given: no search) with `arguments` after its name, each one argv
// entry, in the current directory, with an empty standard input; hands its standard output and
// error to `sink` as they come and awaits it within `limits`.
ChildRun run_streaming(const std::string& program, const std::vector<std::string>& arguments, const OutputSink& sink,
                       const ChildLimits& limits);

// The same without a limit, the output collected.
CapturedRun run_capturing(const std::string& program, const std::vector<std::string>& arguments);

// What the caller keeps answering while an attached program runs: whenever `fd` can be read, `on_ready`
// is called with the program's process id (to pass a signal on to it, say).
struct AttachedWatch {
    int fd = -1;
    std::function<void(int child)> on_ready;
};

// The same with the caller's standard input, output and error (the terminal); returns the exit status.
// A program stopped from the terminal (Ctrl+Z) stops the caller with it, so that the shell gets the
// terminal back; once both are continued (fg) the wait goes on.
int run_attached(const std::string& program, const std::vector<std::string>& arguments,
                 const AttachedWatch& watch = {});

// Runs `command` through /bin/sh -c with `input` on its standard input and its standard output on
// `output_fd` (standard error stays ours); awaits it within `limits`.
ChildRun run_with_input(const std::string& command, std::span<const uint8_t> input, int output_fd,
                        const ChildLimits& limits = {});
// The same with its standard error kept from ours: handed to `errors` as it comes.
ChildRun run_with_input(const std::string& command, std::span<const uint8_t> input, int output_fd,
                        const OutputSink& errors, const ChildLimits& limits = {});

}  // namespace selfdoc
