// The two-pass line scan shared by search and marker jumps, and the two line tests it runs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "base/text_bytes.h"
#include "layout/document_image.h"

namespace selfdoc {

// Where a scan found its place: the line, and the test's end position in the text.
struct ScanHit {
    int16_t line;
    uint16_t end;
};

// The address of line k's first CR, or the end of the text when none comes before it.
uint16_t line_end(const DocumentImage& image, int16_t line);

// Tests the line from `position` against the stored search pattern; on a match, the position just after it.
std::optional<uint16_t> match_in_line(const DocumentImage& image, uint16_t position);

// Looks for the marker "~#" `marker` from `position` to the line's end; on a match, the position just after it.
std::optional<uint16_t> find_marker_in_line(const DocumentImage& image, uint16_t position, uint8_t marker);

// Tests line `start_line` from its byte `start_offset`, then every later real line, then wraps to line 0
// and tests up to the start line again, each from its first byte. A start byte outside the start line
// (past its CR) finds nothing in the first pass, so a place in the next line never counts for it.
// `test(position)` runs a line test and hands back its end position on success.
template <typename LineTest>
std::optional<ScanHit> scan_lines(const DocumentImage& image, int start_line, int start_offset, LineTest test) {
    const int last_line = image.get(field::line_count) - 2;
    const auto test_line = [&](int line, int offset) -> std::optional<ScanHit> {
        const auto k = static_cast<int16_t>(line);
        const int from = image.line_start(k) + offset;
        if (offset < 0 || (offset > 0 && from > line_end(image, k))) return std::nullopt;
        if (const auto end = test(static_cast<uint16_t>(from))) return ScanHit{k, *end};
        return std::nullopt;
    };
    if (start_line >= 0 && start_line <= last_line) {
        if (const auto hit = test_line(start_line, start_offset)) return hit;
    }
    for (int line = std::max(start_line + 1, 0); line <= last_line; ++line) {
        if (const auto hit = test_line(line, 0)) return hit;
    }
    for (int line = 0; line <= std::min(start_line, last_line); ++line) {
        if (const auto hit = test_line(line, 0)) return hit;
    }
    return std::nullopt;
}

}  // namespace selfdoc
