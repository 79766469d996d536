// A document read from standard input, as pagers read one: the keys then come from the terminal.
#include <gtest/gtest.h>

#include "process_end.h"
#include "support/pty_session.h"

namespace selfdoc {
namespace {

TEST(StandardInput, APipedDocumentIsShownAndTheTerminalGivesTheKeys) {
    const std::string binary = SELFDOC_BINARY;
    const std::string text = "seq -f 'line %g' 40";
    const std::string ways[] = {
        text + " | " + binary + " view -",
        text + " | " + binary,
        text + " | " + binary + " pack - -o - | " + binary + " view -",
    };
    for (const std::string& way : ways) {
        test::PtySession session("/bin/sh", {"-c", way}, 25, 80, {});
        EXPECT_TRUE(session.wait_for([&] { return session.row_text(1).starts_with("line 1 "); }))
            << way << "\n"
            << session.row_text(1);
        EXPECT_TRUE(session.wait_for([&] { return session.row_text(24).find("Row=0001") != std::string::npos; }));
        session.type("\x1b[B");  // Down: a key from the terminal moves the view
        EXPECT_TRUE(session.wait_for([&] { return session.row_text(1).starts_with("line 2 "); })) << way;
        session.type("\x1b");
        ASSERT_TRUE(test::exited_with(session.wait_exit(), 0)) << way;
    }
}

// view takes the options that shape a text, and counts the stand-ins once the viewer has ended.
TEST(StandardInput, ViewShapesATextAndCountsItsStandIns) {
    const std::string way = "printf 'a\\t~/D \\302\\251\\n' | " + std::string(SELFDOC_BINARY) +
                            " view --plain --tabs 4 -";
    test::PtySession session("/bin/sh", {"-c", way}, 25, 80, {});
    EXPECT_TRUE(session.wait_for([&] { return session.row_text(1).starts_with("a   ~/D (c) "); }))
        << session.row_text(1);
    session.type("\x1b");
    ASSERT_TRUE(test::exited_with(session.wait_exit(), 0));
    EXPECT_NE(session.output().find("1 character replaced"), std::string::npos);
}

}  // namespace
}  // namespace selfdoc
