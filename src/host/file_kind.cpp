// What a file given to the viewer holds: a carried image, an image, something that is no text, or a text.
#include "host/file_kind.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace selfdoc {
namespace {

// How files of the common binary formats begin, so that one without a NUL near its start is still
// not shown as a text.
constexpr std::string_view binary_signatures[] = {
    "\x89PNG\r\n\x1A\n",  // PNG
    "\x1F\x8B",           // gzip
    "PK\x03\x04",         // zip, and the formats built on it
    "PK\x05\x06",         // an empty zip
    "%PDF-",              // PDF
};

bool begins_with(std::span<const uint8_t> head, std::string_view signature) {
    return head.size() >= signature.size() &&
           std::equal(signature.begin(), signature.end(), head.begin(),
                      [](char s, uint8_t b) { return static_cast<uint8_t>(s) == b; });
}

bool is_binary(std::span<const uint8_t> head) {
    if (std::ranges::any_of(binary_signatures, [head](std::string_view s) { return begins_with(head, s); }))
        return true;
    const auto start = head.first(std::min(head.size(), kind_head_bytes));
    return !start.empty() && std::memchr(start.data(), 0, start.size()) != nullptr;
}

}  // namespace

FileKindFound file_kind(std::span<const uint8_t> head, std::span<const uint8_t> trailer, uint64_t file_size) {
    const CarriedImage carried = find_carried_image(head.first(std::min(head.size(), native_head_bytes)), trailer,
                                                    file_size);
    switch (carried.kind) {
    case CarriedImage::Kind::image: return {FileKind::native, carried.payload, {}};
    case CarriedImage::Kind::damaged: return {FileKind::damaged, {}, carried.fault};
    case CarriedImage::Kind::none: break;
    }
    if (carried.executable) return {FileKind::binary, {}, {}};
    if (begins_with(head, "MZ")) return {FileKind::image, {}, {}};
    return {is_binary(head) ? FileKind::binary : FileKind::text, {}, {}};
}

FileKindFound file_kind(std::span<const uint8_t> file) {
    const auto trailer = file.size() >= native_trailer_bytes ? file.last(native_trailer_bytes) : file.first(0);
    return file_kind(file.first(std::min(file.size(), kind_head_bytes)), trailer, file.size());
}

}  // namespace selfdoc
