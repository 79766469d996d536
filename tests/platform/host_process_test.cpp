// Host programs: one -c argument reaching the shell whole, captured output, a printer fed from memory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/host_process.h"
#include "support/scratch_dir.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;

class HostProcess : public test::ScratchDir {};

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
    const int status = run_with_input(command, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, STDERR_FILENO);
    EXPECT_EQ(status, 0);
    const std::string printed = contents("printed");
    EXPECT_EQ(printed.size(), bytes.size());
    EXPECT_TRUE(printed == bytes);
}

TEST_F(HostProcess, PrinterThatReadsNothingDoesNotStopUs) {
    const std::string bytes(200000, 'y');
    const int status = run_with_input("exit 4", {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, STDERR_FILENO);
    EXPECT_EQ(status, 4);
}

}  // namespace
}  // namespace selfdoc
