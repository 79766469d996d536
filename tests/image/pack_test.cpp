// Packing texts into image files: layout and header, line ends, encodings, title, banner, stub and settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host/document_file.h"
#include "image/banner.h"
#include "image/dos_viewer.h"
#include "image/image_reader.h"
#include "image/mz_header.h"
#include "image/pack.h"
#include "support/image_fixtures.h"

namespace selfdoc {
namespace {

using test::bytes_of;

// The stored text as bytes, to hold against the bytes a case expects.
std::vector<uint8_t> stored_bytes(const DocumentImage& image) { return bytes_of(test::stored_text(image)); }

// Takes the packed bytes through the image reader, so every test that looks at fields this way
// also demands that the reader accepts what pack wrote. The caller owns the returned image.
std::unique_ptr<DocumentImage> load(const PackResult& packed) {
    auto loaded = read_image_file(packed.file, "PACKED.EXE");
    EXPECT_EQ(loaded.error, "");
    return std::move(loaded.image);
}

// A text packed as `name` in `encoding`, every other option at its default.
PackResult pack_encoded(const std::string& text, TextEncoding encoding, const std::string& name) {
    PackOptions options;
    // The name heads each error message and, as no title is set here, also becomes the title line.
    options.name = name;
    options.encoding = encoding;
    return pack_document(bytes_of(text), options);
}

// Pins the file layout with one known text: a header of 0x40 bytes, 0x1668 bytes of fixed image,
// the text, then the line table with 2 bytes a line. 0x40 + 0x1668 + 6716 + 2 * 155 = 12826. A
// change to any part's size moves the numbers below together.
TEST(Pack, ReferenceDocumentHasTheStoredSizesAndHeader) {
    const auto text = test::reference_text();
    ASSERT_EQ(text.size(), 6716u);
    PackOptions options;
    options.name = "REFERENCE.TXT";
    const auto packed = pack_document(text, options);
    ASSERT_TRUE(packed.ok()) << packed.error;
    const auto& file = packed.file;
    ASSERT_EQ(file.size(), 12826u);
    struct Word {
        size_t at;
        uint16_t value;
    };
    // The MZ header words. The file size is given as 26 pages of 512 bytes with 26 bytes used in
    // the last: 25 * 512 + 26 = 12826. The header is 4 paragraphs, 0x40 bytes. SS and CS are
    // 0xFFF0, that is -16 paragraphs, so the segment starts 0x100 bytes below the loaded image and
    // the entry at 0100h is the image's first byte. The 0x0CE2 paragraphs of extra memory are
    // (0x10000 - 0x1668 - 7026) / 16, rounded down, where 7026 is text plus line table.
    const Word header[] = {{0x00, 0x5A4D}, {0x02, 26},     {0x04, 26},     {0x06, 0},      {0x08, 4},
                           {0x0A, 0x0CE2}, {0x0C, 0xFFFF}, {0x0E, 0xFFF0}, {0x10, 0xFFFE}, {0x12, 0},
                           {0x14, 0x0100}, {0x16, 0xFFF0}, {0x18, 0x40},   {0x1A, 0}};
    for (const auto& w : header) EXPECT_EQ(test::word_at(file, w.at), w.value) << "header word at " << w.at;
    EXPECT_TRUE(std::all_of(file.begin() + 0x1C, file.begin() + 0x40, [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::equal(text.begin(), text.end(), file.begin() + 0x16A8));
    // The line table follows the text directly, without padding.
    const size_t table = 0x16A8 + text.size();
    // Entries are load addresses, not file offsets: the text at file offset 0x16A8 lies at 0x16A8
    // - 0x40 + 0x100 = 0x1768.
    EXPECT_EQ(test::word_at(file, table), 0x1768);
    EXPECT_EQ(test::word_at(file, table + 2), 0x1768 + 44);  // after the first line's LF
    // The last of 155 entries is the empty line behind the final line feed. It starts where the
    // text ends, 0x1768 + 6716 = 0x31A4, which is also the address of the table itself.
    EXPECT_EQ(test::word_at(file, table + 2 * 154), 0x31A4);
    // The difference is negative and wraps in size_t; adding a load address wraps it back, so
    // 0x1768 gives 0x16A8 again.
    const size_t fields = 0x40 - 0x100;  // file offset of a load address
    EXPECT_EQ(test::word_at(file, fields + field::text_length.address), 6716);
    EXPECT_EQ(test::word_at(file, fields + field::line_count.address), 155);
    EXPECT_EQ(test::word_at(file, fields + field::line_table_address.address), 0x31A4);
    const std::vector<uint8_t> key_scans = {0x4B, 0x4D, 0x47, 0x4F, 0x01, 0x49, 0x51, 0x50,
                                            0x48, 0x14, 0x21, 0x2E, 0x31, 0x1F, 0x16};
    // The sum is back in the file's range before the cast, which only gives the iterator the
    // signed offset it expects.
    const auto stored_scans = file.begin() + static_cast<std::ptrdiff_t>(fields + field::key_scan_table.address);
    EXPECT_EQ(std::vector<uint8_t>(stored_scans, stored_scans + 15), key_scans);
    // The stored text equals the input, so a text that already has CR LF line ends passes through
    // unchanged.
    EXPECT_EQ(stored_bytes(*load(packed)), text);
}

// A last line without a line end gets one, so "a\nb" is stored just like "a\nb\n". The count
// includes the empty line behind the last line end: two lines of text give 3. An empty text gets
// no line end added and counts as 1 line.
TEST(Pack, LineEndsBecomeCrLf) {
    struct Case {
        std::string input;
        std::string stored;
        int16_t line_count;
    };
    const Case cases[] = {
        {"a\nb\n", "a\r\nb\r\n", 3},
        {"a\r\nb\r\n", "a\r\nb\r\n", 3},
        {"a\nb", "a\r\nb\r\n", 3},
        {"a\r\n\nb\r\n", "a\r\n\r\nb\r\n", 4},
        {"", "", 1},
        {"\n", "\r\n", 2},
    };
    for (const auto& c : cases) {
        const auto packed = test::pack_text(c.input);
        ASSERT_TRUE(packed.ok()) << packed.error;
        const auto image = load(packed);
        EXPECT_EQ(stored_bytes(*image), bytes_of(c.stored)) << c.input;
        EXPECT_EQ(image->get(field::line_count), c.line_count) << c.input;
    }
}

// Lines and columns count from 1, and columns count characters of the input, not bytes or screen
// columns: in "\tc" followed by U+1F600 the tab is column 1 and the fault column 3. The message
// quotes the character itself except for U+009B and U+202E, a control code and a direction mark,
// which appear by number only. U+266A and U+25D9 do have CP437 places, but these are 0x0D and
// 0x0A, so storing them would break the line.
TEST(Pack, FaultyInputIsRefusedNamingWhereItIs) {
    struct Case {
        std::string input;
        TextEncoding encoding;
        std::string error;
    };
    // clang-format off
    const Case cases[] = {
        {"one\ntwo\r\nthree\rfour\n", TextEncoding::automatic, "NOTES.TXT: line 3: a carriage return without a line feed"},
        {"end\r", TextEncoding::automatic, "NOTES.TXT: line 1: a carriage return without a line feed"},
        {"ok\nprice: 5\xE2\x82\xAC\n", TextEncoding::automatic,
         "NOTES.TXT: line 2, column 9: U+20AC \"\xE2\x82\xAC\" has no CP437 character"},
        {"ab\xE9\n", TextEncoding::utf8, "NOTES.TXT: line 1, column 3: not valid UTF-8"},
        {"\xC0\xAF\n", TextEncoding::utf8, "NOTES.TXT: line 1, column 1: not valid UTF-8"},  // overlong "/"
        {"a\xE2\x99\xAA\n", TextEncoding::utf8,
         "NOTES.TXT: line 1, column 2: U+266A \"\xE2\x99\xAA\" stands for a line-end byte, which a line cannot hold"},
        {"\xE2\x97\x99\n", TextEncoding::utf8,
         "NOTES.TXT: line 1, column 1: U+25D9 \"\xE2\x97\x99\" stands for a line-end byte, which a line cannot hold"},
        {"x\xC2\x9B[2J\n", TextEncoding::utf8, "NOTES.TXT: line 1, column 2: U+009B has no CP437 character"},
        {"ab\n\tc\xF0\x9F\x98\x80\n", TextEncoding::utf8,
         "NOTES.TXT: line 2, column 3: U+1F600 \"\xF0\x9F\x98\x80\" has no CP437 character"},
        {"\xF4\x8F\xBF\xBF\n", TextEncoding::utf8, "NOTES.TXT: line 1, column 1: U+10FFFF \"\xF4\x8F\xBF\xBF\" has no CP437 character"},
        {"\xE2\x80\xAE\n", TextEncoding::utf8, "NOTES.TXT: line 1, column 1: U+202E has no CP437 character"},
    };
    // clang-format on
    for (const auto& c : cases) {
        const auto packed = pack_encoded(c.input, c.encoding, "NOTES.TXT");
        EXPECT_EQ(packed.error, c.error);
        // A refusal leaves no partly built file behind for a caller to write out by mistake.
        EXPECT_TRUE(packed.file.empty());
    }
}

// How a text is shaped on its way in: tabs to their stops, tildes kept as tildes, stand-ins for the
// characters CP437 lacks, each only when asked.
TEST(Pack, TabsTildesAndStandInsAsTheOptionsAsk) {
    struct Case {
        const char* what;
        std::string input;
        int tab_stop;
        bool plain;
        bool substitute;
        std::string stored;
        size_t substituted;
    };
    // clang-format off
    const Case cases[] = {
        {"tab at the line start", "\tx\n", 8, false, false, "        x\r\n", 0},
        {"tab after text", "abc\tx\tyz\n", 8, false, false, "abc     x       yz\r\n", 0},
        {"tab on a stop", "12345678\tx\n", 8, false, false, "12345678        x\r\n", 0},
        {"stop of 4", "a\tb\n\tc\n", 4, false, false, "a   b\r\n    c\r\n", 0},
        {"stop 0 keeps the byte", "a\tb\n", 0, false, false, "a\tb\r\n", 0},
        {"plain doubles every tilde", "rsync ~/D ~1F ~~\n", 8, true, false, "rsync ~~/D ~~1F ~~~~\r\n", 0},
        {"without plain markup stays", "~1Fa~~\n", 8, false, false, "~1Fa~~\r\n", 0},
        {"a doubled tilde takes one column", "~\tx\n", 8, true, false, "~~       x\r\n", 0},
        {"stand-ins", "\xC2\xA9 \xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\x94 a\xE2\x80\xA6\n", 8, false, true,
         "(c) \"q\" - a...\r\n", 5},
        {"signs, spaces and no-width marks", "1\xE2\x84\xA2\xC2\xAE\xE2\x80\x83x\xE2\x80\x8By\xE2\x80\xAEz\n", 8, false, true,
         "1TM(R) xyz\r\n", 5},
        {"letters CP437 lacks and a combining mark", "\xC3\x80\xC3\xB8" "e\xCC\x81\n", 8, false, true, "Aoe\r\n", 3},
        {"characters CP437 has are no stand-ins", "\xE2\x80\xA2 caf\xC3\xA9 \xC2\xA0\n", 8, false, true,
         "\x07 caf\x82 \xFF\r\n", 0},
        {"anything else, and glyphs of line ends, become ?", "\xF0\x9F\x98\x80\xE2\x99\xAA\xC2\x9B\n", 8, false, true,
         "???\r\n", 3},
        {"a tab after a stand-in", "\xC2\xA9\tx\n", 8, false, true, "(c)     x\r\n", 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PackOptions options;
        options.name = "T.TXT";
        options.tab_stop = c.tab_stop;
        options.plain = c.plain;
        options.substitute = c.substitute;
        const auto packed = pack_document(bytes_of(c.input), options);
        ASSERT_TRUE(packed.ok()) << packed.error;
        // Compared after a full round trip through the reader, so the text length and the line
        // ends in the image are covered as well.
        EXPECT_EQ(stored_bytes(*load(packed)), bytes_of(c.stored));
        EXPECT_EQ(packed.substituted, c.substituted);
    }
}

// Texts are scanned several bytes at a time: a byte that needs work is found at any place in a long line.
TEST(Pack, BytesThatNeedWorkAreFoundAnywhereInALongLine) {
    // Each kind of byte that cannot simply be copied, with what it is stored as. An empty `stored`
    // marks the tab, whose width depends on where it stands.
    struct Special {
        const char* what;
        std::string input;
        std::string stored;  // for a tab: empty, the spaces to the next stop
    };
    // clang-format off
    const Special specials[] = {
        {"tab", "\t", ""},
        {"tilde", "~", "~~"},
        {"line feed", "\n", "\r\n"},
        {"CR LF", "\r\n", "\r\n"},
        {"UTF-8", "\xC3\xA9", "\x82"},
    };
    // clang-format on
    const std::string after(13, 'y');
    for (const Special& special : specials) {
        // 24 places cover three runs of 8, so each kind is met at every position within such a run
        // and also after whole runs of plain bytes.
        for (size_t at = 0; at < 24; ++at) {
            SCOPED_TRACE(std::string(special.what) + " at " + std::to_string(at));
            const std::string before(at, 'x');
            PackOptions options;
            options.name = "T.TXT";
            // Without this a tilde would be copied as it is and the tilde case would test nothing.
            options.plain = true;
            const auto packed = pack_document(bytes_of(before + special.input + after + "\n"), options);
            ASSERT_TRUE(packed.ok()) << packed.error;
            // With stops every 8 columns a tab at column 5 gives 8 - 5 = 3 spaces; on a stop, as
            // at 0, 8 or 16, it gives a full 8.
            const std::string stored = special.stored.empty() ? std::string(8 - at % 8, ' ') : special.stored;
            EXPECT_EQ(stored_bytes(*load(packed)), bytes_of(before + stored + after + "\r\n"));
        }
    }
}

// Automatic decides once for the whole text: it is UTF-8 only if every byte fits, and one stray
// byte makes all of it CP437. A euro sign alone is therefore refused as a character CP437 lacks,
// while the same sign in a text that also holds a bare 0xE9 is kept as three CP437 bytes. With
// CP437 asked for, nothing is converted, and even a byte order mark stays.
TEST(Pack, EncodingDecidesHowBytesAreStored) {
    struct Case {
        std::string input;
        TextEncoding encoding;
        std::string stored;
    };
    const Case cases[] = {
        {"caf\xC3\xA9 \xE2\x94\x80\xE2\x98\xBA\n", TextEncoding::automatic, "caf\x82 \xC4\x01\r\n"},
        {"caf\xC3\xA9\n", TextEncoding::cp437, "caf\xC3\xA9\r\n"},
        {"caf\xE9 \x82\n", TextEncoding::automatic, "caf\xE9 \x82\r\n"},  // not UTF-8: kept as CP437
        {"\xEF\xBB\xBFhi\n", TextEncoding::automatic, "hi\r\n"},          // byte order mark dropped
        {"\xEF\xBB\xBFhi\n", TextEncoding::cp437, "\xEF\xBB\xBFhi\r\n"},
        // UTF-8 that CP437 cannot hold, then a byte that is no UTF-8: the text is CP437, not refused.
        {"5\xE2\x82\xAC\ncaf\xE9\n", TextEncoding::automatic, "5\xE2\x82\xAC\r\ncaf\xE9\r\n"},
        {"\xE2\x97\x99 \xFF\n", TextEncoding::automatic, "\xE2\x97\x99 \xFF\r\n"},
    };
    for (const auto& c : cases) {
        const auto packed = pack_encoded(c.input, c.encoding, "T.TXT");
        ASSERT_TRUE(packed.ok()) << packed.error;
        EXPECT_EQ(stored_bytes(*load(packed)), bytes_of(c.stored)) << c.input;
    }
}

// Text and line table share what the segment has left, so the limit is on their sum: L bytes of
// text with CR LF ends plus 2 bytes for each of N lines. The error gives the sum, not the size of
// the input file. One byte more than the largest text must already be refused.
TEST(Pack, TextTooLargeForTheSegmentIsRefusedWithItsSize) {
    // 1,000 lines of 59 characters + CR LF: L = 61,000 and 2N = 2,002.
    const std::string big = std::string(59, 'x') + "\n";
    std::string text;
    for (int i = 0; i < 1000; ++i) text += big;
    PackOptions options;
    options.name = "BIG.TXT";
    EXPECT_EQ(pack_document(bytes_of(text), options).error,
              "BIG.TXT: text and line table take 63002 bytes; at most 59528 fit");
    // The largest text that fits: L + 2N = 59,528 exactly.
    const auto fits = test::pack_text(std::string(59522, 'y'));  // 59,524 bytes with CR LF, 2 entries
    // The image then ends at 0x1768 + 59528 = 0xFFF0, 16 bytes below the end of the 64 KB segment.
    ASSERT_TRUE(fits.ok()) << fits.error;
    EXPECT_EQ(fits.file.size(), 0x40 + 0x1668 + 59528u);
    // The extra memory asked for shrinks as the text grows: 65536 - 5736 - 59528 = 272 bytes, or
    // 17 paragraphs.
    EXPECT_EQ(test::word_at(fits.file, 0x0A), (0x10000 - 0x1668 - 59528) / 16);
    EXPECT_EQ(test::pack_text(std::string(59523, 'y')).error,
              "NOTES.TXT: text and line table take 59529 bytes; at most 59528 fit");
}

// A text packed on the fly is converted in the image itself. A text that is no UTF-8 is first tried as
// UTF-8, whose stand-ins take more bytes than the CP437 bytes kept in the end: nothing of that attempt
// stays behind the image's end.
TEST(Pack, TextPackedInPlaceLeavesTheSegmentPastTheImageZero) {
    // Chosen so that the abandoned attempt is longer than the result: ten signs as "(c)" take 30
    // bytes, while the final text takes 23 and its line table 4. Without clearing, 3 bytes would
    // stick out past the end.
    std::string text;
    for (int i = 0; i < 10; ++i) text += "\xC2\xA9";  // a copyright sign in UTF-8: "(c)" with stand-ins
    text += "\xFF\n";                                 // no UTF-8: the text is CP437 after all
    PackOptions options;
    options.name = "T.TXT";
    options.substitute = true;
    const PackedImage packed = pack_image(bytes_of(text), options);
    ASSERT_NE(packed.image, nullptr) << packed.error;
    EXPECT_EQ(test::stored_text(*packed.image), text.substr(0, text.size() - 1) + "\r\n");
    EXPECT_EQ(packed.substituted, 0u);
    const auto segment = packed.image->all();
    // The input's single line feed becomes CR LF, one byte more, and two lines take 2 bytes each
    // in the table.
    const size_t image_end = field::text_address + text.size() + 1 + 2 * 2;
    EXPECT_TRUE(std::all_of(segment.begin() + image_end, segment.end(), [](uint8_t b) { return b == 0; }));
}

// The start column is (80 - length) / 2, rounded down: 35 characters start at 22 and the 9 of
// "NOTES.TXT" at 35. The length is taken after conversion to CP437, so the boxed title counts 7
// characters and starts at 36 although its UTF-8 form is longer. A title taken from the name loses
// the folder part.
TEST(Pack, TitleIsCentredWithNulPaddingAndDefaultsToTheFileName) {
    struct Case {
        std::optional<std::string> title;
        std::string name;
        std::string shown;
        size_t at;
    };
    const Case cases[] = {
        {std::string(35, 'T'), "A.TXT", std::string(35, 'T'), 22},
        {"AB", "A.TXT", "AB", 39},
        {std::nullopt, "docs/NOTES.TXT", "NOTES.TXT", 35},
        {"\xE2\x95\x94 Box \xE2\x95\x97", "A.TXT", "\xC9 Box \xBB", 36},
        {std::string(80, 'W'), "A.TXT", std::string(80, 'W'), 0},
    };
    for (const auto& c : cases) {
        PackOptions options;
        options.name = c.name;
        options.title = c.title;
        const auto image = load(pack_document(bytes_of("x\n"), options));
        const auto line = image->bytes(field::title_line);
        // 80 columns and a closing NUL; the space around the title is NUL too, not blanks, so the
        // comparison covers the whole field.
        std::string expected(81, '\0');
        expected.replace(c.at, c.shown.size(), c.shown);
        EXPECT_EQ(std::string(line.begin(), line.end()), expected) << c.shown;
    }
}

// Both refusals start with the document's name, and the second counts its column in characters of
// the title.
TEST(Pack, TitleThatCannotBeShownIsRefused) {
    PackOptions options;
    options.name = "A.TXT";
    options.title = std::string(81, 'W');
    EXPECT_EQ(pack_document(bytes_of("x\n"), options).error, "A.TXT: title has 81 characters; at most 80 fit");
    options.title = "5 \xE2\x82\xAC";
    EXPECT_EQ(pack_document(bytes_of("x\n"), options).error,
              "A.TXT: title, column 3: U+20AC \"\xE2\x82\xAC\" has no CP437 character");
}

// The banner's lines, trailing spaces removed, and what follows its last CR LF.
std::vector<std::string> banner_lines(const DocumentImage& image) {
    const auto banner = image.bytes(field::banner);
    std::vector<std::string> lines;
    std::string all(banner.begin(), banner.end());
    // Only lines closed by CR LF are collected; bytes behind the last one, such as the final 0x1A,
    // are left out of the result. A bare line feed does not split a line and stays in its text.
    for (size_t start = 0, end; (end = all.find("\r\n", start)) != std::string::npos; start = end + 2) {
        std::string line = all.substr(start, end - start);
        // For a line of nothing but spaces the search returns npos, and npos + 1 is 0, so the
        // whole line is erased.
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back(line);
    }
    return lines;
}

TEST(Pack, BannerHoldsOurLinesTheNoticeAndTheClosing) {
    PackOptions options;
    options.name = "A.TXT";
    options.notice = bytes_of("First notice line\nSecond \xE2\x94\x80 line\n");
    options.notice_name = "NOTICE.TXT";
    const auto image = load(pack_document(bytes_of("x\n"), options));
    const auto lines = banner_lines(*image);
    // The count stays 8 with a short notice: two lines of ours, five places for the notice and the
    // closing. Two notice lines fill places 2 and 3, and the places behind them are left blank.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "selfdoc " SELFDOC_VERSION " self-displaying document");
    EXPECT_EQ(lines[2], "First notice line");
    EXPECT_EQ(lines[3], "Second \xC4 line");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[6], "");
    // The line feed at the front belongs to the stored closing: it follows the CR LF of the line
    // before and is no separator for banner_lines.
    EXPECT_EQ(lines[7], "\nenter the name of the file from the DOS prompt.");
    const auto banner = image->bytes(field::banner);
    EXPECT_EQ(banner.back(), 0x1A);
    // 0x1A ends a text for DOS commands such as TYPE, so a second one earlier on would cut the
    // banner short.
    EXPECT_EQ(std::count(banner.begin(), banner.end(), 0x1A), 1);
    EXPECT_EQ(image->byte(field::press_key_message.address), '\r');  // the banner kept to its 389 bytes
}

TEST(Pack, DefaultBannerHasFiveNoticeLinesOfOurs) {
    const auto image = load(test::pack_text("x\n"));
    const auto lines = banner_lines(*image);
    ASSERT_EQ(lines.size(), 8u);
    // The default notice fills all five places, which start behind the two lines of ours.
    for (size_t i = 0; i < notice_lines; ++i) EXPECT_EQ(lines[2 + i], default_notice()[i]);
}

// Three limits apply: the number of lines, the length of each line and the bytes of the whole. The
// fourth case passes the first two with five lines of 79 characters and fails only on the sum, 5 *
// 79 = 395. Its expected text stops before the limit, which is why the comparison below looks at
// the start only. A notice without a line end still counts as one line, here of 300 characters.
TEST(Pack, NoticeThatDoesNotFitIsRefused) {
    struct Case {
        std::string notice;
        std::string error;
    };  // the error, or the start of it
    const Case cases[] = {
        {"1\n2\n3\n4\n5\n6\n", "NOTICE.TXT: the notice has 6 lines; at most 5 fit"},
        {"ok\n" + std::string(80, 'n') + "\n", "NOTICE.TXT: notice line 2 has 80 characters; at most 79 fit"},
        {std::string(5 * 60, 'n'), "NOTICE.TXT: notice line 1 has 300 characters; at most 79 fit"},
        {std::string(79, 'n') + "\n" + std::string(79, 'n') + "\n" + std::string(79, 'n') + "\n" +
             std::string(79, 'n') + "\n" + std::string(79, 'n') + "\n",
         "NOTICE.TXT: the notice takes 395 bytes; at most "},
        {"a\rb\n", "NOTICE.TXT: line 1: a carriage return without a line feed"},
    };
    for (const auto& c : cases) {
        PackOptions options;
        options.name = "A.TXT";
        options.notice = bytes_of(c.notice);
        options.notice_name = "NOTICE.TXT";
        const auto error = pack_document(bytes_of("x\n"), options).error;
        EXPECT_EQ(error.substr(0, c.error.size()), c.error);
    }
}

// Reads the machine code at the program's entry byte by byte. The opcodes are asserted where an
// operand is read next, as that word means nothing behind another instruction.
TEST(Pack, EntryStubMovesTheStackIntoTheImageAndCallsTheViewer) {
    const auto image = load(test::pack_text("x\n"));
    const auto stub = image->bytes(field::entry_stub);
    EXPECT_EQ(stub[0], 0xFC);  // cld
    ASSERT_EQ(stub[1], 0xBC);  // mov sp, 15DBh: 2 bytes below the end of stack_area
    // The operand follows the one-byte opcode at offset 1, so it is the word at offset 2.
    EXPECT_EQ(image->word(static_cast<uint16_t>(field::entry_stub.address + 2)), field::stack_area.end() - 2);
    ASSERT_EQ(stub[4], 0xE8);  // call start_viewer: somewhere in the first code area, behind the tag
    // A near call counts its distance from the next instruction, at 4 + 3 = 7. The cast keeps the
    // sum in 16 bits, so a distance backwards wraps to the right address.
    const auto target = static_cast<uint16_t>(field::entry_stub.address + 7 +
                                              image->word(static_cast<uint16_t>(field::entry_stub.address + 5)));
    EXPECT_GE(target, field::viewer_code.address + 7);
    EXPECT_LT(target, field::auto_scroll_direction.address);
    // Runs once the viewer returns and ends the program with exit code 0.
    const std::vector<uint8_t> exit_zero = {0xB8, 0x00, 0x4C, 0xCD, 0x21};  // mov ax, 4C00h; int 21h
    EXPECT_EQ(std::vector<uint8_t>(stub.begin() + 7, stub.begin() + 12), exit_zero);
}

TEST(Pack, ImageCarriesTheTaggedViewerAndNoticeSaysWhatTheFileIs) {
    const auto image = load(test::pack_text("x\n"));
    const auto code = image->bytes(field::viewer_code);
    // The tag stands at the very start of the code area, so the viewer can be recognised without
    // running anything.
    EXPECT_EQ(std::string(code.begin(), code.begin() + 6), "SDVIEW");
    EXPECT_EQ(dos_viewer_version(*image), std::optional<uint8_t>{1});
    EXPECT_EQ(banner_lines(*image)[2], "This file is a DOS program that shows this document.");
}

// pending_marker holds a character, so a single decimal digit means that digit's character: 5
// gives '5', while 57 gives '9' by its code and 0x00 gives a real zero. Other fields take the
// number as it is, as pending_search=7 shows. A case without an address is one that must be
// refused; quit_pending is a field of the image, but not one a setting may change.
TEST(Pack, FieldSettingsParse) {
    struct Case {
        std::string text;
        std::optional<uint16_t> address;
        uint8_t value;
        std::string error;
    };
    // clang-format off
    const Case cases[] = {
        {"text_attribute=0x4E", field::text_attribute.address, 0x4E, ""},
        {"text_attribute=0X4e", field::text_attribute.address, 0x4E, ""},
        {"direct_video=1", field::direct_video.address, 1, ""},
        {"restricted_keys=255", field::restricted_keys.address, 0xFF, ""},
        {"pending_marker=5", field::pending_marker.address, '5', ""},
        {"pending_marker=0", field::pending_marker.address, '0', ""},
        {"pending_marker=0x00", field::pending_marker.address, 0, ""},
        {"pending_marker=57", field::pending_marker.address, '9', ""},
        {"pending_search=7", field::pending_search.address, 7, ""},
        {"auto_scroll_request=0xFE", field::auto_scroll_request.address, 0xFE, ""},
        {"hide_text=0xff", field::hide_text.address, 0xFF, ""},
        {"hide_text=256", std::nullopt, 0, "bad value '256' for hide_text: expected 0 to 255, decimal or 0x hexadecimal"},
        {"hide_text=-1", std::nullopt, 0, "bad value '-1' for hide_text: expected 0 to 255, decimal or 0x hexadecimal"},
        {"hide_text=0x", std::nullopt, 0, "bad value '0x' for hide_text: expected 0 to 255, decimal or 0x hexadecimal"},
        {"hide_text=", std::nullopt, 0, "bad value '' for hide_text: expected 0 to 255, decimal or 0x hexadecimal"},
        {"hide_text=1z", std::nullopt, 0, "bad value '1z' for hide_text: expected 0 to 255, decimal or 0x hexadecimal"},
        {"quit_pending=1", std::nullopt, 0, "unknown field 'quit_pending'; settable: " + settable_field_names()},
        {"direct_video", std::nullopt, 0, "expected NAME=VALUE, got 'direct_video'"},
    };
    // clang-format on
    for (const auto& c : cases) {
        const auto parsed = parse_field_setting(c.text);
        EXPECT_EQ(parsed.error, c.error) << c.text;
        ASSERT_EQ(parsed.setting.has_value(), c.address.has_value()) << c.text;
        // A refused setting has no field or value to compare; its error was checked above.
        if (!parsed.setting) continue;
        EXPECT_EQ(parsed.setting->field.address, *c.address) << c.text;
        EXPECT_EQ(parsed.setting->value, c.value) << c.text;
    }
}

TEST(Pack, SettingsLandInTheirFieldsAndLeaveTheNeighboursStored) {
    PackOptions options;
    options.name = "A.TXT";
    for (const auto* text : {"text_attribute=0x4E", "direct_video=1", "pending_marker=3", "hide_text=255"})
        options.settings.push_back(*parse_field_setting(text).setting);
    const auto image = load(pack_document(bytes_of("x\n"), options));
    EXPECT_EQ(image->get(field::text_attribute), 0x4E);
    EXPECT_EQ(image->get(field::direct_video), 1);
    EXPECT_EQ(image->get(field::pending_marker), '3');
    EXPECT_EQ(image->get(field::hide_text), 0xFF);
    // The fields from here on were not set and must still hold what pack stores without settings,
    // so a value written too wide or to a wrong address shows up.
    EXPECT_EQ(image->get(field::restricted_keys), 0);
    EXPECT_EQ(image->get(field::quit_pending), 0);
    EXPECT_EQ(image->get(field::reserved_before_text_attribute), 0);
    EXPECT_EQ(image->byte(field::status_line.address), 'E');
}

// Nothing may be lost between packing, reading and writing, whatever the text: empty, plain or
// with markup. One setting is given so that a changed field has to survive the trip as well.
TEST(Pack, PackedLoadedAndWrittenBackIsTheSameFile) {
    PackOptions options;
    options.name = "A.TXT";
    options.settings.push_back(*parse_field_setting("auto_scroll_request=1").setting);
    for (const auto& text : {std::string(), std::string("one line\n"), std::string("~1Fcolour\n\n~/Q\n")}) {
        const auto packed = pack_document(bytes_of(text), options);
        ASSERT_TRUE(packed.ok()) << packed.error;
        EXPECT_EQ(image_file_bytes(*load(packed)), packed.file) << text;
    }
    const auto reference = pack_document(test::reference_text(), options);
    EXPECT_EQ(image_file_bytes(*load(reference)), reference.file);
}

// The same call takes both kinds of input: a text is packed in memory under its own name, and a
// packed file is checked and loaded as an image.
TEST(DocumentFile, TextIsPackedOnTheFlyAndImagesAreValidated) {
    const auto text = load_document_bytes(bytes_of("hello\nworld"), "dir/HELLO.TXT");
    ASSERT_TRUE(text.image) << text.error;
    EXPECT_EQ(stored_bytes(*text.image), bytes_of("hello\r\nworld\r\n"));
    const auto title = text.image->bytes(field::title_line);
    // "HELLO.TXT" without its folder has 9 characters and is centred from column 35 to 43.
    EXPECT_EQ(std::string(title.begin() + 35, title.begin() + 44), "HELLO.TXT");

    auto file = test::pack_text("x\n").file;
    EXPECT_TRUE(load_document_bytes(file, "DOC.EXE").image);
    // One missing byte is enough: the file must be refused as a truncated image and not fall back
    // to being packed as text.
    file.resize(file.size() - 1);
    const auto cut = load_document_bytes(file, "DOC.EXE");
    EXPECT_FALSE(cut.image);
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(cut.error.rfind("DOC.EXE: file is truncated", 0), 0u) << cut.error;

    // On the fly a carriage return alone ends its line, as a progress log or an old Mac text means it.
    const auto lone_cr = load_document_bytes(bytes_of("10%\r20%\rdone\r\n"), "CR.TXT");
    ASSERT_TRUE(lone_cr.image) << lone_cr.error;
    EXPECT_EQ(stored_bytes(*lone_cr.image), bytes_of("10%\r\n20%\r\ndone\r\n"));
    EXPECT_EQ(load_document_file("/nonexistent/NO.TXT").error,
              "/nonexistent/NO.TXT: cannot be read: No such file or directory");
}

}  // namespace
}  // namespace selfdoc
