// Braced texts longer than their field: the field takes what fits, and no byte around it changes.
#include <gtest/gtest.h>

#include <string>

#include "support/document.h"
#include "support/scenarios.h"

namespace selfdoc {
namespace {

using test::padded;
using test::row_text;
using test::run_document;

// `count` bytes of the segment from `address`.
std::string segment_bytes(const DocumentImage& image, uint16_t address, uint16_t count) {
    std::string bytes;
    for (uint16_t i = 0; i < count; ++i) bytes += static_cast<char>(image.byte(static_cast<uint16_t>(address + i)));
    return bytes;
}

// 100 bytes of digit and letter pairs ("0a1b2c..."), so that a copy one byte off shows.
std::string long_text() {
    std::string text;
    for (int i = 0; text.size() < 100; ++i) text += std::to_string(i % 10) + static_cast<char>('a' + i % 26);
    return text.substr(0, 100);
}

struct CopyCase {
    const char* name;
    std::string command;    // before the long text
    uint16_t field;         // where the copy lands
    uint16_t room;          // bytes it may take
    uint16_t guard_before;  // canary bytes before the field
    uint16_t guard_after;   // canary bytes after what it may take
};

TEST(BoundedCopies, LongBracedTextsFillTheirFieldAndNoMore) {
    const CopyCase cases[] = {
        {"title", "~/H{", field::title_line.address, 81, 16, 24},
        {"key help", "~/F{", field::status_line.address, 63, 16, 0},
        {"search pattern", "~/{", field::search_pattern.buffer(), 63, 16, 0},
    };
    const std::string text = long_text();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = test::make_document("top\nab" + c.command + text + "}z\nnext\n");
        const auto result = run_document(*document, "");
        EXPECT_EQ(result.end, "blocked");
        const DocumentImage& image = *result.image;
        EXPECT_EQ(segment_bytes(image, c.field, c.room), text.substr(0, c.room));
        const auto before = static_cast<uint16_t>(c.field - c.guard_before);
        EXPECT_EQ(segment_bytes(image, before, c.guard_before), segment_bytes(*document, before, c.guard_before));
        const auto after = static_cast<uint16_t>(c.field + c.room);
        EXPECT_EQ(segment_bytes(image, after, c.guard_after), segment_bytes(*document, after, c.guard_after));
    }
}

TEST(BoundedCopies, KeyHelpLeavesTheFiguresAndTheBytesBehindThem) {
    const auto document = test::make_document("top\nab~/F{" + long_text() + "}z\n");
    const auto result = run_document(*document, "");
    const DocumentImage& image = *result.image;
    EXPECT_EQ(segment_bytes(image, field::status_line.address + 63, 17), "Row=0001,Col=001 ");
    EXPECT_EQ(test::field_text(image, field::reserved_spaces), test::field_text(*document, field::reserved_spaces));
    EXPECT_EQ(row_text(result, 24), long_text().substr(0, 63) + "Row=0001,Col=001 ");
}

TEST(BoundedCopies, TheRestOfALongBarTextIsTakenAndDropped) {
    for (const char* command : {"~/H{", "~/F{"}) {
        SCOPED_TRACE(command);
        const auto result = run_document(*test::make_document("top\nab" + std::string(command) + long_text() + "}z\n"),
                                         "");
        EXPECT_EQ(row_text(result, 2), padded("abz"));
    }
}

TEST(BoundedCopies, SearchPatternKeepsItsTerminatorAndTheFieldsBehindIt) {
    const auto document = test::make_document("~/{" + long_text() + "}\nnext\n");
    const auto result = run_document(*document, "");
    const DocumentImage& image = *result.image;
    EXPECT_EQ(image.max_length(field::search_pattern), 63);
    EXPECT_EQ(image.buffer(field::search_pattern)[63], 0);
    EXPECT_EQ(image.get(field::search_pattern_length), 0);
    EXPECT_EQ(test::field_text(image, field::line_number_prompt),
              test::field_text(*document, field::line_number_prompt));
}

TEST(BoundedCopies, ABracedTextStopsAtTheEndOfTheText) {
    // The last line loses its CR LF, so only the text's end can stop the title: the LineTable behind
    // the text is never read as part of it.
    auto document = test::make_document("top\nab~/H{xyz\n");
    const auto end = document->get(field::line_table_address);
    document->set_byte(static_cast<uint16_t>(end - 2), 'q');
    document->set_byte(static_cast<uint16_t>(end - 1), 'r');
    const auto result = run_document(*document, "");
    EXPECT_EQ(test::field_text(*result.image, field::title_line), "xyzqr" + std::string(76, ' '));
}

}  // namespace
}  // namespace selfdoc
