// Helpers for the prompt scenarios: a headless run, a field's contents and a row's cells.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/document_image.h"
#include "front/player.h"
#include "support/both_viewers.h"

namespace selfdoc::test {

inline PlayResult run_prompt_keys(const DocumentImage& document, std::string keys) {
    PlayOptions options;
    options.keys = std::move(keys);
    PlayResult result = play_both(document, options);
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_NE(result.image, nullptr);
    return result;
}

// The field's buffer up to its first zero byte.
inline std::string field_text(const DocumentImage& image, InputFieldAt field) {
    std::string text;
    for (const uint8_t byte : image.buffer(field)) {
        if (byte == 0) break;
        text += static_cast<char>(byte);
    }
    return text;
}

// The character bytes of `row` from column `first`, `count` cells.
inline std::string cells(const PlayResult& result, int row, int first, int count) {
    std::string text;
    for (int c = first; c < first + count; ++c) text += static_cast<char>(result.character_at(row, c));
    return text;
}

// The attribute bytes of `row` from column `first`, `count` cells.
inline std::string attributes(const PlayResult& result, int row, int first, int count) {
    std::string text;
    for (int c = first; c < first + count; ++c) text += static_cast<char>(result.attribute_at(row, c));
    return text;
}

}  // namespace selfdoc::test
