// The terminal's modes come back however the viewer ends: out of memory too, where no destructor runs.
#include <gtest/gtest.h>

#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "front/terminal/terminal_modes.h"
#include "host/abnormal_end.h"

namespace selfdoc {
namespace {

constexpr tcflag_t line_modes = ICANON | ECHO;

TEST(TerminalModes, MemoryRunningOutWhileRawPutsTheModesBack) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios before{};
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    ASSERT_EQ(before.c_lflag & line_modes, line_modes);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TerminalModes modes(slave);
        if (!modes.enter_raw()) _exit(3);
        termios raw{};
        tcgetattr(slave, &raw);
        if ((raw.c_lflag & line_modes) != 0) _exit(4);  // the viewer's modes did take
        end_out_of_memory();
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_lflag & line_modes, line_modes);
    close(slave);
    close(master);
}

}  // namespace
}  // namespace selfdoc
