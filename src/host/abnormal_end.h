// What is undone when the process ends before its time: by SIGTERM, SIGINT, SIGHUP or SIGXFSZ, or out of memory.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <termios.h>

#include <string>
#include <utility>

namespace selfdoc {

// Installs the handlers, once, at the start of main. A signal that ends the process puts back the
// terminal's modes, removes the temporary files and ends the children's process groups that are
// registered below, then ends the process by that signal as its default action would. An allocation that fails anywhere, on any
// thread, says "selfdoc: out of memory" on standard error, does the same and exits with
// `out_of_memory_exit_code` (the command line's code for a failure that is no usage error).
void install_abnormal_end_handlers(int out_of_memory_exit_code);

// The same ending for a failure found elsewhere that leaves no memory to go on with.
[[noreturn]] void end_out_of_memory();

// While it lives, the ending signals wait on this thread: a step and its registration below
// happen together, with no signal between them.
class EndingSignalsHeld {
public:
    EndingSignalsHeld();
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;
    const sigset_t& before() const { return before_; }  // the thread's mask as it was

private:
    sigset_t before_;
};

// While it lives, an abnormal end removes the file at `path` first (a temporary file being written).
// A table of a few slots holds them; a file that finds no slot is left unguarded.
class RemovedAtAbnormalEnd {
public:
    explicit RemovedAtAbnormalEnd(const std::string& path);
    ~RemovedAtAbnormalEnd() { release(); }
    RemovedAtAbnormalEnd(const RemovedAtAbnormalEnd&) = delete;
    RemovedAtAbnormalEnd& operator=(const RemovedAtAbnormalEnd&) = delete;
    void release();  // the file is no longer ours to remove (renamed into place, or removed)

private:
    int slot_ = -1;
};

// While it lives, an abnormal end kills the process group `group` first (a child's, while it runs).
class EndedAtAbnormalEnd {
public:
    explicit EndedAtAbnormalEnd(pid_t group);
    EndedAtAbnormalEnd(EndedAtAbnormalEnd&& other) noexcept : slot_(std::exchange(other.slot_, -1)) {}
    ~EndedAtAbnormalEnd() { release(); }
    EndedAtAbnormalEnd(const EndedAtAbnormalEnd&) = delete;
    EndedAtAbnormalEnd& operator=(const EndedAtAbnormalEnd&) = delete;
    void release();  // the group is ended already; its id may soon be another's

private:
    int slot_ = -1;
};

// While it lives, an abnormal end first puts the terminal on `fd` back in `modes`, the modes it had
// before the viewer made it raw. One terminal at a time: a second guard waits for the first to go.
class ModesRestoredAtAbnormalEnd {
public:
    ModesRestoredAtAbnormalEnd(int fd, const termios& modes);
    ~ModesRestoredAtAbnormalEnd();
    ModesRestoredAtAbnormalEnd(const ModesRestoredAtAbnormalEnd&) = delete;
    ModesRestoredAtAbnormalEnd& operator=(const ModesRestoredAtAbnormalEnd&) = delete;

private:
    bool held_ = false;
};

}  // namespace selfdoc
