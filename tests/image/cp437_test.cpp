// The CP437 glyph table, its reverse lookup and UTF-8 encoding.
#include <gtest/gtest.h>

#include <set>

#include "text/cp437.h"

namespace selfdoc {
namespace {

// Control bytes have pictures here, as in PC video memory, and not their control meaning: 0Dh is a
// note. 00h and 20h both give a plain space, while FFh gives a no-break space.
TEST(Cp437, BytesShowAsThePcGlyphs) {
    struct Case {
        uint8_t byte;
        char32_t glyph;
    };
    // clang-format off
    const Case cases[] = {
        {0x00, U' '}, {0x01, U'☺'}, {0x02, U'☻'}, {0x07, U'•'}, {0x09, U'○'}, {0x0A, U'◙'}, {0x0D, U'♪'},
        {0x13, U'‼'}, {0x14, U'¶'}, {0x15, U'§'}, {0x18, U'↑'}, {0x1A, U'→'}, {0x1B, U'←'}, {0x1C, U'∟'},
        {0x1F, U'▼'}, {0x20, U' '}, {0x41, U'A'}, {0x7E, U'~'}, {0x7F, U'⌂'}, {0x80, U'Ç'}, {0x9E, U'₧'},
        {0xA9, U'⌐'}, {0xB0, U'░'}, {0xB3, U'│'}, {0xC4, U'─'}, {0xC9, U'╔'}, {0xCE, U'╬'}, {0xDB, U'█'},
        {0xE0, U'α'}, {0xE1, U'ß'}, {0xE6, U'µ'}, {0xF9, U'∙'}, {0xFA, U'·'}, {0xFC, U'ⁿ'}, {0xFE, U'■'},
        {0xFF, U'\u00A0'},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(cp437_glyph(c.byte), c.glyph) << std::hex << int(c.byte);
}

TEST(Cp437, EveryGlyphButNulsBlankLeadsBackToItsByte) {
    std::set<char32_t> seen;
    // Starts at 1 because NUL shares its blank with 20h. The counter is an int, since a uint8_t
    // would wrap from 255 to 0 and never end the loop.
    for (int b = 1; b < 256; ++b) {
        const char32_t glyph = cp437_glyph(static_cast<uint8_t>(b));
        // The insert fails on a glyph already seen, which would leave the reverse lookup two bytes
        // to choose from.
        EXPECT_TRUE(seen.insert(glyph).second) << "glyph of " << b << " shown twice";
        EXPECT_EQ(cp437_from_unicode(glyph), b);
    }
}

// A control character leads to the byte of its own value, although that byte shows as another
// glyph: both U+000D and the note give 0Dh. Characters outside the set give no byte and no
// substitute.
TEST(Cp437, ReverseLookupOfAsciiAndOfMissingCharacters) {
    EXPECT_EQ(cp437_from_unicode(U'\0'), 0x00);
    EXPECT_EQ(cp437_from_unicode(U'\r'), 0x0D);
    EXPECT_EQ(cp437_from_unicode(U'\x7F'), 0x7F);
    EXPECT_EQ(cp437_from_unicode(U'é'), 0x82);
    for (char32_t missing : {U'€', U'Ā', U'ø', U'\uFFFD', U'\U0001F600'})
        EXPECT_EQ(cp437_from_unicode(missing), std::nullopt) << std::hex << unsigned(missing);
}

// Covers one to four bytes. A surrogate and a value past U+10FFFF are not encodable and give the
// three bytes of U+FFFD.
TEST(Cp437, AppendsUtf8OfEveryLength) {
    struct Case {
        char32_t code_point;
        std::string utf8;
    };
    // clang-format off
    const Case cases[] = {
        {U'A', "A"}, {U'\0', std::string(1, '\0')}, {U'é', "\xC3\xA9"}, {U'─', "\xE2\x94\x80"},
        {U'\U0001F600', "\xF0\x9F\x98\x80"}, {0xD800, "\xEF\xBF\xBD"}, {0x110000, "\xEF\xBF\xBD"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Starts with a character in place to show that the call adds to the string and keeps what
        // it held.
        std::string out = "x";
        append_utf8(out, c.code_point);
        EXPECT_EQ(out, "x" + c.utf8) << std::hex << unsigned(c.code_point);
    }
}

}  // namespace
}  // namespace selfdoc
