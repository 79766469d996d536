// Host programs started with posix_spawn: captured, attached to the terminal, or fed from memory.
#include "host/host_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <utility>

#include "host/abnormal_end.h"

extern char** environ;

namespace selfdoc {
namespace {

using Clock = std::chrono::steady_clock;

// How often the wait looks whether the child has exited while nothing else happens, where the kernel
// has no descriptor that tells it.
constexpr int exit_check_ms = 10;
// Output still in the pipe after the child's group has ended is read for at most this long.
constexpr auto output_drain_limit = std::chrono::milliseconds(1000);

// argv for posix_spawn: the program's name, the arguments, a null pointer. It points into the strings,
// which must outlive it.
std::vector<char*> argv_of(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

int exit_status_of(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

int await_status(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return exit_status_of(status);
}

// How often an attached child is looked at for a stop, which wakes no descriptor.
constexpr int stop_check_ms = 100;

// A descriptor that becomes readable when `pid` ends; -1 where the kernel has none.
int end_descriptor_of(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

// Sleeps until the child may have ended or stopped, answering the watch meanwhile.
void await_attached_event(pid_t pid, int end_fd, const AttachedWatch& watch) {
    pollfd fds[2] = {{end_fd, POLLIN, 0}, {watch.on_ready ? watch.fd : -1, POLLIN, 0}};
    if (poll(fds, 2, stop_check_ms) <= 0) return;
    if ((fds[1].revents & POLLIN) && watch.on_ready) watch.on_ready(pid);
}

// The stop reaches us too: the shell sees the whole job stopped and gets the terminal back.
void stop_with_child(pid_t pid) {
    raise(SIGSTOP);
    kill(pid, SIGCONT);  // fg continues the process group; this covers a child moved out of it
}

int await_attached(pid_t pid, const AttachedWatch& watch) {
    const int end_fd = end_descriptor_of(pid);
    int result = -1;
    for (;;) {
        int status = 0;
        const pid_t got = waitpid(pid, &status, WUNTRACED | WNOHANG);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        if (got == pid && WIFSTOPPED(status)) {
            stop_with_child(pid);
        } else if (got == pid) {
            result = exit_status_of(status);
            break;
        } else {
            await_attached_event(pid, end_fd, watch);
        }
    }
    if (end_fd >= 0) close(end_fd);
    return result;
}

// A child starts with the default action for SIGPIPE, whatever ours is; with `own_group`, as the
// leader of a new process group, so that it and everything it starts can be ended together; with
// `mask`, with that signal mask in place of the one it would inherit.
struct SpawnAttributes {
    posix_spawnattr_t attr;
    explicit SpawnAttributes(bool own_group, const sigset_t* mask = nullptr) {
        posix_spawnattr_init(&attr);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        short flags = POSIX_SPAWN_SETSIGDEF;
        if (own_group) {
            posix_spawnattr_setpgroup(&attr, 0);
            flags |= POSIX_SPAWN_SETPGROUP;
        }
        if (mask) {
            posix_spawnattr_setsigmask(&attr, mask);
            flags |= POSIX_SPAWN_SETSIGMASK;
        }
        posix_spawnattr_setflags(&attr, flags);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attr); }
};

struct FileActions {
    posix_spawn_file_actions_t actions;
    FileActions() { posix_spawn_file_actions_init(&actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
};

// While it lives, a write to a pipe whose reader is gone fails with EPIPE instead of ending us.
struct IgnoreBrokenPipe {
    struct sigaction previous {};
    IgnoreBrokenPipe() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, &previous);
    }
    ~IgnoreBrokenPipe() { sigaction(SIGPIPE, &previous, nullptr); }
};

// A descriptor that closes with its owner.
class OwnedFd {
public:
    explicit OwnedFd(int fd = -1) : fd_(fd) {}
    OwnedFd(OwnedFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    OwnedFd& operator=(OwnedFd&& other) noexcept {
        reset(std::exchange(other.fd_, -1));
        return *this;
    }
    ~OwnedFd() { reset(); }
    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0) close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// Both ends close on exec: a child gets an end only through its file actions.
struct Pipe {
    OwnedFd read_end, write_end;
    bool open() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        read_end.reset(fds[0]);
        write_end.reset(fds[1]);
        return true;
    }
};

void make_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// The descriptors that become the child's standard input, output and error.
struct ChildStreams {
    int input, output, error;
};

// A child's process group, ended at our abnormal end while the child has not been reaped.
struct StartedGroup {
    pid_t pid;
    EndedAtAbnormalEnd ended;
};

// Starts `program` as the leader of a new process group with `streams` as descriptors 0 to 2 and no
// other descriptor of ours: nothing the child inherits can keep a pipe of ours (or of a concurrent
// spawn) open, or hand it a file it should not see. The group is registered before a signal that
// ends us can come; the child gets the signal mask we had.
std::optional<StartedGroup> spawn_in_own_group(const std::string& program, const std::vector<std::string>& arguments,
                                               ChildStreams streams) {
    FileActions files;
    posix_spawn_file_actions_adddup2(&files.actions, streams.input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&files.actions, streams.output, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&files.actions, streams.error, STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&files.actions, STDERR_FILENO + 1);
    std::vector<char*> argv = argv_of(program, arguments);
    const EndingSignalsHeld held;
    SpawnAttributes attributes(true, &held.before());
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &files.actions, &attributes.attr, argv.data(), environ) != 0)
        return std::nullopt;
    return StartedGroup{pid, EndedAtAbnormalEnd(pid)};
}

// The exit status of `pid` once it has exited, left unreaped so that its group id stays taken.
std::optional<int> exited_status(pid_t pid) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != pid)
        return std::nullopt;
    return info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
}

