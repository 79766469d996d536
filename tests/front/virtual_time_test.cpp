// The player's virtual time and end rules, driven by small programs in place of the viewer.
#include <gtest/gtest.h>

#include <memory>

#include "front/headless/player.h"
#include "support/document.h"

namespace selfdoc {
namespace {

// The default limit lies far past the waits of the scripts that use it, so those runs end by their
// keys or their program. Tests of the limit pass a smaller one.
PlayOptions script(std::string keys, uint32_t max_ticks = 100000) {
    PlayOptions options;
    options.keys = std::move(keys);
    options.max_ticks = max_ticks;
    return options;
}

// The count of the virtual clock. The cast is unchecked, so this works only for a Viewer whose pc
// is a VirtualPc, as in the programs given to play_program.
uint32_t now(Viewer& v) { return static_cast<VirtualPc&>(v.pc).ticks(); }

// GoogleTest builds the fixture anew for each test, so no test sees a document another has used.
class VirtualTime : public testing::Test {
protected:
    std::unique_ptr<DocumentImage> doc_ = test::make_document("x\n");
};

// Waits add up: b is due at 5 and c at 5 + 3 = 8. A blocking read moves the clock straight to that
// tick. The fourth read has no key to wait for, so it ends the run at 8 and hands the program Esc.
TEST_F(VirtualTime, BlockingReadsJumpToEachKeysDueTimeThenTheRunBlocks) {
    std::vector<std::pair<KeyPress, uint32_t>> seen;
    const PlayResult r = play_program(*doc_, script("a <wait 5> b <wait 3> c"), [&](Viewer& v) {
        for (int i = 0; i < 4; ++i) {
            const KeyPress key = v.pc.read_key();
            seen.emplace_back(key, now(v));
        }
    });
    ASSERT_TRUE(r.ok) << r.error;
    const std::vector<std::pair<KeyPress, uint32_t>> expected{
        {{0x1E, 'a'}, 0}, {{0x30, 'b'}, 5}, {{0x2E, 'c'}, 8}, {VirtualPc::esc_key, 8}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(r.end, "blocked");
    EXPECT_EQ(r.ticks, 8u);
    EXPECT_EQ(r.frames.size(), 4u);  // the read that ended the run included
}

// Checks at ticks 0, 1 and 2 find nothing and cost a tick each; the fourth, at tick 3, finds the
// key. Neither that check nor the read after it moves the clock, so the run ends at 3.
TEST_F(VirtualTime, AnEmptyCheckAdvancesOneTickAndTheKeyIsSeenByTheNextCheck) {
    int empty_checks = 0;
    uint32_t seen_at = 0;
    const PlayResult r = play_program(*doc_, script("<wait 3> a"), [&](Viewer& v) {
        while (!v.pc.peek_key()) ++empty_checks;
        seen_at = now(v);
        (void)v.pc.read_key();
        v.pc.exit_program(0);
    });
    EXPECT_EQ(empty_checks, 3);
    EXPECT_EQ(seen_at, 3u);
    EXPECT_EQ(r.end, "exit");
    EXPECT_EQ(r.ticks, 3u);
}

// The first read gives 0 and leaves the clock at 1, so four reads give 0 to 3 and leave it at 4. A
// program that waits by reading the clock therefore gets on without any key.
TEST_F(VirtualTime, ATickReadGivesTheCountThenAdvancesIt) {
    std::vector<uint16_t> lows;
    const PlayResult r = play_program(*doc_, script("<wait 100> a"), [&](Viewer& v) {
        for (int i = 0; i < 4; ++i) lows.push_back(v.pc.read_ticks().low);
        v.pc.exit_program(0);
    });
    EXPECT_EQ(lows, (std::vector<uint16_t>{0, 1, 2, 3}));
    EXPECT_EQ(r.ticks, 4u);
}

struct EndCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::string keys;
    uint32_t max_ticks;
    uint32_t ticks;  // when the run ended
};

class PollingEnds : public testing::TestWithParam<EndCase> {};

// The end of a script counts its trailing wait. In after_the_last_key, b is due at 2 and the
// script ends at 2 + 20 = 22, so the run ends at 23. A limit that comes first ends the run at
// exactly that tick.
TEST_P(PollingEnds, EndAsTicksWhenTheScriptsEndIsPassedOrAtTheLimit) {
    const EndCase& c = GetParam();
    auto doc = test::make_document("x\n");
    const PlayResult r = play_program(*doc, script(c.keys, c.max_ticks), [](Viewer& v) {
        // Checks the keyboard, taking keys as they come, until the drained PC answers Esc.
        for (;;)
            if (v.pc.peek_key() && v.pc.read_key() == VirtualPc::esc_key) return;
    });
    EXPECT_EQ(r.end, "ticks");
    EXPECT_EQ(r.ticks, c.ticks);
}

// Every poll costs a tick: the ends fall on the first count past the end, or on the limit.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, PollingEnds, testing::Values(
    EndCase{"empty_script", "", 100000, 1},
    EndCase{"trailing_wait", "<wait 10>", 100000, 11},
    EndCase{"after_the_last_key", "a <wait 2> b <wait 20>", 100000, 23},
    EndCase{"limit_before_the_end", "<wait 1000>", 50, 50},
    EndCase{"limit_with_keys_left", "a <wait 1000> b", 40, 40}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(VirtualTime, ABlockingReadWhoseNextKeyLiesPastTheLimitEndsAtTheLimit) {
    KeyPress got{};
    // The key is due at 500 but the limit is 100, so the clock stops at 100 and the read gives Esc
    // in place of the key. The end is "ticks" and not "blocked", since a key was still to come.
    const PlayResult r = play_program(*doc_, script("<wait 500> a", 100), [&](Viewer& v) { got = v.pc.read_key(); });
    EXPECT_EQ(r.end, "ticks");
    EXPECT_EQ(r.ticks, 100u);
    EXPECT_EQ(got, VirtualPc::esc_key);
    EXPECT_EQ(r.frames.size(), 1u);
}

// All 20 keys are due at tick 0, but the PC's keyboard buffer holds 15. The rest follow as reads
// make room, so none is lost or out of order.
TEST_F(VirtualTime, DueKeysEnterTheBufferWhileItHasRoom) {
    std::vector<uint8_t> waiting;
    std::string typed;
    const PlayResult r = play_program(*doc_, script("abcdefghijklmnopqrst"), [&](Viewer& v) {
        auto& pc = static_cast<VirtualPc&>(v.pc);
        for (int i = 0; i < 20; ++i) {
            // Counted before each read, so the first count shows the buffer filled to its limit.
            waiting.push_back(pc.keys_waiting());
            typed += static_cast<char>(pc.read_key().character);
        }
        (void)pc.read_key();
    });
    EXPECT_EQ(typed, "abcdefghijklmnopqrst");
    EXPECT_EQ(waiting.front(), 15);
    for (const uint8_t n : waiting) EXPECT_LE(n, 15);
    EXPECT_EQ(r.end, "blocked");
    EXPECT_EQ(r.ticks, 0u);
}

TEST_F(VirtualTime, TheSnapshotIsTakenBeforeTheViewerWindsDown) {
    const PlayResult r = play_program(*doc_, script("a"), [](Viewer& v) {
        v.pc.set_cursor(3, 4);
        v.pc.write_char_attr('A', 0x1E, 1);
        (void)v.pc.read_key();
        (void)v.pc.read_key();  // ends the run: blocked
        // Winding down: nothing of this reaches the result.
        v.pc.set_cursor(0, 0);
        // 2000 cells are the whole 80 by 25 screen, so a late snapshot would show Z everywhere.
        v.pc.write_char_attr('Z', 0x4F, 2000);
        v.image.set(field::top_line, int16_t{9});
        const FarPointer name = v.at(0x3000);
        v.image.set_byte(0x3000, 0);
        EXPECT_EQ(v.pc.create_file(name), std::nullopt);
        v.pc.resize_memory(10);
        // This exit comes after the end, so the run stays "blocked".
        v.pc.exit_program(5);
    });
    EXPECT_EQ(r.end, "blocked");
    EXPECT_EQ(r.character_at(3, 4), 'A');
    EXPECT_EQ(r.attribute_at(3, 4), 0x1E);
    EXPECT_EQ(r.character_at(0, 0), ' ');
    // Column 4 counts from 0, so four blanks come before the A.
    EXPECT_EQ(r.screen[3].substr(0, 5), "    A");
    EXPECT_EQ(r.cursor, (CursorPosition{3, 4}));
    EXPECT_EQ(r.image->get(field::top_line), 0);
    EXPECT_TRUE(r.memory_resizes.empty());
    EXPECT_EQ(r.frames.size(), 2u);
}

// The first program exits with b still unread, and the one read it made gives the one frame.
TEST_F(VirtualTime, ExitEndsTheRunWithItsCodeAndAReturnWithoutExitIsCodeZero) {
    const PlayResult exited = play_program(*doc_, script("a b"), [](Viewer& v) {
        (void)v.pc.read_key();
        v.pc.exit_program(3);
    });
    EXPECT_EQ(exited.end, "exit");
    EXPECT_EQ(exited.exit_code, 3);
    EXPECT_EQ(exited.frames.size(), 1u);
    const PlayResult returned = play_program(*doc_, script(""), [](Viewer&) {});
    EXPECT_EQ(returned.end, "exit");
    EXPECT_EQ(returned.exit_code, 0);
}

TEST_F(VirtualTime, FramesShowTheScreenAtEachKeyRead) {
    const PlayResult r = play_program(*doc_, script("a b"), [](Viewer& v) {
        // Each frame is taken at the read, before the next digit is typed, so it shows one digit
        // more than the frame before. The third read finds no key and still adds its frame.
        for (const char c : std::string("123")) {
            v.pc.write_teletype(static_cast<uint8_t>(c));
            (void)v.pc.read_key();
        }
    });
    ASSERT_EQ(r.frames.size(), 3u);
    EXPECT_EQ(r.frames[0][0].substr(0, 4), "1   ");
    EXPECT_EQ(r.frames[1][0].substr(0, 4), "12  ");
    EXPECT_EQ(r.frames[2][0].substr(0, 4), "123 ");
}

TEST_F(VirtualTime, AViewerThatNeverWindsDownIsLeftBehindWithTheSnapshotTaken) {
    // Like a document whose first page runs a command after every key: Esc never ends it.
    const PlayResult r = play_program(*doc_, script("a"), [](Viewer& v) {
        for (uint8_t n = 0;; ++n) {
            v.pc.set_cursor(0, 0);
            v.pc.write_char_attr(static_cast<uint8_t>('0' + n % 10), 0x07, 1);
            (void)v.pc.read_key();
        }
    });
    EXPECT_EQ(r.end, "blocked");
    // The read after '0' takes the key and the read after '1' ends the run, so the snapshot has
    // '1' and none of the later digits.
    EXPECT_EQ(r.character_at(0, 0), '1');
    EXPECT_EQ(r.frames.size(), 2u);
}

// The valid key before the bad one is not played either: the whole script is checked before the
// program starts, and the error names the part at fault.
TEST_F(VirtualTime, ABadScriptRunsNothing) {
    bool ran = false;
    const PlayResult r = play_program(*doc_, script("a <Bogus>"), [&](Viewer&) { ran = true; });
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(ran);
    EXPECT_NE(r.error.find("<Bogus>"), std::string::npos);
}

}  // namespace
}  // namespace selfdoc
