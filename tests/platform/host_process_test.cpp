// Host programs: one -c argument reaching the shell whole, captured output, a printer fed from memory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "host/host_process.h"
#include "support/document.h"
#include "support/child_process.h"
#include "support/scratch_dir.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;

class HostProcess : public test::ScratchDir {};

// The process ids a command printed, one a line.
std::vector<pid_t> pids_in(const std::string& output) {
    std::vector<pid_t> pids;
    std::istringstream in(output);
    for (long pid = 0; in >> pid;) pids.push_back(static_cast<pid_t>(pid));
    return pids;
}

using test::bytes_of;

TEST_F(HostProcess, QuotesAndRedirectionReachTheShellInOneArgument) {
    const std::string out = (dir_ / "args.txt").string();
    const std::string text = "printf '%s|' \"a b\" 'c>d' > " + out + "; echo done; echo oops >&2; exit 3";
    const CapturedRun run = run_capturing("/bin/sh", {"-c", text});
    EXPECT_TRUE(run.started);
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(contents("args.txt"), "a b|c>d|");
    EXPECT_EQ(run.output, "done\noops\n");
}

TEST_F(HostProcess, StandardInputIsEmpty) {
    const CapturedRun run = run_capturing("/bin/sh", {"-c", "wc -c"});
    EXPECT_EQ(run.output.find_first_not_of(' '), run.output.find('0'));
    EXPECT_EQ(run.status, 0);
}

// Descriptors of ours that do not close on exec (a file, and either end of a pipe of a spawn that runs
// at the same time) never reach a child: an inherited write end would keep the pipe from ending.
TEST_F(HostProcess, ChildrenInheritNoDescriptorBeyondTheStandardThree) {
    const int file = open((dir_ / "open-file").c_str(), O_WRONLY | O_CREAT, 0600);
    int pipe_fds[2];
    ASSERT_GE(file, 0);
    ASSERT_EQ(pipe(pipe_fds), 0);
    for (const int fd : {file, pipe_fds[0], pipe_fds[1]}) {
        SCOPED_TRACE(fd);
        const std::string probe = "[ -e /proc/self/fd/" + std::to_string(fd) + " ] && echo inherited || echo none";
        EXPECT_EQ(run_capturing("/bin/sh", {"-c", probe}).output, "none\n");
        const std::string to_printer = "[ -e /proc/self/fd/" + std::to_string(fd) + " ] && exit 9; exit 0";
        EXPECT_EQ(run_with_input(to_printer, bytes_of("x"), STDERR_FILENO).status, 0);
    }
    close(file);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
}

