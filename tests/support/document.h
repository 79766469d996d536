// Test documents: a text with LF line ends made into a loaded image with the stored field values.
#pragma once

#include <memory>
#include <string_view>

#include "core/document_image.h"

namespace selfdoc::test {

// `text` uses "\n" for line ends; each becomes CR LF. A missing final line end is added.
std::unique_ptr<DocumentImage> make_document(std::string_view text, std::string_view title = "TEST DOCUMENT");

// A document of `lines` lines reading "Line 0", "Line 1", ...
std::unique_ptr<DocumentImage> numbered_document(int lines);

}  // namespace selfdoc::test
