// The terminal client of the virtual PC: real keys in, the PC's screen out, host time, commands on the terminal.
#include "front/terminal/terminal_client.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <optional>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "host/host_process.h"
#include "screen/screen.h"
#include "text/cp437.h"

namespace selfdoc {
namespace {

constexpr int64_t nanoseconds_per_ms = 1'000'000;
// SGR mouse reports of button presses, the wheel's included; and both off again.
constexpr std::string_view mouse_on = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view mouse_off = "\x1b[?1006l\x1b[?1000l";

uint32_t host_ticks() { return ticks_at(nanoseconds_since_midnight()); }

// Milliseconds until `tick` begins, rounded up; 0 when it has begun.
int ms_until_tick(uint32_t tick) {
    const int64_t left = tick_start(tick) - nanoseconds_since_midnight();
    if (left <= 0) return 0;
    return static_cast<int>((left + nanoseconds_per_ms - 1) / nanoseconds_per_ms);
}

// The viewer shows its page, the status bar as it draws it, rather than a prompt.
bool shows_page(const VirtualPc& pc) {
    std::array<uint8_t, field::status_line.width> status_line;
    const uint32_t start = (uint32_t{VirtualPc::loaded_segment} << 4) + field::status_line.address;
    for (size_t i = 0; i < status_line.size(); ++i) status_line[i] = pc.read_linear(start + static_cast<uint32_t>(i));
    return shows_status_bar(status_line, pc.video(), pc.cursor());
}

// The first line of what a command said, each byte that is not printable ASCII as \xNN, so that nothing
// of it acts on the terminal.
std::string printable_first_line(std::string_view said) {
    said = said.substr(0, said.find('\n'));
    if (!said.empty() && said.back() == '\r') said.remove_suffix(1);
    std::string out;
    for (const char c : said) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            out += c;
            continue;
        }
        constexpr char hex[] = "0123456789abcdef";
        out += {'\\', 'x', hex[byte >> 4], hex[byte & 15]};
    }
    return out;
}

}  // namespace

bool page_fits(TerminalSize size) {
    return size.rows >= smallest_terminal.rows && size.columns >= smallest_terminal.columns;
}

std::string size_needed_line(TerminalSize size) {
    return "selfdoc needs a terminal of at least " + std::to_string(smallest_terminal.columns) + "x" +
           std::to_string(smallest_terminal.rows) + "; this one is " + std::to_string(size.columns) + "x" +
           std::to_string(size.rows);
}

TerminalClient::TerminalClient(TerminalSetup setup, TerminalModes& modes, SignalPipe& signals)
    : setup_(std::move(setup)), modes_(modes), signals_(signals),
      screen_(setup_.abilities ? TerminalScreen(*setup_.abilities)
                               : TerminalScreen(setup_.style, setup_.background_erase)),
      decoder_(terminfo_key_sequences()) {
    resize_screen();
    mouse_reports(true);
}

void TerminalClient::mouse_reports(bool on) {
    if (setup_.mouse) send(on ? mouse_on : mouse_off);
}

// A terminal too small for the page gets one line saying so in place of the page, at each resize; the
// page is sent in full when it fits again.
void TerminalClient::resize_screen() {
    const auto size = terminal_size(setup_.output_fd);
    if (!size) return;
    size_ = *size;
    screen_.resize(size_.rows, size_.columns);
    screen_.invalidate();
    repaint_due_ = true;
    if (page_fits(size_)) return;
    send("\x1b[0m\x1b[r\x1b[H\x1b[2J" + size_needed_line(size_).substr(0, size_.columns));
}

