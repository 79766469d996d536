// The terminal client of the virtual PC: real keys in, the PC's screen out, host time, commands on the terminal.
#include "front/terminal_client.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "front/terminal_clock.h"
#include "image/cp437.h"
#include "platform/host_process.h"

namespace selfdoc {
namespace {

constexpr int64_t nanoseconds_per_ms = 1'000'000;

uint32_t host_ticks() { return ticks_at(nanoseconds_since_midnight()); }

// Milliseconds until `tick` begins, rounded up; 0 when it has begun.
int ms_until_tick(uint32_t tick) {
    const int64_t left = tick_start(tick) - nanoseconds_since_midnight();
    if (left <= 0) return 0;
    return static_cast<int>((left + nanoseconds_per_ms - 1) / nanoseconds_per_ms);
}

}  // namespace

TerminalClient::TerminalClient(TerminalSetup setup, TerminalModes& modes, SignalPipe& signals)
    : setup_(std::move(setup)),
      modes_(modes),
      signals_(signals),
      screen_(setup_.style, setup_.background_erase),
      decoder_(terminfo_key_sequences()) {
    resize_screen();
}

void TerminalClient::resize_screen() {
    if (const auto size = terminal_size(setup_.output_fd)) screen_.resize(size->rows, size->columns);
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
    send(screen_.frame(pc.video(), pc.cursor(), scrolls));
}

void TerminalClient::restore_screen() {
    const auto size = terminal_size(setup_.output_fd);
    send(screen_.restore(size ? size->rows : screen_rows));
}

void TerminalClient::flush(VirtualPc& pc, Flush why) {
    if (after_command_ && why == Flush::key_read) {
        show_text_since_command(pc);
        return;
    }
    show(pc);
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
        for (int i = row_start; i < row_start + screen_columns && i < to; ++i) append_utf8(line, cp437_glyph(video[2 * i]));
        out += line.substr(0, line.find_last_not_of(' ') + 1);
    }
    send(out);
}

void TerminalClient::deliver_keys(VirtualPc& pc) {
    while (!typed_.empty() && pc.push_key(typed_.front())) typed_.pop_front();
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
    deliver_keys(pc);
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
    pollfd fds[2] = {{setup_.input_fd, POLLIN, 0}, {signals_.read_fd(), POLLIN, 0}};
    if (poll(fds, 2, timeout_ms) <= 0) return;
    if (fds[1].revents & POLLIN)
        while (const auto signal = signals_.take()) answer_signal(pc, *signal);
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) read_keys(pc);
}

void TerminalClient::await_key(VirtualPc& pc) {
    const uint8_t before = pc.keys_waiting();
    while (pc.keys_waiting() == before && !pc.drained()) take_input(pc, -1);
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

void TerminalClient::time_passes(VirtualPc& pc, Poll why) {
    if (why == Poll::retrace_poll) {
        // Direct output reads the port twice a cell: show the screen at most once a tick, never sleep.
        const uint32_t now = host_ticks();
        pc.set_ticks(now);
        if (now != last_flush_tick_) {
            last_flush_tick_ = now;
            show(pc);
        }
        return;
    }
    show(pc);
    sleep_to_next_tick(pc, why == Poll::key_check);
}

void TerminalClient::run_interpreter(VirtualPc& pc, const std::string& program, const std::string& argument) {
    send("\x1b[0m");
    modes_.restore();
    (void)run_attached(program, {"-c", argument});
    modes_.resume_raw();
    // Interrupts and stops typed for the command were the command's; the screen is repainted in full anyway.
    while (const auto signal = signals_.take())
        if (*signal == SIGTERM || *signal == SIGHUP) answer_signal(pc, *signal);
    screen_.invalidate();
    after_command_ = true;
    command_cursor_ = pc.cursor();
}

// The printer gets a few seconds. A signal that ends the viewer ends the printer's group first; the
// others are answered while it runs.
bool TerminalClient::printer_output(VirtualPc& pc, std::span<const uint8_t> bytes) {
    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    std::optional<int> ending;
    const ChildLimits limits{printer_timeout_ms, signals_.read_fd(), [&] {
        while (const auto signal = signals_.take()) {
            if (*signal != SIGWINCH && *signal != SIGCONT && *signal != SIGTSTP) return ending = signal, true;
            answer_signal(pc, *signal);
        }
        return false;
    }};
    const ChildRun run = run_with_input(setup_.printer_command, bytes, null_fd >= 0 ? null_fd : setup_.output_fd, limits);
    if (null_fd >= 0) close(null_fd);
    if (ending) answer_signal(pc, *ending);
    screen_.invalidate();  // whatever the command said on standard error is painted over
    return run.succeeded();
}

void TerminalClient::answer_signal(VirtualPc& pc, int signal) {
    switch (signal) {
    case SIGWINCH:
    case SIGCONT:
        resize_screen();
        modes_.resume_raw();
        screen_.invalidate();
        show(pc);
        return;
    case SIGTSTP:
        restore_screen();
        modes_.restore();
        stop_process();
        modes_.resume_raw();
        screen_.invalidate();
        show(pc);
        return;
    default:  // SIGINT, SIGTERM, SIGHUP, SIGQUIT
        restore_screen();
        modes_.restore();
        die_by_signal(signal);
    }
}

}  // namespace selfdoc
