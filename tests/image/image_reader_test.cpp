// Validating image files: each malformed image is refused with its own message, and none is read past its end.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "image/image_reader.h"
#include "support/image_fixtures.h"

namespace selfdoc {
namespace {

using test::set_word_at;

// "ab\r\ncd\r\n": L = 8, N = 3; text at file offset 16A8h, LineTable at 16B0h, 5,814 bytes in all.
std::vector<uint8_t> valid_file() { return test::pack_text("ab\ncd\n").file; }

// The text loads at 1768h; less the load address 100h and plus the 40h header bytes, that is file
// offset 16A8h.
constexpr size_t text_at = 0x16A8;
constexpr size_t table_at = text_at + 8;
// Turns a load address into a file offset: the image loads at 100h and lies behind a header of 40h
// bytes. The field at 11D7h is thus at file offset 1117h.
constexpr size_t field_at(uint16_t address) { return address - 0x100 + 0x40; }

using Mutation = std::function<void(std::vector<uint8_t>&)>;

// The lambda copies offset and value, since it runs long after this call has returned.
Mutation set_word(size_t offset, uint16_t value) {
    return [=](std::vector<uint8_t>& f) { set_word_at(f, offset, value); };
}
// The offset must lie inside the file; the index is not checked.
Mutation set_byte(size_t offset, uint8_t value) {
    return [=](std::vector<uint8_t>& f) { f[offset] = value; };
}
Mutation cut_to(size_t size) {
    return [=](std::vector<uint8_t>& f) { f.resize(size); };
}

TEST(ImageReader, ValidFileLoadsAtItsLoadAddresses) {
    const auto file = valid_file();
    ASSERT_EQ(file.size(), 5814u);
    const auto loaded = read_image_file(file, "DOC.EXE");
    ASSERT_TRUE(loaded.image) << loaded.error;
    EXPECT_EQ(loaded.error, "");
    EXPECT_EQ(loaded.image->line_start(1), 0x176C);
    EXPECT_EQ(loaded.image->byte(0x1768), 'a');
    // The first byte behind the 64-byte header is the first one loaded at 100h.
    EXPECT_EQ(loaded.image->byte(0x0100), file[0x40]);
    // The file has no bytes for the first 256 addresses, so they must be zero in the segment.
    for (uint16_t a = 0; a < 0x100; ++a) ASSERT_EQ(loaded.image->byte(a), 0) << "PSP byte " << a;
    EXPECT_EQ(loaded.image->byte(0x1776), 0);  // past the image's end
}

// Each case damages one place of a valid file, and the full message shows which check caught it.
// The header's sizes are 12 pages with 182 bytes in the last: 11 * 512 + 182 = 5814. A 13th page
// makes 6326, more than the file has. Without the header the image is 5750 bytes: 5736 before the
// text, 8 of text and 2 for each of 3 table entries. A text_length of 9 makes that 5751, and a
// line_count of 2 makes it 5748.
TEST(ImageReader, EachFaultOfAMalformedFileHasItsOwnMessage) {
    struct Case {
        const char* what;
        Mutation mutate;
        std::string error;
    };
    // clang-format off
    const Case cases[] = {
        {"empty file", cut_to(0), "not an image (no MZ signature)"},
        {"bad signature", set_byte(1, 'X'), "not an image (no MZ signature)"},
        {"truncated in the header", cut_to(30), "file is truncated inside the MZ header: it needs 64 bytes, file has 30"},
        {"truncated in the fields", cut_to(2000),
         "file is truncated: header says 5814 bytes, file has 2000 (it ends inside the fields)"},
        {"truncated in the text", cut_to(text_at + 4),
         "file is truncated: header says 5814 bytes, file has 5804 (it ends inside the text)"},
        {"truncated in the line table", cut_to(5813),
         "file is truncated: header says 5814 bytes, file has 5813 (it ends inside the line table)"},
        {"header size", set_word(0x08, 2), "header size is 2 paragraphs, not 4"},
        {"one page too many", set_word(0x04, 13),
         "file is truncated: header says 6326 bytes, file has 5814 (it ends inside the line table)"},
        {"last page count short", set_word(0x02, 181), "page counts do not match the file size: header says 5813 bytes, file has 5814"},
        {"last page count impossible", set_word(0x02, 512), "impossible page counts: 12 pages, 512 bytes in the last"},
        {"no pages", set_word(0x04, 0), "impossible page counts: 0 pages, 182 bytes in the last"},
        {"relocations", set_word(0x06, 2), "has relocations (2 entries); an image has none"},
        {"wrong CS", set_word(0x16, 0), "entry point CS:IP is 0000:0100, not FFF0:0100"},
        {"wrong IP", set_word(0x14, 0x0000), "entry point CS:IP is FFF0:0000, not FFF0:0100"},
        {"wrong SP", set_word(0x10, 0x1000), "stack SS:SP is FFF0:1000, not FFF0:FFFE"},
        {"wrong SS", set_word(0x0E, 0), "stack SS:SP is 0000:FFFE, not FFF0:FFFE"},
        {"minimum allocation", set_word(0x0A, 0), "minimum extra paragraphs is 0, not 3736"},
        {"text_length", set_word(field_at(0x11D7), 9), "image has 5750 bytes, but text_length 9 and line_count 3 make 5751"},
        {"line_count", set_word(field_at(0x11D9), 2), "image has 5750 bytes, but text_length 8 and line_count 2 make 5748"},
        {"line_table_address", set_word(field_at(0x11DB), 0x1700), "line_table_address is 1700h, not the end of the text 1770h"},
        {"crt_status_port of no adapter", set_word(field_at(0x02E1), 0x1234), "crt_status_port is 1234h, not 03BAh or 03DAh"},
        {"crt_status_port zero", set_word(field_at(0x02E1), 0), "crt_status_port is 0000h, not 03BAh or 03DAh"},
        {"entry 0", set_word(table_at, 0x1769), "line table entry 0 is 1769h, not the text start 1768h"},
        {"entry past the text", set_word(table_at + 2, 0x1771), "line table entry 1 points past the text"},
        {"entry before the text", set_word(table_at + 4, 0x1000), "line table entry 2 points before the text"},
        {"entry not after a line feed", set_word(table_at + 2, 0x176A), "line table entry 1 does not follow a line feed"},
        {"entry after the wrong line feed", set_word(table_at + 2, 0x1770),
         "line table entry 1 is 1770h, not the byte after line feed 1 (176Ch)"},
        {"last entry short of the end", set_word(table_at + 4, 0x176C),
         "line table entry 2 is 176Ch, not the byte after line feed 2 (1770h)"},
        {"lone CR", set_byte(text_at + 1, '\r'), "line 1: a carriage return without a line feed"},
        {"LF without CR", set_byte(text_at + 6, 'x'), "line 2: a line feed without a carriage return"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // A fresh file for each case, so that no damage carries over to the next.
        auto file = valid_file();
        c.mutate(file);
        // No fault comes back as an empty optional; "valid" stands in for it so that one
        // comparison serves both outcomes.
        EXPECT_EQ(find_image_fault(file).value_or("valid"), c.error) << c.what;
    }
}

// Here text and table are given separately, which allows pairs that packing does not produce. The
// table needs one entry more than there are line feeds, and its last entry must be the end of the
// text. For "a\r\nb" the text ends at 1768h + 4 = 176Ch, but the last entry is 176Bh, behind the
// only line feed. An empty text is valid with the single entry 1768h.
TEST(ImageReader, LineTableThatDisagreesWithTheTextIsRefused) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<uint16_t> table;
        std::string error;
    };
    // clang-format off
    const Case cases[] = {
        {"no entries", "", {}, "line_count is 0; the line table needs at least one entry"},
        {"more line feeds than entries", "a\r\nb\r\n", {0x1768, 0x176B},
         "line table has 2 entries for 2 line feeds; it needs one entry more than line feeds"},
        {"fewer line feeds than entries", "a\r\n", {0x1768, 0x176B, 0x176B},
         "line table has 3 entries for 1 line feeds; it needs one entry more than line feeds"},
        {"no final line end", "a\r\nb", {0x1768, 0x176B},
         "last line table entry is 176Bh, not the end of the text 176Ch (the text does not end with a line end)"},
        {"text and table too large", std::string(59528, 'z'), {0x1768},
         "text and line table take 59530 bytes; at most 59528 fit"},
        {"empty text", "", {0x1768}, "valid"},
    };
    // clang-format on
    for (const auto& c : cases) {
        const auto file = test::image_file_with(test::bytes_of(c.text), c.table);
        EXPECT_EQ(find_image_fault(file).value_or("valid"), c.error) << c.what;
    }
}

TEST(ImageReader, ErrorNamesTheFileFirst) {
    auto file = valid_file();
    // The text ends at 1770h, which is still a valid entry; 1771h is the first value past it.
    set_word_at(file, table_at + 2, 0x1771);
    const auto loaded = read_image_file(file, "DOC.EXE");
    EXPECT_FALSE(loaded.image);
    // The name and the colon come from read_image_file; find_image_fault gives the same message
    // without them.
    EXPECT_EQ(loaded.error, "DOC.EXE: line table entry 1 points past the text");
}

// Tries each length from 0 to one byte short of the whole, so a cut at any place in header,
// fields, text or table must be noticed.
TEST(ImageReader, EveryShortenedFileIsRefused) {
    const auto file = test::pack_text("~1Fa\n\nb~/Q\n").file;
    for (size_t size = 0; size < file.size(); ++size) {
        // The prefix is a vector of its own, so the bytes that were cut off do not follow it in
        // memory.
        const std::vector<uint8_t> prefix(file.begin(), file.begin() + size);
        EXPECT_TRUE(find_image_fault(prefix)) << size;
    }
    std::vector<uint8_t> longer = file;
    longer.push_back(0);
    // One byte too many is a fault as well: the size must equal the header's count, not merely
    // reach it. Comparing the optional with a string also demands that a fault was found.
    EXPECT_EQ(find_image_fault(longer), "page counts do not match the file size: header says " +
                                            std::to_string(file.size()) + " bytes, file has " +
                                            std::to_string(longer.size()));
}

}  // namespace
}  // namespace selfdoc