void TerminalClient::send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(setup_.output_fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

void TerminalClient::show(VirtualPc& pc) {
    const auto scrolls = pc.take_scrolls();
    const RowSet changed = pc.take_changed_rows();
    if (!page_fits(size_)) return;
    repaint_due_ = false;
    send(screen_.frame(pc.video(), pc.cursor(), scrolls, changed));
}

void TerminalClient::restore_screen() {
    mouse_reports(false);
    send(screen_.restore(size_.rows != 0 ? size_.rows : screen_rows));
}

void TerminalClient::flush(VirtualPc& pc, Flush why) {
    if (after_command_ && why == Flush::key_read) {
        show_text_since_command(pc);
        return;
    }
    show(pc);
    if (!printer_complaint_.empty() && why == Flush::key_read && page_fits(size_)) {
        // The viewer's message that the text could not be written waits for a key: why follows it.
        send(screen_.note(pc.cursor(), " " + printer_complaint_));
        printer_complaint_.clear();
    }
}

// After a command the terminal still shows its output. What the viewer printed since (its
// "press any key" line) goes below that output, and the full repaint waits for the key.
void TerminalClient::show_text_since_command(VirtualPc& pc) {
    after_command_ = false;
    (void)pc.take_scrolls();
    const auto video = pc.video();
    std::string out = "\x1b[0m";
    const int from = command_cursor_.row * screen_columns;
    const int to = pc.cursor().row * screen_columns + pc.cursor().column;
    for (int row_start = from; row_start < to; row_start += screen_columns) {
        if (row_start != from) out += "\r\n";
        std::string line;
        for (int i = row_start; i < row_start + screen_columns && i < to; ++i)
            append_utf8(line, cp437_glyph(video[2 * i]));
        out += line.substr(0, line.find_last_not_of(' ') + 1);
    }
    send(out);
}

// The key the PC gets for a typed one, or none while it must wait. A pager's key waits until the viewer
// asks for a key with none waiting, so that what it stands for follows who asks: a read on the page, the
// viewer's key; a check, made only while the page scrolls by itself, the same but for Space, which
// pauses it; a read in a prompt, the key itself.
std::optional<KeyPress> TerminalClient::key_to_deliver(VirtualPc& pc, KeyPress typed) const {
    if (!setup_.pager_keys || !pager_key(typed, true)) return typed;
    if (reader_ == KeyReader::none || pc.keys_waiting() != 0) return std::nullopt;
    if (reader_ == KeyReader::key_check) return pager_key(typed, false).value_or(typed);
    return shows_page(pc) ? pager_key(typed, true) : typed;
}

// Keys wait while the page does not fit: the user cannot see what they would do.
bool TerminalClient::deliver_keys(VirtualPc& pc) {
    bool delivered = false;
    while (page_fits(size_) && !typed_.empty()) {
        const std::optional<KeyPress> key = key_to_deliver(pc, typed_.front());
        if (!key || !pc.push_key(*key)) break;
        typed_.pop_front();
        delivered = true;
    }
    return delivered;
}

void TerminalClient::read_keys(VirtualPc& pc) {
    char bytes[256];
    const ssize_t n = read(setup_.input_fd, bytes, sizeof bytes);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
        pc.drain();  // the terminal is gone: the viewer winds down as if Esc were typed
        return;
    }
    last_input_ = std::chrono::steady_clock::now();
    decoder_.feed(std::string_view(bytes, static_cast<size_t>(n)));
    while (const auto key = decoder_.next()) typed_.push_back(*key);
    deliver_keys(pc);
}

