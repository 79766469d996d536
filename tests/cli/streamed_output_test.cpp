// play --json and shot --frames write their frames as they come: the bytes are those the commands wrote
// when they kept every frame until the end, recorded then in tests/fixtures/before_streaming.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/scratch_dir.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;

const fs::path recorded = fs::path(SELFDOC_SOURCE_DIR) / "tests/fixtures/before_streaming";

struct Recorded {
    const char* name;  // the recording is play-NAME.json or shot-NAME.gif
    const char* document;
    std::vector<std::string> arguments;
};

// clang-format off
const Recorded recorded_plays[] = {
    {"pages", "COLOURS.EXE", {"--keys", "<PgDn> <Down> <Right> <Left> <End> <F1> <Esc>"}},
    {"find", "COLOURS.EXE", {"--keys", "F ion <Enter> <wait 3> C N 40 <Enter> <Ins>"}},
    {"blocked", "COLOURS.EXE", {"--keys", ""}},
    {"write", "COLOURS.EXE", {"--keys", "T O.TXT <Enter> T NUL <Enter> T D.TXT <Enter>"}},
    {"mono", "COLOURS.EXE", {"--mode", "7", "--keys", "<Down> <PgDn>"}},
    {"refused", "COLOURS.EXE", {"--mode", "1", "--keys", "<Down>"}},
    {"scroll", "SCROLL.EXE", {"--keys", "<wait 40> <Ins> <wait 30> <Del> <Del> <wait 20> <Space> <wait 15> <Space> <wait 100>"}},
    {"ticks", "SCROLL.EXE", {"--max-ticks", "77", "--keys", "<wait 500>"}},
    {"quits", "QUITS.EXE", {"--keys", "<Down>"}},
    {"command", "COMMAND.EXE", {"--env", "COMSPEC=/bin/sh", "--keys", "<Enter> <Down> <Esc>"}},
    {"nocommand", "COMMAND.EXE", {"--keys", "<Enter> <Down>"}},
};

const Recorded recorded_shots[] = {
    {"still", "COLOURS.EXE", {"--keys", ""}},
    {"steps", "COLOURS.EXE", {"--cell", "9x16", "--keys", "<PgDn> <wait 5> <Down> <wait 9> <Right>"}},
    {"scrolling", "SCROLL.EXE", {"--keys", "<wait 100>"}},
    {"gone", "QUITS.EXE", {"--keys", ""}},
};
// clang-format on

std::vector<std::string> command(const std::string& subcommand, const Recorded& run) {
    std::vector<std::string> words = {SELFDOC_BINARY, subcommand, (recorded / run.document).string()};
    words.insert(words.end(), run.arguments.begin(), run.arguments.end());
    return words;
}

// Each run in a folder of its own, as it was recorded: the write case found D.TXT a folder there.
class BeforeStreaming : public test::ScratchDir {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ScratchDir::SetUp());
        fs::create_directory(dir_ / "D.TXT");
    }
};

TEST_F(BeforeStreaming, PlayJsonIsTheSameBytes) {
    for (const Recorded& run : recorded_plays) {
        SCOPED_TRACE(run.name);
        std::vector<std::string> words = command("play", run);
        words.push_back("--json");
        const test::ChildOutput played = test::run_child(words, dir_.string());
        EXPECT_EQ(played.end.exit_code, 0) << played.end.err;
        EXPECT_TRUE(played.out == test::file_contents(recorded / ("play-" + std::string(run.name) + ".json")));
    }
}

// The recordings say GIF87a, a header that the loop and delay extensions do not belong to.
TEST_F(BeforeStreaming, ShotFramesIsTheSameBytesUnderAGif89aHeader) {
    for (const Recorded& run : recorded_shots) {
        SCOPED_TRACE(run.name);
        std::vector<std::string> words = command("shot", run);
        words.insert(words.end(), {"--frames", "-o", "out.gif"});
        const test::ChildOutput shot = test::run_child(words, dir_.string());
        ASSERT_EQ(shot.end.exit_code, 0) << shot.end.err;
        const std::string made = contents("out.gif");
        const std::string before = test::file_contents(recorded / ("shot-" + std::string(run.name) + ".gif"));
        ASSERT_EQ(before.substr(0, 6), "GIF87a");
        EXPECT_EQ(made.substr(0, 6), "GIF89a");
        EXPECT_TRUE(made.substr(6) == before.substr(6));
    }
}

}  // namespace
}  // namespace selfdoc
