// The scenario helpers: a document run headless through both viewers, its screen and fields read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "front/headless/player.h"
#include "layout/document_image.h"
#include "support/both_viewers.h"
#include "support/document.h"
#include "support/scratch_dir.h"

namespace selfdoc::test {

// Runs `document` with `options` through the C++ viewer and the image's own: both must agree. Each plays
// in a fresh folder, the C++ viewer in `test_folder` when the test names one (see play_both).
inline PlayResult run_scenario(const DocumentImage& document, PlayOptions options,
                               const std::filesystem::path& test_folder = {}) {
    PlayResult result = play_both(document, options, test_folder);
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_NE(result.image, nullptr);
    return result;
}

inline PlayOptions scenario_options(std::string keys, std::vector<std::string> environment, std::string printer) {
    PlayOptions options;
    options.keys = std::move(keys);
    options.environment = std::move(environment);
    options.printer_command = std::move(printer);
    return options;
}

inline PlayResult run_document(const DocumentImage& document, std::string keys,
                               std::vector<std::string> environment = {}, std::string printer = "lp") {
    return run_scenario(document, scenario_options(std::move(keys), std::move(environment), std::move(printer)));
}

// The same with the C++ viewer in `test_folder`, where the test put the files the run starts from and
// reads the files it wrote.
inline PlayResult run_document_in(const std::filesystem::path& test_folder, const DocumentImage& document,
                                  std::string keys, std::vector<std::string> environment = {},
                                  std::string printer = "lp") {
    return run_scenario(document, scenario_options(std::move(keys), std::move(environment), std::move(printer)),
                        test_folder);
}

// The same in video mode `mode`.
inline PlayResult run_document(const DocumentImage& document, std::string keys, uint8_t mode) {
    PlayOptions options;
    options.keys = std::move(keys);
    options.video_mode = mode;
    return run_scenario(document, std::move(options));
}

// The 80 character bytes of a screen row, as video memory holds them.
inline std::string row_text(const PlayResult& result, int row) {
    std::string text;
    for (int c = 0; c < 80; ++c) text += static_cast<char>(result.character_at(row, c));
    return text;
}

// `shown` padded with blanks to a whole row.
inline std::string padded(std::string_view shown) {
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

inline std::string status_figures(const PlayResult& result) { return row_text(result, 24).substr(63, 16); }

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

// A block's bytes, and an input field's buffer up to its first zero byte.
inline std::string field_text(const DocumentImage& image, Block block) {
    const auto bytes = image.bytes(block);
    return {bytes.begin(), bytes.end()};
}

inline std::string field_text(const DocumentImage& image, InputFieldAt field) {
    std::string text;
    for (const uint8_t byte : image.buffer(field)) {
        if (byte == 0) break;
        text += static_cast<char>(byte);
    }
    return text;
}

}  // namespace selfdoc::test