// Ends every process of the child's group, the child first, and reaps the child: once it is reaped,
// its group id may be given to another, so the registration goes first.
void end_group(StartedGroup& group) {
    killpg(group.pid, SIGKILL);
    group.ended.release();
    (void)await_status(group.pid);
}

// One child being awaited: the pipe ends the parent holds, fed and drained as the child allows.
class ChildWait {
public:
    ChildWait(StartedGroup group, const ChildLimits& limits)
        : group_(std::move(group)), limits_(limits), end_fd_(end_descriptor_of(group_.pid)),
          deadline_(limits.timeout_ms ? Clock::now() + std::chrono::milliseconds(limits.timeout_ms)
                                      : Clock::time_point::max()) {}

    void read_output(OwnedFd fd, const OutputSink& sink) {
        make_nonblocking(fd.get());
        output_ = std::move(fd);
        sink_ = &sink;
    }
    void write_input(OwnedFd fd, std::span<const uint8_t> input) {
        make_nonblocking(fd.get());
        input_ = std::move(fd);
        pending_ = input;
        if (pending_.empty()) input_.reset();
    }

    ChildRun await() {
        for (;;) {
            if (const auto status = exited_status(group_.pid)) return finish({ChildEnd::exited, *status});
            if (Clock::now() >= deadline_) return finish({ChildEnd::timed_out, -1});
            if (poll_once() && limits_.interrupted && limits_.interrupted()) return finish({ChildEnd::interrupted, -1});
        }
    }

private:
    // The group ends with the wait; output already written is still taken.
    ChildRun finish(ChildRun run) {
        end_group(group_);
        input_.reset();
        drain_output();
        return run;
    }

    // Waits for the next event (the child's end among them, where the kernel tells it); true when the
    // interrupt descriptor became readable.
    bool poll_once() {
        pollfd fds[4] = {{output_.get(), POLLIN, 0},
                         {input_.get(), POLLOUT, 0},
                         {limits_.interrupt_fd, POLLIN, 0},
                         {end_fd_.get(), POLLIN, 0}};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
        const int wait_ms = static_cast<int>(std::clamp<int64_t>(left, 0, exit_check_ms));
        if (poll(fds, 4, wait_ms) <= 0) return false;
        if (fds[0].revents) take_output();
        if (fds[1].revents) give_input();
        return fds[2].revents & POLLIN;
    }

