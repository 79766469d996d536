// The DOSBox tier: the harness under DOSBox's own BIOS and DOS against the headless players, screen by screen.
#include <gtest/gtest.h>

#include "dosbox_run.h"
#include "emulated/emulated_play.h"
#include "emulated/test_programs.h"
#include "image/document_file.h"
#include "image/pack.h"

namespace selfdoc::dos {
namespace {

PlayResult engine_play(const DocumentImage& image, const std::string& keys, uint8_t mode) {
    PlayOptions options;
    options.keys = keys;
    options.video_mode = mode;
    EmulatedPlay play = play_image_code(image, options);
    EXPECT_EQ(play.failure, "");
    return std::move(play.result);
}

class Dosbox : public ::testing::Test {
protected:
    void SetUp() override {
        if (!dosbox_available()) GTEST_SKIP() << "no dosbox on the path";
    }
};

// Our small programs under a real BIOS and DOS, and on the engine over the virtual PC: the harness's
// time and keys and the engine's services must agree, frame by frame.
TEST_F(Dosbox, TheHarnessAndTheEngineAgreeOnOurPrograms) {
    struct Case {
        const char* program;
        const char* keys;
        uint8_t mode;
    } cases[] = {
        {"echo_keys", "a b <Esc>", 3},
        {"echo_keys", "x <wait 3> y", 3},
        {"echo_keys", "", 7},
        {"clock", "<wait 5> x", 3},
        {"print", "", 3},
        {"print", "", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " \"" + c.keys + "\" mode " + std::to_string(c.mode));
        const auto image = test::image_with_program(c.program);
        const DosboxRun dosbox = run_in_dosbox(*image, c.keys, c.mode);
        EXPECT_EQ(first_difference(dosbox, engine_play(*image, c.keys, c.mode)), "");
    }
}

}  // namespace
}  // namespace selfdoc::dos
