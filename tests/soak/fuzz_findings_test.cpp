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
    const std::string inputs[] = {
        "\xE2\x97\x99" "d\n",  // U+25D9, the glyph of 0Ah
        "\xE2\x99\xAA\n",      // U+266A, the glyph of 0Dh
    };
    for (const auto& input : inputs) {
        PackOptions options;
        options.name = "GLYPH.TXT";
        const PackResult packed =
            pack_document({reinterpret_cast<const uint8_t*>(input.data()), input.size()}, options);
        if (!packed.ok()) {
            EXPECT_EQ(packed.error.rfind("GLYPH.TXT: ", 0), 0u) << packed.error;
            continue;
        }
        EXPECT_EQ(find_image_fault(packed.file).value_or(""), "") << input;
    }
}

// Documents and keys that once kept the viewer running for ever or overflowed its stack; each run must end.
TEST(FuzzFindings, CommandLoopsEnd) {
    struct Case {
        std::string document;
        const char* keys;
    };
    const Case cases[] = {
        // X without COMSPEC takes every key at its prompt; the marker request redraws; X runs again.
        {"~/X{\n~/2\n", ""},
        {"~/X{\n~/2\n", "<Down> <Esc>"},
        // D draws line 23, whose U draws line 0, whose D draws line 23 again, each inside the other.
        {"~/D\n" + std::string(22, '\n') + "~/U\n", ""},
        // W drops the keys that wait, and once the script is spent a key always waits.
        {"~/W\n", "<wait 2> n n"},
    };
    for (const auto& c : cases) {
        const auto run = invariants::run_checked(*test::make_document(c.document), c.keys, 2000);
        EXPECT_NE(run.end, "") << c.document << " / " << c.keys;
        EXPECT_EQ(run.fault, "") << c.document << " / " << c.keys;
    }
}

}  // namespace
}  // namespace selfdoc
