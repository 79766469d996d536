// A printer command that never ends, on a pseudo-terminal: the viewer comes back, and signals still end it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <unistd.h>

#include "front/headless/player.h"
#include "host/host_file.h"
#include "image/pack.h"
#include "process_end.h"
#include "support/child_process.h"
#include "support/document.h"
#include "support/pty_session.h"
#include "support/scratch_dir.h"

namespace selfdoc {
namespace {

// T, the printer's name, Enter.
constexpr const char* print_keys = "T LPT1 <Enter>";
constexpr const char* typed_print_keys = "TLPT1\r";

class PrinterEndToEnd : public test::ScratchDir {
protected:
    void SetUp() override {
        ScratchDir::SetUp();
        document_ = test::make_document("~1FThe page that is printed\nand its second line\n", "PRINTER TEST");
        path_ = (dir_ / "doc.exe").string();
        ASSERT_EQ(write_file_bytes(path_, image_file_bytes(*document_)), "");
    }

    // The printer writes its process id, then never ends by itself.
    std::string endless_printer() const { return "echo $$ > '" + (dir_ / "pid").string() + "'; exec sleep 60"; }

    // The printer's process id once it has started, 0 before.
    pid_t printer_pid() const {
        std::ifstream in(dir_ / "pid");
        long pid = 0;
        return in >> pid ? static_cast<pid_t>(pid) : 0;
    }

    // A killed printer dies when the kernel next runs it: true once it has, after a generous while no.
    bool printer_ends() const { return test::process_ends(printer_pid()); }

    // The screen rows as text match the player's after `keys`, with a printer that fails as ours did.
    bool shows_played(const test::PtySession& session, const std::string& keys) const {
        PlayOptions options;
        options.keys = keys;
        options.printer_command = "exit 1";
        const PlayResult expected = play(*document_, options);
        for (int row = 0; row < 25; ++row)
            if (session.row_text(row) != expected.screen[row]) return false;
        return true;
    }

    std::unique_ptr<DocumentImage> document_;
    std::string path_;
};

TEST_F(PrinterEndToEnd, APrinterThatNeverEndsIsEndedAndThePageComesBack) {
    test::PtySession session({"view", path_, "--printer", endless_printer()});
    ASSERT_TRUE(session.wait_for([&] { return shows_played(session, ""); }));
    session.type(typed_print_keys);
    ASSERT_TRUE(session.wait_for([&] { return printer_pid() != 0; }));
    EXPECT_TRUE(session.wait_for([&] { return shows_played(session, print_keys); }));
    EXPECT_TRUE(printer_ends());
    session.type("x");  // the key for the failure's message
    EXPECT_TRUE(session.wait_for([&] { return shows_played(session, std::string(print_keys) + " x"); }));
    session.type("\x1b");
    ASSERT_TRUE(test::exited_with(session.wait_exit(), 0));
}

// What a printer says on its standard error never lands on the page raw: when printing fails, its first
// line, made printable, follows the viewer's message until the key; when it succeeds, none of it shows.
TEST_F(PrinterEndToEnd, APrintersComplaintIsKeptFromThePageButForTheFirstLineOfAFailure) {
    struct Case {
        const char* printer;
        const char* after_message;  // what follows the viewer's message on row 24; null: printing succeeds
    };
    const Case cases[] = {
        {"echo 'lp: not found' >&2; echo 'a second line' >&2; exit 1", " lp: not found"},
        {"printf 'bad\\033[2J\\tend\\r\\n' >&2; exit 3", " bad\\x1b[2J\\x09end"},
        {"echo 'a warning' >&2; cat > /dev/null", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printer);
        PlayOptions options;
        options.keys = print_keys;
        options.printer_command = c.after_message ? "exit 1" : "cat > /dev/null";
        const PlayResult printed = play(*document_, options);
        std::string row = printed.screen[24];
        if (c.after_message) {
            row = row.substr(0, printed.cursor.column) + c.after_message;
            row.resize(80, ' ');
        }
        test::PtySession session({"view", path_, "--printer", c.printer});
        ASSERT_TRUE(session.wait_for([&] { return shows_played(session, ""); }));
        session.type(typed_print_keys);
        EXPECT_TRUE(session.wait_for([&] {
            for (int r = 0; r < 24; ++r)
                if (session.row_text(r) != printed.screen[r]) return false;
            return session.row_text(24) == row;
        })) << session.row_text(24);
        if (c.after_message) {
            session.type("x");  // the key for the failure's message: the status bar comes back whole
            EXPECT_TRUE(session.wait_for([&] { return shows_played(session, std::string(print_keys) + " x"); }));
        }
        session.type("\x1b");
        ASSERT_TRUE(test::exited_with(session.wait_exit(), 0));
        for (const char* said : {"a second line", "a warning", "\x1b[2J\t"})
            EXPECT_EQ(session.output().find(said), std::string::npos) << said;
    }
}

TEST_F(PrinterEndToEnd, TerminationSignalsEndTheViewerAndThePrinterWhileItRuns) {
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        std::remove((dir_ / "pid").c_str());
        test::PtySession session({"view", path_, "--printer", endless_printer()});
        ASSERT_TRUE(session.wait_for([&] { return shows_played(session, ""); }));
        session.type(typed_print_keys);
        ASSERT_TRUE(session.wait_for([&] { return printer_pid() != 0; }));
        session.signal(signal);
        ASSERT_TRUE(test::ended_by_signal(session.wait_exit(), signal));
        EXPECT_TRUE(test::same_modes(session.modes(), session.initial_modes()));
        EXPECT_TRUE(printer_ends());
    }
}

}  // namespace
}  // namespace selfdoc
