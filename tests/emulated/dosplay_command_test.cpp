// selfdoc-dosplay on the command line: play's arguments and output, images refused, code that runs away.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "emulated/test_programs.h"
#include "image/pack.h"
#include "support/scratch_dir.h"

namespace selfdoc {
namespace {

struct CommandRun {
    int status;
    std::string out;  // standard output and standard error
};

CommandRun run_dosplay(const std::string& arguments) {
    const std::string command = std::string(SELFDOC_DOSPLAY_BINARY) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char chunk[4096];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

class DosplayCommand : public test::ScratchDir {
protected:
    // The image file of a test program (empty name: a packed document and no program of ours).
    std::string image_file(const std::string& program) {
        const auto image = program.empty() ? test::make_document("Text\n") : test::image_with_program(program);
        const std::string path = (dir_ / (program.empty() ? "plain.exe" : program + ".exe")).string();
        const std::vector<uint8_t> bytes = image_file_bytes(*image);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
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

// A text is packed on the fly, as play packs it, with the 16-bit viewer that pack lays into every image.
TEST_F(DosplayCommand, ATextFileIsPackedWithTheViewerAndPlayed) {
    const std::string text = (dir_ / "doc.txt").string();
    std::ofstream(text) << "Hello\n";
    const CommandRun run = run_dosplay(text + " --keys ''");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("Hello"), std::string::npos) << run.out;
    const CommandRun sample = run_dosplay("--keys ''");  // no FILE: the built-in sample, as play plays it
    EXPECT_EQ(sample.status, 0);
    EXPECT_NE(sample.out.find("selfdoc: a guided tour"), std::string::npos) << sample.out;
}

}  // namespace
}  // namespace selfdoc
