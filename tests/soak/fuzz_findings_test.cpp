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

// Documents whose commands once kept the viewer drawing for ever; each run must come to an end.
TEST(FuzzFindings, CommandLoopsEnd) {
    const char* documents[] = {
        "~/X{\n~/2\n",  // X with COMSPEC unset swallows the key, the marker request redraws, X runs again
    };
    for (const char* text : documents) {
        for (const char* keys : {"", "<Esc>", "<Down> <Esc>"}) {
            const auto run = invariants::run_checked(*test::make_document(text), keys, 2000);
            EXPECT_NE(run.end, "") << text << " / " << keys;
            EXPECT_EQ(run.fault, "") << text << " / " << keys;
        }
    }
}

}  // namespace
}  // namespace selfdoc
