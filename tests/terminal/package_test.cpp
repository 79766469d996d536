// The Debian package, as CPack makes it from a build of the program alone (as a user's build is): unpacked
// with dpkg into a scratch root, and its selfdoc run from there.
#include <gtest/gtest.h>


#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "cli/sample_document.h"
#include "front/headless/player.h"
#include "process_end.h"
#include "support/pty_session.h"
#include "support/scratch_dir.h"
#include "support/shell_run.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;

// Runs `command` through the shell: its exit status and what it wrote to standard output.
test::ShellRun shell(const std::string& command) { return test::run_shell(command); }

// Quoted, a path with blanks reaches the shell as one word; the path itself must hold no single
// quote.
std::string in_quotes(const fs::path& path) { return "'" + path.string() + "'"; }

class DebianPackage : public test::ScratchDir {
protected:
    void SetUp() override {
        ScratchDir::SetUp();
        for (const auto& entry : fs::directory_iterator(SELFDOC_TEST_PACKAGE))
            if (entry.path().extension() == ".deb") package_ = entry.path();
        ASSERT_FALSE(package_.empty()) << "no package in " SELFDOC_TEST_PACKAGE;
        root_ = dir_ / "root";
        const auto [unpacked, message] = shell("dpkg -x " + in_quotes(package_) + " " + in_quotes(root_) + " 2>&1");
        ASSERT_EQ(unpacked, 0) << message;
    }

    fs::path package_, root_;
};

TEST_F(DebianPackage, HoldsTheProgramItsManPageReadmeAndCompletion) {
    for (const char* file : {"usr/bin/selfdoc", "usr/share/man/man1/selfdoc.1.gz", "usr/share/doc/selfdoc/README.md",
                             "usr/share/bash-completion/completions/selfdoc"})
        EXPECT_TRUE(fs::is_regular_file(root_ / file)) << file;
    EXPECT_EQ(shell("gzip -dc " + in_quotes(root_ / "usr/share/man/man1/selfdoc.1.gz") + " | grep -c '^\\.TH'").out,
              "1\n");
    // The completion is loaded by bash-completion, which the package asks for.
    EXPECT_EQ(shell("dpkg-deb -f " + in_quotes(package_) + " Recommends").out, "bash-completion\n");
    // No debug information travels in the program (nor, so, in the native executables it writes).
    const auto sections = shell("readelf -S --wide " + in_quotes(root_ / "usr/bin/selfdoc"));
    ASSERT_EQ(sections.status, 0);
    EXPECT_EQ(sections.out.find(".debug_"), std::string::npos) << sections.out;
}

TEST_F(DebianPackage, ItsProgramShowsTheBuiltInSample) {
    const auto sample = sample_document();
    ASSERT_NE(sample.image, nullptr) << sample.error;
    // The expected page comes from playing the sample inside this test; the packaged program must
    // match it twice, as the text that play prints and as rows on a terminal.
    const PlayResult expected = play(*sample.image, {});
    const auto played = shell(in_quotes(root_ / "usr/bin/selfdoc") + " play --keys ''");
    EXPECT_EQ(played.status, 0);
    EXPECT_EQ(played.out, play_text(expected));
    test::PtySession session((root_ / "usr/bin/selfdoc").string(), {}, 25, 80, {});
    // The page may reach the terminal in pieces, so the rows are compared as a condition to wait
    // for, not once.
    EXPECT_TRUE(session.wait_for([&] {
        for (int row = 0; row < 25; ++row)
            if (session.row_text(row) != expected.screen[row]) return false;
        return true;
    })) << session.row_text(0);
    session.type("\x1b");
    ASSERT_TRUE(test::exited_with(session.wait_exit(), 0));
}

// The completion offers the commands, each command's options and files, with bash alone.
TEST_F(DebianPackage, ItsCompletionOffersCommandsOptionsAndFiles) {
    struct Case {
        const char* line;  // the words typed, the last one being completed
        const char* offered;
    };
    const Case cases[] = {
        {"selfdoc pa", "pack"},
        {"selfdoc u", "unpack"},
        {"selfdoc play --max", "--max-ticks"},
        {"selfdoc pack --nat", "--native"},
        {"selfdoc pack --encoding c", "cp437"},
        {"selfdoc info notes.t", "notes.txt"},
        {"selfdoc pack notes.txt -o not", "notes.txt"},
    };
    std::FILE* file = std::fopen((dir_ / "notes.txt").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    const fs::path completion = root_ / "usr/share/bash-completion/completions/selfdoc";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::ofstream(dir_ / "complete.sh")
            << "cd " << in_quotes(dir_) << " && source " << in_quotes(completion) << " && COMP_WORDS=(" << c.line
            << ") && COMP_CWORD=$((${#COMP_WORDS[@]} - 1))"
            << " && { _selfdoc; printf '%s\\n' \"${COMPREPLY[@]}\"; }\n";
        const auto [status, output] = shell("bash " + in_quotes(dir_ / "complete.sh"));
        EXPECT_EQ(status, 0);
        EXPECT_EQ(output, std::string(c.offered) + "\n");
    }
}

}  // namespace
}  // namespace selfdoc
