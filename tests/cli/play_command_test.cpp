// selfdoc play on the command line: exit codes, options and outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "cli/sample_document.h"
#include "front/headless/player.h"
#include "support/json_reader.h"
#include "support/scratch_dir.h"
#include "support/shell_run.h"

namespace {

namespace fs = std::filesystem;

using CommandRun = selfdoc::test::ShellRun;

// Runs a shell command, its standard error to `err` (default: dropped).
CommandRun run_shell(const std::string& shell_command, const std::string& err = "/dev/null") {
    // The redirection goes after the whole command, so in a pipeline it covers only the last
    // program: for "cat FILE | selfdoc play -" it is selfdoc's standard error that lands in `err`,
    // not cat's.
    return selfdoc::test::run_shell(shell_command + " 2>" + err);
}

// Runs the selfdoc binary with `arguments` through the shell.
CommandRun run_selfdoc(const std::string& arguments) {
    // The shell splits the words, so a script with spaces or angle brackets needs its own quotes,
    // while an unquoted "< FILE" feeds standard input.
    return run_shell(std::string(SELFDOC_BINARY) + " " + arguments);
}

// Gives each test a two-line document in a scratch folder. Its path goes into the shell commands
// unquoted, so it must hold no spaces or shell characters.
class PlayCommand : public selfdoc::test::ScratchDir {
protected:
    void SetUp() override {
        ScratchDir::SetUp();
        text_ = (dir_ / "doc.txt").string();
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // a test starts the binary that reads the file.
        std::ofstream(text_) << "Hello world\nsecond line\n";
    }
    std::string text_;
};

TEST_F(PlayCommand, PrintsTheFinalScreenAsText) {
    const CommandRun run = run_selfdoc("play " + text_ + " --keys '<Down> <Esc>'");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("Hello world"), std::string::npos);
    // One newline for each of the 25 screen rows, blank ones included, though the document has
    // only two lines.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 25);
}

TEST_F(PlayCommand, JsonWithModeEnvAndTickLimit) {
    // Covers both spellings, "--env A=1" and "--env=COMSPEC=/bin/sh"; in the second, the value
    // itself follows another equals sign. The empty script has no key that leaves, hence the
    // "blocked" end below.
    const CommandRun run = run_selfdoc("play " + text_ +
                                       " --json --mode 0x7 --env A=1 --env=COMSPEC=/bin/sh --max-ticks 20 --keys ''");
    ASSERT_EQ(run.status, 0);
    const auto json = selfdoc::test::JsonReader(run.out).read();
    ASSERT_TRUE(json) << run.out;
    EXPECT_EQ((*json)["end"].text, "blocked");
    EXPECT_EQ((*json)["screen"].items.size(), 25u);
}

