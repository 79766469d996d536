// The markup read outside the viewer as the renderer reads it: the text written without its markup is
// the row the viewer draws, code for code, and the slips are the places a plain text shows itself.
#include <gtest/gtest.h>

#include <string>

#include "front/headless/player.h"
#include "host/document_text.h"
#include "render/markup_reading.h"
#include "support/document.h"

namespace selfdoc {
namespace {

std::string without_trailing_blanks(std::string row) { return row.erase(row.find_last_not_of(' ') + 1); }

// Each line alone as a document: what its row shows is what document_text writes for it.
TEST(MarkupReading, TheTextWithoutItsMarkupIsWhatTheRowShows) {
    // clang-format off
    const std::string lines[] = {
        "~1Fa ~#1b ~~ c ~{d ~G1 e ~5x f ~4eg",
        "~/H{title ~/. ~1F}after the title",
        "~/Hxthe byte after H is taken",
        "~/F{key help}~/R~/P~/N~/S~/B~/O~/Nshown again",
        "~/q unknown ~/. dot ~/\xE2\x95\x90 wide",
        "~/H{never closed",
        "a marker at the end~#",
        "end~/",
        "a tilde at the end ~",
        "~~/H{not a command}",
        "~/F{~/H{inner}} the brace ends at the first",
    };
    // clang-format on
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        const auto document = test::make_document(line + "\n");
        const PlayResult played = play(*document, {});
        EXPECT_EQ(document_text(*document), without_trailing_blanks(played.screen[1]) + "\n");
    }
}

TEST(MarkupReading, SlipsAreFoundInOrderEachWithItsBytes) {
    struct Case {
        const char* what;
        std::string text;  // stored: lines end in CR LF
        std::vector<std::string> slips;
    };
    // clang-format off
    const Case cases[] = {
        {"none in a document", "~1F~#1~/H{~/.}~/DX~/Q~~/.\r\n", {}},
        {"each kind, in order", "~/.a ~/Do ~5x\r\nend ~/\r\n", {"~/.", "~/Do", "~5x", "~/"}},
        {"a digit command in a word", "~/2nd\r\n", {"~/2n"}},
        {"a search text hides what it holds", "~/{~/.}~/,\r\n", {"~/,"}},
        {"after a 63-byte search text the rest is read", "~/{" + std::string(63, 's') + "~/.}\r\n", {"~/."}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::span<const uint8_t> text{reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size()};
        std::vector<std::string> found;
        for (auto slip = next_markup_slip(text, 0); slip; slip = next_markup_slip(text, slip->end))
            found.push_back(c.text.substr(slip->start, slip->length));
        EXPECT_EQ(found, c.slips);
    }
}

}  // namespace
}  // namespace selfdoc
