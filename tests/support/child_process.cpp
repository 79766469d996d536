// Children started with posix_spawn, their two outputs read through pipes with poll, reaped with wait4.
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

// Runs a child with its output and error on two pipes and collects what it wrote, how it ended and
// its peak memory. The constructor leaves pid_ at -1 when a pipe or the spawn fails, and finish()
// then returns a default ChildEnd. Otherwise finish() reads both pipes to their end before it
// reaps the child and resets pid_, so the destructor kills only a child not yet reaped. The
// process_ functions go by /proc instead, so they also work on processes that are not our
// children.
extern char** environ;

namespace selfdoc::test {
namespace {

// The shell form: `setup` then exec "$@", so that the program is the child itself.
std::vector<std::string> command_of(const std::vector<std::string>& argv, const std::string& setup) {
    if (setup.empty()) return argv;
    // The last "sh" becomes $0, so argv arrives whole in "$@", spaces and all. Only a space stands
    // before exec, so `setup` must end its own command, as the ";" in "ulimit -v 8000;" does.
    std::vector<std::string> command = {"/bin/sh", "-c", setup + " exec \"$@\"", "sh"};
    command.insert(command.end(), argv.begin(), argv.end());
    return command;
}

// Standard input empty, the two outputs to the pipes' write ends, the working folder.
struct ChildFiles {
    posix_spawn_file_actions_t actions;
    ChildFiles(int out, int err, const std::string& folder) {
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        // The copies made by dup2 do not inherit close-on-exec: descriptors 1 and 2 stay open in
        // the program while the pipes' own descriptors close.
        posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
        if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    }
    ~ChildFiles() { posix_spawn_file_actions_destroy(&actions); }
};

// The signals a test sends start at their default actions, even where ours ignore them.
struct ChildAttributes {
    posix_spawnattr_t attributes;
    ChildAttributes() {
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGXFSZ}) sigaddset(&defaults, signal);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        // The set of default signals has no effect without this flag.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    }
    ~ChildAttributes() { posix_spawnattr_destroy(&attributes); }
};

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& folder, const std::string& setup) {
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return;
    }
    {
        const ChildFiles files(out[1], err[1], folder);
        const ChildAttributes attributes;
        // `words` points into these strings, so `command` must live until the spawn returns.
        const std::vector<std::string> command = command_of(argv, setup);
        std::vector<char*> words;
        for (const std::string& word : command) words.push_back(const_cast<char*>(word.c_str()));
        words.push_back(nullptr);
        if (posix_spawn(&pid_, words[0], &files.actions, &attributes.attributes, words.data(), environ) != 0) pid_ = -1;
    }
    // While we held a write end open, read() would never report the end of the pipe and finish()
    // would not return.
    close(out[1]);
    close(err[1]);
    out_fd_ = out[0];
    err_fd_ = err[0];
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        (void)finish();
    }
    if (out_fd_ >= 0) close(out_fd_);
    if (err_fd_ >= 0) close(err_fd_);
}

ChildEnd ChildProcess::finish(const std::function<void(std::string_view)>& take) {
    ChildEnd end;
    if (pid_ <= 0) return end;
    std::vector<char> piece(size_t{1} << 16);
    pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
    // Both pipes are served in one loop, since a child blocked on a full error pipe would never
    // end its output.
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        if (poll(fds, 2, -1) < 0) continue;
        for (pollfd& fd : fds) {
            if (fd.fd < 0 || !fd.revents) continue;
            const ssize_t n = read(fd.fd, piece.data(), piece.size());
            if (n <= 0) {
                // poll() ignores a negative descriptor, so this retires the pipe; the descriptor
                // itself is closed by the destructor.
                fd.fd = -1;
                continue;
            }
            const std::string_view bytes(piece.data(), static_cast<size_t>(n));
            if (&fd == &fds[1]) end.err.append(bytes);
            else if (take) take(bytes);
        }
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid_, &status, 0, &usage) < 0 && errno == EINTR) continue;
    // Once reaped, the number may go to another process, which the destructor must not kill.
    pid_ = -1;
    // Exit 3 gives exit_code 3 and signal 0; death by SIGKILL gives -1 and 9.
    end.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    end.peak_kib = usage.ru_maxrss;
    return end;
}

ChildOutput run_child(const std::vector<std::string>& argv, const std::string& folder, const std::string& setup) {
    ChildOutput run;
    ChildProcess child(argv, folder, setup);
    run.end = child.finish([&run](std::string_view piece) { run.out.append(piece); });
    return run;
}

char process_state(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return 0;
    // The name may hold ")" and spaces itself, so the last ") " counts: "42 (a) b) S 1" gives S.
    const size_t after_name = line.rfind(") ");
    return after_name == std::string::npos || after_name + 2 >= line.size() ? 0 : line[after_name + 2];
}

bool process_runs(pid_t pid) {
    const char state = process_state(pid);
    return state != 0 && state != 'Z';
}

bool process_ends(pid_t pid) {
    // At most 500 sleeps of 10 ms, about five seconds.
    for (int tries = 0; tries < 500 && process_runs(pid); ++tries) usleep(10000);
    return !process_runs(pid);
}

}  // namespace selfdoc::test
