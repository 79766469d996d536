// A program run on a pseudo-terminal of its own, for the terminal tests and the side-by-side benchmarks.
#include "pty_session.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "text/cp437.h"

namespace selfdoc::test {
namespace {

// A terminal as a login shell would leave it: cooked input, echo, signals, output processing.
termios cooked_modes() {
    termios t{};
    t.c_iflag = ICRNL | IXON | IUTF8;
    t.c_oflag = OPOST | ONLCR;
    t.c_cflag = CS8 | CREAD | B38400;
    t.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN | ECHOCTL | ECHOKE;
    const cc_t chars[][2] = {{VINTR, 3},   {VQUIT, 28}, {VERASE, 127}, {VKILL, 21}, {VEOF, 4},
                             {VSTART, 17}, {VSTOP, 19}, {VSUSP, 26},   {VMIN, 1},   {VTIME, 0}};
    for (const auto& c : chars) t.c_cc[c[0]] = c[1];
    cfsetispeed(&t, B38400);
    cfsetospeed(&t, B38400);
    return t;
}

// A shell's part, in the child: the rest runs in a new foreground process group while this process,
// the session leader, waits for it and ends as it ends.
void become_job() {
    const pid_t job = fork();
    if (job != 0) {
        setpgid(job, job);
        int status = 0;
        while (waitpid(job, &status, 0) != job) {
        }
        if (WIFSIGNALED(status)) _exit(128 + WTERMSIG(status));
        _exit(WEXITSTATUS(status));
    }
    setpgid(0, 0);
    signal(SIGTTOU, SIG_IGN);  // a background group may not take the terminal otherwise
    tcsetpgrp(STDIN_FILENO, getpid());
    signal(SIGTTOU, SIG_DFL);
}

// In the child: TERM, no COMSPEC (so that no document command runs), then the session's own changes.
void set_environment(const std::vector<std::string>& environment) {
    setenv("TERM", session_terminal_type, 1);
    unsetenv("COMSPEC");
    unsetenv("STY");  // a new terminal is no window of a GNU screen the tests may run in
    for (const auto& e : environment) {
        const auto eq = e.find('=');
        if (eq == std::string::npos) unsetenv(e.c_str());
        else setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
}

// In the child: the terminal becomes the controlling one and standard input, output and error, and
// the program replaces this process.
[[noreturn]] void run_program(int slave, std::string program, std::vector<std::string> arguments,
                              const std::vector<std::string>& environment, bool as_job) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    for (int fd = 0; fd < 3; ++fd) dup2(slave, fd);
    if (slave > 2) close(slave);
    if (as_job) become_job();
    set_environment(environment);
    std::vector<char*> argv;
    argv.push_back(program.data());
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

}  // namespace

bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

PtySession::PtySession(std::string program, std::vector<std::string> arguments, int rows, int columns,
                       std::vector<std::string> environment, Launch launch, Screen screen)
    : as_job_(launch == Launch::job), initial_(cooked_modes()) {
    if (screen == Screen::emulated) screen_ = std::make_unique<VtermScreen>(rows, columns);
    winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    if (openpty(&master_, &slave_, nullptr, &initial_, &size) != 0) return;
    tcgetattr(slave_, &initial_);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    started_ = Clock::now();
    pid_ = fork();
    if (pid_ == 0) run_program(slave_, std::move(program), std::move(arguments), environment, as_job_);
    if (pid_ > 0) end_signal_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
}

PtySession::~PtySession() {
    if (as_job_ && pid_ > 0) {
        const int job = foreground_group();
        if (job > 0 && job != pid_) kill(-job, SIGKILL);
    }
    if (pid_ > 0 && !exited_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    for (const int fd : {master_, slave_, end_signal_}) {
        if (fd >= 0) close(fd);
    }
}

bool PtySession::pump(int timeout_ms) {
    pollfd ready[2] = {{master_, POLLIN, 0}, {end_signal_, POLLIN, 0}};
    if (poll(ready, end_signal_ >= 0 ? 2 : 1, timeout_ms) <= 0) return false;
    if (end_signal_ >= 0 && ready[1].revents != 0) {
        // The program has ended: its end is timed to the moment, and its last output may still be coming.
        reaped();
        close(end_signal_);
        end_signal_ = -1;
        if ((ready[0].revents & POLLIN) == 0) return pump(timeout_ms);
    }
    if ((ready[0].revents & POLLIN) == 0) return false;
    char bytes[65536];
    const ssize_t n = read(master_, bytes, sizeof bytes);
    if (n <= 0) return false;
    output_.append(bytes, static_cast<size_t>(n));
    if (screen_) screen_->feed(std::string_view(bytes, static_cast<size_t>(n)));
    return true;
}

void PtySession::type(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(master_, bytes.data(), bytes.size());
        if (n <= 0 && errno != EINTR) return;
        if (n > 0) bytes.remove_prefix(static_cast<size_t>(n));
    }
}

bool PtySession::wait_until(const std::function<bool()>& done, int deadline_ms, int slice_ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(deadline_ms);
    while (!done()) {
        if (Clock::now() > end) return false;
        pump(slice_ms);
    }
    return true;
}

bool PtySession::wait_for(const std::function<bool()>& done, int deadline_ms) {
    return wait_until(done, deadline_ms, 20);
}

bool PtySession::holds(std::string_view text, size_t from) const {
    // An occurrence may begin before `from` but must end after it.
    const size_t start = from + 1 > text.size() ? from + 1 - text.size() : 0;
    return !text.empty() && output_.size() > start && output_.find(text, start) != std::string::npos;
}

bool PtySession::wait_for_text(std::string_view text, size_t from, int deadline_ms) {
    return wait_for_either(text, {}, from, deadline_ms);
}

bool PtySession::wait_for_either(std::string_view one, std::string_view other, size_t from, int deadline_ms) {
    const auto seen = [&] { return holds(one, from) || holds(other, from); };
    // A program that has ended writes no more: the wait ends there rather than at the deadline.
    if (wait_until([&] { return seen() || reaped(); }, deadline_ms, 20) && !seen()) read_last_output();
    return seen();
}

size_t PtySession::drain(int quiet_ms) {
    const size_t before = output_.size();
    while (pump(quiet_ms)) {
    }
    return output_.size() - before;
}

bool PtySession::reaped() {
    if (!exited_ && pid_ > 0 && wait4(pid_, &status_, WNOHANG, &usage_) == pid_) {
        exited_ = true;
        exited_at_ = Clock::now();
    }
    return exited_;
}

void PtySession::read_last_output() {
    for (int i = 0; i < 5; ++i) pump(10);
}

std::optional<int> PtySession::wait_exit(int deadline_ms) {
    // Short slices, so that the time of the end is known to a few milliseconds.
    const bool ended = wait_until([&] { return reaped(); }, deadline_ms, 5);
    read_last_output();
    if (!ended) return std::nullopt;
    return status_;
}

double PtySession::cpu_seconds() const {
    return static_cast<double>(usage_.ru_utime.tv_sec + usage_.ru_stime.tv_sec) +
           static_cast<double>(usage_.ru_utime.tv_usec + usage_.ru_stime.tv_usec) / 1e6;
}

void PtySession::signal(int number) {
    if (!exited_) kill(pid_, number);  // once reaped, the number may be another process's
}

void PtySession::resize(int rows, int columns) {
    winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    ioctl(master_, TIOCSWINSZ, &size);
    if (screen_) screen_->resize(rows, columns);
}

int PtySession::foreground_group() const { return tcgetpgrp(master_); }

void PtySession::scribble(std::string_view bytes) {
    if (screen_) screen_->feed(bytes);
}

std::string PtySession::row_text(int row) const {
    std::string out;
    for (int c = 0; c < 80; ++c) append_utf8(out, screen_->cell(row, c).glyph);
    return out;
}

termios PtySession::modes() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
}

}  // namespace selfdoc::test
