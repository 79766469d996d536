// Whole-file reads and writes on the host, for the image commands and document loading.
#include "host/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace selfdoc {
namespace {

std::string failure(const std::string& path, const char* what) {
    return path + ": " + what + ": " + std::strerror(errno);
}

// Reads into `out` from its current size until the end of the file or the bound; false on an error.
bool read_to_end(int fd, std::vector<uint8_t>& out) {
    for (;;) {
        if (out.size() == out.capacity()) out.reserve(out.size() < 4096 ? 4096 : out.size() * 2);
        const size_t room = out.capacity() - out.size();
        const size_t had = out.size();
        out.resize(out.capacity());
        const ssize_t n = read(fd, out.data() + had, room);
        out.resize(had + (n > 0 ? static_cast<size_t>(n) : 0));
        if (n == 0) return true;
        if (n < 0 && errno != EINTR) return false;
        if (out.size() > max_file_bytes) return true;
    }
}

bool write_all(int fd, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes = bytes.subspan(static_cast<size_t>(n));
    }
    return true;
}

// The file a write replaces: a symbolic link's target, so that the link stays a link.
std::string replaced_path(const std::string& path) {
    char resolved[PATH_MAX];
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && realpath(path.c_str(), resolved)) return resolved;
    return path;
}

// The permissions a new file gets: those of the file it replaces, else 0666 less the umask.
mode_t new_file_mode(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) return info.st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// What a file is, when it is not a regular file, as a message says it.
const char* kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

}  // namespace

std::string too_large(std::string_view path) {
    return std::string(path) + ": is too large (more than " + std::to_string(max_file_bytes >> 20) + " MiB)";
}

FileBytes read_open_file(int fd, const std::string& path) {
    struct stat info {};
    FileBytes out;
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) out.error = path + ": is a directory";
    else if (S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) > max_file_bytes) out.error = too_large(path);
    if (out.ok()) {
        // A regular file is read in one piece of its size; a device or a pipe in pieces up to the bound.
        if (S_ISREG(info.st_mode)) out.bytes.reserve(static_cast<size_t>(info.st_size) + 1);
        if (!read_to_end(fd, out.bytes)) out.error = failure(path, "cannot be read");
        else if (out.bytes.size() > max_file_bytes) out.error = too_large(path);
    }
    if (!out.ok()) out.bytes.clear();
    return out;
}

bool read_at(int fd, uint64_t offset, std::span<uint8_t> out) {
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

FileBytes read_file_bytes(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {{}, failure(path, "cannot be read")};
    FileBytes out = read_open_file(fd, path);
    close(fd);
    return out;
}

// What the path names is looked at before it is opened, so that a device is never opened; the open
// neither waits (for a FIFO's writer) nor takes a terminal, should the file change in between.
FileBytes read_regular_file(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return {{}, failure(path, "cannot be read")};
    if (!S_ISREG(info.st_mode)) return {{}, path + ": is " + kind_of(info.st_mode)};
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return {{}, failure(path, "cannot be read")};
    FileBytes out;
    if (fstat(fd, &info) != 0) out.error = failure(path, "cannot be read");
    else if (!S_ISREG(info.st_mode)) out.error = path + ": is " + kind_of(info.st_mode);
    else out = read_open_file(fd, path);
    close(fd);
    return out;
}

ReplacingFile::ReplacingFile(const std::string& path) : path_(path), target_(replaced_path(path)) {
    struct stat info {};
    if (stat(target_.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        fd_ = open(target_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0) fail("cannot be written");
        return;
    }
    open_beside();
}

// The new file is made and registered for removal with the ending signals held, so that no signal can
// come between the two.
void ReplacingFile::open_beside() {
    temporary_ = target_.substr(0, target_.rfind('/') + 1) + ".selfdoc-XXXXXX";
    const EndingSignalsHeld held;
    fd_ = mkostemp(temporary_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        temporary_.clear();
        return fail("cannot be written");
    }
    guard_.emplace(temporary_);
}

ReplacingFile::~ReplacingFile() {
    if (fd_ >= 0) close(fd_);
    if (!temporary_.empty()) unlink(temporary_.c_str());
}

// The first failure is the one reported, with its cause.
void ReplacingFile::fail(const char* what) {
    if (error_.empty()) error_ = failure(path_, what);
}

bool ReplacingFile::write(std::span<const uint8_t> bytes) {
    if (error_.empty() && !write_all(fd_, bytes)) fail("cannot be written");
    return error_.empty();
}

std::string ReplacingFile::commit() {
    const bool beside = !temporary_.empty();
    if (error_.empty() && beside && (fchmod(fd_, new_file_mode(target_)) != 0 || fsync(fd_) != 0))
        fail("cannot be written");
    if (const int fd = std::exchange(fd_, -1); fd >= 0 && close(fd) != 0) fail("cannot be written");
    if (!error_.empty() || !beside) return error_;
    if (rename(temporary_.c_str(), target_.c_str()) != 0) {
        fail("cannot be written");
        return error_;
    }
    temporary_.clear();  // it is the target now
    guard_.reset();
    return error_;
}

// The bytes go to a new file beside the old one, which is renamed into place only once they are all
// written and on the disk: a full disk or a failed write leaves the old file as it was.
std::string write_file_bytes(const std::string& path, std::span<const uint8_t> bytes) {
    ReplacingFile file(path);
    file.write(bytes);
    return file.commit();
}

}  // namespace selfdoc
