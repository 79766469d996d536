// Starting host programs for the virtual PC's front ends: the command interpreter and the printer command.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace selfdoc {

struct CapturedRun {
    bool started = false;  // false: the program could not be started (or was not found)
    int status = -1;       // exit status, or 128 + signal
    std::string output;    // standard output and standard error, interleaved as written
};

// Runs `program` (a path, used as given: no search) with `arguments` after its name, each one argv
// entry, in the current directory, with standard input from /dev/null; awaits it.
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
// `output_fd` (standard error stays ours); awaits it and returns the exit status, -1 if it did not start.
int run_with_input(const std::string& command, std::span<const uint8_t> input, int output_fd);

}  // namespace selfdoc
