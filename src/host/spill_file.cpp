// A nameless file in the temporary directory: O_TMPFILE, or a named file removed as soon as it is made.
#include "host/spill_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/abnormal_end.h"

namespace selfdoc {
namespace {

constexpr size_t piece_bytes = size_t{64} << 10;  // written and read back in pieces of this size

std::string temporary_folder() {
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

// The name goes as soon as the file is made, with the ending signals held between the two.
int open_then_unlink(const std::string& folder) {
    std::string name = folder + "/selfdoc-spill-XXXXXX";
    const EndingSignalsHeld held;
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) unlink(name.c_str());
    return fd;
}

int open_nameless(const std::string& folder) {
    const int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    return open_then_unlink(folder);
}

}  // namespace

SpillFile::SpillFile(std::string_view what) : folder_(temporary_folder()), what_(what) {
    fd_ = open_nameless(folder_);
    if (fd_ < 0) fail();
}

SpillFile::~SpillFile() {
    if (fd_ >= 0) close(fd_);
}

bool SpillFile::fail() {
    if (error_.empty()) error_ = folder_ + ": cannot hold " + what_ + ": " + std::strerror(errno);
    buffer_.clear();
    return false;
}

bool SpillFile::write_buffer() {
    for (size_t done = 0; done < buffer_.size();) {
        const ssize_t n = write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        if (n <= 0) return fail();
        done += static_cast<size_t>(n);
    }
    buffer_.clear();
    return true;
}

void SpillFile::append(std::string_view bytes) {
    if (!error_.empty()) return;
    buffer_.append(bytes);
    if (buffer_.size() >= piece_bytes) (void)write_buffer();
}

bool SpillFile::read_back(const std::function<bool(std::string_view)>& take) {
    if (!error_.empty() || !write_buffer()) return false;
    if (lseek(fd_, 0, SEEK_SET) != 0) return fail();
    std::string piece(piece_bytes, '\0');
    for (;;) {
        const ssize_t n = read(fd_, piece.data(), piece.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail();
        if (n == 0 || !take(std::string_view(piece.data(), static_cast<size_t>(n)))) return true;
    }
}

}  // namespace selfdoc
