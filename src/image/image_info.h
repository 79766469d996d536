// The `info` report of an image file: its fields, sizes and flags, and whether it is valid.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "layout/document_image.h"

namespace selfdoc {

struct ImageInfo {
    std::string report;                // lines "name: value", each ending "\n"; the last is "valid: ..."
    std::optional<std::string> fault;  // the first fault (without the file name), when invalid
};

// Describes what `file` holds. An invalid file still shows every field that it holds whole.
ImageInfo describe_image_file(std::span<const uint8_t> file, std::string_view name);

// A table of the code areas: each area's load addresses and size, and, when `file` carries the
// DOS viewer of this selfdoc, how many bytes of it the viewer uses ("-" for other code).
std::string describe_code_areas(std::span<const uint8_t> file);

// The stored title without the blanks that centre it, CP437 shown as Unicode.
std::string document_title(const DocumentImage& image);

}  // namespace selfdoc
