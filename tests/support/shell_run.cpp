// Runs a command line through the shell with its standard output read back.
#include "support/shell_run.h"

#include <sys/wait.h>

#include <cstdio>

namespace selfdoc::test {

ShellRun run_shell(const std::string& command_line) {
    FILE* pipe = popen(command_line.c_str(), "r");
    if (!pipe) return {-1, {}};
    std::string out;
    char chunk[4096];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

}  // namespace selfdoc::test
