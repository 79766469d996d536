// What reaches a terminal from the image commands: a text's control bytes as their glyphs, never an image.
#include <gtest/gtest.h>


#include <cstdlib>

#include "host/host_file.h"
#include "process_end.h"
#include "support/pty_session.h"
#include "support/scratch_dir.h"

namespace selfdoc {
namespace {

class UnpackToTerminal : public test::ScratchDir {};

TEST_F(UnpackToTerminal, ControlBytesShowAsTheirGlyphs) {
    const std::string text = (dir_ / "controls.txt").string(), image = (dir_ / "controls.exe").string();
    // clang-format off
    constexpr char hostile_text[] = "a\x1b]52;c;QQ==\x07" "b\0c\x9b\x1b[2J\x0c" "d\n";
    // clang-format on
    const std::string_view hostile(hostile_text, sizeof hostile_text - 1);
    ASSERT_EQ(write_file_bytes(text, {reinterpret_cast<const uint8_t*>(hostile.data()), hostile.size()}), "");
    const std::string pack = std::string(SELFDOC_BINARY) + " pack --encoding cp437 " + text + " -o " + image;
    ASSERT_EQ(std::system(pack.c_str()), 0);

    test::PtySession session({"unpack", image});
    ASSERT_TRUE(test::exited_with(session.wait_exit(), 0));
    // ESC as its arrow, BEL as its bullet, NUL as a space, 9Bh as the cent sign, form feed as its sign;
    // the line end as it is (the terminal adds its CR to the LF).
    EXPECT_EQ(session.output(), "a\u2190]52;c;QQ==\u2022b c\u00a2\u2190[2J\u2640d\r\r\n");
}

TEST_F(UnpackToTerminal, PackWritesNoImageToATerminal) {
    const std::string text = (dir_ / "a.txt").string();
    ASSERT_EQ(write_file_bytes(text, std::vector<uint8_t>{'a', '\n'}), "");
    test::PtySession session({"pack", text, "-o", "-"});
    ASSERT_TRUE(test::exited_with(session.wait_exit(), 1));
    EXPECT_EQ(session.output().find("MZ"), std::string::npos);
    EXPECT_NE(session.output().find("would write the image to a terminal"), std::string::npos) << session.output();
}

}  // namespace
}  // namespace selfdoc
