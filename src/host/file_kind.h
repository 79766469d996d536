// What a file given to the viewer holds, told from its first bytes, its last 16 and its size.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/native_image.h"

namespace selfdoc {

enum class FileKind : uint8_t {
    image,    // an MZ file: a document image, still to be validated
    native,   // a native executable whose trailer names the image it carries
    damaged,  // a trailer that does not fit the file, or bytes behind a program that no trailer names
    binary,   // no text: NUL bytes near the start, a program that carries no document, a known format
    text,
};

struct FileKindFound {
    FileKind kind = FileKind::text;
    NativePayload payload;  // native: where the image lies in the file
    std::string fault;      // damaged: what is wrong, without the file's name
};

// The first bytes that tell a file's kind: the ELF headers a native executable is found by, and the
// stretch in which a NUL byte shows that a file is no text.
inline constexpr size_t kind_head_bytes = 8192;
static_assert(kind_head_bytes >= native_head_bytes);

// `head` is the file's first kind_head_bytes (all of it when shorter), `trailer` its last 16 bytes.
FileKindFound file_kind(std::span<const uint8_t> head, std::span<const uint8_t> trailer, uint64_t file_size);
FileKindFound file_kind(std::span<const uint8_t> file);

}  // namespace selfdoc
