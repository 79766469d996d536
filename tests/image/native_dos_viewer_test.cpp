// A native executable's appended image carries the same 16-bit viewer as the DOS file pack writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "host/native_image.h"
#include "image/dos_viewer.h"
#include "image/image_reader.h"
#include "support/scratch_dir.h"

namespace selfdoc {
namespace {

// Runs the built program twice on one text, once for a DOS file and once with --native, then
// requires the image appended to the native result to equal the DOS file byte for byte. The
// viewer's version is then read from that appended image.
class NativeDosViewer : public test::ScratchDir {};

TEST_F(NativeDosViewer, TheAppendedImageIsTheDosFileWithItsViewer) {
    std::ofstream(dir_ / "doc.txt") << "one\ntwo\n";
    const std::string pack = std::string(SELFDOC_BINARY) + " pack " + (dir_ / "doc.txt").string() + " -o ";
    ASSERT_EQ(std::system((pack + (dir_ / "DOC.EXE").string()).c_str()), 0);
    ASSERT_EQ(std::system((pack + (dir_ / "doc").string() + " --native").c_str()), 0);
    const AppendedImage appended = read_appended_image((dir_ / "doc").string());
    ASSERT_EQ(appended.error, "");
    const std::string dos_file = contents("DOC.EXE");
    EXPECT_EQ(std::string(appended.bytes.begin(), appended.bytes.end()), dos_file);
    // Loaded from the appended bytes, not from DOC.EXE, so the version found below is the one the
    // native file carries.
    const auto loaded = read_image_file(appended.bytes, "doc");
    ASSERT_NE(loaded.image, nullptr) << loaded.error;
    EXPECT_EQ(dos_viewer_version(*loaded.image), std::optional<uint8_t>{1});
}

}  // namespace
}  // namespace selfdoc
