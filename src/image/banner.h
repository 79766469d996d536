// The banner: the part of a new image that a DOS listing of the file shows.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "layout/document_image.h"

namespace selfdoc {

inline constexpr size_t notice_lines = 5;
inline constexpr size_t banner_line_limit = 79;  // a longer line would wrap in a listing

// Our default notice, five lines.
std::span<const std::string_view> default_notice();

// Writes the 389-byte banner: our identification line and a second line of ours, the notice (up to
// five CP437 lines without line ends; fewer are padded with empty lines), an empty line, the closing
// line and 1Ah. Trailing spaces fill it to its exact width. Returns an error when the notice does not
// fit (more than five lines, a line over 79 characters, or more bytes than the banner has room for).
std::optional<std::string> write_banner(DocumentImage& image, std::span<const std::string> notice);

}  // namespace selfdoc
