// Faults that fuzzing found, each kept with its input so that it stays mended.
#include <gtest/gtest.h>

#include <string>

#include "image/image_reader.h"
#include "image/pack.h"
#include "soak/checked_run.h"
#include "support/document.h"

namespace selfdoc {
namespace {

// UTF-8 for the glyphs of the line-end bytes must not put a bare CR or LF into the stored text.
TEST(FuzzFindings, GlyphsOfLineEndBytesNeverBreakTheLineTable) {
    struct Case {
        std::string input;
        std::string error;
    };
    // clang-format off
    const Case cases[] = {
        {"\xE2\x97\x99" "d\n",
         "GLYPH.TXT: line 1, column 1: U+25D9 \"\xE2\x97\x99\" stands for a line-end byte, which a line cannot hold"},
        {"\xE2\x99\xAA\n",
         "GLYPH.TXT: line 1, column 1: U+266A \"\xE2\x99\xAA\" stands for a line-end byte, which a line cannot hold"},
    };
    // clang-format on
    for (const Case& c : cases) {
        PackOptions options;
        options.name = "GLYPH.TXT";
        const PackResult packed = pack_document({reinterpret_cast<const uint8_t*>(c.input.data()), c.input.size()},
                                                options);
        EXPECT_FALSE(packed.ok());
        EXPECT_EQ(packed.error, c.error);
        EXPECT_TRUE(packed.file.empty());
    }
}

// Documents and keys that once kept the viewer running for ever or overflowed its stack; each run must end.
TEST(FuzzFindings, CommandLoopsEnd) {
    struct Case {
        std::string document;
        const char* keys;
        uint32_t key_reads;  // before the run ended, blocked for a key
    };
    const Case cases[] = {
        // X without COMSPEC takes every key at its prompt; the marker request redraws; X runs again.
        {"~/X{\n~/2\n", "", 1},
        {"~/X{\n~/2\n", "<Down> <Esc>", 3},
        // D draws line 23, whose U draws line 0, whose D draws line 23 again, each inside the other.
        {"~/D\n" + std::string(22, '\n') + "~/U\n", "", 1},
        // W drops the keys that wait, and once the script is spent a key always waits.
        {"~/W\n", "<wait 2> n n", 3},
    };
    for (const auto& c : cases) {
        const auto run = invariants::run_checked(*test::make_document(c.document), c.keys, 2000);
        EXPECT_EQ(run.end, "blocked") << c.document << " / " << c.keys;
        EXPECT_EQ(run.key_reads, c.key_reads) << c.document << " / " << c.keys;
        EXPECT_EQ(run.fault, "") << c.document << " / " << c.keys;
    }
}

}  // namespace
}  // namespace selfdoc
