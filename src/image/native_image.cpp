// Native self-displaying executables: this program with an MZ image appended and a trailer that finds it.
#include "image/native_image.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "image/host_file.h"

namespace selfdoc {
namespace {

// The byte at `at` is the lowest, so 10 02 00 00 reads as 210h on a host of either byte order.
// Each byte is widened before its shift, and the caller must have made sure that four bytes are
// there.
uint32_t read_u32(std::span<const uint8_t> bytes, size_t at) {
    return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
           uint32_t{bytes[at + 3]} << 24;
}

// The inverse of read_u32: the cast keeps the low eight bits of each shifted value.
void put_u32(std::span<uint8_t> bytes, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The reason comes from errno, so this must be called before another library call can change it.
std::string failure(const std::string& path, const char* what) {
    return path + ": " + what + ": " + std::strerror(errno);
}

// Reads exactly `count` bytes at `offset`; false on a short read.
bool read_exactly(int fd, uint64_t offset, std::span<uint8_t> out) {
    size_t done = 0;
    while (done < out.size()) {
        // pread may deliver fewer bytes than asked, so each round asks for the rest at the
        // matching offset. The descriptor's own position is neither used nor moved.
        const ssize_t n = pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file ended early. `out` may then be partly filled, and the caller has to
        // discard it.
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The program's bytes without the payload and trailer of a native executable.
std::span<const uint8_t> program_part(std::span<const uint8_t> file) {
    if (file.size() < native_trailer_bytes) return file;
    const auto payload = parse_native_trailer(file.last(native_trailer_bytes), file.size());
    // Cutting at the payload's offset means that a native executable used as the program has its
    // image replaced, not a second one stacked behind it.
    return payload ? file.first(payload->offset) : file;
}

}  // namespace

std::optional<NativePayload> parse_native_trailer(std::span<const uint8_t> trailer, uint64_t file_size) {
    // The exact trailer size is checked first because the reads below index up to byte 15.
    if (trailer.size() != native_trailer_bytes || file_size < native_trailer_bytes) return std::nullopt;
    if (!std::equal(native_magic.begin(), native_magic.end(), trailer.begin())) return std::nullopt;
    const NativePayload payload{read_u32(trailer, 8), read_u32(trailer, 12)};
    if (payload.length == 0 || payload.length > max_native_image_bytes) return std::nullopt;
    // The payload must end exactly where the trailer starts: offset 1000 and length 7000 fit only
    // a file of 8000 bytes plus the trailer. The sum is made in 64 bits, so a large offset cannot
    // wrap round to a match.
    if (uint64_t{payload.offset} + payload.length + native_trailer_bytes != file_size) return std::nullopt;
    return payload;
}

std::array<uint8_t, native_trailer_bytes> native_trailer(NativePayload payload) {
    std::array<uint8_t, native_trailer_bytes> out{};
    std::copy(native_magic.begin(), native_magic.end(), out.begin());
    put_u32(out, 8, payload.offset);
    put_u32(out, 12, payload.length);
    return out;
}

// Only a failed open gives an error message. A file without a valid trailer comes back with empty
// bytes and no message.
AppendedImage read_appended_image(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {{}, failure(path, "cannot be read")};
    AppendedImage out;
    struct stat info {};
    std::array<uint8_t, native_trailer_bytes> trailer{};
    // The size test stands before the read because the trailer's offset is a subtraction that
    // would wrap for a shorter file.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<uint64_t>(info.st_size) >= native_trailer_bytes &&
        read_exactly(fd, static_cast<uint64_t>(info.st_size) - native_trailer_bytes, trailer)) {
        if (const auto payload = parse_native_trailer(trailer, static_cast<uint64_t>(info.st_size))) {
            // parse_native_trailer has bounded the length, so a damaged trailer cannot ask for a
            // huge buffer.
            out.bytes.resize(payload->length);
            if (!read_exactly(fd, payload->offset, out.bytes)) out.bytes.clear();
        }
    }
    close(fd);
    return out;
}

std::string write_native_executable(const std::string& program_path, std::span<const uint8_t> image_file,
                                    const std::string& out_path) {
    if (image_file.empty() || image_file.size() > max_native_image_bytes) return out_path + ": the image is too large";
    const auto program = read_file_bytes(program_path);
    if (!program.ok()) return program.error;
    const auto code = program_part(program.bytes);
    // This bound keeps the program's size plus the longest image within 32 bits, so the casts for
    // the trailer lose nothing.
    if (code.size() > UINT32_MAX - max_native_image_bytes) return program_path + ": the program is too large";
    std::vector<uint8_t> file(code.begin(), code.end());
    file.insert(file.end(), image_file.begin(), image_file.end());
    const auto trailer = native_trailer({static_cast<uint32_t>(code.size()), static_cast<uint32_t>(image_file.size())});
    file.insert(file.end(), trailer.begin(), trailer.end());
    if (auto error = write_file_bytes(out_path, file); !error.empty()) return error;
    struct stat info {};
    if (stat(out_path.c_str(), &info) != 0) return failure(out_path, "cannot be made executable");
    // umask can only be read by setting it, so it is set to 0 and put back at once.
    const mode_t mask = umask(0);
    umask(mask);
    // Execute permission is added only where the umask allows it: mode 0600 under umask 077
    // becomes 0700, and 0644 under 022 becomes 0755. The final mask drops the file type bits that
    // st_mode also holds.
    if (chmod(out_path.c_str(), (info.st_mode | (0111 & ~mask)) & 07777) != 0)
        return failure(out_path, "cannot be made executable");
    return {};
}

}  // namespace selfdoc
