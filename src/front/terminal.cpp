// The terminal front end: the viewer on the virtual PC, shown on the terminal of standard input and output.
#include "front/terminal.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "core/main_loop.h"
#include "front/terminal_client.h"
#include "front/terminal_clock.h"
#include "front/terminal_info.h"
#include "image/cp437.h"

namespace selfdoc {
namespace {

// The PC of a refused mode: the viewer prints its message and exits without waiting for anything.
class RefusedClient final : public PcClient {
public:
    void flush(VirtualPc&, Flush) override {}
    // Draining makes the viewer wind down as if Esc were typed, so even a wait comes to an end
    // without a keyboard.
    void await_key(VirtualPc& pc) override { pc.drain(); }
    void time_passes(VirtualPc& pc, Poll) override { pc.drain(); }
    void run_interpreter(VirtualPc&, const std::string&, const std::string&) override {}
    bool printer_output(VirtualPc&, std::span<const uint8_t>) override { return true; }
};

TerminalKind examine_terminal() {
    TerminalKind kind;
    kind.is_terminal = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
    if (const auto size = terminal_size(STDOUT_FILENO)) kind.size = *size;
    // The entry is loaded first because terminfo_colours here and terminfo_background_erase later
    // read from it. The fallback of 8 is just enough for video_mode_for to choose mode 3.
    if (kind.is_terminal && load_terminfo(STDOUT_FILENO)) kind.colours = terminfo_colours();
    else if (kind.is_terminal) kind.colours = 8;  // no terminfo entry: the common case is a colour terminal
    return kind;
}

// Hands over COMSPEC alone from the host's environment; when it is unset the PC gets an empty
// list.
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
        for (int c = 0; c < screen_columns; ++c) append_utf8(rows[r], cp437_glyph(pc.video()[(r * 80 + c) * 2]));
        // On a row of blanks find_last_not_of gives npos, and adding 1 wraps it to 0, so the whole
        // row is erased. Blank rows above the last printed one still come out as empty lines; a
        // blank screen leaves last_row at -1 and gives an empty string.
        rows[r].erase(rows[r].find_last_not_of(' ') + 1);
        if (!rows[r].empty()) last_row = r;
    }
    for (int r = 0; r <= last_row; ++r) out += rows[r] + "\n";
    return out;
}

// Runs the viewer in a mode it does not accept, then copies what it printed from the PC's video
// memory to standard output. The reason follows on standard error; the flush in between keeps that
// order when both reach the same terminal.
int refuse(DocumentImage& document, const TerminalKind& kind) {
    RefusedClient client;
    VirtualPc pc(document, client, {refused_video_mode, dos_environment()});
    Viewer viewer{document, pc};
    start_viewer(viewer);
    if (pc.bells() != 0 && kind.is_terminal) std::fputs("\a", stdout);
    std::fputs(printed_lines(pc).c_str(), stdout);
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", refusal_message(kind).c_str());
    return pc.exit_code();
}

}  // namespace

// 80x25 with 8 colours gives mode 3, with 2 colours mode 7; 80x24 is refused however many colours
// there are.
uint8_t video_mode_for(const TerminalKind& kind) {
    if (!kind.is_terminal || kind.size.rows < screen_rows || kind.size.columns < screen_columns)
        return refused_video_mode;
    return kind.colours >= 8 ? 3 : 7;
}

std::string refusal_message(const TerminalKind& kind) {
    if (!kind.is_terminal) return "selfdoc: standard input and output are not a terminal; the viewer needs one of at least 80x25";
    return "selfdoc: the terminal is " + std::to_string(kind.size.columns) + "x" + std::to_string(kind.size.rows) +
           "; the viewer needs at least 80x25";
}

int view_in_terminal(DocumentImage& document, const TerminalOptions& options) {
    const TerminalKind kind = examine_terminal();
    const uint8_t mode = video_mode_for(kind);
    if (mode == refused_video_mode) return refuse(document, kind);

    TerminalModes modes(STDIN_FILENO);
    SignalPipe signals;
    modes.enter_raw();
    TerminalSetup setup;
    setup.style = mode == 7 ? AttributeStyle::monochrome : AttributeStyle::colour;
    setup.background_erase = terminfo_background_erase();
    setup.printer_command = options.printer_command;
    TerminalClient client(setup, modes, signals);
    VirtualPc pc(document, client, {mode, dos_environment()});
    // Set before the viewer starts, so that its tick count begins at the host's time of day.
    pc.set_ticks(ticks_at(nanoseconds_since_midnight()));
    Viewer viewer{document, pc};
    start_viewer(viewer);
    // Shows what the viewer drew last before the screen is given back; the terminal modes are
    // restored after that.
    client.flush(pc, Flush::program_exit);
    client.restore_screen();
    modes.restore();
    return pc.exit_code();
}

}  // namespace selfdoc
