// Helpers for the command scenarios: a headless run with an environment, rows read back, a scratch directory.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/document_image.h"
#include "front/player.h"
#include "support/both_viewers.h"
#include "support/scratch_dir.h"

namespace selfdoc::test {

inline PlayResult run_document(const DocumentImage& document, std::string keys,
                               std::vector<std::string> environment = {}, std::string printer = "lp") {
    PlayOptions options;
    options.keys = std::move(keys);
    options.environment = std::move(environment);
    options.printer_command = std::move(printer);
    PlayResult result = play_both(document, options);
    EXPECT_TRUE(result.ok) << result.error;
    return result;
}

// The 80 character bytes of a row of the final screen, or of a recorded frame (as UTF-8 text).
inline std::string row_text(const PlayResult& result, int row) {
    std::string text;
    for (int c = 0; c < 80; ++c) text += static_cast<char>(result.character_at(row, c));
    return text;
}

inline std::string padded(std::string_view shown) {
    std::string text(shown);
    text.resize(80, ' ');
    return text;
}

inline std::string field_text(const DocumentImage& image, Block block) {
    const auto bytes = image.bytes(block);
    return {bytes.begin(), bytes.end()};
}

inline std::string stored_text(const DocumentImage& image) {
    const auto length = image.get(field::text_length);
    std::string text;
    for (uint16_t i = 0; i < length; ++i) text += static_cast<char>(image.byte(static_cast<uint16_t>(field::text_address + i)));
    return text;
}

// Runs each test in a fresh empty directory, so that files a command or a write makes land there.
class InScratchDirectory : public ScratchDir {
protected:
    void SetUp() override {
        ScratchDir::SetUp();
        home_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        std::filesystem::current_path(home_);
        ScratchDir::TearDown();
    }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        return names;
    }

    std::filesystem::path home_;
};

}  // namespace selfdoc::test
