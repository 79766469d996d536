// Native self-displaying executables: the trailer, reading the appended image, writing the executable.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "host/host_file.h"
#include "host/native_image.h"
#include "support/document.h"
#include "support/scratch_dir.h"

namespace selfdoc {
namespace {

using test::bytes_of;

// Checks native executables made of three parts in a row: program, image and trailer. The trailer
// holds the image's offset and length and takes the last 16 bytes, so offset + length + 16 has to
// equal the file size. Expected files are joined by hand from the three parts, which holds the
// writer against plain bytes and not just against its own reader. The same joining builds the
// damaged files that the search for a carried image must tell apart.
std::vector<uint8_t> joined(std::initializer_list<std::span<const uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (auto p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The executables these tests write lie in a scratch folder.
class NativeImage : public test::ScratchDir {
protected:
    std::string at(const char* name) const { return (dir_ / name).string(); }
};

TEST(NativeTrailer, OnlyATrailerThatAgreesWithTheFileNamesAPayload) {
    const auto good = native_trailer({100, 50});
    // 100 + 50 + 16 bytes of trailer = 166, the one file size this trailer agrees with.
    EXPECT_EQ(parse_native_trailer(good, 166)->offset, 100u);
    EXPECT_EQ(parse_native_trailer(good, 166)->length, 50u);
    struct Case {
        const char* what;
        std::array<uint8_t, native_trailer_bytes> trailer;
        uint64_t file_size;
    };
    auto wrong_magic = good;
    wrong_magic[0] = 'X';
    // The last three trailers do add up to their file sizes, so each needs a check of its own. In
    // the wrapping case 0xFFFFFFF0 + 0x100 + 0x10 comes to 0x100 in 32 bits, exactly the file size
    // given; the sum must be taken in 64 bits to refuse it.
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

TEST_F(NativeImage, WritesProgramImageAndTrailerAndReadsTheImageBack) {
    const std::string program = at("program");
    const std::string out = at("out");
    const std::string again = at("again");
    // clang-format off
    const auto code = bytes_of("\x7f" "ELF pretend program bytes");
    // clang-format on
    const auto image = bytes_of("MZ an image");
    // Differs from the first image in length too (24 bytes against 11), so a trailer left over
    // from the first packing could not pass for the second.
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
    // The offset is still the size of the first program, 26, although `out` is 26 + 11 + 16 = 53
    // bytes long. Had the writer taken all of `out` as the program, the offset would be 53 and the
    // old image would stay inside.
    const auto trailer2 = native_trailer({static_cast<uint32_t>(code.size()), static_cast<uint32_t>(other.size())});
    EXPECT_EQ(read_file_bytes(again).bytes, joined({code, other, trailer2}));
}

// What a file carries is told from its ELF headers, its trailer and its size: nothing, an image, or
// damage (bytes behind the program that no trailer names, a cut program, a trailer that does not fit).
TEST_F(NativeImage, CarriedImagesAreFoundAndDamageIsNamed) {
    // A real executable is needed here: the end of the program is worked out from its ELF headers,
    // which the pretend program of the test above does not have.
    const auto program = read_file_bytes(SELFDOC_BINARY);
    ASSERT_TRUE(program.ok()) << program.error;
    const auto image = bytes_of("MZ an image");
    const auto trailer = native_trailer({static_cast<uint32_t>(program.bytes.size()),
                                         static_cast<uint32_t>(image.size())});
    auto bad_trailer = trailer;
    // One flipped bit behind an intact magic: the trailer is still recognised, so the fault must
    // speak of the trailer and not of stray bytes behind the program.
    bad_trailer[12] ^= 1;
    std::vector<uint8_t> cut = program.bytes;
    // The headers at the front stay whole and still describe the full length, which is how the
    // loss at the end shows.
    cut.resize(cut.size() - 100);
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        CarriedImage::Kind kind;
        bool executable;
        const char* fault;
    };
    const Case cases[] = {
        {"a program alone", program.bytes, CarriedImage::Kind::none, true, ""},
        {"a program and its document", joined({program.bytes, image, trailer}), CarriedImage::Kind::image, true, ""},
        {"a document without its trailer", joined({program.bytes, image}), CarriedImage::Kind::damaged, true,
         "the document it carries is cut short or its trailer is damaged: 11 bytes follow the program"},
        {"a trailer naming the wrong length", joined({program.bytes, image, bad_trailer}), CarriedImage::Kind::damaged,
         true, "the trailer of the document it carries is damaged"},
        {"a cut program", cut, CarriedImage::Kind::damaged, true, "the program is cut short"},
        {"a text", bytes_of("just a text\n"), CarriedImage::Kind::none, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CarriedImage carried = find_carried_image(c.file);
        EXPECT_EQ(carried.kind, c.kind);
        EXPECT_EQ(carried.executable, c.executable);
        // Only the start is compared, so a fault may go on with details after the listed words;
        // the full text is printed on failure.
        EXPECT_EQ(carried.fault.substr(0, std::string_view(c.fault).size()), c.fault) << carried.fault;
        const ImageBytes found = image_bytes_of(c.file, "N");
        if (c.kind == CarriedImage::Kind::image) {
            EXPECT_EQ(found.bytes.size(), image.size());
        }
        if (c.kind == CarriedImage::Kind::damaged) {
            // "N" is the name passed in above; it must head the very fault that the search
            // reported.
            EXPECT_EQ(found.error, "N: " + carried.fault);
        }
    }
}

TEST_F(NativeImage, MissingFilesAreErrorsThatNameThem) {
    const std::string missing = at("missing");
    EXPECT_NE(read_appended_image(missing).error.find(missing), std::string::npos);
    // The writer returns its error as a string, empty on success; here the program to copy is what
    // is missing.
    EXPECT_NE(write_native_executable(missing, bytes_of("MZ"), at("never")).find(missing), std::string::npos);
}

}  // namespace
}  // namespace selfdoc
