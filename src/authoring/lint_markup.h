// The markup of each line read as the renderer reads it: codes, markers and commands with their places.
#pragma once

#include <cstdint>
#include <vector>

#include "authoring/lint_source.h"

namespace selfdoc {

// A command that acts when its line is drawn, where it stands.
struct CommandPlace {
    uint8_t letter;   // the byte after "~/"
    size_t line;      // index into LintSource::lines
    size_t index;     // index of the "~" in the line's bytes
    uint32_t column;  // input column of the "~"
};

struct MarkerPlace {
    uint8_t name;
    size_t line;
};

struct Markup {
    std::vector<CommandPlace> commands;  // in drawing order, only those inside the 80 shown columns
    std::vector<MarkerPlace> markers;
    std::vector<std::vector<uint8_t>> key_help_texts;  // the braced texts of F commands
};

// Reads every line from its first byte, as a page drawn at column 0 shows it; findings about codes
// and commands go to `findings`.
Markup read_markup(const LintSource& source, std::vector<LintFinding>& findings);

}  // namespace selfdoc
