// A document's text as a pager writes it where no terminal shows it: every line in UTF-8, the markup out.
#pragma once

#include <string>

#include "layout/document_image.h"

namespace selfdoc {

// The stored text's lines, each ending in "\n", as the viewer shows them read sideways to their ends:
// colour codes, markers and commands with their braced texts taken out, an escaped tilde one tilde,
// every other byte as its CP437 glyph in UTF-8 (NUL as a space).
std::string document_text(const DocumentImage& image);

}  // namespace selfdoc
