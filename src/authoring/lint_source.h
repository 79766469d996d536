// The text that lint reads: its lines as CP437 bytes, each byte with the place it came from.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "authoring/lint.h"

namespace selfdoc {

struct SourceByte {
    uint8_t byte;     // as the image stores it (a character CP437 lacks: '?')
    uint32_t column;  // its column in the input line, from 1
};

struct SourceLine {
    uint32_t number;                // from 1
    std::vector<SourceByte> bytes;  // without the line end
};

struct LintSource {
    std::vector<SourceLine> lines;
    std::vector<uint8_t> stored_text;  // the lines joined with CR LF, as an image would hold them
};

// Reads an image's stored text, or a text file as pack reads it; findings about characters and
// line ends go to `findings`.
LintSource read_lint_source(std::span<const uint8_t> file, std::vector<LintFinding>& findings);

}  // namespace selfdoc
