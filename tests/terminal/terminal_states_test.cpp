// The real selfdoc on a pseudo-terminal in each of its waiting states: signals and the terminal's own
// keys end or suspend it with the terminal restored, keys typed ahead all arrive, the size is watched.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <unistd.h>

#include "front/headless/player.h"
#include "host/host_file.h"
#include "image/pack.h"
#include "process_end.h"
#include "screen_compare.h"
#include "support/child_process.h"
#include "support/document.h"
#include "support/pty_session.h"
#include "support/scratch_dir.h"

namespace selfdoc {
namespace {

using test::difference;

// A document of 200 numbered lines; `first_page` is put on line 2 (a command, a W, a P ...).
std::string fixture_text(const std::string& first_page = "") {
    std::string text;
    for (int k = 0; k < 200; ++k) text += "~1FLine " + std::to_string(k) + (k == 2 ? first_page : "") + "\n";
    return text;
}

// A document written to an image file in a scratch folder, for the session's lifetime.
class ImageFile {
public:
    explicit ImageFile(const std::string& first_page = "")
        : document_(test::make_document(fixture_text(first_page), "STATES TEST")),
          path_((folder_.path() / "STATES.EXE").string()) {
        (void)write_file_bytes(path_, image_file_bytes(*document_));
    }
    const std::string& path() const { return path_; }
    PlayResult played(const std::string& keys, std::vector<std::string> environment = {}) const {
        PlayOptions options;
        options.keys = keys;
        options.environment = std::move(environment);
        return play(*document_, options);
    }

private:
    std::unique_ptr<DocumentImage> document_;
    test::ScratchFolder folder_;
    std::string path_;
};

bool shows(const test::PtySession& session, const std::string& text) {
    return session.output().find(text) != std::string::npos;
}

// The terminal as the shell had it: its modes, the whole screen as scroll region, a visible cursor.
void expect_restored(const test::PtySession& session, const std::string& state) {
    EXPECT_TRUE(test::same_modes(session.modes(), session.initial_modes())) << state;
    EXPECT_TRUE(test::scroll_region_reset(session.output())) << state;
    EXPECT_TRUE(session.screen().cursor_visible()) << state;
}

// A state of the viewer: how to reach it and how to tell it was reached.
struct State {
    const char* name;
    const char* first_page;              // markup on line 2
    std::vector<std::string> arguments;  // after "view" and before the file
    std::vector<std::string> environment;
    const char* typed;    // keys that bring the viewer there
    const char* reached;  // output that shows it is there; nullptr: the first page moved
};

const std::vector<State>& waiting_states() {
    static const std::vector<State> states = {
        {"key wait", "", {}, {}, "", "Line 1"},
        {"W", "~/W", {}, {}, "", "Line 2"},
        {"restricted keys", "~/P", {}, {}, "", "Line 2"},
        {"auto-scroll", "", {}, {}, "\x13", nullptr},
        {"direct output auto-scroll", "", {}, {}, "S\x13", nullptr},
        {"write prompt", "", {}, {}, "T", "ENTER:"},
        {"command", "~/X{echo command-runs; exec sleep 30}", {}, {"COMSPEC=/bin/sh"}, "", "command-runs"},
        // The printer's standard error is kept from the terminal; it says it runs on the terminal itself.
        {"printer", "", {"--printer", "echo printer-runs > /dev/tty; exec sleep 30"}, {}, "TLPT1\r", "printer-runs"},
    };
    return states;
}

// Starts a session in `state`; false when it never got there.
bool reach(test::PtySession& session, const State& state) {
    const bool from_first_page = *state.typed != 0 || state.reached == nullptr;
    if (from_first_page && !session.wait_for([&] { return shows(session, "Line 1"); })) return false;
    if (state.first_page == std::string("~/P")) session.type("\x1b[6~");  // PgDn: not a key for the page now
    const std::string top_row = session.row_text(1);
    session.type(state.typed);
    if (state.reached != nullptr) return session.wait_for([&] { return shows(session, state.reached); });
    return session.wait_for([&] { return session.row_text(1) != top_row; });
}

std::vector<std::string> view_arguments(const State& state, const ImageFile& image) {
    std::vector<std::string> arguments{"view"};
    arguments.insert(arguments.end(), state.arguments.begin(), state.arguments.end());
    arguments.push_back(image.path());
    return arguments;
}

TEST(TerminalStates, SigtermEndsTheViewerInEveryStateWithTheTerminalRestored) {
    for (const State& state : waiting_states()) {
        const ImageFile image(state.first_page);
        test::PtySession session(view_arguments(state, image), 25, 80, state.environment);
        ASSERT_TRUE(reach(session, state)) << state.name << ": " << session.output();
        session.signal(SIGTERM);
        ASSERT_TRUE(test::ended_by_signal(session.wait_exit(), SIGTERM)) << state.name;
        expect_restored(session, state.name);
    }
}

TEST(TerminalStates, CtrlCEndsTheViewerInEveryStateItsOwnTerminalKeys) {
    for (const State& state : waiting_states()) {
        if (state.name == std::string("command") || state.name == std::string("printer")) continue;  // theirs
        const ImageFile image(state.first_page);
        test::PtySession session(view_arguments(state, image), 25, 80, state.environment);
        ASSERT_TRUE(reach(session, state)) << state.name;
        session.type("\x03");
        ASSERT_TRUE(test::ended_by_signal(session.wait_exit(), SIGINT)) << state.name;
        expect_restored(session, state.name);
    }
}

TEST(TerminalStates, CtrlZSuspendsAndTheContinueRepaints) {
    const struct {
        const char* first_page;
        const char* keys;  // the player's keys for the page after the PgDn that follows the continue
    } cases[] = {{"", "<PgDn>"}, {"~/P", ""}};
    for (const auto& c : cases) {
        const ImageFile image(c.first_page);
        test::PtySession session({"view", image.path()});
        ASSERT_TRUE(test::comes_to_show(session, image.played("")));
        session.type("\x1a");
        ASSERT_TRUE(session.wait_for([&] { return test::same_modes(session.modes(), session.initial_modes()); }))
            << c.first_page << ": Ctrl+Z did not hand the terminal back";
        session.scribble("\x1b[0m\x1b[2J");
        session.signal(SIGCONT);
        session.type("\x1b[6~");
        EXPECT_TRUE(test::comes_to_show(session, image.played(c.keys))) << c.first_page;
    }
}

TEST(TerminalStates, KeysTypedAheadBeyondTheBufferAllArrive) {
    const ImageFile image;
    test::PtySession session({"view", image.path()});
    ASSERT_TRUE(test::comes_to_show(session, image.played("")));
    std::string downs, script;
    for (int k = 0; k < 40; ++k) downs += "\x1b[B", script += " <Down>";
    session.type(downs);
    EXPECT_TRUE(session.wait_for([&] { return session.row_text(24).find("Row=0041") != std::string::npos; }))
        << session.row_text(24);
    EXPECT_EQ(difference(session.screen(), image.played(script)), "");
    session.type(std::string(100, 'a') + "\x1b");
    ASSERT_TRUE(test::exited_with(session.wait_exit(), 0)) << "the Esc behind 100 letters was not read";
}

}  // namespace
}  // namespace selfdoc

