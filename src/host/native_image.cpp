// Native self-displaying executables: this program with an MZ image appended and a trailer that finds it.
#include "host/native_image.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/host_file.h"

namespace selfdoc {
namespace {

uint32_t read_u32(std::span<const uint8_t> bytes, size_t at) {
    return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
           uint32_t{bytes[at + 3]} << 24;
}

void put_u32(std::span<uint8_t> bytes, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

std::string failure(const std::string& path, const char* what) {
    return path + ": " + what + ": " + std::strerror(errno);
}

uint64_t read_u64(std::span<const uint8_t> bytes, size_t at) {
    return uint64_t{read_u32(bytes, at)} | uint64_t{read_u32(bytes, at + 4)} << 32;
}

uint16_t read_u16(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

bool is_elf(std::span<const uint8_t> head) {
    return head.size() >= 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F';
}

// Where a 64-bit little-endian ELF program ends: past its section header table and every segment
// whose header lies in `head`. Nothing for other ELF kinds, or for headers outside `head`.
std::optional<uint64_t> elf_end(std::span<const uint8_t> head) {
    constexpr size_t header_bytes = 64, segment_offset = 0x08, segment_size = 0x20;
    if (head.size() < header_bytes || head[4] != 2 || head[5] != 1) return std::nullopt;
    const uint64_t program_headers = read_u64(head, 0x20), section_headers = read_u64(head, 0x28);
    const uint16_t ph_size = read_u16(head, 0x36), ph_count = read_u16(head, 0x38);
    uint64_t end = section_headers + uint64_t{read_u16(head, 0x3A)} * read_u16(head, 0x3C);
    if (ph_size < segment_size + 8 || program_headers > head.size() ||
        uint64_t{ph_size} * ph_count > head.size() - program_headers)
        return std::nullopt;
    for (uint16_t i = 0; i < ph_count; ++i) {
        const size_t at = static_cast<size_t>(program_headers) + size_t{i} * ph_size;
        end = std::max(end, read_u64(head, at + segment_offset) + read_u64(head, at + segment_size));
    }
    return end;
}

CarriedImage damaged(std::span<const uint8_t> head, std::string fault) {
    CarriedImage out;
    out.kind = CarriedImage::Kind::damaged;
    out.fault = std::move(fault);
    out.executable = is_elf(head);
    return out;
}

// A program with no trailer: it carries nothing when it ends where its headers say.
CarriedImage without_trailer(std::span<const uint8_t> head, uint64_t file_size) {
    CarriedImage out;
    out.executable = is_elf(head);
    const auto end = out.executable ? elf_end(head) : std::nullopt;
    if (!end || *end == file_size) return out;
    if (*end > file_size)
        return damaged(head, "the program is cut short: " + std::to_string(file_size) + " of its " +
                                 std::to_string(*end) + " bytes");
    return damaged(head, "the document it carries is cut short or its trailer is damaged: " +
                             std::to_string(file_size - *end) + " bytes follow the program, and no trailer names them");
}

// The program's bytes without the payload and trailer of a native executable.
std::span<const uint8_t> program_part(std::span<const uint8_t> file) {
    if (file.size() < native_trailer_bytes) return file;
    const auto payload = parse_native_trailer(file.last(native_trailer_bytes), file.size());
    return payload ? file.first(payload->offset) : file;
}

}  // namespace

std::optional<NativePayload> parse_native_trailer(std::span<const uint8_t> trailer, uint64_t file_size) {
    if (trailer.size() != native_trailer_bytes || file_size < native_trailer_bytes) return std::nullopt;
    if (!std::equal(native_magic.begin(), native_magic.end(), trailer.begin())) return std::nullopt;
    const NativePayload payload{read_u32(trailer, 8), read_u32(trailer, 12)};
    if (payload.length == 0 || payload.length > max_native_image_bytes) return std::nullopt;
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

CarriedImage find_carried_image(std::span<const uint8_t> head, std::span<const uint8_t> trailer, uint64_t file_size) {
    const bool has_magic = trailer.size() == native_trailer_bytes &&
                           std::equal(native_magic.begin(), native_magic.end(), trailer.begin());
    if (!has_magic) return without_trailer(head, file_size);
    const auto payload = parse_native_trailer(trailer, file_size);
    if (!payload)
        return damaged(head, "the trailer of the document it carries is damaged: it names " +
                                 std::to_string(read_u32(trailer, 12)) + " bytes at offset " +
                                 std::to_string(read_u32(trailer, 8)) + " in a file of " + std::to_string(file_size));
    CarriedImage out;
    out.kind = CarriedImage::Kind::image;
    out.payload = *payload;
    out.executable = is_elf(head);
    return out;
}

CarriedImage find_carried_image(std::span<const uint8_t> file) {
    const auto head = file.first(std::min(file.size(), native_head_bytes));
    const auto trailer = file.size() >= native_trailer_bytes ? file.last(native_trailer_bytes) : file.first(0);
    return find_carried_image(head, trailer, file.size());
}

ImageBytes image_bytes_of(std::span<const uint8_t> file, std::string_view name) {
    const CarriedImage carried = find_carried_image(file);
    switch (carried.kind) {
    case CarriedImage::Kind::image: return {file.subspan(carried.payload.offset, carried.payload.length), {}};
    case CarriedImage::Kind::damaged: return {{}, std::string(name) + ": " + carried.fault};
    case CarriedImage::Kind::none: break;
    }
    if (carried.executable) return {{}, std::string(name) + ": a program that carries no document"};
    return {file, {}};
}

AppendedImage read_appended_image(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {{}, failure(path, "cannot be read")};
    AppendedImage out;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        const auto size = static_cast<uint64_t>(info.st_size);
        std::vector<uint8_t> head(std::min<uint64_t>(size, native_head_bytes));
        std::array<uint8_t, native_trailer_bytes> trailer{};
        const bool has_trailer = size >= native_trailer_bytes && read_at(fd, size - native_trailer_bytes, trailer);
        if (read_at(fd, 0, head)) {
            const std::span<const uint8_t> last = has_trailer ? std::span<const uint8_t>(trailer)
                                                              : std::span<const uint8_t>();
            const auto carried = find_carried_image(head, last, size);
            if (carried.kind == CarriedImage::Kind::damaged) out.error = path + ": " + carried.fault;
            if (carried.kind == CarriedImage::Kind::image) {
                out.bytes.resize(carried.payload.length);
                if (!read_at(fd, carried.payload.offset, out.bytes)) out = {{}, failure(path, "cannot be read")};
            }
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
    if (code.size() > UINT32_MAX - max_native_image_bytes) return program_path + ": the program is too large";
    std::vector<uint8_t> file(code.begin(), code.end());
    file.insert(file.end(), image_file.begin(), image_file.end());
    const auto trailer = native_trailer({static_cast<uint32_t>(code.size()), static_cast<uint32_t>(image_file.size())});
    file.insert(file.end(), trailer.begin(), trailer.end());
    if (auto error = write_file_bytes(out_path, file); !error.empty()) return error;
    struct stat info {};
    if (stat(out_path.c_str(), &info) != 0) return failure(out_path, "cannot be made executable");
    const mode_t mask = umask(0);
    umask(mask);
    if (chmod(out_path.c_str(), (info.st_mode | (0111 & ~mask)) & 07777) != 0)
        return failure(out_path, "cannot be made executable");
    return {};
}

}  // namespace selfdoc
