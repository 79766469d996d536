// Loading an image file straight into the segment: no copy of the file outside it, one validation in place.
#include "host/image_load.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "image/image_reader.h"
#include "image/mz_header.h"

namespace selfdoc {
namespace {

// The file's header goes just below the image, so header and image lie together as in the file.
constexpr size_t header_start = psp::image_start - mz::header_bytes;
constexpr size_t room = DocumentImage::size - header_start;

// Reads all `out.size()` bytes from the start of the file; false on an error or a short read.
bool read_whole(int fd, std::span<uint8_t> out) {
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The file's size when it is a regular file that could be an image whole in the segment.
std::optional<size_t> image_sized_file(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    const auto size = static_cast<uint64_t>(info.st_size);
    if (size < 2 || size > room) return std::nullopt;
    return static_cast<size_t>(size);
}

// Whether the file begins as an MZ file does: any other file is neither read nor given a segment here.
bool starts_as_mz(int fd) {
    uint8_t magic[2];
    return pread(fd, magic, sizeof magic, 0) == sizeof magic && magic[0] == 'M' && magic[1] == 'Z';
}

}  // namespace

std::optional<LoadedDocument> load_image_in_place(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    const std::optional<size_t> size = starts_as_mz(fd) ? image_sized_file(fd) : std::nullopt;
    auto image = size ? std::make_unique<DocumentImage>() : nullptr;
    const auto file = size ? image->all().subspan(header_start, *size) : std::span<uint8_t>();
    const bool read = size && read_whole(fd, file);
    close(fd);
    if (!read || file[0] != 'M' || file[1] != 'Z') return std::nullopt;
    if (auto fault = find_image_fault(file)) return LoadedDocument{nullptr, path + ": " + *fault};
    // What lies below the image is the program segment prefix, not the file's header.
    const auto header = image->all().subspan(header_start, mz::header_bytes);
    std::fill(header.begin(), header.end(), uint8_t{0});
    return LoadedDocument{std::move(image), {}};
}

}  // namespace selfdoc
