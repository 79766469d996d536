// The player runs the real viewer: first page, keys, the end of the run.
#include <gtest/gtest.h>

#include "front/headless/player.h"
#include "support/document.h"

namespace selfdoc {
namespace {

PlayOptions with_keys(std::string keys) {
    PlayOptions options;
    options.keys = std::move(keys);
    return options;
}

TEST(PlayViewer, ShowsFirstPageAndQuitsOnEsc) {
    auto doc = test::numbered_document(40);
    const PlayResult r = play(*doc, with_keys("<PgDn> <Esc>"));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.end, "exit");
    EXPECT_EQ(r.screen[1].substr(0, 7), "Line 17");
    EXPECT_EQ(r.image->get(field::top_line), 17);
    EXPECT_EQ(r.frames.size(), 2u);
    EXPECT_EQ(r.frames[0][1].substr(0, 6), "Line 0");
}

TEST(PlayViewer, BlocksWhenKeysRunOut) {
    auto doc = test::numbered_document(40);
    const PlayResult r = play(*doc, with_keys("<Down>"));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.end, "blocked");
    EXPECT_EQ(r.image->get(field::top_line), 1);
    EXPECT_EQ(r.frames.size(), 2u);
}

// A run that prints no frames keeps none, so its memory does not grow with the script; the rest is the same.
TEST(PlayViewer, KeepsFramesOnlyWhenAsked) {
    auto doc = test::numbered_document(40);
    PlayOptions options = with_keys("<Down> <Down> <PgDn> <Esc>");
    const PlayResult kept = play(*doc, options);
    options.keep_frames = false;
    const PlayResult dropped = play(*doc, options);
    EXPECT_EQ(kept.frames.size(), 4u);
    EXPECT_TRUE(dropped.frames.empty());
    EXPECT_EQ(play_text(kept), play_text(dropped));
    EXPECT_EQ(dropped.ticks, kept.ticks);
}

}  // namespace
}  // namespace selfdoc
