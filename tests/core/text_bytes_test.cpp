// The tests the viewer makes on text bytes: line ends, case folding, digits, hexadecimal values, the text's end.
#include <gtest/gtest.h>

#include "base/text_bytes.h"
#include "support/document.h"

namespace selfdoc {
namespace {

// Checks the small tests on single bytes against a table of expected answers, then where a
// document's text ends. The table holds the edges of the digit and letter ranges with characters
// just outside them, and bytes above 0x7F, which must come through folding unchanged.
struct ByteCase {
    uint8_t byte;
    bool ends_line;
    uint8_t folded;
    bool digit;
    int hex;
};

// clang-format off
const ByteCase byte_cases[] = {
    {0x0D, true, 0x0D, false, -1},   {0x0A, true, 0x0A, false, -1},  {0x00, false, 0x00, false, -1},
    {'0', false, '0', true, 0},      {'9', false, '9', true, 9},     {'/', false, '/', false, -1},
    {':', false, ':', false, -1},    {'a', false, 'A', false, 10},   {'f', false, 'F', false, 15},
    {'g', false, 'G', false, -1},    {'z', false, 'Z', false, -1},   {'A', false, 'A', false, 10},
    {'F', false, 'F', false, 15},    {'G', false, 'G', false, -1},   {'`', false, '`', false, -1},
    {'{', false, '{', false, -1},    {'@', false, '@', false, -1},   {0x84, false, 0x84, false, -1},
    {0xE1, false, 0xE1, false, -1},  {0xB0, false, 0xB0, false, -1}, {0xFF, false, 0xFF, false, -1},
};
// clang-format on

TEST(TextBytes, LineEndsFoldingDigitsAndHexValues) {
    for (const ByteCase& c : byte_cases) {
        // The int prints the byte as a number; streamed as uint8_t it would appear as a character.
        SCOPED_TRACE(testing::Message() << "byte " << int{c.byte});
        EXPECT_EQ(ends_line(c.byte), c.ends_line);
        EXPECT_EQ(fold(c.byte), c.folded);
        EXPECT_EQ(is_digit(c.byte), c.digit);
        EXPECT_EQ(hex_value(c.byte), c.hex);
    }
}

TEST(TextBytes, TheTextEndsWhereItsLineTableBegins) {
    const auto document = test::make_document("ab\ncd\n");
    // Four letters and two line ends make 8 bytes, so a line end takes two.
    EXPECT_EQ(text_end(*document), field::text_address + 8);
    // Changing the field alone moves the end, so text_end follows the field and does not scan the
    // text.
    document->set(field::line_table_address, uint16_t{0x2000});
    EXPECT_EQ(text_end(*document), 0x2000);
}

}  // namespace
}  // namespace selfdoc
