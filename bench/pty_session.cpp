// Runs a program in a pseudo-terminal for the side-by-side benchmarks.
#include "pty_session.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <term.h>
#include <unistd.h>

namespace selfdoc::bench {
namespace {

// Runs a program on its own 80x25 pseudo-terminal, types keys to it and gathers what it writes in
// output_. The constructor forks the child, and every wait then reads through read_some, which
// only appends, so an offset taken earlier stays good for a later search. wait_exit reaps the
// child and records its end time and CPU time, which are set only once it succeeds.
constexpr const char* terminal_type = "xterm-256color";

[[noreturn]] void run_child(const char* slave_name, const std::vector<std::string>& argv) {
    // Only a session leader without a terminal can take the slave as its controlling terminal, so
    // this comes before the open and TIOCSCTTY.
    setsid();
    const int slave = open(slave_name, O_RDWR);
    if (slave < 0) _exit(127);
    ioctl(slave, TIOCSCTTY, 0);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ioctl(slave, TIOCSWINSZ, &size);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    if (slave > 2) close(slave);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    setenv("TERM", terminal_type, 1);
    setenv("LESSHISTFILE", "-", 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LESS");
    unsetenv("COMSPEC");
    execv(args[0], args.data());
    // Reached only when execv fails; _exit keeps the forked copy from running the parent's exit
    // handlers or flushing its buffered output twice.
    _exit(127);
}

}  // namespace

PtySession::PtySession(const std::vector<std::string>& argv) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const std::string slave_name = ptsname(master_);
    // Taken before the fork, so that start times include the fork and exec.
    started_ = Clock::now();
    child_ = fork();
    if (child_ == 0) run_child(slave_name.c_str(), argv);
}

PtySession::~PtySession() {
    if (child_ > 0) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
}

bool PtySession::read_some(int timeout_ms) {
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, timeout_ms) <= 0) return false;
    char buffer[65536];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<size_t>(n));
    return true;
}

bool PtySession::holds(std::string_view text, size_t from) const {
    // An occurrence may begin before `from` but must end after it.
    const size_t start = from + 1 > text.size() ? from + 1 - text.size() : 0;
    // With 7 characters and `from` 10 the search starts at 4, where a match would end with byte
    // 10, the first new one. Empty text never matches, which lets wait_for pass {} as the second
    // choice.
    return !text.empty() && output_.size() > start && output_.find(text, start) != std::string::npos;
}

bool PtySession::wait_for(std::string_view text, size_t from, int timeout_ms) {
    return wait_for_either(text, {}, from, timeout_ms);
}

bool PtySession::wait_for_either(std::string_view one, std::string_view other, size_t from, int timeout_ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (holds(one, from) || holds(other, from)) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // A failed read also ends the wait early, as when the program has closed its terminal.
        if (left <= 0 || !read_some(static_cast<int>(left))) return false;
    }
}

size_t PtySession::drain(int quiet_ms) {
    const size_t before = output_.size();
    // The quiet time starts afresh after each read, so steady output prolongs the drain.
    while (read_some(quiet_ms)) {
    }
    return output_.size() - before;
}

void PtySession::send(std::string_view keys) {
    while (!keys.empty()) {
        const ssize_t n = write(master_, keys.data(), keys.size());
        // An interrupted write is retried and a partial one continues with the rest; after other
        // errors the remaining keys are dropped.
        if (n <= 0 && errno != EINTR) return;
        if (n > 0) keys.remove_prefix(static_cast<size_t>(n));
    }
}

long PtySession::wait_exit(int timeout_ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = wait4(child_, &status, WNOHANG, &usage);
        if (done == child_) break;
        if (Clock::now() > deadline) return -1;  // the destructor kills it
        read_some(5);                            // keep the terminal drained so the program can finish writing
    }
    exited_ = Clock::now();
    // The process is reaped, so the destructor must not signal an id the system may have given to
    // another process.
    child_ = -1;
    cpu_seconds_ = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return usage.ru_maxrss;
}

std::string terminfo_string(const char* capability) {
    static const bool loaded = [] {
        int error = 0;
        return setupterm(terminal_type, -1, &error) == 0;
    }();
    if (!loaded) return {};
    const char* value = tigetstr(capability);
    // tigetstr gives null for an absent capability and -1 for a name that is no string capability;
    // both become an empty string.
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
    return value;
}

std::string find_program(const char* name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        // Without another colon find gives npos, which min cuts to the length, so the last
        // directory is tried too and the next start ends the loop.
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

}  // namespace selfdoc::bench