namespace selfdoc {
namespace {

bool sets_a_mouse_mode(const std::string& bytes) {
    for (const char* mode : {"\x1b[?9h", "\x1b[?1000h", "\x1b[?1002h", "\x1b[?1003h", "\x1b[?1006h", "\x1b[?1015h"})
        if (bytes.find(mode) != std::string::npos) return true;
    return false;
}

TEST(TerminalStates, WithMouseAWheelNotchMovesTheViewAsThreeArrows) {
    const ImageFile image;
    test::PtySession session({"view", "--mouse", image.path()});
    ASSERT_TRUE(test::comes_to_show(session, image.played("")));
    EXPECT_TRUE(sets_a_mouse_mode(session.output()));
    session.type("\x1b[<65;10;5M");
    EXPECT_TRUE(test::comes_to_show(session, image.played("<Down> <Down> <Down>")));
    session.type("\x1b[<64;10;5M\x1b[<64;10;5M");
    EXPECT_TRUE(test::comes_to_show(session, image.played("<Down> <Down> <Down> <Up> <Up> <Up> <Up> <Up> <Up>")));
    session.type("\x1b");
    ASSERT_TRUE(session.wait_exit().has_value());
    const std::string& out = session.output();
    EXPECT_NE(out.find("\x1b[?1000l", out.rfind("\x1b[?1000h")), std::string::npos) << "reports off at the end";
}

TEST(TerminalStates, WithoutMouseNoMouseModeIsEverSet) {
    const ImageFile image("~/X{true}");
    test::PtySession session({"view", image.path()}, 25, 80, {"COMSPEC=/bin/sh"});
    ASSERT_TRUE(session.wait_for([&] { return shows(session, "Press any key"); }));
    session.type("x");
    session.signal(SIGTSTP);
    ASSERT_TRUE(session.wait_for([&] { return test::same_modes(session.modes(), session.initial_modes()); }));
    session.signal(SIGCONT);
    session.type("\x1b[<65;10;5M\x1b");
    ASSERT_TRUE(session.wait_exit().has_value());
    EXPECT_FALSE(sets_a_mouse_mode(session.output()));
}

TEST(TerminalStates, ATooSmallTerminalShowsTheSizeNeededAndKeysWaitUntilItGrows) {
    const ImageFile image;
    test::PtySession session({"view", image.path()});
    ASSERT_TRUE(test::comes_to_show(session, image.played("")));
    for (const auto& size : {std::pair{24, 79}, std::pair{23, 80}}) {
        session.resize(size.first, size.second);
        const std::string line = "selfdoc needs a terminal of at least 80x24; this one is " +
                                 std::to_string(size.second) + "x" + std::to_string(size.first);
        EXPECT_TRUE(session.wait_for([&] { return session.row_text(0).starts_with(line); })) << session.row_text(0);
        EXPECT_EQ(session.row_text(1).find_first_not_of(' '), std::string::npos) << "one line, nothing else";
    }
    session.type("\x1b[B\x1b[B");
    session.resize(25, 80);
    EXPECT_TRUE(test::comes_to_show(session, image.played("<Down> <Down>")));
}

}  // namespace
}  // namespace selfdoc