    // One piece of output to the sink; at the end of the output the descriptor is closed.
    bool take_output() {
        char piece[4096];
        const ssize_t n = read(output_.get(), piece, sizeof piece);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
        if (n <= 0) {
            output_.reset();
            return false;
        }
        (*sink_)(std::string_view(piece, static_cast<size_t>(n)));
        return true;
    }

    void give_input() {
        const ssize_t n = write(input_.get(), pending_.data(), pending_.size());
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
        if (n <= 0) pending_ = {};  // the reader is gone: the rest is not wanted
        else pending_ = pending_.subspan(static_cast<size_t>(n));
        if (pending_.empty()) input_.reset();  // end of file for the child
    }

    // What the ended group left in the pipe; bounded, should a process outside the group hold it open.
    void drain_output() {
        const auto limit = Clock::now() + output_drain_limit;
        while (output_.get() >= 0 && Clock::now() < limit) {
            pollfd fd{output_.get(), POLLIN, 0};
            if (poll(&fd, 1, exit_check_ms) > 0 && !take_output()) return;
        }
        output_.reset();
    }

    StartedGroup group_;
    const ChildLimits& limits_;
    OwnedFd end_fd_;  // readable once the child has ended; -1 where the kernel has none
    Clock::time_point deadline_;
    OwnedFd output_, input_;
    const OutputSink* sink_ = nullptr;
    std::span<const uint8_t> pending_;  // input not yet written
};

// /bin/sh -c `command` fed with `input`, its standard output on `output_fd`, its standard error to
// `errors` through a pipe, or ours where there is none.
ChildRun run_fed(const std::string& command, std::span<const uint8_t> input, int output_fd, const OutputSink* errors,
                 const ChildLimits& limits) {
    Pipe feed, complaints;
    if (!feed.open() || (errors && !complaints.open())) return {};
    const int error_fd = errors ? complaints.write_end.get() : STDERR_FILENO;
    auto started = spawn_in_own_group("/bin/sh", {"-c", command}, {feed.read_end.get(), output_fd, error_fd});
    feed.read_end.reset();
    complaints.write_end.reset();
    if (!started) return {};
    const IgnoreBrokenPipe guard;
    ChildWait wait(std::move(*started), limits);
    wait.write_input(std::move(feed.write_end), input);
    if (errors) wait.read_output(std::move(complaints.read_end), *errors);
    return wait.await();
}

}  // namespace

ChildRun run_streaming(const std::string& program, const std::vector<std::string>& arguments, const OutputSink& sink,
                       const ChildLimits& limits) {
    Pipe input, output;  // the input pipe's write end closes unused: the child reads end of file at once
    if (!input.open() || !output.open()) return {};
    auto started = spawn_in_own_group(program, arguments,
                                      {input.read_end.get(), output.write_end.get(), output.write_end.get()});
    input.read_end.reset();
    input.write_end.reset();
    output.write_end.reset();
    if (!started) return {};
    ChildWait wait(std::move(*started), limits);
    wait.read_output(std::move(output.read_end), sink);
    return wait.await();
}

CapturedRun run_capturing(const std::string& program, const std::vector<std::string>& arguments) {
    CapturedRun captured;
    const OutputSink collect = [&captured](std::string_view piece) { captured.output.append(piece); };
    const ChildRun run = run_streaming(program, arguments, collect, {});
    captured.started = run.end != ChildEnd::not_started;
    captured.status = run.status;
    return captured;
}

int run_attached(const std::string& program, const std::vector<std::string>& arguments, const AttachedWatch& watch) {
    SpawnAttributes attributes(false);
    std::vector<char*> argv = argv_of(program, arguments);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, &attributes.attr, argv.data(), environ) != 0) return -1;
    return await_attached(pid, watch);
}

ChildRun run_with_input(const std::string& command, std::span<const uint8_t> input, int output_fd,
                        const ChildLimits& limits) {
    return run_fed(command, input, output_fd, nullptr, limits);
}

ChildRun run_with_input(const std::string& command, std::span<const uint8_t> input, int output_fd,
                        const OutputSink& errors, const ChildLimits& limits) {
    return run_fed(command, input, output_fd, &errors, limits);
}

}  // namespace selfdoc
