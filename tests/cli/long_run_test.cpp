// Long runs keep little memory: play --json of 100,000 keys and shot --frames of a page that scrolls by
// itself for 3,000 frames (768 MB of screens, were they kept) stay under 64 MiB at their peak, their
// frames all written. The default ticks' full run is the same loop four times as long.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "support/child_process.h"
#include "support/scratch_dir.h"

namespace selfdoc {
namespace {

constexpr long peak_limit_kib = 64 * 1024;

// Under the sanitizers memory is theirs to keep (shadow, quarantine), and the runs take minutes.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool measurable = false;
#else
constexpr bool measurable = true;
#endif

// The number of images in a GIF, read record by record: no frame is decoded or kept.
int gif_images(const std::string& path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return -1;
    int images = 0;
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    GifByteType* block = nullptr;
    int code = 0;
    bool ok = true;
    while (ok && DGifGetRecordType(gif, &record) == GIF_OK && record != TERMINATE_RECORD_TYPE) {
        if (record == IMAGE_DESC_RECORD_TYPE) {
            ok = DGifGetImageDesc(gif) == GIF_OK && DGifGetCode(gif, &code, &block) == GIF_OK;
            while (ok && block) ok = DGifGetCodeNext(gif, &block) == GIF_OK;
            ++images;
        } else if (record == EXTENSION_RECORD_TYPE) {
            ok = DGifGetExtension(gif, &code, &block) == GIF_OK;
            while (ok && block) ok = DGifGetExtensionNext(gif, &block) == GIF_OK;
        }
    }
    DGifCloseFile(gif, &error);
    return ok && record == TERMINATE_RECORD_TYPE ? images : -1;
}

// What a long JSON output holds, read as it passes: the breaks between frames (a break may fall
// across two pieces) and its last bytes.
struct JsonPassing {
    static constexpr std::string_view frame_break = "],\n[";
    size_t frame_breaks = 0;
    std::string last;  // at most the last 4 KiB

    void take(std::string_view piece) {
        const std::string window = last.substr(last.size() - std::min(last.size(), frame_break.size() - 1)) +
                                   std::string(piece);
        for (size_t at = 0; (at = window.find(frame_break, at)) != std::string::npos; ++at) ++frame_breaks;
        last += piece;
        if (last.size() > 4096) last.erase(0, last.size() - 4096);
    }
};

class LongRun : public test::ScratchDir {
protected:
    void SetUp() override {
        if (!measurable) GTEST_SKIP() << "peak memory is not measured under the sanitizers";
        ASSERT_NO_FATAL_FAILURE(ScratchDir::SetUp());
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
};

TEST_F(LongRun, PlayJsonOfAHundredThousandKeysWritesEveryFrameInLittleMemory) {
    std::ofstream text(path("doc.txt"));
    for (int k = 0; k < 300; ++k) text << "~1FLine " << k << " of a document read for a long while\n";
    text.close();
    constexpr int keys = 100000;
    const char* cycle[] = {"<PgDn>", "<Down>", "<Right>", "<PgDn>", "<Up>", "<Left>", "<End>", "<PgUp>", "<Home>"};
    std::ofstream script(path("keys"));
    for (int k = 0; k < keys; ++k) script << cycle[k % std::size(cycle)] << ' ';
    script.close();
    test::ChildProcess play({SELFDOC_BINARY, "play", path("doc.txt"), "--keys-file", path("keys"), "--json"});
    JsonPassing output;
    const test::ChildEnd end = play.finish([&output](std::string_view piece) { output.take(piece); });
    EXPECT_EQ(end.exit_code, 0) << end.err;
    EXPECT_LT(end.peak_kib, peak_limit_kib);
    EXPECT_EQ(output.frame_breaks, size_t{keys});  // a frame at each key read, and one at the end
    EXPECT_NE(output.last.find("\"end\":\"blocked\""), std::string::npos) << output.last;
    EXPECT_TRUE(output.last.ends_with("\"line_number_field\":\"\"}}\n")) << output.last;
}

// The page scrolls forward to its last line, which sends it back, and back to its first, which sends
// it forward again: a frame every step, over 25,000 ticks.
TEST_F(LongRun, ShotFramesOfAPageThatScrollsForEverEncodesEveryFrameInLittleMemory) {
    std::ofstream text(path("bounce.txt"));
    text << "~/S~1ELine 0 scrolls by itself\n";
    for (int k = 1; k < 59; ++k) text << "~1ELine " << k << "\n";
    text << "~1ELine 59~/B\n";
    text.close();
    const test::ChildOutput shot = test::run_child({SELFDOC_BINARY, "shot", path("bounce.txt"), "--keys",
                                                    "<wait 25000>", "--frames", "-o", path("bounce.gif")});
    EXPECT_EQ(shot.end.exit_code, 0) << shot.end.err;
    EXPECT_LT(shot.end.peak_kib, peak_limit_kib);
    EXPECT_GT(gif_images(path("bounce.gif")), 3000);  // a step every 8 ticks
}

}  // namespace
}  // namespace selfdoc