namespace selfdoc {
namespace {

int number_in(const std::string& path) {
    std::ifstream in(path);
    int n = 0;
    in >> n;
    return n;
}

TEST(TerminalStates, CtrlZDuringACommandStopsTheViewerWithItAndFgContinuesBoth) {
    const test::ScratchFolder folder;
    const std::string pid_file = (folder.path() / "command.pid").string();
    const ImageFile image("~/X{echo $$ > " + pid_file + "; exec sleep 30}");
    test::PtySession session({"view", image.path()}, 25, 80, {"COMSPEC=/bin/sh"}, test::Launch::job);
    ASSERT_TRUE(session.wait_for([&] { return number_in(pid_file) > 0; }));
    const int command = number_in(pid_file);
    const int viewer = session.foreground_group();
    ASSERT_GT(viewer, 0);
    session.type("\x1a");  // the command has the terminal in its normal modes: the terminal sends SIGTSTP
    EXPECT_TRUE(session.wait_for([&] {
        return test::process_state(command) == 'T' && test::process_state(viewer) == 'T';
    })) << "command "
        << test::process_state(command) << ", viewer " << test::process_state(viewer);
    kill(-viewer, SIGCONT);  // what fg does
    EXPECT_TRUE(session.wait_for([&] {
        return test::process_state(command) != 'T' && test::process_state(viewer) != 'T';
    })) << "command "
        << test::process_state(command) << ", viewer " << test::process_state(viewer);
    kill(command, SIGTERM);
    EXPECT_TRUE(session.wait_for([&] { return shows(session, "Press any key"); })) << "the viewer goes on";
}

}  // namespace
}  // namespace selfdoc

namespace selfdoc {
namespace {

// The bytes the terminal got for one key, once it shows the player's screen and cursor after `script`.
std::string bytes_for_key(test::PtySession& session, const ImageFile& image, const char* key,
                          const std::string& script) {
    session.wait_for([&] { return false; }, 120);  // the rest of what came before, and a tick or two of the clock
    const size_t from = session.output().size();
    session.type(key);
    EXPECT_TRUE(test::comes_to_show(session, image.played(script)));
    session.wait_for([&] { return false; }, 100);  // what else may come
    return session.output().substr(from);
}

// Keys typed before the viewer starts go with the terminal's pending input, so S is typed once the first
// page shows. S itself sends nothing. After a page the terminal's cursor is where the PC's is: row 24
// column 79 through the BIOS, row 23 column 0, where the status bar parks it, in direct output. The
// frames differ only there (DirectOutputBytes pins the rest byte for byte).
TEST(TerminalStates, DirectOutputShowsThePageAndThePcCursorAsTheBiosPathDoes) {
    const ImageFile image;
    test::PtySession bios({"view", image.path()});
    test::PtySession direct({"view", image.path()});
    for (test::PtySession* session : {&bios, &direct}) ASSERT_TRUE(test::comes_to_show(*session, image.played("")));
    EXPECT_EQ(::testing::PrintToString(bytes_for_key(direct, image, "S", "S")), "\"\"");
    (void)bytes_for_key(bios, image, "\x1b[6~", "<PgDn>");
    (void)bytes_for_key(direct, image, "\x1b[6~", "S <PgDn>");
    EXPECT_EQ(image.played("<PgDn>").cursor, (CursorPosition{24, 79}));
    EXPECT_EQ(image.played("S <PgDn>").cursor, (CursorPosition{23, 0}));
}

}  // namespace
}  // namespace selfdoc

