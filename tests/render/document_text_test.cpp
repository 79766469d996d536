// The document's text without its markup, as a pager writes it and the web page holds it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/document_text.h"
#include "support/document.h"

namespace selfdoc {
namespace {

// The lines of a document whose text, with LF line ends, is `text`.
std::vector<std::string> lines_of(std::string_view text) { return document_text_lines(*test::make_document(text)); }

TEST(DocumentText, TakesTheMarkupOutAsTheViewerReadsIt) {
    struct Case {
        std::string_view name;
        std::string line;  // one stored line without its CR LF
        std::string text;
    };
    // clang-format off
    const Case cases[] = {
        {"plain", "Plain words.", "Plain words."},
        {"colour codes", "~1FWhite ~4eon red~07.", "White on red."},
        {"tildes", "a ~~ b ~~~~ c", "a ~ b ~~ c"},
        {"brace", "~{braced}", "{braced}"},
        {"marker", "x~#1y~#", "xy"},
        {"not a code", "~G1 and ~ alone", "~G1 and ~ alone"},
        {"digit and no digit", "~5x", "5x"},
        {"tilde at the end", "end~", "end~"},
        {"flag commands", "~/S~/B~/Z~/Q~/O~/N~/P~/R~/1~/T~/U~/D~/Wdone", "done"},
        {"unknown letter", "~/qkept", "kept"},
        {"title", "~/H{A title}after", "after"},
        {"key help", "~/F{Esc=Quit}after", "after"},
        {"title without brace", "~/Habc", "bc"},
        {"command", "~/X{echo hi}after", "after"},
        {"search", "~/{word}after", "after"},
        {"long search", std::string("~/{0123456789012345678901234567890123456789012345678901234567890123rest"),
         "3rest"},
        {"markup in a braced text", "~/H{~1F~~}x", "x"},
        {"braced text to the line end", "~/H{no end", ""},
        {"hidden text stays", "~/Osecret~/N shown", "secret shown"},
        {"glyphs", "\xC9\xCD\xBB \x01 \xAB", "╔═╗ ☺ ½"},
        {"NUL", std::string("a\0b", 3), "a b"},
        {"a CR ends the shown text", "shown\rnot", "shown"},
        {"wider than the screen", std::string(100, 'w'), std::string(100, 'w')},
    };
    // clang-format on
    for (const Case& c : cases) {
        const auto lines = lines_of(c.line + "\n");
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_EQ(lines[0], c.text) << c.name;
    }
}

TEST(DocumentText, GivesOneLineForEachStoredLine) {
    EXPECT_EQ(lines_of(""), std::vector<std::string>{});
    EXPECT_EQ(lines_of("~1Fone\n\n~/H{t}three\n"), (std::vector<std::string>{"one", "", "three"}));
    // A colour code does not reach into the next line, nor does a command cut off at a line's end.
    EXPECT_EQ(lines_of("a~1\nF2b~/\nc\n"), (std::vector<std::string>{"a1", "F2b", "c"}));
}

}  // namespace
}  // namespace selfdoc
