// selfdoc-dosplay on the command line: play's arguments and output, images refused, code that runs away.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "emulated/test_programs.h"
#include "host/host_file.h"
#include "image/pack.h"
#include "support/scratch_dir.h"
#include "support/shell_run.h"

namespace selfdoc {
namespace {

using CommandRun = test::ShellRun;

// Runs a shell command line; its standard output, with standard error when `with_errors`.
CommandRun run_shell(const std::string& command_line, bool with_errors) {
    return test::run_shell(command_line + (with_errors ? " 2>&1" : " 2>/dev/null"));
}

CommandRun run_dosplay(const std::string& arguments) {
    return run_shell(std::string(SELFDOC_DOSPLAY_BINARY) + " " + arguments, true);
}

class DosplayCommand : public test::ScratchDir {
protected:
    // The image file of a test program (empty name: a packed document and no program of ours).
    std::string image_file(const std::string& program) {
        const auto image = program.empty() ? test::make_document("Text\n") : test::image_with_program(program);
        const std::string path = (dir_ / (program.empty() ? "plain.exe" : program + ".exe")).string();
        const std::vector<uint8_t> bytes = image_file_bytes(*image);
        EXPECT_EQ(write_file_bytes(path, bytes), "");
        return path;
    }
};

TEST_F(DosplayCommand, RunsOnlyImagesThatCarryTheViewerAndNeverHangs) {
    struct Case {
        const char* program;
        const char* arguments;
        int status;
        const char* shows;
    } cases[] = {
        {"echo_keys", "--json --keys 'a b'", 0, "\"end\":\"blocked\""},
        {"echo_keys", "--keys 'a b <Esc>'", 0, "ab    "},
        {"", "--keys ''", 2, "plain.exe: the image carries no 16-bit viewer of selfdoc"},
        {"runaway", "--keys ''", 2, "runaway.exe: the code ran 50000000 instructions without waiting"},
        {"unanswered", "--keys ''", 2, "a service this PC does not offer"},
        {"echo_keys", "--keys '<Nope>'", 1, "bad key script"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.arguments);
        const CommandRun run = run_dosplay(image_file(c.program) + " " + c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.out.find(c.shows), std::string::npos) << run.out;
    }
}

// The same command line gives the same exit code and the same output as selfdoc play.
TEST_F(DosplayCommand, TakesPlaysCommandLineAndPrintsItsOutput) {
    const std::string text = (dir_ / "doc.txt").string();
    std::ofstream(text) << "~1EHello ~4Fworld\nsecond ~#1 line\n~/H{A TITLE}third\n";
    const std::string keys = (dir_ / "script.keys").string();
    std::ofstream(keys) << "<Down>\n<wait 3>\nS <Up>\n";
    const std::string cases[] = {
        "--help",
        text + " --keys '<Down> <Esc>'",
        text + " --json --keys '<F1> F world <Enter> C'",
        text + " --json --mode 0x7 --env A=1 --env=COMSPEC=/bin/sh --max-ticks 20 --keys 'N 2 <Enter>'",
        text + " --json --mode 1 --keys ''",
        text + " --json --keys-file " + keys,
        "- --json --keys '<End>' < " + text,
        "--keys '<PgDn>'",
        text + " --keys '<Nope>'",
        text + " --mode 256",
        text + " --frobnicate",
        (dir_ / "missing.txt").string() + " --keys ''",
    };
    for (const std::string& arguments : cases) {
        SCOPED_TRACE(arguments);
        const CommandRun played = run_shell(std::string(SELFDOC_BINARY) + " play " + arguments, false);
        const CommandRun emulated = run_shell(std::string(SELFDOC_DOSPLAY_BINARY) + " " + arguments, false);
        EXPECT_EQ(emulated.status, played.status);
        EXPECT_EQ(emulated.out, played.out);
    }
}

// A damaged image gets the image reader's message; an image with code from elsewhere in its code
// areas is refused before any of that code runs.
TEST_F(DosplayCommand, DamagedAndForeignImagesAreRefused) {
    const auto foreign = test::make_document("Text\n");
    for (uint8_t& byte : foreign->bytes(field::viewer_code)) byte = 0x90;  // NOPs of some other program
    std::vector<uint8_t> bytes = image_file_bytes(*foreign);
    const std::string foreign_path = (dir_ / "foreign.exe").string();
    ASSERT_EQ(write_file_bytes(foreign_path, bytes), "");
    bytes.resize(200);
    const std::string damaged_path = (dir_ / "damaged.exe").string();
    ASSERT_EQ(write_file_bytes(damaged_path, bytes), "");

    const CommandRun foreign_run = run_dosplay(foreign_path + " --keys ''");
    EXPECT_EQ(foreign_run.status, 2);
    EXPECT_NE(foreign_run.out.find("foreign.exe: the image carries no 16-bit viewer"), std::string::npos)
        << foreign_run.out;
    const CommandRun damaged_run = run_dosplay(damaged_path + " --keys ''");
    EXPECT_EQ(damaged_run.status, 2);
    EXPECT_NE(damaged_run.out.find("damaged.exe"), std::string::npos) << damaged_run.out;
    EXPECT_EQ(damaged_run.out.find("16-bit viewer"), std::string::npos) << damaged_run.out;
}

// A text is packed on the fly, as play packs it, with the 16-bit viewer that pack lays into every image.
TEST_F(DosplayCommand, ATextFileIsPackedWithTheViewerAndPlayed) {
    const std::string text = (dir_ / "doc.txt").string();
    std::ofstream(text) << "Hello\n";
    const CommandRun run = run_dosplay(text + " --keys ''");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("Hello"), std::string::npos) << run.out;
    EXPECT_EQ(run_dosplay(text + " --bogus").status, 1);  // play's usage error
    const CommandRun sample = run_dosplay("--keys ''");   // no FILE: the built-in sample, as play plays it
    EXPECT_EQ(sample.status, 0);
    EXPECT_NE(sample.out.find("selfdoc: a guided tour"), std::string::npos) << sample.out;
}

// --strict-bios runs the viewer over a BIOS that keeps only what each service promises: its prompts
// show what play shows. --count adds, on standard error, what the code ran up to each key read and
// in all; standard output stays play's.
TEST_F(DosplayCommand, TakesAStrictBiosAndCountsWhatTheCodeRan) {
    const std::string text = (dir_ / "doc.txt").string();
    std::ofstream(text) << "first line\nsecond line\n";
    const std::string keys = " --keys 'F a b <Bksp>'";
    const std::string dosplay = std::string(SELFDOC_DOSPLAY_BINARY) + " " + text;
    const CommandRun played = run_shell(std::string(SELFDOC_BINARY) + " play " + text + keys, false);
    const CommandRun strict = run_shell(dosplay + " --strict-bios" + keys, false);
    EXPECT_EQ(strict.status, 0);
    EXPECT_EQ(strict.out, played.out);

    EXPECT_EQ(run_shell(dosplay + " --count" + keys, false).out, played.out);
    const CommandRun counts = test::run_shell(dosplay + " --count --keys '<Down>' 2>&1 >/dev/null");
    EXPECT_EQ(counts.status, 0);
    for (const char* shown : {"key read  instructions", "\n        1 ", "\n        2 ", "\n   in all ",
                              "BIOS and DOS calls: INT 10h AH=02h "})
        EXPECT_NE(counts.out.find(shown), std::string::npos) << shown << " in\n" << counts.out;
}

}  // namespace
}  // namespace selfdoc
