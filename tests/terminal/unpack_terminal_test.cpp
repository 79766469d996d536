// selfdoc unpack to a terminal: the document's control bytes arrive as glyphs, never as the bytes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

#include "image/host_file.h"
#include "pty_session.h"
#include "support/scratch_dir.h"

namespace selfdoc {
namespace {

class UnpackToTerminal : public test::ScratchDir {};

TEST_F(UnpackToTerminal, ControlBytesShowAsTheirGlyphs) {
    const std::string text = (dir_ / "controls.txt").string(), image = (dir_ / "controls.exe").string();
    constexpr char hostile_text[] = "a\x1b]52;c;QQ==\x07" "b\0c\x9b\x1b[2J\x0c" "d\n";
    const std::string_view hostile(hostile_text, sizeof hostile_text - 1);
    ASSERT_EQ(write_file_bytes(text, {reinterpret_cast<const uint8_t*>(hostile.data()), hostile.size()}), "");
    const std::string pack = std::string(SELFDOC_BINARY) + " pack --encoding cp437 " + text + " -o " + image;
    ASSERT_EQ(std::system(pack.c_str()), 0);

    test::PtySession session({"unpack", image});
    const auto status = session.wait_exit();
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    // ESC as its arrow, BEL as its bullet, NUL as a space, 9Bh as the cent sign, form feed as its sign;
    // the line end as it is (the terminal adds its CR to the LF).
    EXPECT_EQ(session.output(), "a\u2190]52;c;QQ==\u2022b c\u00a2\u2190[2J\u2640d\r\r\n");
}

}  // namespace
}  // namespace selfdoc
