// Loading a document for viewing or playing: the file opened and read once, its kind told from its
// bytes, then an image validated in place, a native executable's image read alone, or a text packed.
#include "host/document_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "host/file_kind.h"
#include "host/host_file.h"
#include "host/image_load.h"
#include "host/native_image.h"
#include "image/pack.h"
#include "render/markup_reading.h"
#include "text/text_encoding.h"

namespace selfdoc {
namespace {

LoadedDocument failed(std::string_view name, const std::string& what) {
    return {nullptr, std::string(name) + ": " + what};
}

LoadedDocument not_read(std::string_view name) {
    return failed(name, std::string("cannot be read: ") + std::strerror(errno));
}

LoadedDocument packed(std::span<const uint8_t> text, PackOptions& options) {
    PackedImage image = pack_image(text, options);
    LoadedDocument loaded{std::move(image.image), std::move(image.error)};
    loaded.substituted = image.substituted;
    loaded.plain = options.plain;
    return loaded;
}

// The slip as the message names it: its line, from 1, and its bytes as they show.
std::string slip_place(std::span<const uint8_t> text, const SlipPlace& slip) {
    const auto before = text.first(slip.start);
    const auto line = 1 + std::count(before.begin(), before.end(), uint8_t{'\n'});
    return "line " + std::to_string(line) + " \"" +
           utf8_from_cp437(text.subspan(slip.start, slip.length), ControlBytes::as_glyphs) + "\"";
}

// A text packed as the caller's word says, else as a document unless a slip of its markup shows it is
// none: then packed again, plain.
LoadedDocument load_text(std::span<const uint8_t> input, std::string_view name, const TextLoading& text) {
    PackOptions options;
    options.name = std::string(name);
    options.plain = text.plain;
    options.tab_stop = text.tab_stop;
    options.substitute = true;
    options.lone_cr_ends_line = true;
    LoadedDocument document = packed(input, options);
    if (!document.image || text.plain || text.markup) return document;
    const auto stored = document.image->bytes(Block{field::text_address, document.image->get(field::text_length)});
    const auto slip = next_markup_slip(stored, 0);
    if (!slip) return document;
    const std::string place = slip_place(stored, *slip);
    options.plain = true;
    LoadedDocument plain = packed(input, options);
    plain.slip = place;
    return plain;
}

// The bytes of a whole file, of the kind they were found to be.
LoadedDocument load_known_bytes(const FileKindFound& kind, std::span<const uint8_t> bytes, std::string_view name,
                                const TextLoading& text) {
    switch (kind.kind) {
    case FileKind::image: return read_image_file(bytes, name);
    case FileKind::native: return read_image_file(bytes.subspan(kind.payload.offset, kind.payload.length), name);
    case FileKind::damaged: return failed(name, kind.fault);
    case FileKind::binary: return failed(name, "a binary file, not a text");
    case FileKind::text: break;
    }
    return load_text(bytes, name, text);
}

// A file the segment holds whole, read into it at once: an image stays where it landed.
LoadedDocument load_small_file(int fd, size_t size, std::string_view name, const TextLoading& text) {
    std::optional<FileInSegment> file = read_into_segment(fd, 0, size);
    if (!file) return not_read(name);
    const FileKindFound kind = file_kind(file->bytes);
    if (kind.kind == FileKind::image) return load_image_in_segment(std::move(*file), name);
    return load_known_bytes(kind, file->bytes, name, text);
}

// The image a native executable carries, read alone: into the segment when it fits there.
LoadedDocument load_native_payload(int fd, NativePayload payload, std::string_view name) {
    if (std::optional<FileInSegment> file = read_into_segment(fd, payload.offset, payload.length))
        return load_image_in_segment(std::move(*file), name);
    std::vector<uint8_t> bytes(payload.length);
    if (!read_at(fd, payload.offset, bytes)) return not_read(name);
    return read_image_file(bytes, name);  // too large for the segment: the reader names the fault
}

// A larger file: its head and trailer tell what else of it to read.
LoadedDocument load_large_file(int fd, uint64_t size, std::string_view name, const TextLoading& text) {
    std::array<uint8_t, kind_head_bytes> head;
    std::array<uint8_t, native_trailer_bytes> trailer;
    if (!read_at(fd, 0, head) || !read_at(fd, size - trailer.size(), trailer)) return not_read(name);
    const FileKindFound kind = file_kind(head, trailer, size);
    if (kind.kind == FileKind::native) return load_native_payload(fd, kind.payload, name);
    if (kind.kind == FileKind::damaged || kind.kind == FileKind::binary) return load_known_bytes(kind, {}, name, text);
    if (size > max_file_bytes) return {nullptr, too_large(name)};
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    std::copy(head.begin(), head.end(), bytes.begin());
    if (!read_at(fd, head.size(), std::span(bytes).subspan(head.size()))) return not_read(name);
    return load_known_bytes(kind, bytes, name, text);
}

LoadedDocument load_open_file(int fd, const std::string& name, const TextLoading& text) {
    struct stat info {};
    if (fstat(fd, &info) != 0) return not_read(name);
    if (S_ISREG(info.st_mode)) {
        const auto size = static_cast<uint64_t>(info.st_size);
        if (size <= segment_file_room) return load_small_file(fd, static_cast<size_t>(size), name, text);
        return load_large_file(fd, size, name, text);
    }
    // A pipe or a device: read to its end, then told by its bytes.
    const FileBytes file = read_open_file(fd, name);
    if (!file.ok()) return {nullptr, file.error};
    return load_document_bytes(file.bytes, name, text);
}

}  // namespace

LoadedDocument load_document_file(const std::string& path, const TextLoading& text) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return not_read(path);
    LoadedDocument loaded = load_open_file(fd, path, text);
    close(fd);
    return loaded;
}

LoadedDocument load_document_bytes(std::span<const uint8_t> bytes, std::string_view name, const TextLoading& text) {
    return load_known_bytes(file_kind(bytes), bytes, name, text);
}

std::optional<LoadedDocument> load_carried_document(const std::string& path, std::string_view name) {
    const auto appended = read_appended_image(path);
    if (!appended.error.empty()) {
        std::string error = appended.error;
        if (error.starts_with(path)) error.replace(0, path.size(), name);
        return LoadedDocument{nullptr, std::move(error)};
    }
    if (appended.bytes.empty()) return std::nullopt;
    return read_image_file(appended.bytes, name);
}

}  // namespace selfdoc
