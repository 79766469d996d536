// The DOSBox tier: the harness under DOSBox's own BIOS and DOS against the headless players, screen by screen.
#include <gtest/gtest.h>

#include "cli/sample_document.h"
#include "dosbox_run.h"
#include "emulated/emulated_play.h"
#include "emulated/test_programs.h"
#include "host/document_file.h"
#include "image/pack.h"
#include "soak/random_keys.h"
#include "support/both_viewers.h"
#include "support/document.h"

namespace selfdoc::dos {
namespace {

// A failure of the engine is recorded with EXPECT, which does not return, so the caller still gets
// the result and reports where the screens part. The move is spelled out because returning a
// member of a local would copy it.
PlayResult engine_play(const DocumentImage& image, const std::string& keys, uint8_t mode) {
    PlayOptions options;
    options.keys = keys;
    options.video_mode = mode;
    EmulatedPlay play = play_image_code(image, options);
    EXPECT_EQ(play.failure, "");
    return std::move(play.result);
}

// The text packed as `selfdoc pack` packs it.
std::unique_ptr<DocumentImage> packed(const std::string& text) {
    PackOptions options;
    options.name = "DOSBOX.TXT";
    options.title = "UNDER DOSBOX";
    options.encoding = TextEncoding::cp437;
    const PackResult result = pack_document({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, options);
    // The image is read back from the packed file's bytes, so both players get what a document on
    // disk would give. It is null when packing or loading fails, so callers assert before they
    // dereference it.
    return result.ok() ? load_document_bytes(result.file, "DOSBOX.EXE").image : nullptr;
}

// An empty refusal means the code area holds the tag of our viewer, so there is 16-bit code to
// run.
bool carries_dos_viewer(const DocumentImage& image) { return emulated_refusal(image).empty(); }

std::string numbered(int lines) { return test::numbered_text(lines); }

std::string markup_text() {
    std::string text = "~1EA yellow start ~4Fwhite on red ~~ a tilde ~#2 marker two\n";
    for (int k = 1; k < 60; ++k)
        text += "~" + std::string(1, "0123456789ABCDEF"[k % 16]) + "Fline " + std::to_string(k) + " ~#" +
                std::to_string(k % 10) + "\n";
    // This last line is wider than the 80 columns of the screen, so the scripts' sideways moves
    // have text to uncover.
    return text + std::string(150, 'w') + " long\n";
}

std::string command_text() {
    std::string text = "~/H{A TITLE OF ITS OWN}~/F{Its own key help}first line\n";
    for (int k = 1; k < 80; ++k) {
        text += "line " + std::to_string(k);
        if (k == 3) text += " ~/O hidden ~/N shown";
        if (k == 30) text += " ~/W waits";
        if (k == 60) text += " ~/P restricted";
        text += "\n";
    }
    return text;
}

class Dosbox : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test's body from running, so the tests may start DOSBox
        // without asking again.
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
        {"show_mode", "", 2},
        {"show_mode", "", 3},
        {"show_mode", "", 7},
    };
    // The runs hold bare pointers into these images, so the vector has to outlive the call to
    // run_in_dosbox. Growing it moves the owning pointers and leaves the images where they are.
    std::vector<std::unique_ptr<DocumentImage>> images;
    std::vector<DosboxCase> runs;
    for (const Case& c : cases) {
        images.push_back(test::image_with_program(c.program));
        runs.push_back({images.back().get(), c.keys, c.mode});
    }
    const std::vector<DosboxRun> dosbox = run_in_dosbox(runs);
    for (size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.program) + " \"" + c.keys + "\" mode " + std::to_string(c.mode));
        // No files are passed, so only the frames, the cursor and the end are compared here.
        EXPECT_EQ(first_difference(dosbox[i], engine_play(*images[i], c.keys, c.mode)), "");
    }
}

// The document's own 16-bit viewer under DOSBox against the C++ viewer in `selfdoc play`.
TEST_F(Dosbox, TheImagesViewerShowsWhatPlayShows) {
    // clang-format off
    struct Case {
        const char* name;
        std::string text;
        // An empty script still compares something: the screens recorded at a blocking key read
        // and at the end of the run.
        const char* keys;
        uint8_t mode;
    } cases[] = {
        {"first page", numbered(60), "", 3},
        {"first page, monochrome", numbered(60), "<PgDn>", 7},
        {"first page, mode 2", markup_text(), "<PgDn> <Down>", 2},
        {"movement", numbered(90), "<PgDn> <Down> <Up> <End> <PgUp> <Home> <Right> <Left>", 3},
        {"markup", markup_text(), "<PgDn> <Right> <Right> <F2>", 3},
        {"direct video", numbered(60), "S <PgDn> <Down> s <Up> <Esc>", 3},
        {"direct video, monochrome", markup_text(), "S <PgDn> <Down> <Esc>", 7},
        {"auto-scroll", numbered(200), "<Ctrl-S> <wait 40> <Ins> <wait 20> <Space> <wait 5> <Esc> <End> U <wait 30> <Esc>", 3},
        {"embedded commands", command_text(), "<PgDn> x <PgDn> <PgDn> <F1> <Esc>", 3},
        {"search", numbered(90) + "needle\n", "F line 4 <Enter> C C f NEEDLE <Enter>", 3},
        {"go to line", numbered(90), "N 42 <Enter> N 9 <Bksp> 7 <Enter>", 7},
        {"write", numbered(40), "T OUT <Enter> <Down> T NUL <Enter> T LOG.TXT <Enter> T nul.txt <Enter>", 3},
        {"quit", numbered(40), "<PgDn> <Esc>", 3},
    };
    // clang-format on
    std::vector<std::unique_ptr<DocumentImage>> images;
    std::vector<DosboxCase> runs;
    for (const Case& c : cases) {
        images.push_back(packed(c.text));
        ASSERT_NE(images.back(), nullptr) << c.name;
        // The skip leaves the whole test at the first such image, before DOSBox has been started
        // for any case.
        if (!carries_dos_viewer(*images.back())) GTEST_SKIP() << "the images pack builds carry no 16-bit viewer";
        runs.push_back({images.back().get(), c.keys, c.mode});
    }
    const std::vector<DosboxRun> dosbox = run_in_dosbox(runs);
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        PlayOptions options;
        // Keys and mode come from the run itself, so the two players cannot be given different
        // scripts.
        options.keys = runs[i].keys;
        options.video_mode = runs[i].mode;
        const test::ViewerRun played = test::run_cpp_viewer(*images[i], options);  // in a folder of its own
        // The files each side left in its folder are compared too; without them the "write" case
        // would check only the prompts and messages.
        EXPECT_EQ(first_difference(dosbox[i], played.result, &played.files), "");
    }
}

