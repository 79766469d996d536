// The terminal front end: the viewer on the virtual PC, shown on the terminal of standard input and output.
#include "front/terminal/terminal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <unistd.h>

#include "core/main_loop.h"
#include "front/terminal/terminal_client.h"
#include "front/terminal/terminal_info.h"
#include "front/tick_clock.h"
#include "text/cp437.h"

namespace selfdoc {
namespace {

// The PC of a refused mode: the viewer prints its message and exits without waiting for anything.
class RefusedClient final : public PcClient {
public:
    void flush(VirtualPc&, Flush) override {}
    void await_key(VirtualPc& pc) override { pc.drain(); }
    void time_passes(VirtualPc& pc, Poll) override { pc.drain(); }
    void run_interpreter(VirtualPc&, const std::string&, const std::string&) override {}
    bool printer_output(VirtualPc&, std::span<const uint8_t>) override { return true; }
};

// A terminal that terminfo describes says whether it can address its cursor; one it does not know is
// taken for the common case, a colour terminal, unless TERM is unset or names none ("dumb").
TerminalKind examine_terminal() {
    TerminalKind kind;
    kind.is_terminal = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
    if (const auto size = terminal_size(STDOUT_FILENO)) kind.size = *size;
    if (const char* term = std::getenv("TERM")) kind.name = term;
    // The abilities keep their defaults here, and addressable stays true; video_mode_for and
    // refusal_message therefore test is_terminal before anything else.
    if (!kind.is_terminal) return kind;
    kind.abilities = read_terminal_abilities(STDOUT_FILENO);
    if (!kind.abilities.described) {
        kind.abilities.colours = 8;
        kind.abilities.cursor_addressing = !kind.name.empty() && kind.name != "dumb";
        // NO_COLOR counts when set at all, even to nothing. It only leaves the style at its
        // default: the colour count stays 8, so the video mode is still 3.
        if (std::getenv("NO_COLOR") == nullptr) kind.abilities.style = AttributeStyle::colour;
    }
    // Copied after the guess above, so that video_mode_for judges by the same figures the client
    // draws with.
    kind.colours = kind.abilities.colours;
    kind.addressable = kind.abilities.cursor_addressing;
    return kind;
}

std::vector<std::string> dos_environment() {
    const char* comspec = std::getenv("COMSPEC");
    if (comspec == nullptr) return {};
    return {std::string("COMSPEC=") + comspec};
}

// The lines the viewer printed on the PC screen, as plain text; trailing blanks dropped.
std::string printed_lines(const VirtualPc& pc) {
    std::string out;
    int last_row = -1;
    std::string rows[screen_rows];
    for (int r = 0; r < screen_rows; ++r) {
        // A cell takes two bytes, the character first: row 2, column 5 is cell 165, read at byte
        // 330.
        for (int c = 0; c < screen_columns; ++c) append_utf8(rows[r], cp437_glyph(pc.video()[(r * 80 + c) * 2]));
        rows[r].erase(rows[r].find_last_not_of(' ') + 1);
        if (!rows[r].empty()) last_row = r;
    }
    for (int r = 0; r <= last_row; ++r) out += rows[r] + "\n";
    return out;
}

int refuse(DocumentImage& document, const TerminalKind& kind) {
    RefusedClient client;
    VirtualPc pc(document, client, {refused_video_mode, dos_environment()});
    Viewer viewer{document, pc};
    start_viewer(viewer);
    // The bell is held back when output is redirected, so no control byte ends up in a file or
    // pipe.
    if (pc.bells() != 0 && kind.is_terminal) std::fputs("\a", stdout);
    std::fputs(printed_lines(pc).c_str(), stdout);
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", refusal_message(kind).c_str());
    return pc.exit_code();
}

// TERM as a message may quote it: control bytes shown as '?'.
std::string printable(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    return out;
}

}  // namespace

void use_pager_key_help(DocumentImage& document) {
    constexpr std::string_view help = "q=Quit,T=Write,F,/=Find,C=Cont,Keys=\x18,\x19,\x1A,\x1B,PgUp,PgDn,Home,End,";
    const auto status_line = document.bytes(field::status_line);
    static_assert(help.size() == 63, "the key help fills the columns before Row");
    // Changes the document itself, not a copy, and only the first 63 bytes of the field; the Row
    // and Col part after them stays as it was.
    std::copy(help.begin(), help.end(), status_line.begin());
}

uint8_t video_mode_for(const TerminalKind& kind) {
    // The client applies the same page_fits at each resize, so a size accepted here is also one it
    // will draw on.
    if (!kind.is_terminal || !kind.addressable || !page_fits(kind.size)) return refused_video_mode;
    return kind.colours >= 8 ? 3 : 7;
}

// The tests run from the most basic want to the least; for a refused terminal, the last return is
// reached only when its size is at fault.
std::string refusal_message(const TerminalKind& kind) {
    const std::string needed = std::to_string(smallest_terminal.columns) + "x" + std::to_string(smallest_terminal.rows);
    if (!kind.is_terminal)
        return "selfdoc: standard input and output are not a terminal; the viewer needs one of at least " + needed;
    if (kind.name.empty())
        return "selfdoc: TERM is not set, so the terminal's cursor cannot be moved; the viewer needs a terminal that can";
    if (!kind.addressable)
        return "selfdoc: the terminal (TERM=" + printable(kind.name) +
               ") cannot move its cursor; the viewer needs one that can";
    return "selfdoc: the terminal is " + std::to_string(kind.size.columns) + "x" + std::to_string(kind.size.rows) +
           "; the viewer needs at least " + needed;
}

int view_in_terminal(DocumentImage& document, const TerminalOptions& options) {
    return run_in_terminal(document, options).exit_code;
}

TerminalRun run_in_terminal(DocumentImage& document, const TerminalOptions& options) {
    const TerminalKind kind = examine_terminal();
    const uint8_t mode = video_mode_for(kind);
    // A refused run never polls wake_fd, so woken is false.
    if (mode == refused_video_mode) return {refuse(document, kind), false};

    TerminalModes modes(STDIN_FILENO);
    SignalPipe signals;
    // Raw mode comes before the client, whose constructor may turn mouse reports on: in the normal
    // mode they would be echoed as text. The client keeps references to modes and signals, so both
    // are declared ahead of it and outlive it.
    modes.enter_raw();
    TerminalSetup setup;
    setup.abilities = kind.abilities;
    setup.printer_command = options.printer_command;
    setup.mouse = options.mouse;
    setup.pager_keys = options.pager_keys;
    // Written before the PC is built on the document, so that the viewer starts with the help in
    // place.
    if (options.pager_keys && !options.keep_view) use_pager_key_help(document);  // a view resumed keeps its own
    setup.wake_fd = options.wake_fd;
    TerminalClient client(setup, modes, signals);
    VirtualPc pc(document, client, {mode, dos_environment()});
    pc.set_ticks(ticks_at(nanoseconds_since_midnight()));
    Viewer viewer{document, pc};
    if (options.keep_view) resume_viewer(viewer);
    else start_viewer(viewer);
    // As the reason is not key_read, this takes the full repaint even straight after a command. It
    // sends nothing while the page does not fit.
    client.flush(pc, Flush::program_exit);
    // Turns mouse reports off while the terminal is still raw, then gives the screen back; the
    // modes follow.
    client.restore_screen();
    modes.restore();
    // A wake only drains the PC and the viewer still ends by itself, so the exit code is its own
    // in both cases.
    return {pc.exit_code(), client.woken()};
}

}  // namespace selfdoc
