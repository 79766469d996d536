// The selfdoc binary run on a pseudo-terminal, its output fed into a terminal emulator as it comes.
#include "pty_session.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "image/cp437.h"

namespace selfdoc::test {
namespace {

// A terminal as a login shell would leave it: cooked input, echo, signals, output processing.
termios cooked_modes() {
    termios t{};
    t.c_iflag = ICRNL | IXON | IUTF8;
    t.c_oflag = OPOST | ONLCR;
    t.c_cflag = CS8 | CREAD | B38400;
    t.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN | ECHOCTL | ECHOKE;
    const cc_t chars[][2] = {{VINTR, 3}, {VQUIT, 28}, {VERASE, 127}, {VKILL, 21}, {VEOF, 4},
                             {VSTART, 17}, {VSTOP, 19}, {VSUSP, 26}, {VMIN, 1}, {VTIME, 0}};
    for (const auto& c : chars) t.c_cc[c[0]] = c[1];
    cfsetispeed(&t, B38400);
    cfsetospeed(&t, B38400);
    return t;
}

// A shell's part, in the child: the rest runs in a new foreground process group while this process,
// the session leader, waits for it and ends as it ends.
void become_job() {
    // Both sides of this fork set the same process group, so it exists whichever runs first. The
    // parent never returns from here; the child returns to the constructor, which goes on to exec
    // the program.
    const pid_t job = fork();
    if (job != 0) {
        setpgid(job, job);
        int status = 0;
        while (waitpid(job, &status, 0) != job) {
        }
        // The leader turns a job's death by signal into an exit code, as shells do: signal 15 ends
        // the leader with 143, so wait_exit() sees an exit, not a signal.
        if (WIFSIGNALED(status)) _exit(128 + WTERMSIG(status));
        _exit(WEXITSTATUS(status));
    }
    setpgid(0, 0);
    signal(SIGTTOU, SIG_IGN);  // a background group may not take the terminal otherwise
    tcsetpgrp(STDIN_FILENO, getpid());
    // An ignored signal stays ignored across exec, so the default must be back before the program
    // starts.
    signal(SIGTTOU, SIG_DFL);
}

}  // namespace

bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

PtySession::PtySession(std::string program, std::vector<std::string> arguments, int rows, int columns,
                       std::vector<std::string> environment, Launch launch)
    : as_job_(launch == Launch::job), initial_(cooked_modes()), screen_(rows, columns) {
    winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    if (openpty(&master_, &slave_, nullptr, &initial_, &size) != 0) return;
    // Read back so that initial_ holds the modes the kernel really keeps, which modes() is later
    // compared with.
    tcgetattr(slave_, &initial_);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    pid_ = fork();
    if (pid_ == 0) {
        // Only a session leader without a terminal can take one as its controlling terminal, so
        // setsid comes before TIOCSCTTY.
        setsid();
        ioctl(slave_, TIOCSCTTY, 0);
        for (int fd = 0; fd < 3; ++fd) dup2(slave_, fd);
        // A slave that already is descriptor 0, 1 or 2 must stay open, as it is one of the
        // standard streams.
        if (slave_ > 2) close(slave_);
        if (as_job_) become_job();
        setenv("TERM", "xterm-256color", 1);
        unsetenv("COMSPEC");
        for (const auto& e : environment) {
            const auto eq = e.find('=');
            // The first '=' splits the entry: "A=b=c" sets A to "b=c", and "A=" sets it empty.
            if (eq == std::string::npos) unsetenv(e.c_str());
            else setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        std::vector<char*> argv;
        argv.push_back(program.data());
        for (auto& a : arguments) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit keeps the forked copy from running the test
        // process's exit handlers and flushing its buffers a second time.
        _exit(127);
    }
}

PtySession::~PtySession() {
    if (as_job_ && pid_ > 0) {
        // Killing the leader would leave the job running in its own group, so the group goes
        // first. Until the job has taken the foreground, the group found here may still be the
        // leader's, which is killed below.
        const int job = foreground_group();
        if (job > 0 && job != pid_) kill(-job, SIGKILL);
    }
    // Once wait_exit() has reaped the child its number may belong to another process, so it is
    // signalled only while exited_ is false.
    if (pid_ > 0 && !exited_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
}

void PtySession::pump(int timeout_ms) {
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, timeout_ms) <= 0) return;
    char bytes[4096];
    const ssize_t n = read(master_, bytes, sizeof bytes);
    if (n <= 0) return;
    output_.append(bytes, static_cast<size_t>(n));
    screen_.feed(std::string_view(bytes, static_cast<size_t>(n)));
}

void PtySession::type(std::string_view bytes) { (void)!write(master_, bytes.data(), bytes.size()); }

bool PtySession::wait_for(const std::function<bool()>& done, int deadline_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline_ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        pump(20);
    }
    return true;
}

std::optional<int> PtySession::wait_exit() {
    int status = 0;
    // The wait polls with WNOHANG because wait_for reads output between checks; a program blocked
    // on a full terminal buffer could otherwise never end.
    const bool ended = wait_for([&] {
        if (exited_) return true;
        if (waitpid(pid_, &status, WNOHANG) == pid_) exited_ = true;
        return exited_;
    });
    for (int i = 0; i < 5; ++i) pump(10);  // what it wrote last
    if (!ended) return std::nullopt;
    return status;
}

void PtySession::signal(int number) { kill(pid_, number); }

void PtySession::resize(int rows, int columns) {
    winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    ioctl(master_, TIOCSWINSZ, &size);
    screen_.resize(rows, columns);
}

// Linux answers this through the master, although the terminal is not this process's controlling
// one.
int PtySession::foreground_group() const { return tcgetpgrp(master_); }

std::string PtySession::row_text(int row) const {
    std::string out;
    for (int c = 0; c < 80; ++c) append_utf8(out, screen_.cell(row, c).glyph);
    return out;
}

termios PtySession::modes() const {
    termios t{};
    // This process keeps the slave open, so the modes can still be read after the program has
    // ended.
    tcgetattr(slave_, &t);
    return t;
}

}  // namespace selfdoc::test
