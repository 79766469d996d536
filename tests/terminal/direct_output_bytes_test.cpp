// A page costs the terminal the same bytes whichever output path drew it: the frames that direct output
// ('S') leaves for the terminal equal those of the BIOS path but for the cursor, which the status bar
// leaves at row 23 column 0 in direct output and at row 24 column 79 through the BIOS.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/main_loop.h"
#include "front/key_script.h"
#include "front/terminal/terminal_output.h"
#include "support/document.h"

namespace selfdoc {
namespace {

// What a front end is handed at one key read.
struct Snapshot {
    std::array<uint8_t, video_buffer_bytes> video;
    CursorPosition cursor;
    std::vector<WindowScroll> scrolls;
    RowSet changed;
};

// Keeps what every key read hands a front end and types the script's keys one by one.
class SnapshotClient final : public PcClient {
public:
    explicit SnapshotClient(std::vector<ScriptKey> keys) : keys_(std::move(keys)) {}

    void flush(VirtualPc& pc, Flush) override {
        Snapshot shot{};
        std::copy(pc.video().begin(), pc.video().end(), shot.video.begin());
        shot.cursor = pc.cursor();
        const auto scrolls = pc.take_scrolls();
        shot.scrolls.assign(scrolls.begin(), scrolls.end());
        shot.changed = pc.take_changed_rows();
        snapshots.push_back(std::move(shot));
    }
    void await_key(VirtualPc& pc) override {
        if (next_ == keys_.size()) return pc.drain();
        (void)pc.push_key(keys_[next_++].key);
    }
    void time_passes(VirtualPc& pc, Poll) override { pc.set_ticks(pc.ticks() + 1); }
    void run_interpreter(VirtualPc&, const std::string&, const std::string&) override {}
    bool printer_output(VirtualPc&, std::span<const uint8_t>) override { return true; }

    std::vector<Snapshot> snapshots;

private:
    std::vector<ScriptKey> keys_;
    size_t next_ = 0;
};

std::vector<Snapshot> snapshots_of(const std::string& script) {
    // Colours, and the title and key help replaced while the second and third pages are drawn.
    auto document = test::lines_with(200, {{3, "~1Eyellow on blue ~4Fwhite on red"},
                                           {30, "~70grey ~~ tilde ~/H{A TITLE FROM LINE 30}"},
                                           {50, "~/F{keys from line 50}line 50"}});
    const auto parsed = parse_key_script(script);
    EXPECT_TRUE(parsed.script) << parsed.error;
    SnapshotClient client(parsed.script ? parsed.script->keys : std::vector<ScriptKey>{});
    VirtualPc pc(*document, client, {3, {}});
    Viewer viewer{*document, pc};
    start_viewer(viewer);
    return std::move(client.snapshots);
}

// The bytes of each frame, sent in order to one terminal; `cursors`, when given, in place of each
// snapshot's own.
std::vector<std::string> frames_of(const std::vector<Snapshot>& shots,
                                   const std::vector<CursorPosition>& cursors = {}) {
    TerminalScreen screen(AttributeStyle::colour, false);
    std::vector<std::string> frames;
    for (size_t i = 0; i < shots.size(); ++i) {
        const CursorPosition cursor = cursors.empty() ? shots[i].cursor : cursors[i];
        frames.push_back(screen.frame(shots[i].video, cursor, shots[i].scrolls, shots[i].changed));
    }
    return frames;
}

TEST(DirectOutputBytes, APageCostsTheTerminalTheSameBytesOnEitherPath) {
    const char* const scripts[] = {
        "<PgDn>", "<PgDn> <PgDn> <PgUp>", "<Down> <Down> <Up>", "<End> <Home>", "<Right> <PgDn> <Left>",
    };
    for (const std::string script : scripts) {
        const std::vector<Snapshot> bios = snapshots_of(script);
        const std::vector<Snapshot> direct = snapshots_of("S " + script);
        // Direct output has one key read more, the S's; the first page was drawn through the BIOS in both.
        ASSERT_EQ(direct.size(), bios.size() + 1) << script;
        const std::vector<Snapshot> first_frames(direct.begin(), direct.begin() + 2);
        EXPECT_EQ(frames_of(first_frames)[1], "") << script << ": S redraws nothing";
        std::vector<Snapshot> direct_drawn = direct;
        direct_drawn.erase(direct_drawn.begin() + 1);  // the S's key read, which had nothing new
        std::vector<CursorPosition> direct_cursors;
        for (size_t i = 0; i < direct_drawn.size(); ++i) {
            EXPECT_EQ(direct_drawn[i].video, bios[i].video) << script << ": frame " << i;
            direct_cursors.push_back(direct_drawn[i].cursor);
        }
        // The status bar after the first key parks the cursor where each path leaves it.
        EXPECT_EQ(direct_cursors[1], (CursorPosition{23, 0})) << script;
        EXPECT_EQ(bios[1].cursor, (CursorPosition{24, 79})) << script;
        const auto through_bios = frames_of(bios, direct_cursors);
        const auto straight = frames_of(direct_drawn);
        EXPECT_NE(straight[1], "") << script << ": the first key's page";
        for (size_t i = 0; i < straight.size(); ++i)
            EXPECT_EQ(::testing::PrintToString(straight[i]), ::testing::PrintToString(through_bios[i]))
                << script << ": frame " << i;
    }
}

}  // namespace
}  // namespace selfdoc
