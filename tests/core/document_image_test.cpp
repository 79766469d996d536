// The segment's typed accessors and the stored field values of a new document.
#include <gtest/gtest.h>

#include "image/stored_fields.h"
#include "layout/document_image.h"
#include "support/document.h"

namespace selfdoc {
namespace {

// Checks the 64 KB image at two levels: raw bytes and words with the typed fields laid over them,
// and the values and tables that a newly made document holds. The DocumentImage tests write into a
// blank image and read back through another accessor; the StoredFields tests build a document from
// text and look at the result.
TEST(DocumentImage, WordsAreLittleEndianAndWrapInsideTheSegment) {
    DocumentImage image;
    image.set_word(0xFFFF, 0x1234);
    EXPECT_EQ(image.byte(0xFFFF), 0x34);
    EXPECT_EQ(image.byte(0x0000), 0x12);
    EXPECT_EQ(image.word(0xFFFF), 0x1234);
}

TEST(DocumentImage, SettingAFieldLeavesItsNeighboursAlone) {
    struct Case {
        const char* name;
        uint16_t address;
        int width;
    };
    // The widths are written by hand, so a field that changes its type needs its row changed as
    // well.
    const Case cases[] = {
        {"top_line", field::top_line.address, 2},
        {"column_offset", field::column_offset.address, 2},
        {"text_attribute", field::text_attribute.address, 1},
        {"direct_video", field::direct_video.address, 1},
        {"search_pattern_length", field::search_pattern_length.address, 2},
        {"tick_mask", field::tick_mask.address, 2},
    };
    for (const auto& c : cases) {
        DocumentImage image;
        // The neighbours get 0xAA and 0x55, the field all ones: a write one byte too wide on
        // either side would turn a neighbour into 0xFF.
        image.set_byte(static_cast<uint16_t>(c.address - 1), 0xAA);
        image.set_byte(static_cast<uint16_t>(c.address + c.width), 0x55);
        if (c.width == 1) image.set_byte(c.address, 0xFF);
        else image.set_word(c.address, 0xFFFF);
        EXPECT_EQ(image.byte(static_cast<uint16_t>(c.address - 1)), 0xAA) << c.name;
        EXPECT_EQ(image.byte(static_cast<uint16_t>(c.address + c.width)), 0x55) << c.name;
    }
}

TEST(DocumentImage, SignedFieldsReadAsSigned) {
    DocumentImage image;
    image.set(field::top_line, int16_t{-3});
    EXPECT_EQ(image.get(field::top_line), -3);
    // The stored form is two's complement: 0x10000 - 3 = 0xFFFD.
    EXPECT_EQ(image.word(field::top_line.address), 0xFFFD);
}

TEST(StoredFields, StatusLineHoldsTheRowAndColumnFigures) {
    auto image = test::make_document("hello\n");
    const auto status = image->bytes(field::status_line);
    // The figures take 17 bytes, so starting at 63 they end the line at byte 80.
    EXPECT_EQ(std::string(status.begin() + 63, status.end()), "Row=0000,Col=000 ");
    EXPECT_EQ(image->get(field::text_attribute), 0x1F);
    EXPECT_EQ(image->max_length(field::search_pattern), 63);
    EXPECT_EQ(image->max_length(field::file_name_field), 64);
    EXPECT_EQ(image->max_length(field::line_number_field), 4);
}

TEST(StoredFields, LineTableFollowsTheText) {
    auto image = test::make_document("ab\n\ncd\n");
    // Each "\n" is stored as CR and LF: 4 + 2 + 4 = 10 bytes. The text after the last line end
    // counts as a fourth, empty line, whose start is also where the line table begins.
    EXPECT_EQ(image->get(field::text_length), 10);
    EXPECT_EQ(image->get(field::line_count), 4);
    EXPECT_EQ(image->get(field::line_table_address), field::text_address + 10);
    EXPECT_EQ(image->line_start(0), field::text_address);
    EXPECT_EQ(image->line_start(1), field::text_address + 4);
    EXPECT_EQ(image->line_start(2), field::text_address + 6);
    EXPECT_EQ(image->line_start(3), field::text_address + 10);
}

TEST(StoredFields, TitleIsCentredWithNulPadding) {
    // An 80-column row has 45 cells left beside 35 letters: 22 go before the title and 23 after,
    // so it fills bytes 22 to 56.
    auto image = test::make_document("x\n", std::string(35, 'T'));
    const auto title = image->bytes(field::title_line);
    EXPECT_EQ(title[21], 0);
    EXPECT_EQ(title[22], 'T');
    EXPECT_EQ(title[56], 'T');
    EXPECT_EQ(title[57], 0);
}

}  // namespace
}  // namespace selfdoc
