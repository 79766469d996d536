// Helpers shared by the viewer scenarios: running a document headless and reading screen cells back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "core/document_image.h"
#include "front/player.h"
#include "support/both_viewers.h"

namespace selfdoc::test {

inline PlayResult run_keys(const DocumentImage& document, std::string keys, uint8_t mode = 3) {
    PlayOptions options;
    options.keys = std::move(keys);
    options.video_mode = mode;
    PlayResult result = play_both(document, options);
    EXPECT_TRUE(result.ok) << result.error;
    return result;
}

// The 80 character bytes of a screen row, as video memory holds them.
inline std::string row_bytes(const PlayResult& result, int row) {
    std::string text;
    for (int c = 0; c < 80; ++c) text += static_cast<char>(result.character_at(row, c));
    return text;
}

// `shown` padded with blanks to a whole row.
inline std::string padded_row(std::string_view shown) {
    std::string text(shown);
    text.resize(80, ' ');
    return text;
}

// True when every cell of `row` from `first` on holds `attribute`.
inline bool row_attribute_is(const PlayResult& result, int row, uint8_t attribute, int first = 0) {
    for (int c = first; c < 80; ++c)
        if (result.attribute_at(row, c) != attribute) return false;
    return true;
}

inline std::string status_figures(const PlayResult& result) { return row_bytes(result, 24).substr(63, 16); }

}  // namespace selfdoc::test