// Random keys over a markup-heavy document, as the soak types them, under DOSBox and in selfdoc play.
TEST_F(Dosbox, RandomKeysShowWhatPlayShows) {
    const auto image = packed(markup_text() + command_text());
    ASSERT_NE(image, nullptr);
    if (!carries_dos_viewer(*image)) GTEST_SKIP() << "the images pack builds carry no 16-bit viewer";
    // Both cases share one image and leave the mode at DosboxCase's default of 3. The seeds are
    // fixed and in order, so run i has seed i + 1, as the trace below says.
    const std::vector<DosboxCase> runs = {{image.get(), soak::RandomKeys(1).script(300)},
                                          {image.get(), soak::RandomKeys(2).script(300)}};
    const std::vector<DosboxRun> dosbox = run_in_dosbox(runs);
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE("seed " + std::to_string(i + 1));
        // The mode is not set here either, so the comparison relies on the default of PlayOptions
        // matching that of DosboxCase.
        PlayOptions options;
        options.keys = runs[i].keys;
        const test::ViewerRun played = test::run_cpp_viewer(*image, options);
        EXPECT_EQ(first_difference(dosbox[i], played.result, &played.files), "");
    }
}

// The built-in tour, the most markup-heavy document we ship, page by page under DOSBox.
TEST_F(Dosbox, TheTourShowsWhatPlayShows) {
    const LoadedDocument tour = sample_document();
    ASSERT_NE(tour.image, nullptr);
    if (!carries_dos_viewer(*tour.image)) GTEST_SKIP() << "the tour carries no 16-bit viewer";
    // Mode 7 needs a Hercules machine and mode 3 a VGA one, so running the two as one batch would
    // not save a start of DOSBox.
    for (const uint8_t mode : {3, 7}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        PlayOptions options;
        options.keys = "<PgDn> <PgDn> <F2> <Down> <PgDn> <End> <Home>";
        options.video_mode = mode;
        const test::ViewerRun played = test::run_cpp_viewer(*tour.image, options);
        EXPECT_EQ(first_difference(run_in_dosbox(*tour.image, options.keys, mode), played.result, &played.files), "");
    }
}

// X under DOSBox starts DOSBox's own command interpreter (COMSPEC of its environment), whose output
// stands above the viewer's message until the key, as the host's shell's does in selfdoc play.
TEST_F(Dosbox, RunACommandStartsDosboxsCommandInterpreter) {
    const auto image = packed("first\n~/X{echo ran by COMMAND}\nthird\n");
    ASSERT_NE(image, nullptr);
    if (!carries_dos_viewer(*image)) GTEST_SKIP() << "the images pack builds carry no 16-bit viewer";
    const DosboxRun run = run_in_dosbox(*image, "x <Esc>", 3);
    ASSERT_EQ(run.error, "");
    // The frames are indexed below, so a run with too few must end the test here.
    ASSERT_GE(run.frames.size(), 2u);
    // The first frame already holds the command's output, so the command has run by the first
    // blocking key read.
    const ScreenText shown = screen_text(run.frames[0].video);
    std::string all;
    // The line break after each row keeps a search from matching text that runs from one row into
    // the next.
    for (const std::string& row : shown) all += row + "\n";
    // These texts are looked for on their own because the comparison at the end would also pass if
    // the command had printed nothing on either side.
    EXPECT_NE(all.find("ran by COMMAND"), std::string::npos) << all;
    EXPECT_NE(all.find("Press any key to continue......."), std::string::npos) << all;
    PlayOptions options;
    options.keys = "x <Esc>";
    // The host's shell stands in for COMMAND.COM on this side; echo prints the same words in both,
    // so the whole screens can be compared.
    options.environment = {"COMSPEC=/bin/sh"};
    EXPECT_EQ(first_difference(run, play(*image, options)), "");
}

}  // namespace
}  // namespace selfdoc::dos
