// Loading an image file in place: the same segment and the same faults as reading its bytes, or nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/host_file.h"
#include "host/image_load.h"
#include "image/image_reader.h"
#include "support/image_fixtures.h"
#include "support/scratch_dir.h"

namespace selfdoc {
namespace {

class ImageInPlace : public test::ScratchDir {
protected:
    std::string file_with(const std::vector<uint8_t>& bytes) {
        const std::string path = (dir_ / ("file" + std::to_string(count_++))).string();
        EXPECT_EQ(write_file_bytes(path, bytes), "");
        return path;
    }
    int count_ = 0;
};

TEST_F(ImageInPlace, GivesTheSegmentThatReadingTheBytesGives) {
    const auto text = test::reference_text();
    const auto file = test::pack_text(std::string(text.begin(), text.end())).file;
    const auto loaded = load_image_in_place(file_with(file));
    ASSERT_TRUE(loaded && loaded->image) << (loaded ? loaded->error : "not loaded");
    const auto read = read_image_file(file, "x");
    ASSERT_TRUE(read.image);
    EXPECT_TRUE(std::ranges::equal(loaded->image->all(), read.image->all()));
}

TEST_F(ImageInPlace, NamesTheFaultsThatReadingTheBytesNames) {
    auto file = test::pack_text("ab\ncd\n").file;
    auto cut = file;
    cut.resize(cut.size() - 3);
    auto bad_table = file;
    test::set_word_at(bad_table, bad_table.size() - 4, 0x1234);
    auto no_header = std::vector<uint8_t>{'M', 'Z', 1, 2};
    auto too_long = file;
    too_long.resize(0x10000, 0);  // past what the segment holds: read as bytes by the caller
    for (const auto& bytes : {cut, bad_table, no_header}) {
        const std::string path = file_with(bytes);
        const auto loaded = load_image_in_place(path);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->image, nullptr);
        EXPECT_EQ(loaded->error, read_image_file(bytes, path).error);
    }
    EXPECT_FALSE(load_image_in_place(file_with(too_long)));
}

TEST_F(ImageInPlace, LeavesEveryOtherFileToTheCaller) {
    EXPECT_FALSE(load_image_in_place((dir_ / "missing").string()));
    EXPECT_FALSE(load_image_in_place(file_with(test::bytes_of("plain text\n"))));
    EXPECT_FALSE(load_image_in_place(file_with({})));
    EXPECT_FALSE(load_image_in_place("/dev/null"));
    EXPECT_FALSE(load_image_in_place(dir_.string()));
}

}  // namespace
}  // namespace selfdoc
