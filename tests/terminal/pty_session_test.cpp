// The pseudo-terminal session that the terminal tests and the benchmarks read their programs through.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include "support/pty_session.h"

namespace selfdoc {
namespace {

// A shell that writes its parts as Enter is typed, without echo, so that a test knows where the output stood.
test::PtySession parts_written_on_enter(test::Screen screen) {
    const char* script = "stty -echo; printf 'one MARK'; read a; printf 'MA'; read b; printf 'RK'; read c";
    return test::PtySession("/bin/sh", {"-c", script}, 25, 80, {}, test::Launch::session_leader, screen);
}

// The benchmarks wait for a page's last bytes past the point where its key was typed: a text that
// ended before that point is the last page's, not this one's; one that straddles it is this one's.
TEST(PtySession, WaitsForATextThatEndsPastTheGivenByte) {
    for (const test::Screen screen : {test::Screen::emulated, test::Screen::none}) {
        test::PtySession session = parts_written_on_enter(screen);
        ASSERT_TRUE(session.wait_for_text("one MARK"));
        const size_t after_first = session.output().size();
        EXPECT_FALSE(session.wait_for_text("MARK", after_first, 300)) << "the first MARK ended before";
        session.type("\r");
        ASSERT_TRUE(session.wait_for_text("MA", after_first));
        const size_t inside_second = session.output().size();
        EXPECT_FALSE(session.wait_for_either("", "RK", after_first, 300)) << "an empty text never comes";
        session.type("\r");
        EXPECT_TRUE(session.wait_for_either("", "MARK", inside_second)) << "it began before, and ends after";
        session.type("\r");
        const auto status = session.wait_exit();
        ASSERT_TRUE(status.has_value());
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    }
}

// The benchmarks' memory and CPU figures are the program's, from its end: a shell whose pipeline holds
// 50 MB at once, and moves 60 MB through its pipes.
TEST(PtySession, ReportsTheProgramsPeakMemoryAndCpuAtItsEnd) {
    test::PtySession session("/bin/sh", {"-c", "head -c 60000000 /dev/zero | tail -c 50000000 | wc -c"}, 25, 80, {},
                             test::Launch::session_leader, test::Screen::none);
    ASSERT_TRUE(session.wait_for_text("50000000"));
    const auto status = session.wait_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_GT(session.peak_memory_kb(), 48'000);
    EXPECT_GT(session.cpu_seconds(), 0);
    EXPECT_GE(session.exited(), session.started());
}

}  // namespace
}  // namespace selfdoc
