// selfdoc lint: a document read as the viewer reads it, with the findings an author should see.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace selfdoc {

enum class Severity : uint8_t { warning, error };

// One finding, at a place of the input text: line and column from 1 (column 0: the whole line or file).
struct LintFinding {
    uint32_t line = 0;
    uint32_t column = 0;
    Severity severity = Severity::warning;
    std::string kind;     // a short fixed name for tools, e.g. "unknown-command"
    std::string message;  // one line, without the place
};

struct LintReport {
    std::vector<LintFinding> findings;  // in the order of their places
    bool has_error() const;
};

// Lints `file`: an image (its stored text), or a text as pack would read it.
LintReport lint_document(std::span<const uint8_t> file);

// "NAME:LINE:COLUMN: warning: MESSAGE" lines, as editors jump to them; or one JSON object.
std::string lint_text(const LintReport& report, std::string_view name);
std::string lint_json(const LintReport& report, std::string_view name);

}  // namespace selfdoc
