// The commands ending before their time: memory that runs out, a signal while a document's command
// runs, a temporary folder that cannot take the frames.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/scratch_dir.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;

constexpr const char* out_of_memory = "selfdoc: out of memory\n";

std::string address_space_limit(long kib) { return "ulimit -v " + std::to_string(kib) + ";"; }

// The least address space in which selfdoc reaches its main at all: below it, the C library's start
// fails, which no program of ours can answer.
long startup_kib() {
    long low = 1024, high = 64 * 1024;  // fails, starts
    while (high - low > 64) {
        const long middle = (low + high) / 2;
        const auto run = test::run_child({SELFDOC_BINARY, "--version"}, "", address_space_limit(middle));
        (run.end.exit_code == 0 ? high : low) = middle;
    }
    return high;
}

class AbnormalEnd : public test::ScratchDir {
protected:
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void write(const std::string& name, const std::string& text) const { std::ofstream(path(name)) << text; }
};

// From the least address space up, every run either does its work or says that memory ran out (or
// what else it could not do) and exits with 2: never an abort or a crash, never a temporary file left.
TEST_F(AbnormalEnd, EachCommandSaysThatMemoryRanOutAndExitsTwo) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves far more address space than the limits tried";
#endif
    write("doc.txt", "~1FA page\nof text\n");
    write("big.txt", std::string(size_t{8} << 20, 'x'));  // read whole before it is found too large
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
    } cases[] = {
        {"play", {"play", "doc.txt", "--keys", "<Down>", "--json"}},
        {"shot", {"shot", "doc.txt", "-o", "doc.png"}},
        {"shot --frames", {"shot", "doc.txt", "--frames", "--keys", "<Down>", "-o", "doc.gif"}},
        {"pack", {"pack", "big.txt", "-o", "BIG.EXE"}},
    };
    const long least = startup_kib();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> words = {SELFDOC_BINARY};
        words.insert(words.end(), c.arguments.begin(), c.arguments.end());
        int ran_out = 0;
        for (long kib = least; kib <= least + 24 * 1024; kib += 1024) {
            const test::ChildEnd end = test::run_child(words, dir_.string(), address_space_limit(kib)).end;
            ASSERT_EQ(end.signal, 0) << kib << " KiB: " << end.err;
            ASSERT_TRUE(end.exit_code == 0 || end.exit_code == 2) << kib << " KiB: " << end.exit_code;
            if (end.exit_code == 2) {
                EXPECT_EQ(std::count(end.err.begin(), end.err.end(), '\n'), 1) << end.err;
            }
            ran_out += end.err == out_of_memory;
        }
        EXPECT_GT(ran_out, 0);
        for (const auto& entry : fs::directory_iterator(dir_))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".selfdoc-")) << entry.path();
    }
}

// Past the file size limit a write brings SIGXFSZ, which ends pack or unpack halfway through the new
// file: the old output stays as it was, and nothing is left beside it.
TEST_F(AbnormalEnd, ASignalWhileWritingLeavesTheOldOutputAndNoTemporaryFile) {
    std::string text;
    for (int k = 0; k < 400; ++k) text += "Line " + std::to_string(k) + " of a text longer than the limit\n";
    write("LONG.TXT", text);
    ASSERT_EQ(test::run_child({SELFDOC_BINARY, "pack", "LONG.TXT", "-o", "LONG.EXE"}, dir_.string()).end.exit_code, 0);
    write("OLD.EXE", "old");
    write("OLD.TXT", "old");
    struct Case {
        std::vector<std::string> arguments;
        const char* output;
    } cases[] = {
        {{"pack", "LONG.TXT", "-o", "OLD.EXE"}, "OLD.EXE"},
        {{"unpack", "LONG.EXE", "-o", "OLD.TXT"}, "OLD.TXT"},
    };
    const std::string limit = "ulimit -f 8;";  // 4 KiB in the shell's blocks of 512 bytes
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        std::vector<std::string> words = {SELFDOC_BINARY};
        words.insert(words.end(), c.arguments.begin(), c.arguments.end());
        const test::ChildEnd end = test::run_child(words, dir_.string(), limit).end;
        EXPECT_EQ(end.signal, SIGXFSZ) << end.exit_code << " " << end.err;
        EXPECT_EQ(test::file_contents(dir_ / c.output), "old");
        for (const auto& entry : fs::directory_iterator(dir_))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".selfdoc-")) << entry.path();
    }
}

// The numbers a command wrote to `name` once it has: a generous while is given.
std::vector<pid_t> pids_written(const fs::path& name) {
    for (int tries = 0; tries < 1000; ++tries) {
        std::ifstream in(name);
        std::vector<pid_t> pids;
        for (long pid = 0; in >> pid;) pids.push_back(static_cast<pid_t>(pid));
        if (pids.size() == 2) return pids;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

// The document's command runs in a process group of its own, with a child of its own; play ended by
// a signal ends them both, then ends by that signal.
TEST_F(AbnormalEnd, PlayEndedBySignalEndsTheGroupOfTheCommandItRuns) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        fs::remove(dir_ / "pids");
        write("doc.txt", "~/X{sleep 60 & echo $$ $! > pids.new; mv pids.new pids; wait}\n");
        test::ChildProcess play({SELFDOC_BINARY, "play", "doc.txt", "--env", "COMSPEC=/bin/sh", "--keys", ""},
                                dir_.string());
        const std::vector<pid_t> pids = pids_written(dir_ / "pids");
        ASSERT_EQ(pids.size(), 2u);
        kill(play.pid(), signal);
        const test::ChildEnd end = play.finish();
        EXPECT_EQ(end.signal, signal) << end.exit_code << " " << end.err;
        for (const pid_t pid : pids) EXPECT_TRUE(test::process_ends(pid)) << pid;
    }
}

TEST_F(AbnormalEnd, PlayJsonSaysWhenTheTemporaryFolderCannotHoldItsFrames) {
    write("doc.txt", "A page\n");
    const std::string missing = path("missing");
    const test::ChildOutput run = test::run_child({SELFDOC_BINARY, "play", "doc.txt", "--json", "--keys", ""},
                                                  dir_.string(), "TMPDIR='" + missing + "'; export TMPDIR;");
    EXPECT_EQ(run.end.exit_code, 2);
    EXPECT_EQ(run.end.err, missing + ": cannot hold the frames: No such file or directory\n");
    EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace selfdoc
