// The document and key script the player benchmarks share, so both players are timed on the same work.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "layout/document_image.h"

namespace selfdoc::bench {

// 800 lines of text with colour codes, CR LF line ends (well inside the largest image), under `title`.
std::unique_ptr<DocumentImage> colour_document(const std::string& title);

// A text of the largest size an image holds (L + 2N = 59,528): 725 lines of 78 characters of prose with
// many "T"s and "TH"s, for a pattern that begins so, then a line that holds the only marker, 9, at its end.
inline constexpr int largest_full_lines = 725;
std::vector<uint8_t> largest_text();

// Line steps, pages and sideways moves in turn; every key redraws a line or a page.
std::string moving_key_script(int keys);

}  // namespace selfdoc::bench
