// selfdoc shot: the pictures decoded again and held against the font, the player's screen and its time.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "cli/sample_document.h"
#include "front/headless/player.h"
#include "support/document.h"
#include "support/scratch_dir.h"

namespace selfdoc {
namespace {

// The font as the repository keeps it: 256 lines of 32 hex digits.
std::vector<uint8_t> font_rows() {
    std::ifstream in(SELFDOC_SOURCE_DIR "/web/font/cp437-8x16.hex");
    std::vector<uint8_t> rows;
    std::string line;
    while (std::getline(in, line))
        for (size_t i = 0; i + 1 < line.size(); i += 2)
            rows.push_back(static_cast<uint8_t>(std::stoi(line.substr(i, 2), nullptr, 16)));
    return rows;
}

struct Decoded {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // three bytes a pixel
};

Decoded read_png(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Decoded out;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
    image.format = PNG_FORMAT_RGB;
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) return {};
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    return out;
}

// clang-format off
constexpr uint8_t palette[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA}, {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA}, {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};
// clang-format on

class Shot : public test::ScratchDir {
protected:
    int shot(const std::string& arguments) {
        const std::string command = "cd '" + dir_.string() + "' && '" SELFDOC_BINARY "' shot " + arguments +
                                    " 2>/dev/null";
        return std::system(command.c_str());
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
};

// Every cell of the tour's first page: its glyph in its foreground, the rest in its background.
TEST_F(Shot, EachCellIsItsGlyphInItsColours) {
    ASSERT_EQ(shot("-o tour.png"), 0);
    const Decoded picture = read_png(path("tour.png"));
    ASSERT_EQ(picture.width, 640);
    ASSERT_EQ(picture.height, 400);
    const PlayResult screen = play(*sample_document().image, {});
    const std::vector<uint8_t> font = font_rows();
    ASSERT_EQ(font.size(), 4096u);
    int wrong = 0;
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 80; ++column) {
            const uint8_t c = screen.character_at(row, column), a = screen.attribute_at(row, column);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 8; ++x) {
                    const bool set = font[c * 16 + y] & (0x80 >> x);
                    const uint8_t* want = palette[set ? a & 15 : a >> 4 & 7];
                    const uint8_t* got = &picture.rgb[((row * 16 + y) * 640 + column * 8 + x) * 3];
                    wrong += got[0] != want[0] || got[1] != want[1] || got[2] != want[2];
                }
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(Shot, TwoRunsGiveTheSameBytes) {
    const char* kinds[] = {"png", "svg", "html"};
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        const std::string a = std::string("a.") + kind, b = std::string("b.") + kind;
        ASSERT_EQ(shot("--keys '<PgDn> <Right>' --cell 9x16 -o " + a), 0);
        ASSERT_EQ(shot("--keys '<PgDn> <Right>' --cell 9x16 -o " + b), 0);
        EXPECT_FALSE(contents(a).empty());
        EXPECT_EQ(contents(a), contents(b));
    }
}

// The ninth column repeats the eighth only for the line-drawing characters C0h to DFh.
TEST_F(Shot, TheNinthColumnCarriesOnlyLineDrawing) {
    std::ofstream(path("lines.txt")) << "\xC4\xC4\xB3\n";  // CP437 bytes: two horizontal lines, a vertical one
    ASSERT_EQ(shot("lines.txt --cell 9x16 -o lines.png"), 0);
    const Decoded picture = read_png(path("lines.png"));
    ASSERT_EQ(picture.width, 720);
    const auto pixel = [&](int x, int y) { return picture.rgb[(y * 720 + x) * 3]; };
    // Row 1 is white on blue: red 0xFF where a glyph sets a pixel, 0x00 in the background. At the glyphs'
    // eighth pixel row the horizontal line fills its cell and the vertical line sets its fourth column.
    const int y = 16 + 7;
    EXPECT_EQ(pixel(8, y), 0xFF);       // the ninth column of the first horizontal line carries it on
    EXPECT_EQ(pixel(9 + 8, y), 0xFF);   // and of the second
    EXPECT_EQ(pixel(18 + 3, y), 0xFF);  // the vertical line
    EXPECT_EQ(pixel(18 + 8, y), 0x00);  // B3h lies outside C0h to DFh: its ninth column is background
}

// A page that scrolls by itself: one frame a step, each for the step's period of 8 ticks.
TEST_F(Shot, FramesFollowTheStepsOfAScrollingPage) {
    std::string text = "~/S scrolling\n";
    for (int k = 1; k < 60; ++k) text += "Line " + std::to_string(k) + "\n";
    std::ofstream(path("scroll.txt")) << text;
    ASSERT_EQ(shot("scroll.txt --keys '<wait 400>' --frames -o scroll.gif"), 0);
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path("scroll.gif").c_str(), &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    const int steps = 60 - 23;  // to the last full page
    EXPECT_EQ(gif->ImageCount, 1 + steps);
    for (int i = 1; i + 1 < gif->ImageCount; ++i) {
        GraphicsControlBlock control{};
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK);
        EXPECT_TRUE(control.DelayTime == 43 || control.DelayTime == 44) << "frame " << i << ": " << control.DelayTime;
    }
    DGifCloseFile(gif, &error);
}

// The README's picture of the tour is the one shot makes now.
TEST_F(Shot, TheReadmePictureIsTheToursFirstPageAsShotDrawsIt) {
    ASSERT_EQ(shot("-o tour.png"), 0);
    EXPECT_EQ(contents("tour.png"), test::file_contents(SELFDOC_SOURCE_DIR "/docs/tour.png"))
        << "run: selfdoc shot -o docs/tour.png";
}

TEST_F(Shot, UsageErrors) {
    EXPECT_EQ(WEXITSTATUS(shot("-o out.bmp")), 1);
    EXPECT_EQ(WEXITSTATUS(shot("-o out.gif")), 1);  // a GIF is made of --frames
    EXPECT_EQ(WEXITSTATUS(shot("--frames -o out.png")), 1);
    EXPECT_EQ(WEXITSTATUS(shot("--cell 10x16 -o a.png")), 1);
    EXPECT_EQ(WEXITSTATUS(shot("missing.txt -o a.png")), 2);
}

}  // namespace
}  // namespace selfdoc
