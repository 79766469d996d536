// The cycle model: data-sheet clocks by form and 4 a data byte, instruction lengths, and what a run counts.
#include "emulated/cycle_model.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "emulated/engine.h"
#include "emulated/test_programs.h"
#include "support/quiet_pc.h"

namespace selfdoc::emulated {
namespace {

struct CostCase {
    const char* name;
    std::vector<uint8_t> bytes;
    bool jumped;
    uint16_t repeats;
    uint8_t shift_count;
    unsigned length;
    uint64_t clocks;  // data-sheet clocks + 4 x data bytes
};

// clang-format off
const CostCase cost_cases[] = {
    {"mov ax, bx", {0x89, 0xD8}, false, 0, 0, 2, 2},
    {"mov ax, [1234h]", {0xA1, 0x34, 0x12}, false, 0, 0, 3, 10 + 4 * 2},
    {"mov ax, [bx+si+4]", {0x8B, 0x40, 0x04}, false, 0, 0, 3, 8 + 11 + 4 * 2},
    {"add [bx], al", {0x00, 0x07}, false, 0, 0, 2, 16 + 5 + 4 * 2},
    {"cmp byte [bx], 0", {0x80, 0x3F, 0x00}, false, 0, 0, 3, 10 + 5 + 4 * 1},
    {"cmp word [1234h], 5 (83h)", {0x83, 0x3E, 0x34, 0x12, 0x05}, false, 0, 0, 5, 10 + 6 + 4 * 2},
    {"es: mov [di], ax", {0x26, 0x89, 0x05}, false, 0, 0, 3, 2 + 9 + 5 + 4 * 2},
    {"inc word [bp+2]", {0xFF, 0x46, 0x02}, false, 0, 0, 3, 15 + 9 + 4 * 4},
    {"lea si, [di+1]", {0x8D, 0x75, 0x01}, false, 0, 0, 3, 2 + 9},
    {"test byte [bx], 1", {0xF6, 0x07, 0x01}, false, 0, 0, 3, 11 + 5 + 4 * 1},
    {"mul bl", {0xF6, 0xE3}, false, 0, 0, 2, 74},
    {"div word [bx]", {0xF7, 0x37}, false, 0, 0, 2, 159 + 5 + 4 * 2},
    {"shl ax, cl by 3", {0xD3, 0xE0}, false, 0, 3, 2, 8 + 4 * 3},
    {"jz not taken", {0x74, 0x05}, false, 0, 0, 2, 4},
    {"jz taken", {0x74, 0x05}, true, 0, 0, 2, 16},
    {"loop taken", {0xE2, 0xFE}, true, 0, 0, 2, 17},
    {"loopne not taken", {0xE0, 0xFE}, false, 0, 0, 2, 5},
    {"jcxz taken", {0xE3, 0x02}, true, 0, 0, 2, 18},
    {"rep stosb 5 times", {0xF3, 0xAA}, false, 5, 0, 2, 9 + 5 * (10 + 4)},
    {"repne scasb 3 times", {0xF2, 0xAE}, false, 3, 0, 2, 9 + 3 * (15 + 4)},
    {"rep movsw twice", {0xF3, 0xA5}, false, 2, 0, 2, 9 + 2 * (17 + 4 * 4)},
    {"lodsb", {0xAC}, false, 0, 0, 1, 12 + 4 * 1},
    {"stosw", {0xAB}, false, 0, 0, 1, 11 + 4 * 2},
    {"in al, dx", {0xEC}, false, 0, 0, 1, 8 + 4 * 1},
    {"push ax", {0x50}, false, 0, 0, 1, 11 + 4 * 2},
    {"call near", {0xE8, 0x00, 0x10}, false, 0, 0, 3, 19 + 4 * 2},
    {"call word [bx+2]", {0xFF, 0x57, 0x02}, false, 0, 0, 3, 21 + 9 + 4 * 4},
    {"ret", {0xC3}, false, 0, 0, 1, 8 + 4 * 2},
    {"jmp short", {0xEB, 0x10}, false, 0, 0, 2, 15},
    {"int 10h", {0xCD, 0x10}, false, 0, 0, 2, 51 + 4 * 10},
    {"cli", {0xFA}, false, 0, 0, 1, 2},
    {"mov word [bx+di+1234h], 5678h", {0xC7, 0x81, 0x34, 0x12, 0x78, 0x56}, false, 0, 0, 6, 10 + 12 + 4 * 2},
};
// clang-format on

class InstructionCosts : public ::testing::TestWithParam<CostCase> {};

TEST_P(InstructionCosts, AreTheDataSheetClocksAndFourADataByte) {
    const CostCase& c = GetParam();
    std::array<uint8_t, longest_instruction> code{};
    std::copy(c.bytes.begin(), c.bytes.end(), code.begin());
    const InstructionCost cost = instruction_cost(code);
    EXPECT_EQ(cost.length, c.length);
    EXPECT_EQ(clocks_run(cost, c.jumped, c.repeats, c.shift_count), c.clocks);
}

INSTANTIATE_TEST_SUITE_P(Forms, InstructionCosts, ::testing::ValuesIn(cost_cases), [](const auto& info) {
    std::string name;
    for (const char ch : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

// A run counts each instruction once it has run, with the jumps it took and the repeats it made, and
// each service it called; the counts at each key read are those up to it.
TEST(CodeCounts, ARunCountsItsInstructionsClocksAndServices) {
    test::QuietPc quiet(test::image_with_program("counted"));
    const EngineResult result = run_image_code(*quiet.image, quiet.pc);
    ASSERT_EQ(result.stop, EngineStop::exited) << result.reason;
    const uint64_t clocks = 15                          // the frame's JMP near
                            + 2 * 4                     // MOV CX and MOV DI with a word
                            + (9 + 5 * (10 + 4))        // REP STOSB, 5 times
                            + 4                         // MOV CX, 3
                            + 2 * 17 + 5                // LOOP: taken twice, then not
                            + 2 * (4 + (51 + 4 * 10));  // MOV AH and INT, twice
    EXPECT_EQ(result.counts.instructions, 12u);
    EXPECT_EQ(result.counts.clocks, clocks);
    EXPECT_EQ(result.counts.services, (std::map<uint16_t, uint64_t>{{0x1600, 1}, {0x214C, 1}}));
    ASSERT_EQ(result.at_key_reads.size(), 1u);
    EXPECT_EQ(result.at_key_reads[0].instructions, 10u);
    EXPECT_EQ(result.at_key_reads[0].services, (std::map<uint16_t, uint64_t>{{0x1600, 1}}));
}

// The estimate adds the stated cost of each call and of each cell a call fills or moves.
TEST(CodeCounts, TheEstimateAddsTheServicesStatedCost) {
    CodeCounts counts;
    counts.clocks = 4'772'727;
    counts.services = {{0x1002, 3}, {0x1009, 2}};
    counts.service_cells = 40;
    EXPECT_EQ(counts.estimated_clocks(), 4'772'727 + 5 * service_call_clocks + 40 * service_cell_clocks);
    CodeCounts before;
    before.services = {{0x1002, 3}};
    EXPECT_EQ((counts - before).services, (std::map<uint16_t, uint64_t>{{0x1009, 2}}));
}

}  // namespace
}  // namespace selfdoc::emulated
