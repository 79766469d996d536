// selfdoc watch on a pseudo-terminal: an edit shows at the same top line; a text that does not pack
// keeps the last good page with the reason on the status row until it is mended.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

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
    save(std::string("Line 0\0broken\n", 14));  // a NUL byte: no text
    EXPECT_TRUE(session.wait_for([&] { return row_starts(session, 24, "notes.txt: a binary file, not a text"); }, 3000))
        << session.row_text(24);
    EXPECT_TRUE(row_starts(session, 2, "Line 1"));  // the last good page stays
    save(numbered(60, 2));
    EXPECT_TRUE(session.wait_for([&] { return row_starts(session, 3, "Changed 2"); }, 3000)) << session.row_text(3);
    EXPECT_EQ(session.row_text(24).find("binary"), std::string::npos);
    session.type("\x1b");
    EXPECT_TRUE(session.wait_exit().has_value());
}

// A text whose tildes show it is no document reads plain, with a pager's keys, after each save too.
TEST_F(Watch, APlainTextKeepsAPagersKeysAcrossSaves) {
    save("cd ~/.config\n" + numbered(60));
    test::PtySession session({"watch", path_});
    ASSERT_TRUE(session.wait_for([&] { return row_starts(session, 1, "cd ~/.config"); })) << session.row_text(1);
    EXPECT_TRUE(row_starts(session, 24, "q=Quit")) << session.row_text(24);
    session.type(" ");  // Space pages on
    ASSERT_TRUE(session.wait_for([&] { return row_starts(session, 1, "Line 22"); })) << session.row_text(1);
    save("cd ~/.config\n" + numbered(60, 30));
    EXPECT_TRUE(session.wait_for([&] { return row_starts(session, 9, "Changed 30"); }, 3000)) << session.row_text(9);
    EXPECT_TRUE(row_starts(session, 24, "q=Quit")) << session.row_text(24);
    session.type("q");
    EXPECT_TRUE(session.wait_exit().has_value());
}

// The reason stays readable on the status row, whatever the page: a long name that is not ASCII gives
// way to it from its start, and it replaces the key help that the page sets itself until the save packs.
TEST_F(Watch, TheReasonShowsOverALongNameAndThePagesOwnKeyHelp) {
    const auto folder = dir_ / std::string(60, 'f');
    std::filesystem::create_directory(folder);
    const std::string path = (folder / "n\u00f6tes.txt").string();
    const std::string page = "~/F{F1=Menu}Line 0\n" + numbered(60).substr(7);
    ASSERT_EQ(write_file_bytes(path, std::vector<uint8_t>(page.begin(), page.end())), "");
    test::PtySession session({"watch", path});
    ASSERT_TRUE(session.wait_for([&] { return row_starts(session, 24, "F1=Menu"); })) << session.row_text(24);
    ASSERT_EQ(write_file_bytes(path, std::vector<uint8_t>{'x', 0, '\n'}), "");
    // The name's end, and all of the reason, in the 63 columns of the key help.
    const auto shows_reason = [&] {
        const std::string row = session.row_text(24);
        return row.starts_with("...") && row.find("fff/n\u00f6tes.txt: a binary file, not a text") != std::string::npos;
    };
    EXPECT_TRUE(session.wait_for(shows_reason, 3000)) << session.row_text(24);
    // PgDn, PgUp: the first page again, with its F command.
    session.type("\x1b[6~");
    ASSERT_TRUE(session.wait_for([&] { return row_starts(session, 1, "Line 23"); })) << session.row_text(1);
    session.type("\x1b[5~");
    ASSERT_TRUE(session.wait_for([&] { return row_starts(session, 1, "Line 0"); })) << session.row_text(1);
    EXPECT_TRUE(shows_reason()) << session.row_text(24);
    ASSERT_EQ(write_file_bytes(path, std::vector<uint8_t>(page.begin(), page.end())), "");
    EXPECT_TRUE(session.wait_for([&] { return row_starts(session, 24, "F1=Menu"); }, 3000)) << session.row_text(24);
    session.type("\x1b");
    EXPECT_TRUE(session.wait_exit().has_value());
}

// A FIFO put in the file's place is never opened to wait for a writer: the page stays, keys act, and
// the reason shows until a file comes back.
TEST_F(Watch, AFileReplacedByAFifoKeepsThePageAndSaysWhy) {
    test::PtySession session({"watch", path_});
    ASSERT_TRUE(session.wait_for([&] { return row_starts(session, 1, "Line 0"); }));
    std::filesystem::remove(path_);
    ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
    EXPECT_TRUE(session.wait_for([&] { return session.row_text(24).find("is a FIFO") != std::string::npos; }, 3000))
        << session.row_text(24);
    session.type("\x1b[6~");  // PgDn
    EXPECT_TRUE(session.wait_for([&] { return row_starts(session, 1, "Line 23"); })) << session.row_text(1);
    save(numbered(60, 30));
    EXPECT_TRUE(session.wait_for([&] { return row_starts(session, 8, "Changed 30"); }, 3000)) << session.row_text(8);
    session.type("\x1b");
    EXPECT_TRUE(session.wait_exit().has_value());
}

// The link and its target lie in different folders; the target is saved in place, then by a rename.
TEST_F(Watch, ALinkIsFollowedSoThatSavingItsTargetReloads) {
    std::filesystem::create_directory("real");
    std::filesystem::rename(path_, "real/notes.txt");
    std::filesystem::create_symlink("real/notes.txt", path_);
    test::PtySession session({"watch", path_});
    ASSERT_TRUE(session.wait_for([&] { return row_starts(session, 1, "Line 0"); }));
    const std::string in_place = numbered(60, 3);
    ASSERT_EQ(write_file_bytes("real/notes.txt", std::vector<uint8_t>(in_place.begin(), in_place.end())), "");
    EXPECT_TRUE(session.wait_for([&] { return row_starts(session, 4, "Changed 3"); }, 3000)) << session.row_text(4);
    const std::string renamed = numbered(60, 5);
    ASSERT_EQ(write_file_bytes("real/new.txt", std::vector<uint8_t>(renamed.begin(), renamed.end())), "");
    std::filesystem::rename("real/new.txt", "real/notes.txt");
    EXPECT_TRUE(session.wait_for([&] { return row_starts(session, 6, "Changed 5"); }, 3000)) << session.row_text(6);
    session.type("\x1b");
    EXPECT_TRUE(session.wait_exit().has_value());
}

TEST_F(Watch, AFifoToBeginWithIsRefusedAtOnce) {
    std::filesystem::remove(path_);
    ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
    test::PtySession session({"watch", path_});
    const auto status = session.wait_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 2) << *status;
    EXPECT_NE(session.output().find("notes.txt: is a FIFO"), std::string::npos) << session.output();
}

}  // namespace
}  // namespace selfdoc
