// The bars and their figures drawn directly on a virtual PC: views no key can reach, and where the
// output position rests after each bar.
#include <gtest/gtest.h>

#include <string>

#include "platform/virtual_pc.h"
#include "screen/screen.h"
#include "support/document.h"
#include "support/quiet_pc.h"

namespace selfdoc {
namespace {

struct Bench : test::QuietPc {
    explicit Bench(int lines) : QuietPc(test::numbered_document(lines)) {}
};

TEST(StatusNumbers, ShowTheViewModuloTheirWidth) {
    struct Case {
        int16_t top_line;
        int16_t column_offset;
        const char* figures;
    };
    // clang-format off
    const Case cases[] = {
        {0, 0, "Row=0001,Col=001"},       {9998, 998, "Row=9999,Col=999"},
        {9999, 999, "Row=0000,Col=000"},  {0, 1000, "Row=0001,Col=001"},
        {0, 1020, "Row=0001,Col=021"},    {32767, 0, "Row=2768,Col=001"},
        {-2, -2, "Row=5535,Col=535"},     // unsigned 16-bit: FFFFh + 0
    };
    // clang-format on
    for (const auto& c : cases) {
        Bench bench(10);
        bench.image->set(field::top_line, c.top_line);
        bench.image->set(field::column_offset, c.column_offset);
        update_status_numbers(bench.viewer);
        const auto status = bench.image->bytes(field::status_line);
        EXPECT_EQ(std::string(status.begin() + 63, status.begin() + 79), c.figures);
        EXPECT_EQ(bench.pc.video()[(24 * 80 + 67) * 2], status[67]);
    }
}

TEST(Bars, LeaveTheOutputPositionBehindTheirLastCell) {
    Bench bench(10);
    bench.image->set(field::direct_video, uint8_t{1});
    bench.image->set(field::video_segment, VirtualPc::colour_video_segment);  // as start-up sets it in mode 3
    bench.image->bytes(field::title_line)[5] = 0;
    bench.image->bytes(field::title_line)[6] = 'Q';
    draw_title_bar(bench.viewer);
    EXPECT_EQ(bench.image->get(field::cell_offset), 160);  // row 0, column 80: the first cell of row 1
    EXPECT_EQ(bench.pc.video()[5 * 2], 0);                 // a zero byte is written as it is
    EXPECT_EQ(bench.pc.video()[6 * 2 + 1], bar_attribute);
    EXPECT_EQ(bench.pc.video()[160], ' ');   // nothing written at the end position:
    EXPECT_EQ(bench.pc.video()[161], 0x07);  // the cell is still blank in 07h
    EXPECT_TRUE(bench.pc.interrupts_enabled());

    draw_status_bar(bench.viewer);
    EXPECT_EQ(bench.image->get(field::cell_offset), (24 * 80 + 79) * 2);
    EXPECT_EQ(bench.pc.cursor(), (CursorPosition{23, 0}));  // parked through the BIOS

    bench.image->set(field::direct_video, uint8_t{0});
    draw_title_bar(bench.viewer);
    EXPECT_EQ(bench.pc.cursor(), (CursorPosition{0, 80}));
    draw_status_bar(bench.viewer);
    EXPECT_EQ(bench.pc.cursor(), (CursorPosition{24, 79}));
}

}  // namespace
}  // namespace selfdoc
