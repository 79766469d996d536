// The real selfdoc on a pseudo-terminal: what the terminal shows equals the virtual PC's screen, key by key.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <unistd.h>

#include "front/headless/player.h"
#include "host/host_file.h"
#include "image/pack.h"
#include "process_end.h"
#include "screen_compare.h"
#include "support/document.h"
#include "support/pty_session.h"
#include "support/scratch_dir.h"

namespace selfdoc {
namespace {

// A document of coloured, wide lines, with marker 0 on line 40 and marker 1 on line 50.
std::string fixture_text() {
    // A tilde and two hex digits set the attribute of what follows, so ~4E, ~2A and ~1F change
    // colour within one line.
    std::string text;
    for (int k = 0; k < 70; ++k) {
        std::string line = "~1F";
        if (k == 40) line += "~#0";
        if (k == 50) line += "~#1";
        line += "Line " + std::to_string(k) +
                " ~4Ered~1F plain ~2Agreen ~1F and a tail that runs on beyond forty columns";
        if (k % 7 == 3) line += " ~CEblink~1F ~~ tilde, box \xB3\xC4\xDA and control \x01\x1B\x07 bytes";
        text += line + "\n";
    }
    return text;
}

class TerminalEndToEnd : public test::ScratchDir {
protected:
    void SetUp() override {
        // The base class goes first, because dir_ is used two lines below.
        ScratchDir::SetUp();
        document_ = test::make_document(fixture_text(), "TERMINAL TEST");
        path_ = (dir_ / "TERMINAL.EXE").string();
        // The file holds the same image that played() runs in memory, so any difference between
        // the two screens comes from the terminal side. An empty string means the write succeeded.
        ASSERT_EQ(write_file_bytes(path_, image_file_bytes(*document_)), "");
    }

    // Each call plays the keys from a fresh start, so `keys` must be the whole history of the
    // session and not only its latest key.
    PlayResult played(const std::string& keys) const {
        PlayOptions options;
        options.keys = keys;
        return play(*document_, options);
    }

