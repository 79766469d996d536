// selfdoc watch on a pseudo-terminal: an edit shows at the same top line; a text that does not pack
// keeps the last good page with the reason on the status row until it is mended.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "host/host_file.h"
#include "support/pty_session.h"
#include "support/scratch_dir.h"

namespace selfdoc {
namespace {

std::string numbered(int lines, int changed = -1) {
    std::string text;
    for (int k = 0; k < lines; ++k) text += (k == changed ? "Changed " : "Line ") + std::to_string(k) + "\n";
    return text;
}

// The text lies in the working folder, so that its name in a message on the status row stays short.
class Watch : public test::InScratchDirectory {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(InScratchDirectory::SetUp());
        save(numbered(60));
    }
    // Saves as editors do: a new file renamed over the old one.
    void save(const std::string& text) const {
        const std::string temporary = path_ + ".new";
        ASSERT_EQ(write_file_bytes(temporary, std::vector<uint8_t>(text.begin(), text.end())), "");
        std::filesystem::rename(temporary, path_);
    }
    static bool row_starts(const test::PtySession& session, int row, const std::string& text) {
        return session.row_text(row).starts_with(text);
    }

    const std::string path_ = "notes.txt";
};

TEST_F(Watch, AnEditShowsAtTheSameTopLine) {
    test::PtySession session({"watch", path_});
    ASSERT_TRUE(session.wait_for([&] { return row_starts(session, 1, "Line 0"); })) << session.row_text(1);
    session.type("\x1b[6~");  // PgDn
    ASSERT_TRUE(session.wait_for([&] { return row_starts(session, 1, "Line 23"); })) << session.row_text(1);
    save(numbered(60, 30));
    EXPECT_TRUE(session.wait_for([&] { return row_starts(session, 8, "Changed 30"); }, 3000)) << session.row_text(8);
    EXPECT_TRUE(row_starts(session, 1, "Line 23"));
    EXPECT_NE(session.row_text(24).find("Row=0024"), std::string::npos) << session.row_text(24);
    session.type("\x1b");
    EXPECT_TRUE(session.wait_exit().has_value());
}

TEST_F(Watch, ATextThatNoLongerPacksShowsWhyUntilItIsMended) {
    test::PtySession session({"watch", path_});
    ASSERT_TRUE(session.wait_for([&] { return row_starts(session, 1, "Line 0"); }));
    save("Line 0\rbroken\n");  // a carriage return without its line feed
    EXPECT_TRUE(session.wait_for([&] { return session.row_text(24).find("carriage return") != std::string::npos; },
                                 3000))
        << session.row_text(24);
    EXPECT_TRUE(row_starts(session, 2, "Line 1"));  // the last good page stays
    save(numbered(60, 2));
    EXPECT_TRUE(session.wait_for([&] { return row_starts(session, 3, "Changed 2"); }, 3000)) << session.row_text(3);
    EXPECT_EQ(session.row_text(24).find("carriage return"), std::string::npos);
    session.type("\x1b");
    EXPECT_TRUE(session.wait_exit().has_value());
}

}  // namespace
}  // namespace selfdoc
