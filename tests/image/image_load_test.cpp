// Loading a file for viewing: an image in place, as reading its bytes gives it, and every other kind of
// file told from its bytes, small or larger than the segment.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "host/document_file.h"
#include "host/host_file.h"
#include "image/image_reader.h"
#include "support/image_fixtures.h"
#include "support/scratch_dir.h"

namespace selfdoc {
namespace {

class LoadFile : public test::ScratchDir {
protected:
    std::string file_with(const std::vector<uint8_t>& bytes) {
        const std::string path = (dir_ / ("file" + std::to_string(count_++))).string();
        EXPECT_EQ(write_file_bytes(path, bytes), "");
        return path;
    }
    std::string file_with(std::string_view text) { return file_with(test::bytes_of(text)); }
    int count_ = 0;
};

TEST_F(LoadFile, AnImageGivesTheSegmentThatReadingItsBytesGives) {
    const auto text = test::reference_text();
    const auto file = test::pack_text(std::string(text.begin(), text.end())).file;
    const auto loaded = load_document_file(file_with(file));
    ASSERT_TRUE(loaded.image) << loaded.error;
    const auto read = read_image_file(file, "x");
    ASSERT_TRUE(read.image);
    EXPECT_TRUE(std::ranges::equal(loaded.image->all(), read.image->all()));
}

TEST_F(LoadFile, AnImageHasTheFaultsThatReadingItsBytesNames) {
    auto file = test::pack_text("ab\ncd\n").file;
    auto cut = file;
    cut.resize(cut.size() - 3);
    auto bad_table = file;
    test::set_word_at(bad_table, bad_table.size() - 4, 0x1234);
    auto no_header = std::vector<uint8_t>{'M', 'Z', 1, 2};
    auto too_long = file;
    too_long.resize(0x10000, 0);  // past what the segment holds: read whole, then validated
    for (const auto& bytes : {cut, bad_table, no_header, too_long}) {
        const std::string path = file_with(bytes);
        const auto loaded = load_document_file(path);
        EXPECT_EQ(loaded.image, nullptr);
        EXPECT_EQ(loaded.error, read_image_file(bytes, path).error);
    }
}

// Box-drawing characters take three bytes in UTF-8 and one stored: 400 lines of them make a text larger
// than the segment holds, with a document that fits.
std::string box_lines() {
    std::string line;
    for (int k = 0; k < 60; ++k) line += "\u2550";
    std::string text;
    for (int k = 0; k < 400; ++k) text += line + "\n";
    return text;
}

TEST_F(LoadFile, EachKindOfFileIsToldFromItsBytes) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string error;  // after "NAME: "; empty when it loads
    };
    std::string late_nul(9000, 'x');
    late_nul += '\0';
    const std::string binary = "a binary file, not a text";
    // clang-format off
    const Case cases[] = {
        {"a text", "plain text\n", ""},
        {"an empty file", "", ""},
        {"a NUL byte in the first 8 KB", std::string("text\0more\n", 10), binary},
        {"a NUL byte after the first 8 KB", late_nul, ""},
        {"PNG", "\x89PNG\r\n\x1A\nIHDR", binary},
        {"gzip", "\x1F\x8B\x08 later", binary},
        {"zip", "PK\x03\x04 later", binary},
        {"PDF", "%PDF-1.7\n", binary},
        {"a text larger than the segment", box_lines(), ""},
        {"larger, and a NUL near its start", std::string("\0", 1) + box_lines(), binary},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = file_with(c.bytes);
        const auto loaded = load_document_file(path);
        EXPECT_EQ(loaded.error, c.error.empty() ? "" : path + ": " + c.error);
        EXPECT_EQ(loaded.image != nullptr, c.error.empty());
    }
}

TEST_F(LoadFile, ProgramsFoldersAndDevices) {
    EXPECT_EQ(load_document_file(SELFDOC_BINARY).error, SELFDOC_BINARY ": a binary file, not a text");
    EXPECT_EQ(load_document_file(dir_.string()).error, dir_.string() + ": is a directory");
    EXPECT_TRUE(load_document_file("/dev/null").image) << "a device is read to its end: an empty text";
    const std::string missing = (dir_ / "missing").string();
    EXPECT_EQ(load_document_file(missing).error, missing + ": cannot be read: No such file or directory");
    const std::string unreadable = file_with("text\n");
    chmod(unreadable.c_str(), 0);
    if (geteuid() != 0) {
        EXPECT_EQ(load_document_file(unreadable).error, unreadable + ": cannot be read: Permission denied");
    }
}

}  // namespace
}  // namespace selfdoc
