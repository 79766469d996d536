// Loading a document for viewing or playing: an MZ file validated and loaded, any other packed on the fly.
#include "image/document_file.h"

#include "image/host_file.h"
#include "image/image_load.h"
#include "image/image_reader.h"
#include "image/pack.h"

namespace selfdoc {

LoadedDocument load_document_file(const std::string& path) {
    if (auto in_place = load_image_in_place(path)) return std::move(*in_place);
    const auto file = read_file_bytes(path);
    if (!file.ok()) return {nullptr, file.error};
    return load_document_bytes(file.bytes, path);
}

LoadedDocument load_document_bytes(std::span<const uint8_t> bytes, std::string_view name) {
    if (bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z') return read_image_file(bytes, name);
    PackOptions options;
    options.name = std::string(name);
    const auto packed = pack_document(bytes, options);
    if (!packed.ok()) return {nullptr, packed.error};
    return {copy_image_bytes(packed.file), {}};  // packing makes a valid image: no second validation
}

}  // namespace selfdoc
