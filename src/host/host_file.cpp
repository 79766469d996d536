// Whole-file reads and writes on the host, for the image commands and document loading.
#include "host/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace selfdoc {
namespace {

std::string failure(const std::string& path, const char* what) {
    return path + ": " + what + ": " + std::strerror(errno);
}

std::string too_large(const std::string& path) {
    return path + ": is too large (more than " + std::to_string(max_file_bytes >> 20) + " MiB)";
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

// Writes a device or a pipe that `path` names in place: there is nothing to replace.
std::string write_in_place(const std::string& path, std::span<const uint8_t> bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return failure(path, "cannot be written");
    const bool written = write_all(fd, bytes);
    const int cause = errno;
    const bool closed = close(fd) == 0;
    if (!written) errno = cause;
    return written && closed ? std::string() : failure(path, "cannot be written");
}

}  // namespace

FileBytes read_file_bytes(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {{}, failure(path, "cannot be read")};
    FileBytes out = read_open_file(fd, path);
    close(fd);
    return out;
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

// The bytes go to a new file beside the old one, which is renamed into place only once they are all
// written and on the disk: a full disk or a failed write leaves the old file as it was.
std::string write_file_bytes(const std::string& path, std::span<const uint8_t> bytes) {
    const std::string target = replaced_path(path);
    struct stat info {};
    if (stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
        return write_in_place(target, bytes);
    const size_t slash = target.rfind('/');
    std::string temporary = target.substr(0, slash + 1) + ".selfdoc-XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return failure(path, "cannot be written");
    const bool written = write_all(fd, bytes) && fchmod(fd, new_file_mode(target)) == 0 && fsync(fd) == 0;
    const int cause = errno;
    const bool closed = close(fd) == 0;
    if (written && closed && rename(temporary.c_str(), target.c_str()) == 0) return {};
    if (!written) errno = cause;
    const std::string error = failure(path, "cannot be written");
    unlink(temporary.c_str());
    return error;
}

}  // namespace selfdoc