// Status 1 is a command line or key script that is refused, 2 an input file that cannot be read.
// The two waits test overflow: 18446744073709551615 is the largest 64-bit unsigned value, so
// adding the 5 before it would wrap round to 4.
TEST_F(PlayCommand, ExitCodesForUsageAndBadInput) {
    struct Case {
        std::string arguments;
        int status;
    } cases[] = {
        {"play --help", 0},
        {"play --keys", 1},
        {"play " + text_ + " --keys '<Nope>'", 1},
        {"play " + text_ + " --mode 256", 1},
        {"play " + text_ + " --mode x3", 1},
        {"play " + text_ + " --max-ticks -1", 1},
        {"play " + text_ + " --env NOEQUALS", 1},
        {"play " + text_ + " --keys", 1},
        {"play " + text_ + " --frobnicate", 1},
        {"play " + text_ + " " + text_, 1},
        {"play " + text_ + " --keys '<wait 5> <Down> <wait 18446744073709551615> <Esc>'", 1},
        {"play " + text_ + " --keys a --keys-file " + text_, 1},
        {"play " + text_ + " --keys-file " + (dir_ / "missing.keys").string(), 2},
        {"play " + (dir_ / "missing.txt").string() + " --keys ''", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(run_selfdoc(c.arguments).status, c.status) << c.arguments;
}

TEST_F(PlayCommand, KeysFileGivesTheScriptThatKeysGives) {
    const std::string keys = (dir_ / "script.keys").string();
    // Line ends separate the keys here, where the --keys script below has spaces.
    std::ofstream(keys) << "<Down>\n<wait 3>\n<Esc>\n";
    const CommandRun from_file = run_selfdoc("play " + text_ + " --json --keys-file=" + keys);
    const CommandRun from_word = run_selfdoc("play " + text_ + " --json --keys '<Down> <wait 3> <Esc>'");
    EXPECT_EQ(from_file.status, 0);
    EXPECT_EQ(from_file.out, from_word.out);
    // Equal outputs could both have stopped early; "exit" shows that the script was played as far
    // as its <Esc>.
    EXPECT_NE(from_file.out.find("\"end\":\"exit\""), std::string::npos) << from_file.out;
}

// Without FILE, play shows what selfdoc alone shows: this binary carries no document, so the sample.
TEST_F(PlayCommand, WithoutAFilePlaysTheSampleAndDashReadsStandardInput) {
    const auto sample = selfdoc::sample_document();
    // An assertion that stops the test, since the image is dereferenced below.
    ASSERT_NE(sample.image, nullptr);
    selfdoc::PlayOptions page_down;
    page_down.keys = "<PgDn>";
    const CommandRun bare = run_selfdoc("play --keys '<PgDn>'");
    EXPECT_EQ(bare.status, 0);
    // The expected screen is played in this process with default options, so the binary's own
    // defaults must match those of PlayOptions.
    EXPECT_EQ(bare.out, selfdoc::play_text(selfdoc::play(*sample.image, page_down)));

    // The same text from a file and from standard input: the same page under their titles.
    const auto below_title = [](const std::string& screen) { return screen.substr(screen.find('\n') + 1); };
    const CommandRun piped = run_selfdoc("play - --keys '' < " + text_);
    EXPECT_EQ(piped.status, 0);
    EXPECT_NE(piped.out.find("standard input"), std::string::npos) << piped.out;
    EXPECT_EQ(below_title(piped.out), below_title(run_selfdoc("play " + text_ + " --keys ''").out));
    // Here standard input is a pipe, which cannot be seeked, where the run above had a regular
    // file.
    EXPECT_EQ(run_shell("cat " + text_ + " | " SELFDOC_BINARY " play - --keys ''").out, piped.out);
}

// Texts played on the fly: the options that shape them, each checked on the player's screen.
TEST_F(PlayCommand, PlainTabsAndStandInsShapeATextOnTheFly) {
    struct Case {
        std::string text;
        std::string options;
        std::string row_1;  // the start of screen row 1
        std::string err;    // standard error
    };
    // With its first line the text has 30 lines, more than the 25 rows of a screen, so the view
    // has room to step on in the --markup run at the end.
    std::string wide;
    for (int i = 2; i <= 30; ++i) wide += "line " + std::to_string(i) + "\n";
    const Case cases[] = {
        {"rsync -a ~/Documents /mnt\n" + wide, "--plain", "rsync -a ~/Documents /mnt", ""},
        {"~10 minutes\n", "--plain", "~10 minutes", ""},
        {"a\tb\n", "", "a       b", ""},
        {"a\tb\n", "--tabs 4", "a   b", ""},
        {"a\tb\n", "--tabs=0", "a\u25cbb", ""},
        {"\u00a9 2024 \u201cq\u201d\n", "", "(c) 2024 \"q\"", "3 characters replaced\n"},
        {"\u2014 one\n", "--plain", "- one", "1 character replaced\n"},
        {"~1Fone\n", "", "~1Fone", ""},  // standard input is a plain text, as a pager reads it
        {"~1Fone\n", "--markup", "one", ""},
        {"10%\r20%\rdone\n", "", "10%", ""},  // a carriage return alone ends a line
    };
    const std::string text = (dir_ / "case.txt").string(), err = (dir_ / "err").string();
    for (const Case& c : cases) {
        // Each case overwrites the same file; binary mode keeps its line ends and carriage returns
        // byte for byte.
        std::ofstream(text, std::ios::binary) << c.text;
        const CommandRun run = run_shell(SELFDOC_BINARY " play - --keys '' " + c.options + " < " + text, err);
        EXPECT_EQ(run.status, 0) << c.text;
        const std::string row_1 = run.out.substr(run.out.find('\n') + 1);
        EXPECT_EQ(row_1.substr(0, c.row_1.size()), c.row_1) << c.text << " " << c.options;
        // Compared whole, so the cases with an empty `err` also check that nothing is reported.
        EXPECT_EQ(selfdoc::test::file_contents(err), c.err) << c.text;
    }
    // A file with the first case's text reads plain, for its tildes, and says so on standard error;
    // with --markup the tilde is markup: ~/D steps the view on past line 1.
    std::ofstream(text, std::ios::binary) << cases[0].text;
    const std::string decided = run_shell(SELFDOC_BINARY " play " + text + " --keys ''", err).out;
    EXPECT_TRUE(decided.substr(decided.find('\n') + 1).starts_with("rsync -a ~/Documents /mnt")) << decided;
    // Must be read before the next run, which truncates the same file.
    EXPECT_EQ(selfdoc::test::file_contents(err),
              text + ": read as plain text: line 1 \"~/Do\" is no markup (--markup reads it as a document)\n");
    const std::string marked = run_shell(SELFDOC_BINARY " play " + text + " --markup --keys ''", err).out;
    EXPECT_FALSE(marked.substr(marked.find('\n') + 1).starts_with("rsync")) << marked;
    EXPECT_EQ(selfdoc::test::file_contents(err), "");
    EXPECT_EQ(run_selfdoc("play " + text + " --plain --markup --keys ''").status, 1);
}

TEST_F(PlayCommand, CommandTimeoutEndsACommandOfTheDocument) {
    // Replaces the fixture's document. The command prints "early" at once and would reach "late"
    // only after its 30-second sleep, far beyond the 0.2 limit, so the screen shows which part
    // ran. Being cut short does not change play's exit status.
    std::ofstream(text_) << "~/X{echo early; sleep 30; echo late}\nsecond line\n";
    const CommandRun run = run_selfdoc("play " + text_ + " --env COMSPEC=/bin/sh --command-timeout 0.2 --keys ''");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("early"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("late"), std::string::npos) << run.out;
    EXPECT_EQ(run_selfdoc("play " + text_ + " --command-timeout -1 --keys ''").status, 1);
}

TEST_F(PlayCommand, BadImageIsBadInput) {
    const std::string image = (dir_ / "bad.exe").string();
    // Begins with the two-byte signature of a DOS executable but has no valid header after it; the
    // expected status is that of a missing file, not of a usage error.
    std::ofstream(image) << "MZ this is no image";
    EXPECT_EQ(run_selfdoc("play " + image + " --keys ''").status, 2);
}

}  // namespace
