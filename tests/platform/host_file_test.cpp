// Host files: a regular file read without waiting on what is none, a file replaced whole (and left as
// it was at a signal or when memory runs out), bytes spilled to a file without a name.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "host/abnormal_end.h"
#include "host/host_file.h"
#include "host/spill_file.h"
#include "support/scratch_dir.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

class HostFile : public test::ScratchDir {
protected:
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the next line reads it.
    void put(const std::string& name, const std::string& text) const { std::ofstream(path(name)) << text; }
    // A directory iterator has no set order, so the names are sorted to compare with a fixed list.
    // A leftover file shows up here whatever it is called.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// A FIFO without a writer would hold an open for reading for ever; a device is never opened.
TEST_F(HostFile, ARegularFileIsReadAndAnythingElseRefusedByWhatItIs) {
    put("notes.txt", "text\n");
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    fs::create_directory(dir_ / "folder");
    fs::create_symlink(dir_ / "notes.txt", dir_ / "link");
    struct Case {
        std::string path;
        std::string error;  // empty: read
    } cases[] = {
        {path("notes.txt"), ""},
        {path("link"), ""},
        {path("fifo"), path("fifo") + ": is a FIFO"},
        {path("folder"), path("folder") + ": is a directory"},
        {"/dev/null", "/dev/null: is a device"},
        {path("missing"), path("missing") + ": cannot be read: No such file or directory"},
    };
    for (const Case& c : cases) {
        const FileBytes file = read_regular_file(c.path);
        EXPECT_EQ(file.error, c.error);
        EXPECT_EQ(file.bytes, c.error.empty() ? bytes_of("text\n") : std::vector<uint8_t>()) << c.path;
    }
}

TEST_F(HostFile, AReplacingFileTakesItsPiecesAndReplacesTheOldOneAtCommit) {
    put("out", "old");
    ReplacingFile file(path("out"));
    EXPECT_TRUE(file.write(bytes_of("new ")));
    EXPECT_TRUE(file.write(bytes_of("bytes")));
    EXPECT_EQ(test::file_contents(dir_ / "out"), "old");  // until the commit
    EXPECT_EQ(file.commit(), "");
    EXPECT_EQ(test::file_contents(dir_ / "out"), "new bytes");
    // After the commit the new file stands under the old name, with no second entry left.
    EXPECT_EQ(entries(), std::vector<std::string>{"out"});
}

TEST_F(HostFile, AReplacingFileLeftWithoutCommitLeavesTheOldOneAndNothingBeside) {
    put("out", "old");
    {
        // The inner block ends the object's life before the checks below, so the destructor has
        // already run when they look.
        ReplacingFile file(path("out"));
        EXPECT_TRUE(file.write(bytes_of("half")));
        EXPECT_EQ(entries().size(), 2u);  // the new file beside the old
    }
    EXPECT_EQ(test::file_contents(dir_ / "out"), "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"out"});
}

// In a child of its own, which `end` ends while its new file is half written; its wait status.
int status_of_a_write_ended_by(const std::string& target, const std::string& error_file, void (*end)()) {
    // The signal or exit under test ends this child, while the test process lives on to read the
    // status and the folder.
    const pid_t child = fork();
    if (child == 0) {
        const int err = open(error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // What the child says on standard error lands in a file the test can compare afterwards;
        // it lies in the scratch folder, hence "err" among the expected entries.
        dup2(err, STDERR_FILENO);
        install_abnormal_end_handlers(2);
        ReplacingFile file(target);
        (void)file.write(bytes_of("half"));
        end();
        // Reached if `end` returns. Status 0 fails both callers, which want a signal or status 2,
        // and _exit keeps the child from running the rest of the test program.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

TEST_F(HostFile, ASignalThatEndsTheProcessRemovesTheNewFileAndLeavesTheOld) {
    struct Case {
        int signal;
        void (*send)();
    } cases[] = {
        {SIGTERM, [] { kill(getpid(), SIGTERM); }},
        {SIGINT, [] { kill(getpid(), SIGINT); }},
        {SIGHUP, [] { kill(getpid(), SIGHUP); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(strsignal(c.signal));
        put("out", "old");
        const int status = status_of_a_write_ended_by(path("out"), path("err"), c.send);
        // The child must die of the signal itself: an ordinary exit, whatever its code, fails
        // here.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        EXPECT_EQ(test::file_contents(dir_ / "out"), "old");
        EXPECT_EQ(entries(), (std::vector<std::string>{"err", "out"}));
    }
}

TEST_F(HostFile, MemoryThatRunsOutRemovesTheNewFileSaysSoAndExitsTwo) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer ends a program whose allocation fails before its new handler runs";
#endif
    put("out", "old");
    // With a 64-bit size_t the shift gives 2^62 - 1 bytes, about 4.6 exabytes. The volatile keeps
    // the compiler from working with a size it knows beforehand.
    const int status = status_of_a_write_ended_by(path("out"), path("err"), [] {
        // More than any address space holds: the allocation fails whatever the machine.
        static volatile size_t too_much = ~size_t{0} >> 2;
        ::operator delete(::operator new(too_much));
    });
    // An uncaught bad_alloc would end the child by SIGABRT, which WIFEXITED tells apart from an
    // exit.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    EXPECT_EQ(test::file_contents(dir_ / "err"), "selfdoc: out of memory\n");
    EXPECT_EQ(test::file_contents(dir_ / "out"), "old");
    EXPECT_EQ(entries(), (std::vector<std::string>{"err", "out"}));
}

// TMPDIR names the scratch folder while a test lives.
class SpillFolder : public HostFile {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(HostFile::SetUp());
        // The value is copied because setenv may invalidate the pointer getenv returned.
        if (const char* was = std::getenv("TMPDIR")) was_ = was;
        setenv("TMPDIR", dir_.c_str(), 1);
    }
    void TearDown() override {
        if (was_) setenv("TMPDIR", was_->c_str(), 1);
        else unsetenv("TMPDIR");
    }
    // Empty when TMPDIR was not set, so that TearDown unsets it rather than leaving it set to an
    // empty string.
    std::optional<std::string> was_;
};

TEST_F(SpillFolder, GivesBackWhatWasAppendedInOrderAndHasNoName) {
    SpillFile spill("the test's bytes");
    ASSERT_EQ(spill.error(), "");
    std::string appended;
    // The pieces come to 228,890 bytes: 7 fixed characters each, 140,000 in all, and 88,890
    // digits.
    for (int k = 0; k < 20000; ++k) {
        const std::string piece = "piece " + std::to_string(k) + "\n";
        spill.append(piece);
        appended += piece;
    }
    // Checked while the spill is still alive and holds its bytes.
    EXPECT_TRUE(entries().empty());
    std::string read;
    EXPECT_TRUE(spill.read_back([&read](std::string_view piece) {
        read.append(piece);
        return true;
    }));
    // Compared as a bool, so a failure does not print both long strings.
    EXPECT_TRUE(read == appended);
}

TEST_F(SpillFolder, AFolderThatCannotHoldItSaysWhy) {
    // Replaces the folder set in SetUp; it must come before the spill is made. TearDown restores
    // the outer value.
    setenv("TMPDIR", path("missing").c_str(), 1);
    SpillFile spill("the test's bytes");
    EXPECT_EQ(spill.error(), path("missing") + ": cannot hold the test's bytes: No such file or directory");
    spill.append("lost");
    // The callback accepts every piece, so the false comes from the spill itself.
    EXPECT_FALSE(spill.read_back([](std::string_view) { return true; }));
}

}  // namespace
}  // namespace selfdoc
