// Terminal modes and signals: raw input for the viewer, the saved modes back at the end, signals as bytes on a pipe.
#include "front/terminal/terminal_modes.h"

#include <cerrno>
#include <iterator>
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace selfdoc {
namespace {

constexpr int answered_signals[] = {SIGWINCH, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT};
constexpr int answered_count = static_cast<int>(std::size(answered_signals));

constexpr cc_t interrupt_key = 0x03;  // Ctrl+C
constexpr cc_t suspend_key = 0x1A;    // Ctrl+Z

int signal_write_fd = -1;  // the pipe the handler writes to; set while a SignalPipe lives
struct sigaction previous_actions[answered_count];
volatile sig_atomic_t signal_arrived = 0;

extern "C" void note_signal(int signal) {
    const int saved_errno = errno;
    signal_arrived = 1;
    const auto byte = static_cast<unsigned char>(signal);
    if (signal_write_fd >= 0) (void)!write(signal_write_fd, &byte, 1);
    errno = saved_errno;
}

}  // namespace

std::optional<TerminalSize> terminal_size(int fd) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0) return std::nullopt;
    return TerminalSize{size.ws_row, size.ws_col};
}

bool TerminalModes::enter_raw() {
    termios modes{};
    if (tcgetattr(fd_, &modes) != 0) return false;
    // Keys typed before the viewer started are dropped; later changes keep what waits to be read.
    const int when = saved_ ? TCSANOW : TCSAFLUSH;
    if (!saved_) saved_ = modes;
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK);
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    modes.c_lflag |= ISIG;
    modes.c_cc[VINTR] = interrupt_key;
    modes.c_cc[VSUSP] = suspend_key;
    modes.c_cc[VQUIT] = _POSIX_VDISABLE;  // Ctrl+\ is a key of the PC
    modes.c_cflag = (modes.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    if (tcsetattr(fd_, when, &modes) != 0) return false;
    raw_ = true;
    if (!restored_at_abnormal_end_) restored_at_abnormal_end_.emplace(fd_, *saved_);
    return true;
}

void TerminalModes::restore() {
    if (!raw_ || !saved_) return;
    tcsetattr(fd_, TCSADRAIN, &*saved_);
    raw_ = false;
    restored_at_abnormal_end_.reset();
}

void TerminalModes::resume_raw() {
    if (saved_) enter_raw();
}

SignalPipe::SignalPipe() {
    if (pipe(fds_) != 0) {
        fds_[0] = fds_[1] = -1;
        return;
    }
    for (int fd : fds_) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    signal_write_fd = fds_[1];
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < answered_count; ++i) sigaction(answered_signals[i], &action, &previous_actions[i]);
}

SignalPipe::~SignalPipe() {
    if (fds_[0] < 0) return;
    for (int i = 0; i < answered_count; ++i) sigaction(answered_signals[i], &previous_actions[i], nullptr);
    signal_write_fd = -1;
    close(fds_[0]);
    close(fds_[1]);
}

bool SignalPipe::arrived() { return signal_arrived != 0; }

std::optional<int> SignalPipe::take() {
    signal_arrived = 0;  // cleared before the read, so that a signal during it is noticed again
    unsigned char byte = 0;
    if (fds_[0] < 0 || read(fds_[0], &byte, 1) != 1) return std::nullopt;
    return byte;
}

void die_by_signal(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    _exit(128 + signal);
}

void stop_process() {
    // SIGSTOP cannot be caught, so the handlers stay as they are; SIGCONT then wakes the pipe.
    raise(SIGSTOP);
}

}  // namespace selfdoc
