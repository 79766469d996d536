// The line tests and the two-pass scan, run directly on made documents.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "image/stored_fields.h"
#include "prompts/line_scan.h"
#include "support/document.h"

namespace selfdoc {
namespace {

// Stores `pattern` in the search field as a search leaves it, with `length` as its measured length.
void store_pattern(DocumentImage& image, std::string_view pattern, uint16_t length) {
    auto buffer = image.buffer(field::search_pattern);
    // Clears the whole field first, so no tail of an earlier pattern stays behind a shorter one.
    // The case with an empty pattern and length 0 relies on this: the byte it looks for is then
    // zero.
    std::fill(buffer.begin(), buffer.end(), uint8_t{0});
    // The pattern must fit the field's buffer, since std::copy does not check the room.
    std::copy(pattern.begin(), pattern.end(), buffer.begin());
    // The length is a separate argument, not pattern.size(), so that a case can pair "XYZ" with
    // length 0.
    image.set(field::search_pattern_length, length);
}

// Offset of the end position from line 0's first byte, or -1 for no match.
int offset_in_first_line(const DocumentImage& image, std::optional<uint16_t> end) {
    // Both values are addresses in the image, and their difference is an int. An end lies after at
    // least one matched byte, so -1 cannot be mistaken for a match.
    return end ? *end - image.line_start(0) : -1;
}

TEST(MatchInLine, FindsThePatternByTheRulesOfTheComparison) {
    struct Case {
        const char* name;
        std::string text;
        std::string pattern;
        int length;
        int expected_end;  // offset in line 0 just after the match; -1: none
    };
    // In "AAB" the A at offset 0 is followed by another A, so the comparison must start again at
    // offset 1 to find "AB", which ends at 3.
    const Case cases[] = {
        {"plain word", "hello world\n", "WORLD", 5, 11},
        {"small letters in the text fold", "Hello World\n", "HELLO", 5, 5},
        {"restarts just after a false start", "AAB\n", "AB", 2, 3},
        {"never across the CR", "hello wor\nld\n", "WORLD", 5, -1},
        {"a colour code inside the word", "wo~1Frd\n", "WORD", 4, -1},
        {"markup is text to it", "see ~#1 here\n", "~#1", 3, 7},
        {"bytes from 80h match themselves", "caf\x82 ok\n", "CAF\x82", 4, 4},
        {"80h and up do not fold", "caf\x82 ok\n", "CAF\x90", 4, -1},
        {"length 0 tests the first byte alone", "abcX\n", "XYZ", 0, 4},
        {"a small letter in the pattern matches nothing", "abc\n", "abc", 0, -1},
        {"an empty field looks for a zero byte", "abc\n", "", 0, -1},
    };
    for (const auto& c : cases) {
        // Each case gets its own document, so a pattern stored for one case cannot reach the next.
        auto image = test::make_document(c.text);
        store_pattern(*image, c.pattern, static_cast<uint16_t>(c.length));
        EXPECT_EQ(offset_in_first_line(*image, match_in_line(*image, image->line_start(0))), c.expected_end) << c.name;
    }
}

TEST(FindMarkerInLine, TellsMarkersFromEscapedTildes) {
    // Tildes pair up from the left: in "~~~#1" the first two are an escaped tilde and the third
    // opens the marker, which ends at 5. After "~#" a tilde is read again as a possible opening,
    // so "~#~#1" matches, while in "~#~~#1" it pairs with the next tilde and leaves a bare "#1".
    struct Case {
        const char* text;
        uint8_t marker;
        int expected_end;  // offset just after the marker character; -1: none
    };
    // clang-format off
    const Case cases[] = {
        {"~#1", '1', 3},          {"abc~#1def", '1', 6},  {"~#2", '1', -1},
        {"~~#1", '1', -1},        {"~#~#1", '1', 5},      {"~~~#1", '1', 5},
        {"~#~~#1", '1', -1},      {"~#\n1", '1', -1},     {"~\n#1", '1', -1},
        {"no marker here", '1', -1},
    };
    // clang-format on
    for (const auto& c : cases) {
        auto image = test::make_document(c.text);
        EXPECT_EQ(offset_in_first_line(*image, find_marker_in_line(*image, image->line_start(0), c.marker)),
                  c.expected_end)
            << c.text;
    }
}

// A text "ab" without a final CR: the LineTable right behind it starts with the bytes 68h 17h ("h").
std::unique_ptr<DocumentImage> text_ending_without_cr(std::string_view text) {
    auto image = std::make_unique<DocumentImage>();
    write_stored_fields(*image, {});
    std::copy(text.begin(), text.end(), image->all().begin() + field::text_address);
    // The table starts at the first byte after the text, so a test that runs on too far reads
    // table bytes as if they were text.
    const auto table = static_cast<uint16_t>(field::text_address + text.size());
    image->set_word(table, field::text_address);
    image->set_word(static_cast<uint16_t>(table + 2), table);
    image->set(field::text_length, static_cast<uint16_t>(text.size()));
    image->set(field::line_count, int16_t{2});
    image->set(field::line_table_address, table);
    return image;
}

TEST(LineTests, StopAtTheEndOfTheText) {
    auto image = text_ending_without_cr("ab~#");
    // Guards the checks below: without an 'h' right behind "ab~#", both tests would fail to match
    // even if they read past the end.
    ASSERT_EQ(image->byte(image->get(field::line_table_address)), 'h');
    // Small letters in the text fold, so "~#" plus the table's 'h' would match this pattern if the
    // comparison went on into the table.
    store_pattern(*image, "~#H", 3);
    EXPECT_FALSE(match_in_line(*image, image->line_start(0)));
    EXPECT_FALSE(find_marker_in_line(*image, image->line_start(0), 'h'));
    EXPECT_EQ(line_end(*image, 0), image->get(field::line_table_address));
}

// Runs a scan whose test always fails and records where each test began, as (line, offset) pairs.
std::vector<std::pair<int, int>> tests_run(const DocumentImage& image, int start_line, int start_offset) {
    std::vector<std::pair<int, int>> seen;
    const auto hit = scan_lines(image, start_line, start_offset, [&](uint16_t position) -> std::optional<uint16_t> {
        // Works the line out from the position alone. The last entry is the end of the text, so
        // the search starts at line_count - 2 and steps back to the nearest line start at or
        // before the position.
        int line = image.get(field::line_count) - 2;
        while (line > 0 && image.line_start(static_cast<int16_t>(line)) > position) --line;
        seen.emplace_back(line, position - image.line_start(static_cast<int16_t>(line)));
        // Reporting no match each time drives the scan through both passes to its end.
        return std::nullopt;
    });
    EXPECT_FALSE(hit);
    return seen;
}

TEST(ScanLines, RunsTheFirstPassThenWrapsToTheStartLine) {
    using Tests = std::vector<std::pair<int, int>>;
    struct Case {
        const char* name;
        int start_line;
        int start_offset;
        Tests expected;
    };
    // Lines 0 to 3: "abc", "", "defg", "h".
    const auto image = test::make_document("abc\n\ndefg\nh\n");
    const Case cases[] = {
        {"from inside a line", 1, 0, {{1, 0}, {2, 0}, {3, 0}, {0, 0}, {1, 0}}},
        {"from byte 2 of line 2", 2, 2, {{2, 2}, {3, 0}, {0, 0}, {1, 0}, {2, 0}}},
        {"from the start line's CR", 0, 3, {{0, 3}, {1, 0}, {2, 0}, {3, 0}, {0, 0}}},
        {"past the start line's CR", 0, 4, {{1, 0}, {2, 0}, {3, 0}, {0, 0}}},
        {"past the CR of an empty line", 1, 1, {{2, 0}, {3, 0}, {0, 0}, {1, 0}}},
        {"from the last line", 3, 1, {{3, 1}, {0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {"from the end-of-text entry", 4, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {"from far past the end", 200, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
    };
    for (const auto& c : cases) EXPECT_EQ(tests_run(*image, c.start_line, c.start_offset), c.expected) << c.name;
}

TEST(ScanLines, AnEmptyDocumentRunsNoTest) {
    const auto image = test::make_document("");
    ASSERT_EQ(image->get(field::line_count), 1);
    EXPECT_TRUE(tests_run(*image, 0, 1).empty());
}

TEST(ScanLines, HandsBackTheFirstLineWhoseTestSucceeds) {
    struct Case {
        int start_line;
        int start_offset;
        int line;        // expected line
        int end_offset;  // expected end position, from that line's first byte
    };
    const auto image = test::make_document("x~#1\nnone\n~#1 and ~#1\n");
    const Case cases[] = {{0, 1, 0, 4}, {0, 2, 2, 3}, {2, 1, 2, 11}, {2, 9, 0, 4}, {1, 0, 2, 3}};
    for (const auto& c : cases) {
        const auto hit = scan_lines(*image, c.start_line, c.start_offset,
                                    [&](uint16_t position) { return find_marker_in_line(*image, position, '1'); });
        // Must come before hit is dereferenced; a miss ends the whole test, so later cases do not
        // run.
        ASSERT_TRUE(hit) << c.start_line << "," << c.start_offset;
        EXPECT_EQ(hit->line, c.line) << c.start_line << "," << c.start_offset;
        EXPECT_EQ(hit->end - image->line_start(hit->line), c.end_offset) << c.start_line << "," << c.start_offset;
    }
}

}  // namespace
}  // namespace selfdoc
