// Loading a document for viewing or playing: a native executable's image, an MZ file validated and
// loaded, any other file packed on the fly.
#include "host/document_file.h"

#include "host/host_file.h"
#include "host/image_load.h"
#include "host/native_image.h"
#include "image/image_reader.h"
#include "image/pack.h"

namespace selfdoc {

LoadedDocument load_document_file(const std::string& path, const TextLoading& text) {
    if (auto in_place = load_image_in_place(path)) return std::move(*in_place);
    const auto file = read_file_bytes(path);
    if (!file.ok()) return {nullptr, file.error};
    return load_document_bytes(file.bytes, path, text);
}

LoadedDocument load_document_bytes(std::span<const uint8_t> bytes, std::string_view name, const TextLoading& text) {
    const CarriedImage carried = find_carried_image(bytes);
    if (carried.kind != CarriedImage::Kind::none || carried.executable) {
        const ImageBytes image = image_bytes_of(bytes, name);
        if (!image.error.empty()) return {nullptr, image.error};
        return read_image_file(image.bytes, name);
    }
    if (bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z') return read_image_file(bytes, name);
    PackOptions options;
    options.name = std::string(name);
    options.plain = text.plain;
    options.tab_stop = text.tab_stop;
    options.substitute = true;
    // Packing makes a valid image: it is used as it is, with no file made of it and no second validation.
    PackedImage packed = pack_image(bytes, options);
    LoadedDocument loaded{std::move(packed.image), std::move(packed.error)};
    loaded.substituted = packed.substituted;
    loaded.plain = text.plain;
    return loaded;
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