namespace selfdoc {
namespace {

TEST(TerminalStates, CtrlZWhileThePrinterRunsSuspendsTheViewerAndThePrinterGoesOn) {
    const ImageFile image;
    test::PtySession session({"view", "--printer",
                              "echo printer-runs > /dev/tty; sleep 1; echo printer-done > /dev/tty", image.path()},
                             25, 80, {}, test::Launch::job);
    ASSERT_TRUE(test::comes_to_show(session, image.played("")));
    session.type("T");
    ASSERT_TRUE(session.wait_for([&] { return shows(session, "ENTER:"); }));
    session.type("LPT1\r");
    ASSERT_TRUE(session.wait_for([&] { return shows(session, "printer-runs"); }));
    session.type("\x1a");
    EXPECT_TRUE(session.wait_for([&] { return shows(session, "printer-done"); })) << "the printer was stopped";
    EXPECT_TRUE(session.wait_for([&] { return test::same_modes(session.modes(), session.initial_modes()); }))
        << "the viewer was not suspended";
    kill(-session.foreground_group(), SIGCONT);
    session.type("\x1b[6~");
    EXPECT_TRUE(test::comes_to_show(session, image.played("<PgDn>")));
}

}  // namespace
}  // namespace selfdoc

namespace selfdoc {
namespace {

TEST(TerminalStates, At80x24ThePageShowsRows1To24AndResizingSwitchesLayouts) {
    const ImageFile image;
    test::PtySession session({"view", image.path()}, 24, 80);
    const struct {
        int rows;          // the terminal's, after a resize
        const char* keys;  // typed at this size, as the player names them
        const char* typed;
    } steps[] = {{24, "", ""}, {25, "<Down>", "\x1b[B"}, {24, "<Down> <PgDn>", "\x1b[6~"}, {25, "<Down> <PgDn>", ""}};
    for (const auto& step : steps) {
        session.resize(step.rows, 80);
        session.type(step.typed);
        const int first_row = step.rows == 24 ? 1 : 0;
        EXPECT_TRUE(test::comes_to_show(session, image.played(step.keys), true, first_row))
            << step.rows << " rows after " << step.keys;
    }
}

}  // namespace
}  // namespace selfdoc

namespace selfdoc {
namespace {

// The SGR parameters that `bytes` sends.
std::vector<int> sgr_numbers(const std::string& bytes) {
    std::vector<int> numbers;
    for (size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
        const size_t end = bytes.find_first_not_of("0123456789;", at + 2);
        if (end == std::string::npos || bytes[end] != 'm') continue;
        for (size_t p = at + 2; p < end; p = bytes.find(';', p) == std::string::npos ? end : bytes.find(';', p) + 1)
            numbers.push_back(std::atoi(bytes.c_str() + p));
    }
    return numbers;
}

TEST(TerminalStates, TheViewerDrawsWithTheTerminalsAbilities) {
    struct Case {
        std::vector<std::string> environment;
        bool utf8;     // bytes past ASCII go out
        bool colours;  // SGR colours
        bool bright;   // SGR 90-97 or 100-107
    };
    const Case cases[] = {
        {{"LC_ALL=C.UTF-8"}, true, true, true},
        {{"LC_ALL=C"}, false, true, true},
        {{"LC_ALL=C.UTF-8", "NO_COLOR=1"}, true, false, false},
        {{"LC_ALL=C.UTF-8", "TERM=xterm"}, true, true, false},
    };
    const ImageFile image("\xDA\xC4\xB3 box");
    for (const auto& c : cases) {
        const std::string name = ::testing::PrintToString(c.environment);
        test::PtySession session({"view", image.path()}, 25, 80, c.environment);
        ASSERT_TRUE(session.wait_for([&] { return shows(session, "Line 3"); })) << name;
        session.type("\x1b");
        ASSERT_TRUE(session.wait_exit().has_value()) << name;
        const std::string& out = session.output();
        EXPECT_EQ(std::any_of(out.begin(), out.end(), [](char b) { return static_cast<unsigned char>(b) >= 0x80; }),
                  c.utf8)
            << name;
        const auto numbers = sgr_numbers(out);
        const auto any = [&](int low, int high) {
            return std::any_of(numbers.begin(), numbers.end(), [&](int n) { return n >= low && n <= high; });
        };
        EXPECT_EQ(any(30, 49) || any(90, 107), c.colours) << name;
        EXPECT_EQ(any(90, 97) || any(100, 107), c.bright) << name;
    }
}

}  // namespace
}  // namespace selfdoc