    std::unique_ptr<DocumentImage> document_;
    std::string path_;
};

using test::difference;

bool alternate_screen_requested(const std::string& bytes) {
    // These are the three private modes that switch to the alternate screen, in their setting
    // form, which ends in h.
    for (const char* s : {"\x1b[?1049h", "\x1b[?1047h", "\x1b[?47h"})
        if (bytes.find(s) != std::string::npos) return true;
    return false;
}

// Whether any SGR sequence in `bytes` sets a foreground or background colour.
bool sends_a_colour(const std::string& bytes) {
    for (size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
        // The parameters end at the first byte that is neither digit nor semicolon. Only a final m
        // makes the sequence an SGR; "\x1b[?25h" stops at the question mark and is passed over.
        const size_t end = bytes.find_first_not_of("0123456789;", at + 2);
        if (end == std::string::npos || bytes[end] != 'm') continue;
        size_t p = at + 2;
        while (p < end) {
            const int n = std::atoi(bytes.c_str() + p);
            // For "\x1b[0;1;31m" the loop reads 0, 1 and then 31, which answers true. The ranges
            // include 39 and 49, so even a return to the default colours counts as a colour.
            if ((n >= 30 && n <= 49) || (n >= 90 && n <= 107)) return true;
            p = bytes.find(';', p);
            // The search for a semicolon can run past this sequence into later output, so a hit
            // beyond `end` is cut back to `end` and finishes the loop.
            p = p == std::string::npos || p > end ? end : p + 1;
        }
    }
    return false;
}

TEST_F(TerminalEndToEnd, EveryStepShowsThePcScreenAndEscLeavesTheLastPage) {
    struct Step {
        const char* script;  // the key as `selfdoc play` names it
        const char* bytes;   // the key as a terminal sends it
    };
    // clang-format off
    const Step steps[] = {{"", ""}, {"<PgDn>", "\x1b[6~"}, {"<Down>", "\x1b[B"}, {"<Right>", "\x1b[C"},
                          {"F", "F"}, {"<Esc>", "\x1b"}, {"<Up>", "\x1bOA"}, {"<Left>", "\x1b[D"},
                          {"S", "S"}, {"<PgDn>", "\x1b[6~"}};  // S: direct video output from here on
    // clang-format on
    test::PtySession session({"view", path_});
    std::string script;
    for (const auto& step : steps) {
        // The script grows while the session is sent just the new key: at the third step the
        // player replays "<PgDn> <Down>" from the start, but the terminal receives only the bytes
        // for Down.
        script += std::string(" ") + step.script;
        const PlayResult expected = played(script);
        session.type(step.bytes);
        // Waiting here lets the screen settle before the next key. A mismatch stops the test,
        // since all later steps build on this state.
        ASSERT_TRUE(test::comes_to_show(session, expected)) << "after" << script;
    }
    session.type("\x1b");
    ASSERT_TRUE(test::exited_with(session.wait_exit(), 0));
    EXPECT_EQ(difference(session.screen(), played(script + " <Esc>"), false, 0, 24), "") << "the last page stays";
    // A background of -1 is the terminal's default. The page has 25 rows and so has this terminal,
    // so the prompt has to take over the last one, row 24.
    for (int c = 0; c < 80; ++c)
        ASSERT_EQ(session.screen().cell(24, c).background, -1) << "the prompt's row is in the terminal's colours";
    EXPECT_EQ(session.screen().cursor(), (CursorPosition{24, 0}));
    EXPECT_TRUE(test::same_modes(session.modes(), session.initial_modes()));
    EXPECT_TRUE(session.screen().cursor_visible());
    // The raw output and the emulated screen are both asked, so a request counts even if the
    // screen did not act on it.
    EXPECT_FALSE(alternate_screen_requested(session.output()));
    EXPECT_FALSE(session.screen().alternate_screen_seen());
}

TEST_F(TerminalEndToEnd, CtrlSAltSAndF10ReachTheViewer) {
    test::PtySession session({path_});
    ASSERT_TRUE(test::comes_to_show(session, played("")));
    session.type("\x1b[21~");  // F10: marker 0 on line 40
    ASSERT_TRUE(test::comes_to_show(session, played("<F10>")));
    for (const char* start : {"\x13", "\x1bs"}) {  // Ctrl+S, then Alt+S: the page scrolls by itself
        // For the first start key this also undoes the F10 jump, so both runs begin from the same
        // page.
        session.type("\x1b[H");                    // Home: stops a run, back to line 0
        ASSERT_TRUE(test::comes_to_show(session, played("")));
        // Row 0 is a bar that stays put; row 1 is the first row of text and changes as soon as the
        // view moves.
        const std::string top_row = session.row_text(1);
        session.type(start);
        // A page that scrolls by the clock has no fixed screen to compare with, so only movement
        // is checked.
        EXPECT_TRUE(session.wait_for([&] { return session.row_text(1) != top_row; }))
            << "the view does not move after " << ::testing::PrintToString(std::string(start));
    }
}

TEST_F(TerminalEndToEnd, TerminalWithoutColoursGetsTheMonochromeMode) {
    test::PtySession session({"view", path_}, 25, 80, {"TERM=vt100"});
    PlayOptions options;
    // Mode 7 is the PC's monochrome text mode. Only the player is told of it; the session has to
    // arrive at it from TERM=vt100.
    options.video_mode = 7;
    const PlayResult mono = play(*document_, options);
    // Only glyphs are compared, so the attribute 0 passed for the expected cell has no effect. The
    // attributes are checked below on two sample cells.
    const auto glyphs_equal = [&] {
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c)
                if (session.screen().cell(r, c).glyph != test::expected_colour_cell(mono.character_at(r, c), 0).glyph)
                    return false;
        return true;
    };
    ASSERT_TRUE(session.wait_for(glyphs_equal)) << session.row_text(1);
    const auto bar = session.screen().cell(0, 0);
    const auto text = session.screen().cell(1, 0);
    EXPECT_TRUE(bar.reverse) << "the bars' 70h";
    EXPECT_FALSE(text.reverse);
    EXPECT_TRUE(text.bold) << "1Fh is bright";
    EXPECT_EQ(text.foreground, -1) << "no colour is sent";
    // The whole output is searched, because a colour sent early and painted over later would not
    // show in the cells.
    EXPECT_FALSE(sends_a_colour(session.output()));
}

TEST_F(TerminalEndToEnd, LargerTerminalShowsThePageTopLeftAndKeepsThePromptBelowIt) {
    test::PtySession session({"view", path_}, 40, 120, {});
    ASSERT_TRUE(test::comes_to_show(session, played("")));
    EXPECT_EQ(session.screen().cell(0, 80).glyph, U' ');
    EXPECT_EQ(session.screen().cell(0, 80).background, -1) << "nothing is drawn right of the page";
    session.type("\x1b[B");
    ASSERT_TRUE(test::comes_to_show(session, played("<Down>")));
    // A terminal may fill the row that a scroll frees with the current background across its full
    // width, which would show at column 100.
    EXPECT_EQ(session.screen().cell(23, 100).background, -1) << "a scroll fills nothing right of the page";
    EXPECT_EQ(session.screen().cell(30, 0).background, -1) << "nor below it";
    session.type("\x1b");
    ASSERT_TRUE(session.wait_exit().has_value());
    // With 40 rows the prompt fits below the page, in row 25, so the page keeps its last row and
    // is compared in full.
    EXPECT_EQ(session.screen().cursor(), (CursorPosition{25, 0}));
    EXPECT_EQ(difference(session.screen(), played("<Down> <Esc>"), false), "");
}

TEST_F(TerminalEndToEnd, PrinterOutputGoesToThePrinterCommand) {
    const std::string printed = path_ + ".printed";
    test::PtySession session({"view", "--printer", "cat > " + printed, path_});
    ASSERT_TRUE(test::comes_to_show(session, played("")));
    session.type("T");
    ASSERT_TRUE(session.wait_for([&] {
        return session.row_text(24).find("ENTER:") != std::string::npos ||
               session.output().find("ENTER:") != std::string::npos;
    }));
    session.type("LPT1\r");
    // The printer gets the document's stored text, colour codes and markers included, not the
    // characters as displayed.
    const auto text = document_->bytes(Block{field::text_address, document_->get(field::text_length)});
    const std::vector<uint8_t> expected(text.begin(), text.end());
    // The printer command writes the file in its own time, so the file is read again until it
    // holds the complete text.
    EXPECT_TRUE(session.wait_for([&] { return read_file_bytes(printed).bytes == expected; }));
}

TEST_F(TerminalEndToEnd, RefusedTerminalsGetTheViewersMessageWhyAndExitZero) {
    struct Case {
        int rows, columns;
        // An entry without an equals sign, as in the last case, removes the variable.
        std::vector<std::string> environment;
        const char* why;  // the line on standard error
    };
    // clang-format off
    const Case cases[] = {
        {24, 70, {}, "selfdoc: the terminal is 70x24; the viewer needs at least 80x24"},
        {23, 80, {}, "selfdoc: the terminal is 80x23; the viewer needs at least 80x24"},
        {25, 80, {"TERM=dumb"}, "selfdoc: the terminal (TERM=dumb) cannot move its cursor; the viewer needs one that can"},
        {25, 80, {"TERM"}, "selfdoc: TERM is not set, so the terminal's cursor cannot be moved"},
    };
    // clang-format on
    for (const auto& c : cases) {
        test::PtySession session({"view", path_}, c.rows, c.columns, c.environment);
        // A refusal is still an exit with status 0; only the messages tell it from a normal run.
        ASSERT_TRUE(test::exited_with(session.wait_exit(), 0)) << c.why;
        EXPECT_NE(session.output().find("Wrong video mode, cannot display text"), std::string::npos)
            << session.output();
        EXPECT_NE(session.output().find(c.why), std::string::npos) << session.output();
        EXPECT_EQ(session.output().find("\x1b["), std::string::npos) << "no cursor addressing: " << c.why;
        EXPECT_TRUE(test::same_modes(session.modes(), session.initial_modes())) << c.why;
    }
}

TEST_F(TerminalEndToEnd, TerminationSignalsRestoreTheTerminal) {
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        test::PtySession session({"view", path_});
        ASSERT_TRUE(test::comes_to_show(session, played("")));
        // Without this check, equal modes after the signal would prove nothing.
        ASSERT_FALSE(test::same_modes(session.modes(), session.initial_modes())) << "raw while it runs";
        session.signal(signal);
        // The process must die of the signal itself, so that its parent sees the true cause and
        // not an ordinary exit status.
        ASSERT_TRUE(test::ended_by_signal(session.wait_exit(), signal)) << "signal " << signal;
        EXPECT_TRUE(test::same_modes(session.modes(), session.initial_modes())) << "signal " << signal;
        EXPECT_TRUE(session.screen().cursor_visible());
        EXPECT_GE(session.screen().cursor().row, 24);
    }
}

