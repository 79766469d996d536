// Keyboard buffer, tick count and the points where the virtual PC hands the wait to its client.
#include <gtest/gtest.h>

#include <memory>

#include "platform/test_client.h"

namespace selfdoc {
namespace {

using test::PcFixture;

TEST(KeyboardBuffer, HoldsFifteenKeysInTypingOrder) {
    auto f = std::make_unique<PcFixture>();
    for (uint8_t i = 0; i < 15; ++i) EXPECT_TRUE(f->pc.push_key({i, static_cast<uint8_t>('a' + i)}));
    EXPECT_FALSE(f->pc.push_key({0x50, 0}));
    EXPECT_EQ(f->pc.keys_waiting(), 15);
    for (uint8_t i = 0; i < 15; ++i) {
        EXPECT_EQ(f->pc.peek_key(), (KeyPress{i, static_cast<uint8_t>('a' + i)}));
        EXPECT_EQ(f->pc.read_key(), (KeyPress{i, static_cast<uint8_t>('a' + i)}));
    }
    EXPECT_EQ(f->pc.keys_waiting(), 0);
    // Room again, and the ring wraps.
    EXPECT_TRUE(f->pc.push_key({0x1C, 0x0D}));
    EXPECT_EQ(f->pc.read_key(), (KeyPress{0x1C, 0x0D}));
}

TEST(KeyboardBuffer, EmptyReadWaitsThroughTheClientAndFlushesFirst) {
    auto f = std::make_unique<PcFixture>();
    int awaited = 0;
    f->client.on_await = [&](VirtualPc& pc) {
        // The first call delivers nothing: the PC must ask again.
        if (++awaited == 2) pc.push_key({0x39, 0x20});
    };
    EXPECT_EQ(f->pc.read_key(), (KeyPress{0x39, 0x20}));
    EXPECT_EQ(awaited, 2);
    EXPECT_EQ(f->client.flushes, std::vector<Flush>{Flush::key_read});
}

TEST(KeyboardBuffer, EmptyCheckReportsNoKeyThenLetsTimePass) {
    auto f = std::make_unique<PcFixture>();
    EXPECT_EQ(f->pc.peek_key(), std::nullopt);
    EXPECT_EQ(f->client.polls, std::vector<Poll>{Poll::key_check});
    f->pc.push_key({0x1E, 'a'});
    EXPECT_EQ(f->pc.peek_key(), (KeyPress{0x1E, 'a'}));
    EXPECT_EQ(f->client.polls.size(), 1u);
    EXPECT_EQ(f->pc.keys_waiting(), 1);
}

TEST(Ticks, ReadGivesBothWordsThenLetsTimePass) {
    auto f = std::make_unique<PcFixture>();
    f->pc.set_ticks(0x0012FFFF);
    const TickCount t = f->pc.read_ticks();
    EXPECT_EQ(t.high, 0x0012);
    EXPECT_EQ(t.low, 0xFFFF);
    EXPECT_EQ(f->client.polls, std::vector<Poll>{Poll::tick_read});
}

TEST(Drained, KeysAreEscFilesFailNothingStartsNothingIsRecorded) {
    auto f = std::make_unique<PcFixture>(VirtualPcSetup{3, {"COMSPEC=/bin/sh"}});
    f->pc.push_key({0x50, 0});
    f->pc.drain();
    EXPECT_EQ(f->pc.peek_key(), VirtualPc::esc_key);
    EXPECT_EQ(f->pc.read_key(), VirtualPc::esc_key);
    EXPECT_EQ(f->pc.read_key(), VirtualPc::esc_key);
    EXPECT_EQ(f->pc.create_file(f->put(0x3000, "NUL")), std::nullopt);
    EXPECT_EQ(f->pc.open_file(f->put(0x3000, "NUL")), std::nullopt);
    f->pc.resize_memory(814);
    f->pc.exec_program(f->put(0x3000, "/bin/sh"), {f->pc.program_segment(), 0x3100});
    f->pc.scroll_window_up(1, {}, 0x07);
    EXPECT_TRUE(f->client.flushes.empty());
    EXPECT_TRUE(f->client.interpreters.empty());
    EXPECT_TRUE(f->pc.written().empty());
    EXPECT_TRUE(f->pc.commands().empty());
    EXPECT_TRUE(f->pc.memory_resizes().empty());
    EXPECT_TRUE(f->pc.take_scrolls().empty());
}

// A loop that drops every waiting key, or watches for one, ends on a drained PC: checks find at
// most 15 Esc keys, then none (time passes), then 15 again.
TEST(Drained, ChecksFindFifteenEscKeysAtMostThenNoneThenMore) {
    auto f = std::make_unique<PcFixture>();
    f->pc.drain();
    int dropped = 0;
    while (f->pc.peek_key() && dropped < 100) {
        (void)f->pc.read_key();
        ++dropped;
    }
    EXPECT_EQ(dropped, 15);
    EXPECT_EQ(f->client.polls, std::vector<Poll>{Poll::key_check});
    EXPECT_EQ(f->pc.read_key(), VirtualPc::esc_key);  // a blocking read never waits
    EXPECT_EQ(f->pc.peek_key(), VirtualPc::esc_key);
}

}  // namespace
}  // namespace selfdoc
