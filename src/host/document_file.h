// Loading a document for viewing or playing: an image file as it is, any other file packed on the fly.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "image/image_reader.h"

namespace selfdoc {

// How a text is packed on the fly. Characters CP437 lacks always get their stand-ins.
struct TextLoading {
    bool plain = false;  // every tilde stays a tilde
    int tab_stop = 8;    // 0 keeps tabs as they are
};

// A native executable gives the image it carries (a damaged one, or a program that carries none, is
// refused); a file whose first two bytes are "MZ" is validated and loaded as an image; any other is
// packed as text.
LoadedDocument load_document_file(const std::string& path, const TextLoading& text = {});
LoadedDocument load_document_bytes(std::span<const uint8_t> bytes, std::string_view name, const TextLoading& text = {});

// The document that the executable at `path` carries, named `name` in messages; nothing when it
// carries none (a plain program), an error when what it carries is damaged.
std::optional<LoadedDocument> load_carried_document(const std::string& path, std::string_view name);

}  // namespace selfdoc
