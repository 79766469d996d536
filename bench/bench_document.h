// The document and key script the player benchmarks share, so both players are timed on the same work.
#pragma once

#include <memory>
#include <string>

#include "layout/document_image.h"

namespace selfdoc::bench {

// 800 lines of text with colour codes, CR LF line ends (well inside the largest image), under `title`.
std::unique_ptr<DocumentImage> colour_document(const std::string& title);

// Line steps, pages and sideways moves in turn; every key redraws a line or a page.
std::string moving_key_script(int keys);

}  // namespace selfdoc::bench
