// The built-in sample document: a tour of selfdoc written in its own markup.
#pragma once

#include <string_view>

#include "host/document_file.h"

namespace selfdoc {

// The tour's text: UTF-8 with LF line ends, as an author writes it for selfdoc pack.
std::string_view sample_text();

// The tour packed into an image, ready for the viewer.
LoadedDocument sample_document();

}  // namespace selfdoc
