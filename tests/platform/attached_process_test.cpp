// Programs run attached to the caller's terminal: their exit status, and the caller's watch answered
// while they run.
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

#include "host/host_process.h"

namespace selfdoc {
namespace {

TEST(AttachedProcess, GivesTheExitStatusOrTheSignalThatEndedIt) {
    struct Case {
        const char* script;
        int status;
    };
    // The third script signals the shell itself ($$ is its own process id). A death by signal
    // comes back in the shell's convention, 128 plus the signal number, so SIGTERM, which is 15,
    // gives 143.
    const Case cases[] = {{"exit 0", 0}, {"exit 3", 3}, {"kill -TERM $$", 128 + SIGTERM}};
    for (const auto& c : cases) EXPECT_EQ(run_attached("/bin/sh", {"-c", c.script}), c.status) << c.script;
    EXPECT_EQ(run_attached("/nonexistent/program", {}), -1);
}

TEST(AttachedProcess, TheWatchIsAnsweredWhileTheProgramRunsWithItsProcessId) {
    int wake[2];
    ASSERT_EQ(pipe(wake), 0);
    // The byte is in the pipe before the program starts, so the watched end is readable from the
    // outset and the test depends on no timing.
    ASSERT_EQ(write(wake[1], "x", 1), 1);
    int seen_child = 0;
    const AttachedWatch watch{wake[0], [&](int child) {
                                  char byte;
                                  (void)!read(wake[0], &byte, 1);
                                  seen_child = child;
                                  kill(child, SIGTERM);
                              }};
    // With exec, sleep takes over the shell's process id, so the SIGTERM sent to child reaches
    // sleep itself instead of a shell waiting for it.
    EXPECT_EQ(run_attached("/bin/sh", {"-c", "exec sleep 30"}, watch), 128 + SIGTERM) << "the watch ended it";
    EXPECT_GT(seen_child, 0);
    close(wake[0]);
    close(wake[1]);
}

}  // namespace
}  // namespace selfdoc