TEST_F(TerminalEndToEnd, ResizeRepaintsTheWholePage) {
    test::PtySession session({"view", path_});
    ASSERT_TRUE(test::comes_to_show(session, played("")));
    session.scribble("\x1b[0m\x1b[2J\x1b[10;10Hsomething else wrote here");
    // This confirms that the scribble really damaged the page, since otherwise the final
    // comparison would pass without any repaint.
    ASSERT_FALSE(difference(session.screen(), played("")).empty());
    // The size has not changed and the viewer does not know of the damage, so sending only changed
    // cells would leave the scribble in place.
    session.signal(SIGWINCH);
    EXPECT_TRUE(test::comes_to_show(session, played("")));
}

TEST_F(TerminalEndToEnd, StopAndContinueHandBackTheTerminalAndRepaint) {
    test::PtySession session({"view", path_});
    ASSERT_TRUE(test::comes_to_show(session, played("")));
    session.signal(SIGTSTP);
    // The stop takes effect some time after the signal. Bytes typed before the modes are back
    // would reach the viewer as keys.
    ASSERT_TRUE(session.wait_for([&] { return test::same_modes(session.modes(), session.initial_modes()); }));
    session.type("\x1b[2J");  // the terminal is used meanwhile; the pty echoes this back as text
    session.signal(SIGCONT);
    // PgDn must wait for raw mode, or the terminal's line editing would hold it back and echo it.
    ASSERT_TRUE(session.wait_for([&] { return !test::same_modes(session.modes(), session.initial_modes()); }));
    session.type("\x1b[6~");
    EXPECT_TRUE(test::comes_to_show(session, played("<PgDn>")));
}

