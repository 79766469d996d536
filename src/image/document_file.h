// Loading a document for viewing or playing: an image file as it is, any other file packed on the fly.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/document_image.h"

namespace selfdoc {

struct LoadedDocument {
    std::unique_ptr<DocumentImage> image;  // null when the file cannot be used
    std::string error;                     // one line naming the file and the first fault, e.g.
                                           // "DOC.EXE: line table entry 12 points past the text"
};

// A file whose first two bytes are "MZ" is validated and loaded as an image; any other is packed as text.
LoadedDocument load_document_file(const std::string& path);
LoadedDocument load_document_bytes(std::span<const uint8_t> bytes, std::string_view name);

}  // namespace selfdoc
