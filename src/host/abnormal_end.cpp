// The abnormal end: registered temporary files removed and children's groups ended, from a signal
// handler or the allocator's new handler, with nothing but async-signal-safe calls on the way.
#include "host/abnormal_end.h"

#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <new>

namespace selfdoc {
namespace {

constexpr int slot_count = 8;
// SIGXFSZ is the one a write itself brings, past the file size limit.
constexpr int ending_signals[] = {SIGTERM, SIGINT, SIGHUP, SIGXFSZ};

// A path is written while the slot is taken and not yet armed; the handlers read only armed slots.
struct FileSlot {
    std::atomic<bool> taken{false};
    std::atomic<bool> armed{false};
    char path[PATH_MAX]{};
};

// Constant-initialized: the tables are ready before any code runs, and add nothing to start-up.
constinit FileSlot file_slots[slot_count];
constinit std::atomic<pid_t> group_slots[slot_count]{};  // 0: free
int out_of_memory_exit = 2;

// The terminal's modes are written while the slot is taken and not yet armed, as a file's path is.
struct ModesSlot {
    std::atomic<bool> taken{false};
    std::atomic<bool> armed{false};
    int fd = -1;
    termios modes{};
};
constinit ModesSlot modes_slot;

void undo_registered() {
    if (modes_slot.armed.load(std::memory_order_acquire)) tcsetattr(modes_slot.fd, TCSANOW, &modes_slot.modes);
    for (const auto& group : group_slots)
        if (const pid_t id = group.load(std::memory_order_acquire); id > 0) killpg(id, SIGKILL);
    for (const FileSlot& file : file_slots)
        if (file.armed.load(std::memory_order_acquire)) unlink(file.path);
}

// The signal is blocked while its handler runs: raised again with the default action, it ends the
// process as soon as the handler returns, so that the parent sees the signal that ended it.
extern "C" void end_by_signal(int signal) {
    undo_registered();
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
}

// A signal ignored when the process started (nohup, a background job) stays ignored.
void answer_ending_signal(int signal) {
    struct sigaction previous {};
    if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = end_by_signal;
    sigemptyset(&action.sa_mask);
    for (const int other : ending_signals) sigaddset(&action.sa_mask, other);
    sigaction(signal, &action, nullptr);
}

}  // namespace

void install_abnormal_end_handlers(int out_of_memory_exit_code) {
    out_of_memory_exit = out_of_memory_exit_code;
    for (const int signal : ending_signals) answer_ending_signal(signal);
    std::set_new_handler([] { end_out_of_memory(); });
}

void end_out_of_memory() {
    static constexpr char message[] = "selfdoc: out of memory\n";
    (void)!write(STDERR_FILENO, message, sizeof message - 1);
    undo_registered();
    _exit(out_of_memory_exit);
}

EndingSignalsHeld::EndingSignalsHeld() {
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signal : ending_signals) sigaddset(&ending, signal);
    pthread_sigmask(SIG_BLOCK, &ending, &before_);
}

EndingSignalsHeld::~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

RemovedAtAbnormalEnd::RemovedAtAbnormalEnd(const std::string& path) {
    if (path.size() >= PATH_MAX) return;
    for (int i = 0; i < slot_count && slot_ < 0; ++i) {
        bool free = false;
        if (!file_slots[i].taken.compare_exchange_strong(free, true)) continue;
        std::memcpy(file_slots[i].path, path.c_str(), path.size() + 1);
        file_slots[i].armed.store(true, std::memory_order_release);
        slot_ = i;
    }
}

void RemovedAtAbnormalEnd::release() {
    if (slot_ < 0) return;
    file_slots[slot_].armed.store(false, std::memory_order_release);
    file_slots[slot_].taken.store(false, std::memory_order_release);
    slot_ = -1;
}

EndedAtAbnormalEnd::EndedAtAbnormalEnd(pid_t group) {
    for (int i = 0; i < slot_count && slot_ < 0; ++i) {
        pid_t free = 0;
        if (group_slots[i].compare_exchange_strong(free, group)) slot_ = i;
    }
}

void EndedAtAbnormalEnd::release() {
    if (slot_ < 0) return;
    group_slots[slot_].store(0, std::memory_order_release);
    slot_ = -1;
}

ModesRestoredAtAbnormalEnd::ModesRestoredAtAbnormalEnd(int fd, const termios& modes) {
    if (modes_slot.taken.exchange(true)) return;
    held_ = true;
    modes_slot.fd = fd;
    modes_slot.modes = modes;
    modes_slot.armed.store(true, std::memory_order_release);
}

ModesRestoredAtAbnormalEnd::~ModesRestoredAtAbnormalEnd() {
    if (!held_) return;
    modes_slot.armed.store(false, std::memory_order_release);
    modes_slot.taken.store(false, std::memory_order_release);
}

}  // namespace selfdoc
