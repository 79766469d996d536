// Native self-displaying executables: the trailer, reading the appended image, writing the executable.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "image/host_file.h"
#include "image/native_image.h"

namespace selfdoc {
namespace {

// Checks how an image travels at the end of a program file: program bytes first, then the image,
// then a 16-byte trailer holding the image's offset and length. The trailer test hands the parser
// bare trailers with the file size as a plain number, so it needs no files. The other tests write
// and read real files in the test directory and compare them byte for byte with sequences joined
// from the same parts.
std::vector<uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> joined(std::initializer_list<std::span<const uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (auto p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The process id in the name keeps test processes that run side by side off each other's files.
std::string temp_path(const char* name) { return ::testing::TempDir() + name + std::to_string(getpid()); }

TEST(NativeTrailer, OnlyATrailerThatAgreesWithTheFileNamesAPayload) {
    // Offset 100, length 50 and the 16 trailer bytes add up to 166, the file size this trailer
    // agrees with.
    const auto good = native_trailer({100, 50});
    EXPECT_EQ(parse_native_trailer(good, 166)->offset, 100u);
    EXPECT_EQ(parse_native_trailer(good, 166)->length, 50u);
    struct Case {
        const char* what;
        std::array<uint8_t, native_trailer_bytes> trailer;
        uint64_t file_size;
    };
    auto wrong_magic = good;
    wrong_magic[0] = 'X';
    // In the last three cases the sum does not give the trailer away: 150 + 0 + 16 is 166, and
    // 0xFFFFFFF0 + 0x100 + 16 is 0x100 once cut to 32 bits. They need the checks on length and a
    // wider sum.
    const Case cases[] = {
        {"wrong magic", wrong_magic, 166},
        {"file longer than the payload", good, 167},
        {"file shorter than the payload", good, 165},
        {"empty payload", native_trailer({150, 0}), 166},
        {"payload larger than any image", native_trailer({0, max_native_image_bytes + 1}), max_native_image_bytes + 17},
        {"offset and length that wrap in 32 bits", native_trailer({0xFFFFFFF0u, 0x100}), 0x100},
    };
    for (const auto& c : cases) EXPECT_FALSE(parse_native_trailer(c.trailer, c.file_size)) << c.what;
    EXPECT_FALSE(parse_native_trailer(std::span(good).first(15), 166)) << "short trailer";
}

TEST(NativeImage, WritesProgramImageAndTrailerAndReadsTheImageBack) {
    const std::string program = temp_path("native_program_");
    const std::string out = temp_path("native_out_");
    const std::string again = temp_path("native_again_");
    // The literal is split because E is a hex digit and would otherwise be read as part of the
    // \x7f escape.
    const auto code = bytes_of("\x7f" "ELF pretend program bytes");
    const auto image = bytes_of("MZ an image");
    const auto other = bytes_of("MZ another, longer image");
    ASSERT_EQ(write_file_bytes(program, code), "");
    ASSERT_EQ(write_native_executable(program, image, out), "");
    const auto trailer = native_trailer({static_cast<uint32_t>(code.size()), static_cast<uint32_t>(image.size())});
    EXPECT_EQ(read_file_bytes(out).bytes, joined({code, image, trailer}));
    struct stat info {};
    ASSERT_EQ(stat(out.c_str(), &info), 0);
    EXPECT_TRUE(info.st_mode & S_IXUSR);
    EXPECT_EQ(read_appended_image(out).bytes, image);
    EXPECT_TRUE(read_appended_image(program).bytes.empty()) << "a plain program carries nothing";

    // Packing from a native executable keeps only its program part.
    ASSERT_EQ(write_native_executable(out, other, again), "");
    // The offset is again the size of the bare program, not of the executable that was packed
    // from.
    const auto trailer2 = native_trailer({static_cast<uint32_t>(code.size()), static_cast<uint32_t>(other.size())});
    EXPECT_EQ(read_file_bytes(again).bytes, joined({code, other, trailer2}));
    for (const auto& p : {program, out, again}) unlink(p.c_str());
}

TEST(NativeImage, MissingFilesAreErrorsThatNameThem) {
    const std::string missing = temp_path("native_missing_");
    EXPECT_NE(read_appended_image(missing).error.find(missing), std::string::npos);
    EXPECT_NE(write_native_executable(missing, bytes_of("MZ"), temp_path("native_never_")).find(missing),
              std::string::npos);
}

}  // namespace
}  // namespace selfdoc
