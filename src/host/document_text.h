// A document's text without its markup, as a pager writes it where no terminal shows it and as the web
// page holds it for find, print and download: every line in UTF-8.
#pragma once

#include <string>
#include <vector>

#include "layout/document_image.h"

namespace selfdoc {

// The stored text's lines as the viewer shows them read sideways to their ends: colour codes, markers
// and commands with their braced texts taken out, an escaped tilde one tilde, every other byte as its
// CP437 glyph in UTF-8 (NUL as a space). Hidden text stays: it is part of the document's text.
std::vector<std::string> document_text_lines(const DocumentImage& image);

// The same lines, each ending in "\n".
std::string document_text(const DocumentImage& image);

}  // namespace selfdoc