// Whether the command exits, runs past its limit or leaves a process behind, the wait ends within the
// limit and every process the command started has ended with it. Output comes to the sink as it is
// written, also from a command that is ended.
TEST_F(HostProcess, ACommandAndAllItStartedEndWithinTheLimit) {
    struct Case {
        const char* command;
        ChildEnd end;
        int status;
    };
    const Case cases[] = {
        {"sleep 30 & echo $!", ChildEnd::exited, 0},
        {"sleep 30 & echo $!; exit 5", ChildEnd::exited, 5},
        {"sleep 30 & echo $!; echo $$; wait", ChildEnd::timed_out, -1},
        {"echo $$; exec sleep 30", ChildEnd::timed_out, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        std::string output;
        int pieces = 0;
        const OutputSink sink = [&](std::string_view piece) { output.append(piece), ++pieces; };
        const ChildRun run = run_streaming("/bin/sh", {"-c", c.command}, sink, ChildLimits::within(300));
        EXPECT_EQ(run.end, c.end);
        EXPECT_EQ(run.status, c.status);
        const auto pids = pids_in(output);
        EXPECT_FALSE(pids.empty());
        for (const pid_t pid : pids) EXPECT_TRUE(test::process_ends(pid)) << pid;
    }
}

// A command that writes without end is ended at the limit; its output came in many pieces on the way.
TEST_F(HostProcess, EndlessOutputStreamsUntilTheLimit) {
    size_t bytes = 0;
    int pieces = 0;
    const OutputSink sink = [&](std::string_view piece) { bytes += piece.size(), ++pieces; };
    const ChildRun run = run_streaming("/bin/sh", {"-c", "yes"}, sink, ChildLimits::within(200));
    EXPECT_EQ(run.end, ChildEnd::timed_out);
    EXPECT_GT(pieces, 1);
    EXPECT_GT(bytes, 4096u);
}

// A printer that never exits, one that fails and one that cannot start all count as failures.
TEST_F(HostProcess, APrinterSucceedsOnlyWhenItTakesTheBytesAndExitsWithZero) {
    struct Case {
        const char* command;
        ChildEnd end;
        bool succeeded;
    };
    const Case cases[] = {
        {"cat > /dev/null", ChildEnd::exited, true},
        {"cat > /dev/null; exit 1", ChildEnd::exited, false},
        {"exec ./no-such-printer 2>/dev/null", ChildEnd::exited, false},
        {"sleep 30", ChildEnd::timed_out, false},
        {"exec 0<&-; sleep 30", ChildEnd::timed_out, false},
    };
    const std::string bytes(200000, 'p');  // more than a pipe holds
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const ChildRun run = run_with_input(c.command, bytes_of(bytes), STDERR_FILENO, ChildLimits::within(300));
        EXPECT_EQ(run.end, c.end);
        EXPECT_EQ(run.succeeded(), c.succeeded);
    }
}

// A signal for the caller ends the wait at once when the caller says so, and the printer with it.
TEST_F(HostProcess, AnInterruptEndsTheWaitAndTheChild) {
    int signal_pipe[2];
    ASSERT_EQ(pipe(signal_pipe), 0);
    ASSERT_EQ(write(signal_pipe[1], "!", 1), 1);
    const std::string pid_file = (dir_ / "pid").string();
    ChildLimits limits;
    limits.interrupt_fd = signal_pipe[0];
    limits.interrupted = [&] { return !pids_in(contents("pid")).empty(); };  // once the printer has started
    const ChildRun run = run_with_input("echo $$ > '" + pid_file + "'; exec sleep 30", bytes_of("x"), STDERR_FILENO,
                                        limits);
    EXPECT_EQ(run.end, ChildEnd::interrupted);
    const auto pids = pids_in(contents("pid"));
    ASSERT_EQ(pids.size(), 1u);
    EXPECT_TRUE(test::process_ends(pids[0]));
    close(signal_pipe[0]);
    close(signal_pipe[1]);
}

TEST_F(HostProcess, AMissingProgramDoesNotStart) {
    const CapturedRun run = run_capturing((dir_ / "no-such-shell").string(), {"-c", "true"});
    EXPECT_FALSE(run.started);
    EXPECT_TRUE(run.output.empty());
}

TEST_F(HostProcess, PrinterCommandGetsEveryByteOnItsInput) {
    std::string bytes(200000, 'x');  // more than a pipe holds
    bytes[5] = '\0';
    bytes[6] = '\x1a';
    bytes.back() = '\n';
    const std::string command = "cat > '" + (dir_ / "printed").string() + "'";
    const ChildRun run = run_with_input(command, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()},
                                        STDERR_FILENO);
    EXPECT_EQ(run.status, 0);
    const std::string printed = contents("printed");
    EXPECT_EQ(printed.size(), bytes.size());
    EXPECT_TRUE(printed == bytes);
}

TEST_F(HostProcess, PrinterThatReadsNothingDoesNotStopUs) {
    const std::string bytes(200000, 'y');
    const ChildRun run = run_with_input("exit 4", {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()},
                                        STDERR_FILENO);
    EXPECT_EQ(run.status, 4);
}

}  // namespace
}  // namespace selfdoc