int TerminalClient::ms_since_input() const {
    const auto since = std::chrono::steady_clock::now() - last_input_;
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void TerminalClient::take_input(VirtualPc& pc, int timeout_ms) {
    if (deliver_keys(pc)) return;
    if (decoder_.pending()) {
        // An unfinished sequence counts as a lone Esc, or is dropped, once its bytes have paused long enough.
        const int pause_left = escape_pause_ms - ms_since_input();
        if (pause_left <= 0) {
            if (const auto key = decoder_.expire()) typed_.push_back(*key);
            deliver_keys(pc);
            return;
        }
        if (timeout_ms < 0 || timeout_ms > pause_left) timeout_ms = pause_left;
    }
    pollfd fds[3] = {{setup_.input_fd, POLLIN, 0}, {signals_.read_fd(), POLLIN, 0}, {setup_.wake_fd, POLLIN, 0}};
    if (poll(fds, setup_.wake_fd >= 0 ? 3 : 2, timeout_ms) <= 0) return;
    if (fds[1].revents & POLLIN) {
        answer_signals(pc);
        if (repaint_due_) show(pc);
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) read_keys(pc);
    if (fds[2].revents & POLLIN) {
        woken_ = true;
        pc.drain();
    }
}

void TerminalClient::await_key(VirtualPc& pc) {
    const uint8_t before = pc.keys_waiting();
    reader_ = KeyReader::blocking_read;
    while (pc.keys_waiting() == before && !pc.drained()) take_input(pc, -1);
    reader_ = KeyReader::none;
    pc.set_ticks(host_ticks());  // the count a tick wait starts from is the time of the key
}

// Sleeps until the host clock reaches the next tick, taking in keys meanwhile; with `until_key` a key ends
// the sleep early. The PC's count then follows the host clock.
void TerminalClient::sleep_to_next_tick(VirtualPc& pc, bool until_key) {
    const uint32_t next = host_ticks() + 1;
    const uint8_t before = pc.keys_waiting();
    for (int wait = ms_until_tick(next); wait > 0 && !pc.drained(); wait = ms_until_tick(next)) {
        take_input(pc, wait);
        if (until_key && pc.keys_waiting() != before) break;
    }
    pc.set_ticks(host_ticks());
}

// A key check takes in what came without waiting, unless it is one of a loop that does nothing else.
void TerminalClient::key_check(VirtualPc& pc) {
    show(pc);
    const uint8_t before = pc.keys_waiting();
    reader_ = KeyReader::key_check;
    take_input(pc, 0);
    const uint32_t now = host_ticks();
    pc.set_ticks(now);
    if (pc.keys_waiting() == before && pacer_.key_check_waits(now)) sleep_to_next_tick(pc, true);
    reader_ = KeyReader::none;
}

// The next read hands out the count set here: the host's tick, after a sleep to the next edge when the
// viewer has already seen this one.
void TerminalClient::tick_read(VirtualPc& pc) {
    const uint32_t handed = pc.ticks();
    show(pc);
    take_input(pc, 0);
    const uint32_t now = host_ticks();
    pc.set_ticks(now);
    if (pacer_.tick_read_waits(handed, now)) sleep_to_next_tick(pc, false);
}

void TerminalClient::time_passes(VirtualPc& pc, Poll why) {
    switch (why) {
    case Poll::retrace_poll:
        // Direct output polls the port in the middle of a drawing: nothing is shown here and nothing
        // sleeps; a signal is answered as soon as it comes.
        if (SignalPipe::arrived()) answer_signals(pc);
        return;
    case Poll::key_check: key_check(pc); return;
    case Poll::tick_read: tick_read(pc); return;
    }
}

void TerminalClient::run_interpreter(VirtualPc& pc, const std::string& program, const std::string& argument) {
    send(screen_.hand_over());
    mouse_reports(false);
    modes_.restore();
    const AttachedWatch watch{signals_.read_fd(), [this](int child) { answer_signals_during_command(child); }};
    (void)run_attached(program, {"-c", argument}, watch);
    modes_.resume_raw();
    mouse_reports(true);
    // Interrupts and stops typed for the command were the command's; the screen is repainted in full anyway.
    while (const auto signal = signals_.take())
        if (*signal == SIGTERM || *signal == SIGHUP) answer_signal(pc, *signal);
    resize_screen();
    after_command_ = true;
    command_cursor_ = pc.cursor();
}

// While a command runs it has the terminal: Ctrl+C and Ctrl+Z typed there are its own, and it stops with
// us. A signal sent to us alone that ends us ends it too.
void TerminalClient::answer_signals_during_command(int child) {
    while (const auto signal = signals_.take()) {
        if (*signal != SIGTERM && *signal != SIGHUP) continue;
        kill(child, *signal);
        kill(child, SIGCONT);  // a stopped command gets it too
        die_by_signal(*signal);
    }
}

// The printer gets a few seconds. A signal that ends the viewer ends the printer's group first; the
// others are answered while it runs: a stop suspends the viewer, and the printer, in a group of its
// own, goes on.
bool TerminalClient::printer_output(VirtualPc& pc, std::span<const uint8_t> bytes) {
    answer_signals(pc);
    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    std::optional<int> ending;
    ChildLimits limits = ChildLimits::within(printer_timeout_ms);
    limits.interrupt_fd = signals_.read_fd();
    limits.interrupted = [&] {
        while (const auto signal = signals_.take()) {
            if (*signal != SIGWINCH && *signal != SIGCONT && *signal != SIGTSTP) return ending = signal, true;
            answer_signal(pc, *signal);
        }
        return false;
    };
    std::string said;  // the start of what the printer said on its standard error
    const OutputSink keep = [&said](std::string_view piece) {
        said.append(piece.substr(0, std::min(piece.size(), printer_complaint_bytes - said.size())));
    };
    const int output_fd = null_fd >= 0 ? null_fd : setup_.output_fd;
    const ChildRun run = run_with_input(setup_.printer_command, bytes, output_fd, keep, limits);
    if (null_fd >= 0) close(null_fd);
    if (ending) answer_signal(pc, *ending);
    screen_.invalidate();  // what a printer wrote on the terminal itself is painted over
    if (!run.succeeded()) printer_complaint_ = printable_first_line(said);
    return run.succeeded();
}

void TerminalClient::answer_signals(VirtualPc& pc) {
    while (const auto signal = signals_.take()) answer_signal(pc, *signal);
}

// Resizes and continues mark the page for a full repaint, sent at the next moment the screen is shown.
void TerminalClient::answer_signal(VirtualPc&, int signal) {
    switch (signal) {
    case SIGWINCH:
    case SIGCONT:
        modes_.resume_raw();
        resize_screen();
        return;
    case SIGTSTP:
        restore_screen();
        modes_.restore();
        stop_process();
        modes_.resume_raw();
        mouse_reports(true);
        resize_screen();
        return;
    default:  // SIGINT, SIGTERM, SIGHUP, SIGQUIT
        restore_screen();
        modes_.restore();
        die_by_signal(signal);
    }
}

}  // namespace selfdoc
