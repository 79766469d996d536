// Loading an image file from its path with one read, its bytes landing in the segment that runs them.
#pragma once

#include <optional>
#include <string>

#include "host/document_file.h"

namespace selfdoc {

// When `path` is a regular file that begins with "MZ" and fits the segment: the image validated where
// it lies (header just below load address 0100h, the image from 0100h) and loaded, or the error
// "NAME: fault". Nothing for any other file, which the caller reads as bytes.
std::optional<LoadedDocument> load_image_in_place(const std::string& path);

}  // namespace selfdoc
