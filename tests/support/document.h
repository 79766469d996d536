// Test documents: a text with LF line ends made into a loaded image with the stored field values.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "layout/document_image.h"

namespace selfdoc::test {

// `text` uses "\n" for line ends; each becomes CR LF. A missing final line end is added.
std::unique_ptr<DocumentImage> make_document(std::string_view text, std::string_view title = "TEST DOCUMENT");

// The text of `lines` lines reading "Line k" with LF ends, except those given in `replaced`.
std::string numbered_text(int lines, const std::map<int, std::string>& replaced = {});

// A document of `lines` lines reading "Line 0", "Line 1", ...
std::unique_ptr<DocumentImage> numbered_document(int lines);

// `lines` lines reading "Line k", except those given in `replaced`.
std::unique_ptr<DocumentImage> lines_with(int lines, const std::map<int, std::string>& replaced);

// The bytes of a text, and the text an image stores.
std::vector<uint8_t> bytes_of(std::string_view text);
std::string stored_text(const DocumentImage& image);

}  // namespace selfdoc::test
