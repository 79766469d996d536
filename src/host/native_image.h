// Native self-displaying executables: this program with an MZ image appended and a trailer that finds it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace selfdoc {

// The trailer at the very end of a native executable: the magic, then the image's file offset and
// length as 32-bit little-endian numbers. The image ends where the trailer begins.
inline constexpr std::array<uint8_t, 8> native_magic = {'S', 'E', 'L', 'F', 'D', 'O', 'C', 0x1A};
inline constexpr size_t native_trailer_bytes = 16;
// No image file is larger than its 64-byte header and a whole segment.
inline constexpr uint32_t max_native_image_bytes = 0x40 + 0x10000;

struct NativePayload {
    uint32_t offset = 0;  // where the MZ image starts in the file
    uint32_t length = 0;
};

// The payload a trailer names, if the trailer is one and agrees with the file's size.
std::optional<NativePayload> parse_native_trailer(std::span<const uint8_t> trailer, uint64_t file_size);
std::array<uint8_t, native_trailer_bytes> native_trailer(NativePayload payload);

// The bytes from the start of a file that find_carried_image needs to see: its ELF header and
// program headers.
inline constexpr size_t native_head_bytes = 4096;

// What a file carries after its program, told from its first bytes, its last 16 bytes and its size.
struct CarriedImage {
    enum class Kind : uint8_t {
        none,     // nothing: no trailer, and no bytes follow the program (or the file is no program)
        image,    // a trailer names the MZ file at `payload`
        damaged,  // a trailer that does not fit the file, or bytes behind the program that none names
    } kind = Kind::none;
    NativePayload payload;
    std::string fault;        // damaged: what is wrong, e.g. "the document it carries is cut short ..."
    bool executable = false;  // the file begins as an ELF program does
};

CarriedImage find_carried_image(std::span<const uint8_t> head, std::span<const uint8_t> trailer, uint64_t file_size);
CarriedImage find_carried_image(std::span<const uint8_t> file);

// The MZ file in `file`: the file itself when it is not a native executable, else the image that it
// carries; an error naming `name` when what it carries is damaged or it carries nothing.
struct ImageBytes {
    std::span<const uint8_t> bytes;
    std::string error;
};
ImageBytes image_bytes_of(std::span<const uint8_t> file, std::string_view name);

struct AppendedImage {
    std::vector<uint8_t> bytes;  // the appended MZ file; empty when the file carries none
    std::string error;           // the file could not be read, or what it carries is damaged
};

// The image appended to the file at `path`; reads only its head, its trailer and the bytes it names.
AppendedImage read_appended_image(const std::string& path);

// Writes `out_path`: the program at `program_path` (without any image it carries), then `image_file`,
// then the trailer; made executable. Returns the error, empty on success.
std::string write_native_executable(const std::string& program_path, std::span<const uint8_t> image_file,
                                    const std::string& out_path);

}  // namespace selfdoc
