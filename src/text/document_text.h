// A document's text as it reads without its markup: one UTF-8 line for each line of the stored text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace selfdoc {

// The lines of `stored_text` (CP437, CR LF line ends) with the markup read as the viewer reads it and
// taken out: colour codes, markers and embedded commands with their braced texts leave nothing, "~~"
// and "~{" leave their second byte; a CR ends what a line shows. Every other byte is its glyph, NUL a
// blank. Hidden text (between the hide and show commands) stays: it is part of the document's text.
std::vector<std::string> document_text_lines(std::span<const uint8_t> stored_text);

}  // namespace selfdoc
