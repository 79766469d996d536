// The 8086 engine runs small programs of our own: BIOS output, keys, the clock, DOS files and programs, direct video.
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>

#include "emulated/emulated_play.h"
#include "emulated/engine.h"
#include "emulated/test_programs.h"
#include "support/quiet_pc.h"
#include "support/scratch_dir.h"

namespace selfdoc {
namespace {

using test::image_with_program;
using test::result_word;

PlayResult play_program_named(const std::string& name, std::string keys, uint8_t mode = 3) {
    PlayOptions options;
    options.keys = std::move(keys);
    options.video_mode = mode;
    EmulatedPlay play = play_image_code(*image_with_program(name), options);
    EXPECT_EQ(play.failure, "");
    EXPECT_TRUE(play.result.ok) << play.result.error;
    return std::move(play.result);
}

std::string row_text(const PlayResult& r, int row, int column, size_t length) {
    return r.screen[row].substr(column, length);
}

TEST(Engine, BiosVideoServicesDrawOnThePcScreen) {
    for (const uint8_t mode : {3, 7}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        const PlayResult r = play_program_named("print", "", mode);
        EXPECT_EQ(r.end, "exit");
        EXPECT_EQ(result_word(*r.image, 0), 0x5000 | mode);  // AH 80 columns, AL the mode
        EXPECT_EQ(result_word(*r.image, 1), 0x050C);         // the teletype moved the cursor two on
        EXPECT_EQ(row_text(r, 5, 10, 3), "HiA");
        for (int column = 10; column < 13; ++column) EXPECT_EQ(r.attribute_at(5, column), 0x1E) << column;
        EXPECT_EQ(r.attribute_at(0, 0), 0x4F);  // the scroll's fill
        EXPECT_EQ(row_text(r, 7, 0, 4), "DOS ");
        EXPECT_NE(r.character_at(3, 0), 'Z');  // the cell written to page 1 is not on page 0
        EXPECT_EQ(r.cursor, (CursorPosition{7, 3}));
    }
}

TEST(Engine, KeyReadsTakeTheScriptsKeysAndBlockWhenItEnds) {
    struct Case {
        const char* keys;
        const char* end;
        size_t frames;
        const char* shown;
    } cases[] = {
        {"a b <Esc>", "exit", 3, "ab"},
        {"x", "blocked", 2, "x"},  // the second read finds the script done; the drained PC answers Esc
        {"", "blocked", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const PlayResult r = play_program_named("echo_keys", c.keys);
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(r.frames.size(), c.frames);
        EXPECT_EQ(row_text(r, 0, 0, 3), (std::string(c.shown) + "   ").substr(0, 3));
    }
    const PlayResult r = play_program_named("echo_keys", "a b <Esc>");
    EXPECT_EQ(result_word(*r.image, 0), 0x301E);  // scan codes of a and b
    EXPECT_EQ(r.image->byte(0x0902), 0x01);       // Esc
}

TEST(Engine, TickReadsAndKeyChecksLetVirtualTimePass) {
    const PlayResult r = play_program_named("clock", "<wait 5> x");
    EXPECT_EQ(r.end, "exit");
    EXPECT_EQ(result_word(*r.image, 0), 0);
    EXPECT_EQ(result_word(*r.image, 1), 1);
    EXPECT_NE(result_word(*r.image, 2) & 0x40, 0);  // ZF: no key waited
    EXPECT_EQ(result_word(*r.image, 3), 3);         // the empty check cost a tick
    EXPECT_EQ(result_word(*r.image, 4), 0x2D78);    // x, seen by a check once due
    EXPECT_EQ(result_word(*r.image, 5), 0x2D78);    // and then read
    EXPECT_EQ(r.ticks, 5u);
}

class EngineFiles : public test::ScratchDir {
protected:
    void SetUp() override {
        ScratchDir::SetUp();
        ASSERT_NE(getcwd(previous_, sizeof previous_), nullptr);
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }
    void TearDown() override {
        ASSERT_EQ(chdir(previous_), 0);
        ScratchDir::TearDown();
    }
    char previous_[4096] = {};
};

TEST_F(EngineFiles, DosFileServicesWriteThroughThePcAndReportFailuresInTheCarry) {
    const PlayResult r = play_program_named("write_file", "");
    EXPECT_EQ(r.end, "exit");
    EXPECT_EQ(r.exit_code, 7);
    EXPECT_EQ(contents("OUT.TXT"), "hello");
    EXPECT_EQ(result_word(*r.image, 0), 5);       // AX: the bytes written
    EXPECT_EQ(result_word(*r.image, 1), 0xFFFF);  // the open of a missing file set the carry
    ASSERT_EQ(r.written.size(), 2u);
    EXPECT_EQ(r.written[0].name, "OUT.TXT");
    EXPECT_EQ(r.written[0].bytes, 5u);
    EXPECT_EQ(r.written[0].error, "");
    EXPECT_EQ(r.written[1].name, "NOT/THERE.TXT");  // the failed open, as the PC records it
    EXPECT_NE(r.written[1].error, "");
}

TEST(Engine, ExecStartsTheProgramWithTheParameterBlocksTail) {
    PlayOptions options;
    options.environment = {"COMSPEC=/bin/sh"};
    EmulatedPlay play = play_image_code(*image_with_program("run_command"), options);
    ASSERT_EQ(play.failure, "");
    const PlayResult& r = play.result;
    EXPECT_EQ(r.end, "exit");
    EXPECT_EQ(result_word(*r.image, 1), 0);  // the carry is clear
    EXPECT_EQ(r.memory_resizes, std::vector<uint16_t>{0x0123});
    EXPECT_EQ(r.commands, std::vector<std::string>{"/C echo run"});
    EXPECT_EQ(row_text(r, 0, 0, 3), "run");  // what it printed came through the teletype
}

TEST(Engine, DirectVideoStoresAndTheStatusPortReachThePc) {
    test::QuietPc quiet(image_with_program("direct"));
    const EngineResult result = run_image_code(*quiet.image, quiet.pc);
    EXPECT_EQ(result.stop, EngineStop::exited) << result.reason;
    EXPECT_EQ(quiet.pc.video()[2], 'X');
    EXPECT_EQ(quiet.pc.video()[3], 0x2F);
    EXPECT_EQ(quiet.pc.video()[5], 0x71);             // a byte store kept its cell's character
    EXPECT_EQ(result_word(*quiet.image, 0), 0x2F58);  // read back from video memory
    const uint16_t reads = result_word(*quiet.image, 1);
    EXPECT_EQ((reads ^ reads >> 8) & 1, 1);       // the retrace bit changed between two reads
    EXPECT_FALSE(quiet.pc.interrupts_enabled());  // the last CLI reached the PC
}

TEST(Engine, StopsWithTheReasonWhenTheCodeCannotGoOn) {
    struct Case {
        const char* program;
        EngineStop stop;
        const char* reason;
    } cases[] = {
        {"runaway", EngineStop::ran_away, "ran 100000 instructions without waiting"},
        {"unanswered", EngineStop::unanswered, "INT 21h with AH=30h"},
        {"return", EngineStop::exited, ""},
        {"later_instruction", EngineStop::faulted, "opcode C1h, which the 8086 does not have at 1000h:02F6h"},
        {"prefixed_later_instruction", EngineStop::faulted, "opcode C1h, which the 8086 does not have at 1000h:02F6h"},
        {"many_prefixes", EngineStop::faulted, "more than 14 prefixes before one instruction at 1000h:02F3h"},
        {"halt", EngineStop::faulted, "halted"},
        {"divide", EngineStop::faulted, "exception 0, a divide error at 1000h:02F8h"},
        {"stack_switch_unguarded", EngineStop::faulted,
         "moved SS with interrupts enabled, where an 8088 lets an interrupt in before SP follows at 1000h:02F5h"},
        {"pop_ss_unguarded", EngineStop::faulted, "moved SS with interrupts enabled"},
        {"stack_switch", EngineStop::exited, ""},
        {"word_divide_overflow", EngineStop::faulted, "exception 0, a divide error at 1000h:02FBh"},
        {"adjust_base_zero", EngineStop::faulted, "exception 0, a divide error at 1000h:02F6h"},
        {"read_forever", EngineStop::ran_away, "read 2000 keys after the run ended"},  // the quiet PC drains at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        test::QuietPc quiet(image_with_program(c.program));
        const EngineResult result = run_image_code(*quiet.image, quiet.pc, {.instructions_between_waits = 100000});
        EXPECT_EQ(result.stop, c.stop);
        EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;
        EXPECT_EQ(quiet.pc.exited(), c.stop == EngineStop::exited);
    }
}

// Over the kind BIOS every register comes back as it went in; over the strict one, those that the
// service does not promise to keep come back as junk: AX after setting the cursor, AX and BP after a scroll.
TEST(Engine, AStrictBiosKeepsOnlyWhatEachServicePromises) {
    struct Case {
        BiosRegisters bios;
        bool ax_kept, bp_kept_by_scroll;
    } cases[] = {{BiosRegisters::kept, true, true}, {BiosRegisters::junked, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bios == BiosRegisters::kept ? "kept" : "junked");
        test::QuietPc quiet(image_with_program("registers"));
        const EngineResult result = run_image_code(*quiet.image, quiet.pc, {.bios = c.bios});
        ASSERT_EQ(result.stop, EngineStop::exited) << result.reason;
        const DocumentImage& image = *quiet.image;
        EXPECT_EQ(result_word(image, 0) == 0x0255, c.ax_kept);
        const uint16_t kept[] = {0x0007, 0x1111, 0x0305, 0x2222, 0x3333, 0x4444};  // BX, CX, DX, SI, DI, BP
        for (int i = 0; i < 6; ++i) EXPECT_EQ(result_word(image, i + 1), kept[i]) << i;
        EXPECT_EQ(result_word(image, 7) == 0x0601, c.ax_kept);
        EXPECT_EQ(result_word(image, 8) == 0x4444, c.bp_kept_by_scroll);
    }
}

// Waits count only while the run lasts: once it has ended, code that polls the clock for ever is
// stopped by the bound, and code that reads keys for ever is left behind by the player.
TEST(EmulatedPlay, NeverHangsOnCodeThatDoesNotWindDown) {
    struct Case {
        const char* program;
        const char* end;
        bool ran_away;
    } cases[] = {
        {"poll_forever", "ticks", true},
        {"read_forever", "blocked", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        PlayOptions options;
        options.keys = "a";
        options.max_ticks = 50;
        const EmulatedPlay play = play_image_code(*image_with_program(c.program), options,
                                                  {.instructions_between_waits = 100000});
        EXPECT_EQ(play.result.end, c.end);
        EXPECT_EQ(play.failure.find("without waiting") != std::string::npos, c.ran_away) << play.failure;
    }
}

// Whatever the code areas hold, the run ends: random bytes as code, after a stub that jumps to them,
// with a few keys and a short tick limit. Each run ends with the program's exit or a reason.
TEST(EmulatedPlay, AnyCodeEndsTheRun) {
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        std::mt19937 random(seed);
        auto image = image_with_program("return");
        for (uint16_t at = field::viewer_code.address + 7; at < field::viewer_code.end(); ++at)
            image->set_byte(at, static_cast<uint8_t>(random()));
        PlayOptions options;
        options.keys = "a <wait 5> b <Esc>";
        options.max_ticks = 100;
        const EmulatedPlay play = play_image_code(*image, options, {.instructions_between_waits = 200000});
        EXPECT_TRUE(play.result.ok) << "seed " << seed;
    }
}

TEST(EmulatedPlay, RunsOnlyAnImageTaggedWithOurViewerAndAVersion) {
    struct Case {
        std::string tag;
        bool runs;
    } cases[] = {
        {std::string("SDVIEW\x01", 7), true},
        {std::string("SDVIEW\x02", 7), true},
        {std::string("SDVIEX\x01", 7), false},
        {std::string("sdview\x01", 7), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        auto image = test::make_document("Text\n");
        for (size_t i = 0; i < c.tag.size(); ++i)
            image->set_byte(static_cast<uint16_t>(field::viewer_code.address + i), static_cast<uint8_t>(c.tag[i]));
        const std::string refusal = emulated_refusal(*image);
        EXPECT_EQ(refusal.empty(), c.runs);
        const EmulatedPlay play = play_image_code(*image, {});
        EXPECT_EQ(play.result.ok, c.runs);  // the code ran (whatever it then did), or nothing ran
        if (!c.runs) {
            EXPECT_EQ(play.failure, refusal);
        }
    }
}

}  // namespace
}  // namespace selfdoc
