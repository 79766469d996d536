// Reading an image file: every invariant of the stored layout checked, then the image loaded at 0100h.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "layout/document_image.h"

namespace selfdoc {

// A document ready to run, or why it cannot be.
struct LoadedDocument {
    std::unique_ptr<DocumentImage> image;  // null when the file cannot be used
    std::string error;                     // one line naming the file and the first fault, e.g.
                                           // "DOC.EXE: line table entry 12 points past the text"
    size_t substituted = 0;                // characters CP437 lacks that a text packed on the fly had replaced
    bool plain = false;                    // a text read as plain text: every tilde of it shows as a tilde
    std::string slip = {};  // read plain for its tildes: the first place that told, e.g. 'line 100 "~/."'
};

// The first fault of an MZ image file in the order a reader meets them (header, sizes, LineTable,
// line ends), as a message without the file name; nullopt for a valid image. Reads only inside `file`.
std::optional<std::string> find_image_fault(std::span<const uint8_t> file);

// The image part of `file` (the bytes after the 64-byte header, as many as there are, at most up to
// the segment's end) copied to load address 0100h of a zeroed segment, valid or not.
std::unique_ptr<DocumentImage> copy_image_bytes(std::span<const uint8_t> file);

// A valid image loaded, or the error "NAME: fault".
LoadedDocument read_image_file(std::span<const uint8_t> file, std::string_view name);

}  // namespace selfdoc
