// Host programs started with posix_spawn: captured, attached to the terminal, or fed from memory.
#include "platform/host_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace selfdoc {
namespace {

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
int end_descriptor_of(pid_t pid) {
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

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

// A child starts with the default action for SIGPIPE, whatever ours is.
struct SpawnAttributes {
    posix_spawnattr_t attr;
    SpawnAttributes() {
        posix_spawnattr_init(&attr);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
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

void write_all(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

std::string read_all(int fd) {
    std::string out;
    char chunk[4096];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return out;
        out.append(chunk, static_cast<size_t>(n));
    }
}

}  // namespace

CapturedRun run_capturing(const std::string& program, const std::vector<std::string>& arguments) {
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) return {};
    FileActions files;
    posix_spawn_file_actions_addopen(&files.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&files.actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&files.actions, pipe_fds[1], STDERR_FILENO);
    SpawnAttributes attributes;
    std::vector<char*> argv = argv_of(program, arguments);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, program.c_str(), &files.actions, &attributes.attr, argv.data(), environ);
    close(pipe_fds[1]);
    CapturedRun run;
    if (failed == 0) {
        run.output = read_all(pipe_fds[0]);
        run.status = await_status(pid);
        run.started = true;
    }
    close(pipe_fds[0]);
    return run;
}

int run_attached(const std::string& program, const std::vector<std::string>& arguments, const AttachedWatch& watch) {
    SpawnAttributes attributes;
    std::vector<char*> argv = argv_of(program, arguments);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, &attributes.attr, argv.data(), environ) != 0) return -1;
    return await_attached(pid, watch);
}

int run_with_input(const std::string& command, std::span<const uint8_t> input, int output_fd) {
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) return -1;
    FileActions files;
    posix_spawn_file_actions_adddup2(&files.actions, pipe_fds[0], STDIN_FILENO);
    if (output_fd != STDOUT_FILENO) posix_spawn_file_actions_adddup2(&files.actions, output_fd, STDOUT_FILENO);
    SpawnAttributes attributes;
    const std::string shell = "/bin/sh";
    const std::vector<std::string> arguments{"-c", command};
    std::vector<char*> argv = argv_of(shell, arguments);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, shell.c_str(), &files.actions, &attributes.attr, argv.data(), environ);
    close(pipe_fds[0]);
    if (failed != 0) {
        close(pipe_fds[1]);
        return -1;
    }
    {
        IgnoreBrokenPipe guard;
        write_all(pipe_fds[1], input);
    }
    close(pipe_fds[1]);
    return await_status(pid);
}

}  // namespace selfdoc
