// Runs a command line through the shell and keeps what it wrote, for the tests of the command-line programs.
#pragma once

#include <string>

namespace selfdoc::test {

struct ShellRun {
    int status;       // the exit status; -1 when the shell did not start or a signal ended the command
    std::string out;  // its standard output (standard error too where the command line redirects it there)
};

// Runs `command_line` through /bin/sh; any redirection is the caller's, as part of the line.
ShellRun run_shell(const std::string& command_line);

}  // namespace selfdoc::test
