// The 16-bit viewer in the image's code areas: what it occupies, what it leaves alone, how it is told apart.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "image/dos_viewer.h"
#include "image/image_info.h"
#include "image/image_reader.h"
#include "support/image_fixtures.h"

namespace selfdoc {
namespace {

bool inside_an_area(uint32_t address) {
    for (const CodeArea& area : dos_viewer_areas())
        if (address >= area.start && address < area.end) return true;
    return false;
}

// The table of the areas, as docs/viewers.md gives it; every area holds what the viewer puts in it.
TEST(DosViewer, EveryAreaHoldsItsPartOfTheViewer) {
    std::printf("%-14s %6s %6s %6s %6s\n", "area", "start", "end", "size", "used");
    unsigned used = 0;
    for (const CodeArea& area : dos_viewer_areas()) {
        std::printf("%-14s %05Xh %05Xh %6u %6u\n", std::string(area.name).c_str(), area.start, area.end, area.size(),
                    area.used);
        EXPECT_GT(area.used, 0u) << area.name << " at " << area.start;
        EXPECT_LE(area.used, area.size()) << area.name << " at " << area.start;
        used += area.used;
    }
    std::printf("in all: %u bytes\n", used);
}

// The table of the code areas in docs/viewers.md: each row's first and last load address, size and
// bytes used, and the sums its line "USED of SIZE bytes in all" gives.
struct AreaTable {
    std::vector<std::array<unsigned, 4>> rows;
    std::optional<std::array<unsigned, 2>> total;
};

unsigned figure(std::string text) {
    std::erase(text, ',');  // 1,660
    return static_cast<unsigned>(std::stoul(text));
}

// A row: "| 0100h–010Dh, the entry stub | 14 | 12 |", its last two cells the size and the bytes used.
std::optional<std::array<unsigned, 4>> area_row(const std::string& line) {
    unsigned start = 0, last = 0;
    if (std::sscanf(line.c_str(), "| %xh–%xh", &start, &last) != 2) return std::nullopt;
    const size_t used_cell = line.rfind(" | ");
    const size_t size_cell = line.rfind(" | ", used_cell - 1);
    if (size_cell == std::string::npos) return std::nullopt;
    return std::array{start, last, figure(line.substr(size_cell + 3, used_cell - size_cell - 3)),
                      figure(line.substr(used_cell + 3))};
}

AreaTable area_table(std::istream& in) {
    AreaTable table;
    for (std::string line; std::getline(in, line);) {
        if (const auto row = area_row(line)) table.rows.push_back(*row);
        char used[16], size[16];
        if (std::sscanf(line.c_str(), "%15[0-9,] of %15[0-9,] bytes in all", used, size) == 2)
            table.total = std::array{figure(used), figure(size)};
    }
    return table;
}

// The developers' table of the areas gives what the assembled viewer occupies, area by area and in all.
TEST(DosViewer, TheTableOfTheAreasMatchesTheAssembledViewer) {
    std::ifstream doc(std::string(SELFDOC_SOURCE_DIR) + "/docs/viewers.md");
    ASSERT_TRUE(doc) << "docs/viewers.md";
    const AreaTable table = area_table(doc);
    const auto areas = dos_viewer_areas();
    ASSERT_EQ(table.rows.size(), areas.size());
    std::array<unsigned, 2> total{};
    for (size_t i = 0; i < areas.size(); ++i) {
        const CodeArea& area = areas[i];
        const std::array<unsigned, 4> row{area.start, area.end - 1u, area.size(), area.used};
        EXPECT_EQ(table.rows[i], row) << "row " << i + 1 << ": first and last address, size, bytes used";
        total[0] += area.used;
        total[1] += area.size();
    }
    ASSERT_TRUE(table.total) << "the line \"USED of SIZE bytes in all\"";
    EXPECT_EQ(*table.total, total);
}

// The work bytes and every field of the layout stay outside the areas.
TEST(DosViewer, AreasLeaveTheFieldsAndTheWorkBytesAlone) {
    // clang-format off
    const uint16_t outside[] = {field::direct_video.address,   field::auto_scroll_direction.address,
                                field::tick_mask.address,      static_cast<uint16_t>(field::tick_mask.address + 1),
                                field::repeat_guard.address,   field::abandoned_drawings.address,
                                static_cast<uint16_t>(field::abandoned_drawings.address + 1),
                                field::insert_mode.address,    field::reserved_before_write_prompt.address,
                                static_cast<uint16_t>(field::exec_parameter_block.end() - 1), field::text_address};
    // clang-format on
    for (const uint16_t address : outside) EXPECT_FALSE(inside_an_area(address)) << std::hex << address;
}

// Laid into a segment full of a canary byte, the viewer changes bytes inside the areas only.
TEST(DosViewer, LayingTheViewerWritesOnlyItsAreas) {
    auto image = std::make_unique<DocumentImage>();
    std::ranges::fill(image->all(), uint8_t{0xA5});
    lay_dos_viewer(*image);
    for (uint32_t a = 0; a < DocumentImage::size; ++a) {
        if (inside_an_area(a)) continue;
        ASSERT_EQ(image->byte(static_cast<uint16_t>(a)), 0xA5) << std::hex << a;
    }
    EXPECT_EQ(dos_viewer_version(*image), std::optional<uint8_t>{1});
}

// Each of the 16 slots names a routine inside a code area that the viewer uses.
TEST(DosViewer, ActionTableNamesRoutinesInsideTheViewer) {
    auto image = std::make_unique<DocumentImage>();
    lay_dos_viewer(*image);
    for (uint16_t slot = 0; slot < 16; ++slot) {
        const uint16_t routine = image->word(static_cast<uint16_t>(field::action_table.address + 2 * slot));
        bool used = false;
        for (const CodeArea& area : dos_viewer_areas())
            used |= area.name != "action_table" && routine >= area.start && routine < area.start + area.used;
        EXPECT_TRUE(used) << "slot " << slot << " at " << std::hex << routine;
    }
}

// The last figure of each row of the areas table, in order.
std::vector<std::string> last_figures(const std::string& table) {
    std::vector<std::string> figures;
    std::istringstream rows(table);
    std::string row;
    std::getline(rows, row);  // the heading
    while (std::getline(rows, row)) figures.push_back(row.substr(row.find_last_of(' ') + 1));
    return figures;
}

// The areas table gives the viewer's use of each area for our viewer, and none for other code.
TEST(DosViewer, AreasTableGivesTheUseOnlyForOurViewer) {
    auto file = test::pack_text("x\n").file;
    const auto ours = last_figures(describe_code_areas(file));
    ASSERT_EQ(ours.size(), dos_viewer_areas().size());
    for (size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(ours[i], std::to_string(dos_viewer_areas()[i].used)) << i;
    file[field::viewer_code.address - 0x100 + 0x40] = 0x90;  // code from elsewhere
    for (const std::string& figure : last_figures(describe_code_areas(file))) EXPECT_EQ(figure, "-");
}

TEST(DosViewer, InfoTellsWhichCodeTheImageCarries) {
    struct Case {
        const char* name;
        void (*change)(std::vector<uint8_t>&);
        const char* line;
    };
    constexpr size_t tag_offset = field::viewer_code.address - 0x100 + 0x40;
    // clang-format off
    const Case cases[] = {
        {"packed", [](std::vector<uint8_t>&) {}, "code: selfdoc DOS viewer, version 1\n"},
        {"version 2", [](std::vector<uint8_t>& f) { f[tag_offset + 6] = 2; }, "code: selfdoc DOS viewer, version 2\n"},
        {"foreign code", [](std::vector<uint8_t>& f) { f[tag_offset] = 0x90; }, "code: other (not the selfdoc DOS viewer)\n"},
        {"no code",
         [](std::vector<uint8_t>& f) {
             for (const CodeArea& area : dos_viewer_areas())
                 std::fill(f.begin() + area.start - 0x100 + 0x40, f.begin() + area.end - 0x100 + 0x40, uint8_t{0});
         },
         "code: none\n"},
    };
    // clang-format on
    for (const Case& c : cases) {
        auto file = test::pack_text("x\n").file;
        c.change(file);
        const ImageInfo info = describe_image_file(file, "A.EXE");
        EXPECT_NE(info.report.find(c.line), std::string::npos) << c.name << "\n" << info.report;
        EXPECT_FALSE(info.fault) << c.name;  // the code areas are never a reason to refuse an image
    }
}

}  // namespace
}  // namespace selfdoc