TEST(TerminalCommand, RunsOnTheTerminalInItsNormalModesAndRepaintsAfterTheKey) {
    std::string text;
    for (int k = 0; k < 40; ++k)
        text += "~1FLine " + std::to_string(k) + (k == 30 ? "~#1~/X{stty -a; echo ran-the-command}" : "") + "\n";
    const auto document = test::make_document(text, "COMMAND TEST");
    const test::ScratchFolder folder;
    const std::string path = (folder.path() / "COMMAND.EXE").string();
    ASSERT_EQ(write_file_bytes(path, image_file_bytes(*document)), "");
    PlayOptions options;
    // The player and the session get the same COMSPEC, so both run the command through the same
    // shell.
    options.environment = {"COMSPEC=/bin/sh"};
    test::PtySession session({"view", path}, 25, 80, {"COMSPEC=/bin/sh"});
    options.keys = "";
    ASSERT_TRUE(test::comes_to_show(session, play(*document, options)));
    session.type("\x1bOP");  // F1: the marker on the command's line
    ASSERT_TRUE(session.wait_for([&] {
        return session.output().find("Press any key to continue") != std::string::npos;
    }));
    const std::string& out = session.output();
    const size_t ran = out.find("ran-the-command");
    ASSERT_NE(ran, std::string::npos);
    EXPECT_LT(ran, out.find("Press any key to continue")) << "the prompt comes below the command's output";
    // stty puts a minus before a mode that is off, so the leading space matches only when icanon
    // is on.
    EXPECT_NE(out.find(" icanon"), std::string::npos) << out;
    EXPECT_EQ(out.find("-icanon"), std::string::npos) << "the command got the raw modes";
    // The trailing space keeps -echonl, which is normally off, from matching.
    EXPECT_EQ(out.find("-echo "), std::string::npos);
    session.type("x");
    // The x only answers the prompt, so the player is given it too and both end on the same
    // repainted page.
    options.keys = "<F1> x";
    EXPECT_TRUE(test::comes_to_show(session, play(*document, options)));
}

}  // namespace
}  // namespace selfdoc
