// tmux and GNU screen on a pseudo-terminal of their own: started, typed into, read back and ended.
#include "multiplexer.h"

#include <chrono>
#include <fstream>
#include <system_error>
#include <thread>

#include "host/host_process.h"
#include "support/scratch_dir.h"
#include "text/text_encoding.h"

namespace selfdoc::test {
namespace {

namespace fs = std::filesystem;

// The glyphs the VT100 alternate character set draws for its letters, as tmux records them.
// clang-format off
constexpr std::pair<char, char32_t> line_drawing[] = {
    {'j', U'┘'}, {'k', U'┐'}, {'l', U'┌'}, {'m', U'└'}, {'n', U'┼'}, {'q', U'─'}, {'t', U'├'},
    {'u', U'┤'}, {'v', U'┴'}, {'w', U'┬'}, {'x', U'│'}, {'a', U'▒'}, {'0', U'█'}, {'`', U'◆'},
};
// clang-format on

char32_t alternate_glyph(char32_t letter) {
    for (const auto& [name, glyph] : line_drawing)
        if (static_cast<char32_t>(name) == letter) return glyph;
    return letter;
}

// The pen after one SGR parameter; `rest` holds those after it, as 38;5;N and 48;5;N take two more.
void apply_sgr_parameter(int code, std::vector<int>& rest, TerminalCell& pen) {
    const auto indexed = [&rest]() {
        if (rest.size() < 2 || rest[0] != 5) return -2;
        const int colour = rest[1];
        rest.erase(rest.begin(), rest.begin() + 2);
        return colour;
    };
    if (code == 0) pen = TerminalCell{};
    else if (code == 1) pen.bold = true;
    else if (code == 4) pen.underline = true;
    else if (code == 5) pen.blink = true;
    else if (code == 7) pen.reverse = true;
    else if (code == 22) pen.bold = false;
    else if (code == 24) pen.underline = false;
    else if (code == 25) pen.blink = false;
    else if (code == 27) pen.reverse = false;
    else if (code >= 30 && code <= 37) pen.foreground = code - 30;
    else if (code == 38) pen.foreground = indexed();
    else if (code == 39) pen.foreground = -1;
    else if (code >= 40 && code <= 47) pen.background = code - 40;
    else if (code == 48) pen.background = indexed();
    else if (code == 49) pen.background = -1;
    else if (code >= 90 && code <= 97) pen.foreground = code - 90 + 8;
    else if (code >= 100 && code <= 107) pen.background = code - 100 + 8;
}

void apply_sgr(std::string_view parameters, TerminalCell& pen) {
    std::vector<int> codes{0};
    for (const char c : parameters) {
        if (c == ';' || c == ':') codes.push_back(0);
        else if (c >= '0' && c <= '9') codes.back() = codes.back() * 10 + (c - '0');
    }
    while (!codes.empty()) {
        const int code = codes.front();
        codes.erase(codes.begin());
        apply_sgr_parameter(code, codes, pen);
    }
}

// The length of the control sequence at the start of `text` (after its Esc), its final byte included.
size_t control_sequence_length(std::string_view text) {
    if (text.size() < 2 || text[1] != '[') return std::min<size_t>(text.size(), 2);
    size_t end = 2;
    while (end < text.size() && (text[end] < 0x40 || text[end] > 0x7E)) ++end;
    return std::min(end + 1, text.size());
}

// The pen and the character set carry on from one line to the next, as capture-pane sends only changes.
struct CaptureState {
    TerminalCell pen;
    bool alternate = false;
};

std::vector<TerminalCell> parse_capture_line(std::string_view line, CaptureState& state) {
    std::vector<TerminalCell> cells;
    TerminalCell& pen = state.pen;
    bool& alternate = state.alternate;
    const auto* bytes = reinterpret_cast<const uint8_t*>(line.data());
    for (size_t at = 0; at < line.size();) {
        if (line[at] == '\x1b') {
            const size_t length = control_sequence_length(line.substr(at));
            if (length >= 3 && line[at + length - 1] == 'm') apply_sgr(line.substr(at + 2, length - 3), pen);
            at += length;
        } else if (line[at] == '\x0e' || line[at] == '\x0f') {
            alternate = line[at++] == '\x0e';
        } else {
            const auto code_point = decode_utf8({bytes, line.size()}, at);
            if (!code_point) ++at;
            TerminalCell cell = pen;
            cell.glyph = code_point ? (alternate ? alternate_glyph(*code_point) : *code_point) : U'\uFFFD';
            cells.push_back(cell);
        }
    }
    return cells;
}

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

bool appears_within(const fs::path& file, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    std::error_code ignored;
    while (!fs::exists(file, ignored)) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

RecordedScreen unreadable() {
    RecordedScreen screen;
    screen.complete = false;
    return screen;
}

void write_settings(const fs::path& file, std::string_view text) { std::ofstream(file) << text; }

}  // namespace

const char* multiplexer_name(Multiplexer kind) { return kind == Multiplexer::tmux ? "tmux" : "screen"; }

std::string multiplexer_binary(Multiplexer kind) { return find_program(multiplexer_name(kind)); }

RecordedScreen parse_tmux_capture(std::string_view text) {
    RecordedScreen screen;
    screen.looks = true;
    CaptureState state;
    for (const std::string_view line : lines_of(text)) screen.rows.push_back(parse_capture_line(line, state));
    return screen;
}

RecordedScreen parse_hardcopy(std::string_view text) {
    RecordedScreen screen;
    screen.low_bytes = true;
    for (const std::string_view line : lines_of(text)) {
        std::vector<TerminalCell> cells(line.size());
        for (size_t i = 0; i < line.size(); ++i) cells[i].glyph = static_cast<uint8_t>(line[i]);
        screen.rows.push_back(std::move(cells));
    }
    return screen;
}

// tmux gets a settings file of its own and a server socket in the folder; screen a folder for its socket
// (which it wants private) and a settings file, and the system's settings are left out.
MultiplexedSession::MultiplexedSession(Multiplexer kind, const fs::path& folder, int rows,
                                       const std::vector<std::string>& command)
    : kind_(kind), folder_(folder), binary_(multiplexer_binary(kind)) {
    const std::string settings = (folder_ / "settings").string();
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    if (kind_ == Multiplexer::tmux) {
        write_settings(settings, "set -g status off\nset -g escape-time 10\n");
        arguments = {"-u", "-S", (folder_ / "tmux").string(), "-f", settings, "new-session", "-s", "pane"};
        environment = {"TMUX", "TMUX_PANE"};  // the tests may run in a tmux of their own
    } else {
        write_settings(settings, "startup_message off\ndeflogin off\n");
        fs::create_directory(folder_ / "sockets");
        fs::permissions(folder_ / "sockets", fs::perms::owner_all, fs::perm_options::replace);
        arguments = {"-U", "-c", settings, "-S", "pane"};
        environment = {"SCREENDIR=" + (folder_ / "sockets").string(), "SYSSCREENRC=/dev/null"};
    }
    arguments.insert(arguments.end(), command.begin(), command.end());
    terminal_ = std::make_unique<PtySession>(binary_, arguments, rows, 80, environment);
}

MultiplexedSession::~MultiplexedSession() {
    if (kind_ == Multiplexer::tmux) (void)run_capturing(binary_, control({"kill-server"}));
    else (void)run_capturing("/usr/bin/env", control({"quit"}));
}

// The command line that hands `words` to the running multiplexer.
std::vector<std::string> MultiplexedSession::control(std::vector<std::string> words) const {
    std::vector<std::string> line;
    if (kind_ == Multiplexer::tmux) {
        line = {"-u", "-S", (folder_ / "tmux").string()};
    } else {
        line = {"SCREENDIR=" + (folder_ / "sockets").string(), binary_, "-S", "pane", "-X"};
    }
    line.insert(line.end(), words.begin(), words.end());
    return line;
}

RecordedScreen MultiplexedSession::record() { return kind_ == Multiplexer::tmux ? tmux_record() : screen_record(); }

RecordedScreen MultiplexedSession::tmux_record() {
    const CapturedRun run = run_capturing(binary_, control({"capture-pane", "-t", "pane", "-p", "-e", "-N"}));
    if (!run.started || run.status != 0) return unreadable();
    return parse_tmux_capture(run.output);
}

// screen writes a hardcopy when its turn comes, after the command that asks for it has returned; it takes
// its commands in order, so the first is whole once a second one's file appears.
RecordedScreen MultiplexedSession::screen_record() {
    const fs::path copy = folder_ / ("hardcopy-" + std::to_string(++records_));
    const fs::path after = copy.string() + ".after";
    (void)run_capturing("/usr/bin/env", control({"hardcopy", copy.string()}));
    (void)run_capturing("/usr/bin/env", control({"hardcopy", after.string()}));
    if (!appears_within(after, std::chrono::milliseconds(2000))) return unreadable();
    RecordedScreen screen = parse_hardcopy(file_contents(copy));
    std::error_code ignored;
    fs::remove(copy, ignored);
    fs::remove(after, ignored);
    return screen;
}

}  // namespace selfdoc::test
